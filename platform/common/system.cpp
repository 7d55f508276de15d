// The system service: start-up of the platform layer (installing a backend), the clock and sleeping (the
// backend's), and leaving the process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/display.h"
#include "platform/system.h"

namespace plat {
namespace {

std::unique_ptr<detail::Backend> g_backend;

}  // namespace

namespace detail {

Backend& Current() {
  if (!g_backend) StartupWith(BackendKind::Headless);
  return *g_backend;
}
bool Installed() { return g_backend != nullptr; }

}  // namespace detail

void StartupWith(BackendKind kind) {
  if (g_backend) detail::CloseAudioAtExit();  // a fresh platform has no timers and no sound device
  detail::ReopenTrace();
  detail::ResetWindowState();
  detail::ResetInputState();
  if (g_backend) CloseDisplay();
  g_backend.reset();
  if (kind == BackendKind::Sdl) g_backend = detail::MakeSdlBackend();
  if (!g_backend) g_backend = detail::MakeHeadlessBackend();
}

void Startup() {
  const char* want = std::getenv("VYKRAN_PLATFORM");
  BackendKind kind = BackendKind::Headless;
  if (want && std::strcmp(want, "sdl") == 0) {
    kind = BackendKind::Sdl;
  } else if (!(want && std::strcmp(want, "headless") == 0)) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (w && *w)) {
      kind = BackendKind::Sdl;
    } else {
      std::fprintf(stderr, "Vykran: no display (DISPLAY and WAYLAND_DISPLAY are unset); running headless\n");
    }
  }
  StartupWith(kind);
}

BackendKind CurrentBackend() { return detail::Current().Kind(); }

uint32_t Millis() { return detail::Current().Millis(); }
void Sleep(uint32_t ms) { detail::Current().Sleep(ms); }
int64_t WallSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void ExitProcess(int code) {
  // No timer thread or audio callback may outlive the statics they use.
  detail::CloseAudioAtExit();
  Trace("exit %d", code);
  detail::RunExitHooks();
  std::exit(code);
}

void ParkThread() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace plat
