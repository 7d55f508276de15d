// The SDL2 backend. One platform thread owns SDL's video subsystem, the window, the renderer and the event
// pump; nothing else touches SDL's video. The game's threads reach it two ways: requests, which run on the
// platform thread in the order they were made (the caller waits when it needs the outcome), and the screen
// image, which any thread may replace at any time and which the platform thread shows.
//
// It sleeps in SDL_WaitEventTimeout; other threads wake it with a user event (at most one outstanding). Call waits
// for a request's outcome (creating the window, message boxes), Post does not (cursor, warp, clip, minimise,
// show). ShowScreen copies the screen image into a staging buffer under its own lock; the platform thread swaps it
// out and uploads it to a streaming texture in the screen's layout (5-6-5; 5-5-5 works too). The mode is 640 x 480
// x 16 only (the window scales it).
//
// Events become the game's: focus lost: every surface lost, NcActivate 0, ActivateApp 0; focus gained: NcActivate
// 1, ActivateApp 1; exposed or restored: Paint; minimised: surfaces lost; the window's close request: Close; keys:
// KeyDown/KeyUp, or SysKeyDown/SysKeyUp with Alt held or for Alt itself. Key state is kept per scancode. Mouse
// motion only updates the cursor state (no events: the game reads the position); buttons update the state and post
// events, and read as up after a focus loss. The focus changes that the game's own message box causes are dropped.
// SDL's signal handlers are off, so Ctrl+C in a terminal ends the process as before.
#include <SDL.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/sdl/mapping.h"
#include "platform/sdl/present.h"
#include "platform/sdl/xerrors.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"

namespace plat::sdl {
namespace {

// SDL wants UTF-8; the sources' u8 literals are that, whatever the narrow literals become.
const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

#if defined(__SANITIZE_ADDRESS__)
struct LeakCheckOff {
  LeakCheckOff() { __lsan_disable(); }
  ~LeakCheckOff() { __lsan_enable(); }
};
#else
struct LeakCheckOff {};
#endif

bool WindowedWanted() {
  const char* w = std::getenv("VYKRAN_WINDOWED");
  return w && *w && std::strcmp(w, "0") != 0;
}

// The two ways a picture reaches the window: SDL's renderer (a texture scaled by the GPU, or by Mesa's
// software rasteriser where there is none), or the window's own surface, which the game fills itself.
enum class PresentPath { Renderer, Surface };

// VYKRAN_PRESENT=renderer or surface takes that path; anything else lets the first show measure both.
bool PresentPathWanted(PresentPath* path) {
  const char* w = std::getenv("VYKRAN_PRESENT");
  if (!w) return false;
  if (std::strcmp(w, "renderer") == 0) {
    *path = PresentPath::Renderer;
    return true;
  }
  if (std::strcmp(w, "surface") == 0) {
    *path = PresentPath::Surface;
    return true;
  }
  return false;
}

const char* PathName(PresentPath path) { return path == PresentPath::Renderer ? "renderer" : "surface"; }

// SDL shows a message box under X11 from a child process of its own (forked, with no new program) and waits for
// it. That child must not outlive the game (a game killed while it asks would leave its question on the screen)
// nor hold what the game holds: it ends with the thread that forked it, and closes its copy of the
// single-instance socket, so a next start finds the socket free once the game is gone.
std::atomic<bool> g_boxShowing{false};
pthread_t g_boxThread;  // the thread showing the box while g_boxShowing
pid_t g_boxParent = 0;

void BoxChildStarted() {
  if (!g_boxShowing.load() || !pthread_equal(pthread_self(), g_boxThread)) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_boxParent) _exit(1);  // the game ended before the line above could take effect
  detail::CloseInstanceSocketInChild();
}

// The files the process has mapped (each once, sorted).
std::vector<std::string> MappedFiles() {
  std::vector<std::string> files;
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return files;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    const char* path = std::strchr(line, '/');
    if (!path) continue;
    std::string file(path, std::strcspn(path, "\n"));
    files.push_back(file);
  }
  std::fclose(maps);
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

// Drops from the resident set the read-only maps of the files (sorted), where none of their pages was ever
// written (a table relocated and then made read-only was): their pages stay in the page cache, and come back
// from their file at the next access.
void ReleaseReadOnlyMaps(const std::vector<std::string>& files) {
  if (files.empty()) return;
  FILE* maps = std::fopen("/proc/self/smaps", "re");
  if (!maps) return;
  char line[4096];
  unsigned long from = 0, to = 0;
  bool candidate = false;
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long a = 0, b = 0;
    char perms[8] = {};
    if (std::sscanf(line, "%lx-%lx %7s", &a, &b, perms) == 3) {
      const char* path = std::strchr(line, '/');
      candidate = path && perms[1] != 'w' &&
                  std::binary_search(files.begin(), files.end(), std::string(path, std::strcspn(path, "\n")));
      from = a;
      to = b;
      continue;
    }
    unsigned long anonymous = 0;
    if (candidate && std::sscanf(line, "Anonymous: %lu", &anonymous) == 1) {
      if (anonymous == 0) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
      candidate = false;
    }
  }
  std::fclose(maps);
}

