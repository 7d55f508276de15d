// The probe: the game program, whose title job opens one file and then quits. It lets end-to-end tests reach
// the file layer and its retry screen through the real start-up and shutdown before the screens that open
// files exist.
//   VYKPROBE_FILE    the game path to open
//   VYKPROBE_HOW     "retrying" (OpenFileRetrying, program-relative), "read" (OpenForRead) or "member"
//                    (OpenLibraryMember of VYKPROBE_MEMBER)
// Trace: "probe opened LENGTH" (the file's length from where it was opened), or "probe gave up".
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/jobs.h"
#include "app/settings.h"
#include "app/winmain.h"
#include "base/disc.h"
#include "base/files.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void ProbeTitle() {
  std::string how = Env("VYKPROBE_HOW");
  const char* name = Env("VYKPROBE_FILE");
  if (how == "retrying") {
    FileHandle file;
    if (OpenFileRetrying(&file, name)) {
      plat::Trace("probe opened %u", GetFileLength(&file));
      CloseFileHandle(&file);
    } else {
      plat::Trace("probe gave up");
    }
  } else {
    int32_t handle = how == "member" ? OpenLibraryMember(name, Env("VYKPROBE_MEMBER")) : OpenForRead(name);
    int32_t here = SeekFile(handle, 0, 1);
    int32_t end = SeekFile(handle, 0, 2);
    plat::Trace("probe opened %d", end - here);
    CloseFile(handle);
  }
  SetNextJob(kJobQuit);
}

}  // namespace

int main(int argc, char** argv) {
  InstallProgram();
  plat::Startup();
  plat::LoadDriveTable();
  InitDriveTable(&Drives);
  OpenSettingsKey();
  JobTable.title = ProbeTitle;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int code = WinMain(commandLine.c_str());
  CloseSettingsKey();
  plat::ExitProcess(code);
}
