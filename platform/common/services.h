// Inside platform/common/: what the services of the shared code tell each other. A fresh platform
// (StartupWith, in system.cpp) starts each service's state again.
#pragma once
#include <string>

namespace plat::detail {

// trace.cpp: opens the file VYKRAN_TRACE names now (tests start several platforms in one process).
void ReopenTrace();
// window.cpp: an empty event queue, no window.
void ResetWindowState();
// input.cpp: every key up, the cursor at the centre, shown and free.
void ResetInputState();
// files.cpp: opens a host path (open(2) flags) without ever waiting on a named pipe or device; -1 unless it
// is a regular file. The descriptor blocks as usual from then on.
int OpenRegularFile(const std::string& host, int flags, unsigned mode);

}  // namespace plat::detail
