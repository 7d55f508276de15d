// The fix-up program's entry: the platform, then the update; it reads no command line.
#include "platform/system.h"
#include "setup/setup.h"

int main() {
  plat::Startup();
  plat::ExitProcess(SetupMain());
}
