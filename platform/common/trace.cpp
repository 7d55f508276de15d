// The trace service: one line per observable event, to the file VYKRAN_TRACE names (with the clock's time)
// and to the backend (which may keep or show it).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/system.h"

namespace plat {
namespace {

struct TraceState {
  std::mutex lock;
  FILE* file = nullptr;
  bool opened = false;
};
TraceState& TraceStore() {
  static TraceState* state = new TraceState;  // lives until the very end: other threads may trace at exit
  return *state;
}

void OpenTrace(bool again = false) {
  TraceState& t = TraceStore();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.opened && !again) return;
  if (t.file) std::fclose(t.file);
  t.file = nullptr;
  t.opened = true;
  if (const char* path = std::getenv("VYKRAN_TRACE"); path && *path) t.file = std::fopen(path, "a");
}

}  // namespace

namespace detail {

void ReopenTrace() { OpenTrace(true); }

void RunExitHooks() {
  TraceState& t = TraceStore();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.file) std::fflush(t.file);
}

}  // namespace detail

bool TraceEnabled() {
  OpenTrace();
  return TraceStore().file != nullptr;
}

void Trace(const char* fmt, ...) {
  OpenTrace();
  TraceState& t = TraceStore();
  char line[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  uint32_t now = 0;
  if (detail::Installed()) {
    detail::Backend& backend = detail::Current();
    now = backend.Millis();
    backend.Traced(line);
  }
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.file) {
    std::fprintf(t.file, "%u %s\n", now, line);
    std::fflush(t.file);
  }
}

}  // namespace plat
