// SDL's wake-up of a thread that waits for events (SDL_WaitEventTimeout) is a message another thread sends to
// one of the waiting thread's windows over a connection of its own. A message sent just before the window went
// can reach the server after it; the error comes back to that connection and is read when SDL closes it, as the
// game leaves. An error about a window of ours that is gone is no error; every other one goes to the handler
// that was in place (Xlib's own, which ends the process).
#include "platform/sdl/xerrors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace plat::sdl {
namespace {

constexpr int kGoneWindows = 16;
std::atomic<unsigned long> g_gone[kGoneWindows];
std::atomic<unsigned> g_goneNext{0};
XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->resourceid != 0) {
    for (const auto& id : g_gone) {
      if (id.load() == error->resourceid) return 0;
    }
  }
  return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

// SDL puts a handler of its own in place while its driver runs, which hands each error on to the one it found
// there, and puts that one back before it closes its connections: so this one goes in first.
void WatchXErrors() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return;
  auto set = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
  if (!set) return;
  XErrorHandler previous = set(OnXError);
  if (previous != OnXError) g_previous = previous;
}

unsigned long XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void NoteXWindowGone(unsigned long window) {
  if (window) g_gone[g_goneNext++ % kGoneWindows] = window;
}

}  // namespace plat::sdl
