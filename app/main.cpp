// The program entry: the platform comes up first, then what the game set up before its entry (the drive
// table, the settings key), then the game's own entry.
#include <string>

#include "app/settings.h"
#include "app/winmain.h"
#include "base/disc.h"
#include "platform/drives.h"
#include "platform/system.h"

namespace {
constexpr size_t kSceneHeapBytes = size_t{12} << 20;
}  // namespace

int main(int argc, char** argv) {
  InstallProgram();
  plat::Startup();
  // What the scenes allocate at the most (the title's pictures, a map with its menus, a battle: about 11 MB) is
  // taken from the system at the start, so that no map, battle or shop waits in its first frame for fresh pages.
  // Measured both ways on the demo's scenes (headless, 27 runs of each): without it a battle's set-up frame takes
  // 1.13 ms instead of 0.67 and the shop's first 1.15 ms instead of 0.45, as each touches a few thousand fresh
  // pages; the game holds 5 MB more at the title, 4 MB in the town and 2 MB in a battle (55 MB against 50, 51
  // and 53), the pages its scenes take in any case. A desktop's page faults cost less than this virtual
  // machine's, but a tenth of the budget of a first frame for a few megabytes pays: it stays.
  plat::ReserveHeap(kSceneHeapBytes);
  plat::LoadDriveTable();
  InitDriveTable(&Drives);
  OpenSettingsKey();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int code = WinMain(commandLine.c_str());
  CloseSettingsKey();
  plat::ExitProcess(code);
}
