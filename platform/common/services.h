// Inside platform/common/: what the services of the shared code tell each other. A fresh platform
// (StartupWith, in system.cpp) starts each service's state again.
#pragma once
#include <string>

namespace plat::detail {

// modules.cpp: loads a module of the platform from the folder of the platform's own library and gives the
// address of its entry; null (and a line on stderr) when either cannot be found. A module stays loaded.
void* LoadModuleEntry(const char* file, const char* entry);
// trace.cpp: opens the file VYKRAN_TRACE names now (tests start several platforms in one process).
void ReopenTrace();
// window.cpp: an empty event queue, no window.
void ResetWindowState();
// input.cpp: every key up, the cursor at the centre, shown and free.
void ResetInputState();
// input.cpp: counts a show of the screen (display.cpp), by which an unread quick press ages.
void NoteScreenShown();
// files.cpp: opens a host path (open(2) flags) without ever waiting on a named pipe or device; -1 unless it
// is a regular file. The descriptor blocks as usual from then on.
int OpenRegularFile(const std::string& host, int flags, unsigned mode);
// How long a lock held by another program (a saved game's, the settings file's) is waited for, in real time:
// the holder is another process, whatever the program's own clock does.
inline constexpr int kLockWaitMs = 3000;
// files.cpp: takes the exclusive lock (flock) of an open file, waiting at most waitMs for another holder to let
// it go. 0 when taken; EWOULDBLOCK when it stayed held; another errno when it cannot be taken at all.
int LockWithin(int fd, int waitMs);

}  // namespace plat::detail
