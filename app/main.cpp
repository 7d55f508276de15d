// The program entry: the platform comes up first, then what the game set up before its entry (the drive
// table, the settings key), then the game's own entry.
#include <string>

#include "app/settings.h"
#include "app/winmain.h"
#include "base/disc.h"
#include "platform/drives.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  InstallProgram();
  plat::Startup();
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