class SdlBackend final : public detail::Backend {
 public:
  SdlBackend() { MarkAllUnsent(); }
  ~SdlBackend() override { Stop(); }

  bool Start(std::string* why);

  BackendKind Kind() const override { return BackendKind::Sdl; }
  uint32_t Millis() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
  }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // The platform thread feeds the event queue and the key state as events arrive.
  void Poll() override {}

  bool CreateWindow(const WindowDesc& desc) override {
    bool made = false;
    std::string title = Cp932ToUtf8(desc.title ? desc.title : "");
    bool windowed = !desc.fullscreen || WindowedWanted();
    Call([&] { made = OpenWindow(title, windowed); });
    return made;
  }
  void DestroyWindow() override {
    Call([this] { CloseWindow(); });
  }
  // A full-screen window gives up the screen by iconifying; a window in windowed mode stays where it is, beside
  // the program that took the focus (the game stops all the same). A window the window manager gave back
  // between the game's request and its turn here stays shown: the player has just brought it back.
  void Minimise() override {
    const uint32_t asked = returns_.load();
    Post([this, asked] {
      if (window_ && !windowed_ && returns_.load() == asked) SDL_MinimizeWindow(window_);
    });
  }
  void Show() override {
    Post([this] {
      if (!window_) return;
      SDL_ShowWindow(window_);
      if (windowed_ && !framed_) {
        fitUntil_ = SDL_GetTicks() + kFitWaitMs;
        LeaveRoomForTheFrame();
      }
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
      if (!pathChosen_) ChoosePresentPath();
      redraw_ = true;
    });
  }
  BoxAnswer MessageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                       BoxIcon icon) override {
    BoxAnswer answer = FallbackAnswer(buttons);
    bool ran = false;
    std::string why = "the window system is gone";
    Call([&] { ran = RunMessageBox(text, caption, buttons, icon, &answer, &why); });
    if (!ran) {
      std::fprintf(stderr, "Vykran: %s: %s\n(the message box could not be shown: %s)\n", caption.c_str(),
                   text.c_str(), why.c_str());
      answer = FallbackAnswer(buttons);
    }
    detail::TraceMessageBox(caption, text, icon, answer, ran ? "" : " (not shown)");
    return answer;
  }
  void CursorMoved(int x, int y) override {
    Post([this, x, y] { WarpTo(x, y); });
  }
  void CursorShown(bool shown) override {
    Post([shown] { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); });
  }
  void CursorClipped(bool on, int left, int top, int right, int bottom) override {
    Post([=, this] {
      clip_ = Clip{on, left, top, right, bottom};
      ApplyClip();
    });
  }
  // The window shows whatever the game draws: one 640 x 480 mode in 16 bits, the screen in 5-6-5.
  bool SetDisplayMode(int width, int height, int bits) override {
    bool ok = width == kPictureWidth && height == kPictureHeight && bits == 16;
    Trace("display-mode%s %d %d %d", ok ? "" : "-refused", width, height, bits);
    return ok;
  }
  PixelMasks ScreenMasks() override { return kMasks565; }
  void ShowScreen(const uint16_t* pixels, int width, int height, const PixelMasks& masks) override {
    if (!pixels || width != kPictureWidth || height != kPictureHeight) return;
    {
      std::lock_guard<std::mutex> guard(screenLock_);
      bool is565 = masks.green == kMasks565.green;
      // Only the rows that differ from the last image are taken, and the platform thread learns which they
      // are. The same image as the last one changes nothing: the platform thread is not even woken (a still
      // screen, the title's among them, is shown again every frame).
      if (haveIncoming_ && incoming565_ == is565) {
        if (!CopyChangedRows(pixels, incoming_.data(), incomingRows_)) return;
      } else {
        std::memcpy(incoming_.data(), pixels, incoming_.size() * sizeof(uint16_t));
        std::fill(std::begin(incomingRows_), std::end(incomingRows_), 1);
      }
      incoming565_ = is565;
      haveIncoming_ = true;
      incomingNew_ = true;
      incomingCleared_ = false;
    }
    Wake();
  }
  void CloseDisplay() override {
    {
      std::lock_guard<std::mutex> guard(screenLock_);
      incomingNew_ = false;
      haveIncoming_ = false;
      incomingCleared_ = true;
    }
    Wake();
  }

  // The sound goes out through SDL's audio callback (platform/sdl/sdl_audio.cpp). Nothing is refused: the
  // fault hooks (display, audio, files, movies) keep their "no fault" defaults.
  bool OpenAudioOutput(int rate, uint32_t* leadFrames) override {
    return detail::OpenSdlAudio(rate, 2, leadFrames);
  }
  void CloseAudioOutput() override { detail::CloseSdlAudio(); }

 private:
  struct Request {
    std::function<void()> work;
    bool* done;  // null for a request nobody waits on
  };
  struct Clip {
    bool on = false;
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  static BoxAnswer FallbackAnswer(BoxButtons buttons) {
    // A box that cannot be shown takes the answer that goes no further.
    switch (buttons) {
      case BoxButtons::Ok:
        return BoxAnswer::Ok;
      case BoxButtons::YesNo:
        return BoxAnswer::No;
      case BoxButtons::RetryCancel:
        return BoxAnswer::Cancel;
    }
    return BoxAnswer::Ok;
  }

  // ---- requests ----

  // The wake-up is sent to a window of the platform thread's (SDL_WaitEventTimeout): wakeLock_ keeps the sending
  // from overlapping the platform thread's making and destroying of windows and SDL's end.
  void Wake() {
    if (std::this_thread::get_id() == thread_.get_id()) return;
    std::lock_guard<std::mutex> guard(wakeLock_);
    if (!up_.load()) return;
    if (wakePending_.exchange(true)) return;
    SDL_Event e;
    SDL_zero(e);
    e.type = wakeType_;
    SDL_PushEvent(&e);
  }

  // Runs the work on the platform thread and waits for it.
  void Call(std::function<void()> work) {
    if (std::this_thread::get_id() == thread_.get_id()) {
      work();
      return;
    }
    std::unique_lock<std::mutex> lock(requestLock_);
    if (!up_.load()) return;
    bool done = false;
    requests_.push_back(Request{std::move(work), &done});
    lock.unlock();
    Wake();
    lock.lock();
    requestDone_.wait(lock, [&] { return done || !up_.load(); });
  }

  // Queues the work for the platform thread without waiting.
  void Post(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> guard(requestLock_);
      if (!up_.load()) return;
      requests_.push_back(Request{std::move(work), nullptr});
    }
    Wake();
  }

  void RunRequests() {
    for (;;) {
      Request request;
      {
        std::lock_guard<std::mutex> guard(requestLock_);
        if (requests_.empty()) return;
        request = std::move(requests_.front());
        requests_.pop_front();
      }
      request.work();
      if (request.done) {
        std::lock_guard<std::mutex> guard(requestLock_);
        *request.done = true;
        requestDone_.notify_all();
      }
    }
  }

  void Stop() {
    if (!thread_.joinable()) return;
    if (std::this_thread::get_id() == thread_.get_id()) {
      // The process ends from the platform thread itself (the window system's connection broke and its
      // library exits): nothing is left to wait for.
      thread_.detach();
      return;
    }
    stopping_ = true;
    Wake();
    thread_.join();
  }

  // ---- the platform thread ----

  void Loop() {
    while (!stopping_.load()) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 1000)) {
        Handle(e);
        while (SDL_PollEvent(&e)) Handle(e);
      }
      RunRequests();
      // The window manager reports its frame a while after the window is shown (once it has framed it).
      if (fitUntil_ && !framed_) {
        if (static_cast<int32_t>(SDL_GetTicks() - fitUntil_) < 0) {
          LeaveRoomForTheFrame();
        } else {
          fitUntil_ = 0;
        }
      }
      TakeScreen();
      if (redraw_) Render();
    }
  }

  void Handle(const SDL_Event& e) {
    if (e.type == wakeType_) {
      wakePending_ = false;
      return;
    }
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (window_ && e.window.windowID == SDL_GetWindowID(window_)) HandleWindowEvent(e.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(e.key);
        break;
      case SDL_MOUSEMOTION:
        CursorFromWindow(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int key = e.button.button == SDL_BUTTON_LEFT    ? kKeyLButton
                  : e.button.button == SDL_BUTTON_RIGHT ? kKeyRButton
                                                        : 0;
        if (!key) break;
        int x = 0, y = 0;
        CursorFromWindow(e.button.x, e.button.y, &x, &y);
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        detail::SetKeyStateAt(key, down, e.button.timestamp);
        PostEvent(Event{down ? EventType::ButtonDown : EventType::ButtonUp, static_cast<uint32_t>(key), x, y});
        break;
      }
      default:
        break;  // SDL_QUIT among them: the window's own close request is the one that counts
    }
  }

  void HandleWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
      case SDL_WINDOWEVENT_SHOWN:
        redraw_ = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        redraw_ = true;
        PostEvent(Event{EventType::Paint});
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        redraw_ = true;
        paintAll_ = true;
        ApplyClip();
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        detail::NoteWindowMinimised(true);
        detail::NoteSurfacesLost();  // the screen was given up
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        ++returns_;
        detail::NoteWindowMinimised(false);
        redraw_ = true;
        PostEvent(Event{EventType::Paint});
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        // A window in windowed mode given up by the game is back once it has the focus again (it was never
        // iconified, so no restore comes for it); a first focus that comes late is no return.
        if (focusLost_) ++returns_;
        if (focusLost_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED))
          detail::NoteWindowMinimised(false);
        focusLost_ = false;
        ApplyClip();
        PostEvent(Event{EventType::NcActivate, 1});
        PostEvent(Event{EventType::ActivateApp, 1});
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        focusLost_ = true;
        // Buttons released elsewhere are never reported here: they read as up from now on.
        detail::SetKeyStateAt(kKeyLButton, false, SDL_GetTicks());
        detail::SetKeyStateAt(kKeyRButton, false, SDL_GetTicks());
        detail::NoteSurfacesLost();  // another program has the screen now
        PostEvent(Event{EventType::NcActivate, 0});
        PostEvent(Event{EventType::ActivateApp, 0});
        break;
      case SDL_WINDOWEVENT_CLOSE:
        PostEvent(Event{EventType::Close});
        break;
      default:
        break;
    }
  }

  void HandleKey(const SDL_KeyboardEvent& k) {
    int sc = k.keysym.scancode;
    if (sc <= 0 || sc >= SDL_NUM_SCANCODES) return;
    bool down = k.type == SDL_KEYDOWN;
    int key;
    if (down) {
      // A held key keeps the code it was pressed as, also when NumLock changes under it.
      key = pressedAs_[sc] ? pressedAs_[sc] : KeyForScancode(sc, (k.keysym.mod & KMOD_NUM) != 0);
      pressedAs_[sc] = static_cast<uint8_t>(key);
    } else {
      key = pressedAs_[sc] ? pressedAs_[sc] : KeyForScancode(sc, (k.keysym.mod & KMOD_NUM) != 0);
      pressedAs_[sc] = 0;
    }
    if (!key) return;
    // Two keys may give one code (both Shift keys, both Enter keys): the code is down while any of them is.
    bool anyDown = false;
    for (uint8_t code : pressedAs_) {
      if (code == key) {
        anyDown = true;
        break;
      }
    }
    detail::SetKeyStateAt(key, anyDown, k.timestamp);
    bool system = IsSystemKey(sc, (k.keysym.mod & KMOD_ALT) != 0);
    EventType type = system ? (down ? EventType::SysKeyDown : EventType::SysKeyUp)
                            : (down ? EventType::KeyDown : EventType::KeyUp);
    PostEvent(Event{type, static_cast<uint32_t>(key)});
  }

  // The output pixels (the renderer's, or the window surface's) against the window's own coordinates: they
  // differ on scaled desktops.
  void Sizes(int* winW, int* winH, int* outW, int* outH) {
    SDL_GetWindowSize(window_, winW, winH);
    *outW = *outH = 0;
    if (renderer_) {
      if (SDL_GetRendererOutputSize(renderer_, outW, outH) != 0) *outW = *outH = 0;
    } else {
      SDL_GetWindowSizeInPixels(window_, outW, outH);
    }
    if (*outW <= 0 || *outH <= 0) {
      *outW = *winW;
      *outH = *winH;
    }
    if (*winW <= 0) *winW = 1;
    if (*winH <= 0) *winH = 1;
  }

  void CursorFromWindow(int wx, int wy, int* px = nullptr, int* py = nullptr) {
    if (!window_) return;
    int winW, winH, outW, outH;
    Sizes(&winW, &winH, &outW, &outH);
    int ox = static_cast<int>(static_cast<int64_t>(wx) * outW / winW);
    int oy = static_cast<int>(static_cast<int64_t>(wy) * outH / winH);
    int x, y;
    OutputToPicture(FitPicture(outW, outH), ox, oy, &x, &y);
    detail::SetCursorState(x, y);
    if (px) *px = x;
    if (py) *py = y;
  }

  void PictureToWindow(int px, int py, int* wx, int* wy) {
    int winW, winH, outW, outH;
    Sizes(&winW, &winH, &outW, &outH);
    int ox, oy;
    PictureToOutput(FitPicture(outW, outH), px, py, &ox, &oy);
    *wx = static_cast<int>(static_cast<int64_t>(ox) * winW / outW);
    *wy = static_cast<int>(static_cast<int64_t>(oy) * winH / outH);
  }

  void WarpTo(int x, int y) {
    // Only a window that has the input or the pointer moves it; another program's pointer is left alone. The
    // focus is the window system's word on it, as well as the last focus event's.
    if (!window_) return;
    bool focus =
        focused_ || SDL_GetKeyboardFocus() == window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS);
    if (!focus && SDL_GetMouseFocus() != window_) return;
    // The pointer stands where the game reads its cursor: inside the area it is confined to.
    if (clip_.on) {
      x = std::clamp(x, clip_.left, clip_.right - 1);
      y = std::clamp(y, clip_.top, clip_.bottom - 1);
    }
    int wx, wy;
    PictureToWindow(x, y, &wx, &wy);
    // While the window's mouse rectangle confines the pointer, SDL's X11 driver leaves every warp undone (its
    // barriers stand in for the move): the rectangle is lifted for the move and laid again after it.
    const bool confined = SDL_GetWindowMouseRect(window_) != nullptr;
    if (confined) SDL_SetWindowMouseRect(window_, nullptr);
    SDL_WarpMouseInWindow(window_, wx, wy);
    if (confined) ApplyClip();
  }

  void ApplyClip() {
    if (!window_) return;
    if (!clip_.on || !focused_) {
      SDL_SetWindowMouseRect(window_, nullptr);
      return;
    }
    int l, t, r, b;
    PictureToWindow(clip_.left, clip_.top, &l, &t);
    PictureToWindow(clip_.right - 1, clip_.bottom - 1, &r, &b);
    SDL_Rect rect{l, t, r - l + 1, b - t + 1};
    SDL_SetWindowMouseRect(window_, &rect);
  }

  bool OpenWindow(const std::string& title, bool windowed) {
    if (window_) return true;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    int w = kPictureWidth * 2, h = kPictureHeight * 2;
    SDL_Rect bounds{0, 0, 0, 0};
    if (windowed) {
      flags |= SDL_WINDOW_RESIZABLE;
      // Twice the picture, or the largest whole multiple that the desktop has room for.
      if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
        int scale = WindowedScale(bounds.w, bounds.h, 0, 0);
        w = kPictureWidth * scale;
        h = kPictureHeight * scale;
      }
    } else {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        w = bounds.w;
        h = bounds.h;
      }
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      std::fprintf(stderr, "Vykran: the window cannot be created: %s\n", SDL_GetError());
      return false;
    }
    // Frame pacing is the game's own: the renderer never waits for the vertical blank as well. The renderer is
    // made even where the window surface will be measured against it: SDL's GL renderer may make the window
    // again.
    std::vector<std::string> before;
    if (!pathChosen_) before = MappedFiles();
    if (!(pathChosen_ && path_ == PresentPath::Surface)) MakeRenderer();
    if (!pathChosen_ && renderer_) {
      rendererFiles_.clear();
      const std::vector<std::string> after = MappedFiles();
      std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                          std::back_inserter(rendererFiles_));
    }
    if (!renderer_ && !SDL_GetWindowSurface(window_)) {
      std::fprintf(stderr, "Vykran: no renderer for the window: %s\n", SDL_GetError());
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    if (!renderer_) {
      path_ = PresentPath::Surface;
      if (!pathChosen_) Trace("sdl-present surface (no renderer)");
      pathChosen_ = true;
    }
    // After the renderer: SDL's GL renderer may make the window again, and a size limit set on the first one
    // would never reach the window manager.
    windowed_ = windowed;
    framed_ = false;
    if (windowed) SDL_SetWindowMinimumSize(window_, kPictureWidth / 2, kPictureHeight / 2);
    SDL_RendererInfo info;
    const char* name = !renderer_                                   ? "window-surface"
                       : SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name
                                                                    : "?";
    int winW, winH, outW, outH;
    Sizes(&winW, &winH, &outW, &outH);
    Trace("sdl-window %dx%d %s %s", outW, outH, windowed ? "windowed" : "fullscreen", name);
    redraw_ = true;
    Render();
    return true;
  }

  // The window manager's frame is known a while after the window is shown: a window that does not fit on the
  // usable desktop with its frame takes the next smaller multiple, centred again.
  void LeaveRoomForTheFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    // No frame yet: the window manager has not framed the window (or there is none); asked again a while.
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return;
    framed_ = true;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0) return;
    int scale = WindowedScale(bounds.w, bounds.h, left + right, top + bottom);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= kPictureWidth * scale && h <= kPictureHeight * scale) return;
    SDL_SetWindowSize(window_, kPictureWidth * scale, kPictureHeight * scale);
    SDL_SetWindowPosition(window_, bounds.x + left + (bounds.w - left - right - kPictureWidth * scale) / 2,
                          bounds.y + top + (bounds.h - top - bottom - kPictureHeight * scale) / 2);
    Trace("sdl-window-fitted %dx%d frame %d %d %d %d", kPictureWidth * scale, kPictureHeight * scale, top, left,
          bottom, right);
  }

  void CloseWindow() {
    DropRenderer();
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    if (window_) {
      std::lock_guard<std::mutex> guard(wakeLock_);
      NoteXWindowGone(XWindowOf(window_));
      SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    surface_ = nullptr;
    focused_ = false;
    fitUntil_ = 0;
  }

  // SDL's GL renderer may make the window again.
  void MakeRenderer() {
    std::lock_guard<std::mutex> guard(wakeLock_);
    const unsigned long before = XWindowOf(window_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (XWindowOf(window_) != before) NoteXWindowGone(before);
  }

  void DropRenderer() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }

  // ---- the present ----

  // The window surface needs no GL. SDL keeps the GL library it loaded for the renderer, with the driver behind
  // it, for the life of the process (they hook the window system's connection, which outlives them otherwise):
  // on a machine without a GPU Mesa's software rasteriser and its compiler hold about 65 MB resident. What the
  // renderer's making mapped read-only (their code and constants) leaves the resident set; a page is read back
  // from its file should anything still run it (the hooks at the connection's end). Measured on Xvfb with the
  // demo: 162 MB resident at the title, in the town and in a battle, 103 MB with the maps let go, 80 MB with the
  // freed memory given back too.
  void LetGlGo() {
    if (renderer_ || glReleased_ || !window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL)) return;
    glReleased_ = true;
    ReleaseReadOnlyMaps(rendererFiles_);
    rendererFiles_.clear();
    // What the renderer allocated on this thread (the compiler's and the rasteriser's working memory, about
    // 24 MB) is free in this thread's own heap, which keeps freed memory as every heap of the program does
    // (KeepFreedMemory): its free pages go back. The pad leaves the top of the game's own heap, where the
    // blocks reserved for its scenes stand free, as it is.
    malloc_trim(size_t{1} << 30);
  }

  // Which path shows the picture on this machine: the one that presents a whole new picture in less time,
  // measured on the shown window (the renderer first, as the window has it).
  void ChoosePresentPath() {
    pathChosen_ = true;
    PresentPath wanted;
    if (PresentPathWanted(&wanted)) {
      path_ = wanted;
      if (path_ == PresentPath::Surface) DropRenderer();
      if (path_ == PresentPath::Renderer && !renderer_) MakeRenderer();
      if (path_ == PresentPath::Renderer && !renderer_) path_ = PresentPath::Surface;
      if (path_ == PresentPath::Surface) LetGlGo();
      Trace("sdl-present %s (VYKRAN_PRESENT)", PathName(path_));
      return;
    }
    if (!renderer_) return;  // the window has only its surface
    path_ = PresentPath::Renderer;
    double rendererMs = MeasurePresents();
    DropRenderer();
    path_ = PresentPath::Surface;
    double surfaceMs = MeasurePresents();
    if (surfaceMs < 0 || (rendererMs >= 0 && rendererMs <= surfaceMs)) {
      MakeRenderer();
      if (renderer_) path_ = PresentPath::Renderer;
    }
    if (path_ == PresentPath::Surface) LetGlGo();
    Trace("sdl-present %s (renderer %.2f ms, surface %.2f ms a picture)", PathName(path_), rendererMs, surfaceMs);
    MarkAllUnsent();
    paintAll_ = true;
  }

  // The median time of a few presents of a whole new picture on the current path; -1 when it cannot present.
  double MeasurePresents() {
    constexpr int kTries = 7;
    double ms[kTries];
    // Before the game's first picture the window's own (black) one is measured.
    bool had = haveScreen_;
    if (!had) std::fill(shown_.begin(), shown_.end(), 0);
    haveScreen_ = true;
    for (int i = 0; i <= kTries; ++i) {
      MarkAllUnsent();
      uint64_t start = SDL_GetPerformanceCounter();
      if (!Present()) {
        haveScreen_ = had;
        return -1;
      }
      double took = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                    static_cast<double>(SDL_GetPerformanceFrequency());
      if (i > 0) ms[i - 1] = took;  // the first one sets things up
    }
    haveScreen_ = had;
    std::sort(ms, ms + kTries);
    return ms[kTries / 2];
  }

  bool RunMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons, BoxIcon icon,
                     BoxAnswer* answer, std::string* why) {
    SDL_MessageBoxButtonData list[2];
    int count = 0;
    auto add = [&](Uint32 flags, BoxAnswer id, const char8_t* label) {
      list[count++] = SDL_MessageBoxButtonData{flags, static_cast<int>(id), U8(label)};
    };
    switch (buttons) {
      case BoxButtons::Ok:
        add(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BoxAnswer::Ok,
            u8"OK");
        break;
      case BoxButtons::YesNo:
        add(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BoxAnswer::Yes, u8"はい(Y)");
        add(0, BoxAnswer::No, u8"いいえ(N)");
        break;
      case BoxButtons::RetryCancel:
        add(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BoxAnswer::Retry, u8"再試行(R)");
        add(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BoxAnswer::Cancel, u8"キャンセル");
        break;
    }
    Uint32 flags = (icon == BoxIcon::Stop ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION) |
                   SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    bool owned = window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
    SDL_MessageBoxData data{flags, owned ? window_ : nullptr, caption.c_str(), text.c_str(), count, list, nullptr};
    // The box needs the pointer: a confined one is freed while it stands.
    if (window_) SDL_SetWindowMouseRect(window_, nullptr);
    int hit = -1;
    g_boxParent = getpid();
    g_boxThread = pthread_self();
    g_boxShowing = true;
    int result = SDL_ShowMessageBox(&data, &hit);
    g_boxShowing = false;
    if (result != 0) *why = SDL_GetError();  // SDL's error is this thread's: taken before anything else runs
    if (window_) {
      // The box took the focus from the window and gave it back: that is no loss of activation for the game
      // (which would give up the screen for it). The window is drawn again.
      SDL_PumpEvents();
      SDL_FlushEvent(SDL_WINDOWEVENT);
      focused_ = SDL_GetKeyboardFocus() == window_;
      PostEvent(Event{EventType::Paint});
    }
    ApplyClip();
    redraw_ = true;
    if (result != 0) return false;
    // Closed without a button: the answer that goes no further.
    *answer = hit < 0 ? FallbackAnswer(buttons) : static_cast<BoxAnswer>(hit);
    return true;
  }

  // Moves a newly shown screen image to the platform thread's side.
  void TakeScreen() {
    std::lock_guard<std::mutex> guard(screenLock_);
    if (incomingCleared_) {
      incomingCleared_ = false;
      haveScreen_ = false;
      redraw_ = true;
    }
    if (!incomingNew_) return;
    incomingNew_ = false;
    // The rows the game changed since the last take (marked as it showed them) are the ones copied and sent
    // on; a window event still redraws what is shown.
    const bool whole = !haveScreen_ || shown565_ != incoming565_;
    for (int y = 0; y < kPictureHeight; ++y) {
      if (!whole && !incomingRows_[y]) continue;
      const size_t at = static_cast<size_t>(y) * kPictureWidth;
      std::memcpy(shown_.data() + at, incoming_.data() + at, kPictureWidth * sizeof(uint16_t));
      unsent_[y] = 1;
    }
    std::fill(std::begin(incomingRows_), std::end(incomingRows_), 0);
    shown565_ = incoming565_;
    haveScreen_ = true;
    redraw_ = true;
  }

  void MarkAllUnsent() { std::fill(std::begin(unsent_), std::end(unsent_), 1); }

  void Render() {
    redraw_ = false;
    if (window_) Present();
  }

  // Shows the picture on the chosen path; false when that path has nothing to draw with.
  bool Present() { return path_ == PresentPath::Renderer ? PresentWithRenderer() : PresentOnSurface(); }

  bool PresentWithRenderer() {
    if (!renderer_) return false;
    // The texture takes the rows from the first to the last unsent one.
    RowBand band;
    if (MarkedBands(unsent_, kPictureHeight, &band, 1) == 0) band = {};
    std::fill(std::begin(unsent_), std::end(unsent_), 0);
    if (haveScreen_ && !band.Empty()) {
      Uint32 format = shown565_ ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
      if (texture_ && textureFormat_ != format) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
      }
      if (!texture_) {
        texture_ =
            SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
        if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        textureFormat_ = format;
        band = {0, kPictureHeight};
      }
      SDL_Rect rows{0, band.top, kPictureWidth, band.bottom - band.top};
      void* dst = nullptr;
      int pitch = 0;
      if (texture_ && SDL_LockTexture(texture_, &rows, &dst, &pitch) == 0) {
        for (int y = band.top; y < band.bottom; ++y) {
          std::memcpy(static_cast<uint8_t*>(dst) + static_cast<size_t>(y - band.top) * pitch,
                      &shown_[static_cast<size_t>(y) * kPictureWidth], kPictureWidth * sizeof(uint16_t));
        }
        SDL_UnlockTexture(texture_);
      }
    }
    int winW, winH, outW, outH;
    Sizes(&winW, &winH, &outW, &outH);
    Viewport v = FitPicture(outW, outH);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ && haveScreen_) {
      SDL_Rect dst{v.x, v.y, v.w, v.h};
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    return true;
  }

  // The window's own surface, filled by the game: the picture scaled by a whole number where it fits at least
  // once, by SDL's stretch where the window is smaller. A new picture sends only its changed rows to the
  // window system, band by band (a few rows apart join into one, so that the requests stay few); a window
  // event sends what the surface holds.
  bool PresentOnSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    Layout32 layout;
    if (!s || s->format->BytesPerPixel != 4 ||
        !Layout32FromMasks(s->format->Rmask, s->format->Gmask, s->format->Bmask, &layout)) {
      return false;
    }
    Viewport v = FitPicture(s->w, s->h);
    int scale = v.w / kPictureWidth;
    bool whole = scale >= 1 && v.w == kPictureWidth * scale && v.h == kPictureHeight * scale;
    bool fresh = paintAll_ || s != surface_ || s->w != surfaceW_ || s->h != surfaceH_;
    RowBand rows[kMostBands];
    int bands = fresh ? 1 : MarkedBands(unsent_, kBandGap, rows, kMostBands);
    if (fresh) rows[0] = {0, kPictureHeight};
    std::fill(std::begin(unsent_), std::end(unsent_), 0);
    paintAll_ = false;
    surface_ = s;
    surfaceW_ = s->w;
    surfaceH_ = s->h;
    if (!fresh && bands == 0) {
      SDL_UpdateWindowSurface(window_);
      return true;
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    if (fresh) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_Rect sent[kMostBands] = {SDL_Rect{0, 0, s->w, s->h}};
    int rects = 1;
    if (haveScreen_ && whole) {
      uint8_t* origin = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(v.y) * s->pitch + v.x * 4;
      for (int i = 0; i < bands; ++i) {
        ScalePictureRows(shown_.data(), shown565_, rows[i].top, rows[i].bottom, scale, layout, origin, s->pitch);
        if (!fresh)
          sent[i] = SDL_Rect{v.x, v.y + rows[i].top * scale, v.w, (rows[i].bottom - rows[i].top) * scale};
      }
      if (!fresh) rects = bands;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (haveScreen_ && !whole) StretchOnto(s, v, layout);
    SDL_UpdateWindowSurfaceRects(window_, sent, rects);
    return true;
  }

  // A window smaller than the picture: the picture at its own size, then stretched into the window.
  void StretchOnto(SDL_Surface* s, const Viewport& v, const Layout32& layout) {
    if (staging_ && staging_->format->format != s->format->format) {
      SDL_FreeSurface(staging_);
      staging_ = nullptr;
    }
    if (!staging_) {
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth, kPictureHeight, 32, s->format->format);
    }
    if (!staging_) return;
    ScalePictureRows(shown_.data(), shown565_, 0, kPictureHeight, 1, layout,
                     static_cast<uint8_t*>(staging_->pixels), staging_->pitch);
    SDL_Rect dst{v.x, v.y, v.w, v.h};
    SDL_BlitScaled(staging_, nullptr, s, &dst);
  }

 public:
  // Runs on the platform thread from start to end.
  void Run(std::mutex* startLock, std::condition_variable* startCv, int* startState, std::string* why) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");  // the game decides when to give up the screen
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window surface is the window system's own image (XShm on X11), not another renderer's texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Vykran");
    // What the window-system libraries allocate on this thread (SDL's session-bus connection and what hangs
    // from it among them) lives as long as the process: the leak check leaves this thread alone.
    [[maybe_unused]] LeakCheckOff off;
    static std::once_flag watch;
    std::call_once(watch, [] {
      pthread_atfork(nullptr, nullptr, BoxChildStarted);
      WatchXErrors();
    });
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) {
      Uint32 type = SDL_RegisterEvents(1);
      if (type == static_cast<Uint32>(-1)) {
        ok = false;
        SDL_SetError("no user event type is left");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
      } else {
        wakeType_ = type;
      }
    }
    if (ok) {
      SDL_StopTextInput();  // the game has no input method: keys only
      up_ = true;
    }
    {
      std::lock_guard<std::mutex> guard(*startLock);
      if (!ok) *why = SDL_GetError();
      *startState = ok ? 1 : 2;
      startCv->notify_all();
    }
    if (!ok) return;
    Loop();
    {
      std::lock_guard<std::mutex> guard(requestLock_);
      std::lock_guard<std::mutex> wakes(wakeLock_);
      up_ = false;
      // Whoever still waits is let go; their requests are dropped with the window.
      requests_.clear();
      requestDone_.notify_all();
    }
    CloseWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }

 private:
  std::thread thread_;
  std::atomic<bool> up_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> wakePending_{false};
  std::mutex wakeLock_;
  std::atomic<uint32_t> returns_{0};  // times the window came back (de-iconified, or focused after a loss)
  Uint32 wakeType_ = 0;

  std::mutex requestLock_;
  std::condition_variable requestDone_;
  std::deque<Request> requests_;

  std::mutex screenLock_;
  std::vector<uint16_t> incoming_ = std::vector<uint16_t>(kPictureWidth * kPictureHeight);
  bool incoming565_ = true;
  bool haveIncoming_ = false;  // incoming_ holds the last image the game showed
  bool incomingNew_ = false;
  bool incomingCleared_ = false;               // the display was closed: the window goes black
  uint8_t incomingRows_[kPictureHeight] = {};  // the rows of incoming_ changed since the platform thread took it

  // Platform thread only.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 textureFormat_ = 0;
  PresentPath path_ = PresentPath::Renderer;
  bool pathChosen_ = false;                 // measured (or set) once, at the first show
  bool glReleased_ = false;                 // the GL library the renderer loaded was let go
  std::vector<std::string> rendererFiles_;  // the files the first renderer's making mapped
  SDL_Surface* surface_ = nullptr;          // the window surface last drawn on, and its size
  int surfaceW_ = 0, surfaceH_ = 0;
  SDL_Surface* staging_ = nullptr;  // the picture at its own size, for a window smaller than it
  bool paintAll_ = true;            // the whole window surface is drawn again, bars and all
  std::vector<uint16_t> shown_ = std::vector<uint16_t>(kPictureWidth * kPictureHeight);
  bool shown565_ = true;
  bool haveScreen_ = false;
  // The rows of shown_ not yet out on the present path (one flag a row), and how the surface path sends them:
  // at most kMostBands bands, two fewer than kBandGap rows apart joined.
  uint8_t unsent_[kPictureHeight] = {};
  static constexpr int kMostBands = 8;
  static constexpr int kBandGap = 8;
  bool redraw_ = false;
  bool focused_ = false;
  bool focusLost_ = false;  // the focus went to another program since the window last had it
  bool windowed_ = false;
  bool framed_ = false;  // the window manager's frame was taken into account
  static constexpr Uint32 kFitWaitMs = 10000;
  Uint32 fitUntil_ = 0;  // until then the frame is looked for (0: not looking)
  Clip clip_;
  uint8_t pressedAs_[SDL_NUM_SCANCODES] = {};
};

bool SdlBackend::Start(std::string* why) {
  std::mutex startLock;
  std::condition_variable startCv;
  int state = 0;
  thread_ = std::thread([&, this] { Run(&startLock, &startCv, &state, why); });
  std::unique_lock<std::mutex> lock(startLock);
  startCv.wait(lock, [&] { return state != 0; });
  if (state == 2) {
    lock.unlock();
    thread_.join();
    return false;
  }
  return true;
}

}  // namespace
}  // namespace plat::sdl

namespace plat::detail {

std::unique_ptr<Backend> MakeSdlBackend() {
  auto backend = std::make_unique<sdl::SdlBackend>();
  std::string why;
  if (!backend->Start(&why)) {
    std::fprintf(stderr, "Vykran: SDL cannot open the display (%s)\n", why.c_str());
    return nullptr;
  }
  return backend;
}

}  // namespace plat::detail
