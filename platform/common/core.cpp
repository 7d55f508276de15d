// Start-up of the platform layer, the trace, the event queue, key and cursor state, leaving the process.
#include <unistd.h>

#include <array>
#include <thread>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/internal.h"
#include "platform/input.h"
#include "platform/text.h"

namespace plat {
namespace {

// Holds the one backend that drives window, clock, input and message boxes, and routes the calls
// here to it. Startup picks a kind and StartupWith resets the shared state before installing it; a
// call that needs a backend earlier gets the headless one through Current. Events go through a
// locked queue: PostEvent adds at the back, and PeekEvent and TakeEvent poll the backend before
// looking at the front. Key and cursor state is written through the detail setters and read back
// after a poll. Trace lines can be written before start-up, and ExitProcess stops audio before it
// writes the last one.
std::unique_ptr<detail::Backend> g_backend;

struct TraceState {
  std::mutex lock;
  FILE* file = nullptr;
  // True once the environment has been consulted, even if no file came of it, so a run without a
  // trace does not look again on each line.
  bool opened = false;
};
TraceState& TraceStore() {
  static TraceState* state = new TraceState;  // lives until the very end: other threads may trace at exit
  return *state;
}

struct EventQueue {
  std::mutex lock;
  std::deque<Event> events;
};
EventQueue& Queue() {
  static EventQueue* queue = new EventQueue;
  return *queue;
}

// Indexed by key code 0 to 255; callers check the range before indexing.
std::array<std::atomic<bool>, 256> g_keys{};
std::atomic<int> g_cursorX{320}, g_cursorY{240};
// Half-open rectangle: right and bottom lie one past the last allowed position.
struct Clip {
  bool on = false;
  int left = 0, top = 0, right = 640, bottom = 480;
} g_clip;
std::atomic<bool> g_cursorShown{true};
bool g_windowExists = false;
std::atomic<bool> g_windowMinimised{false};

// Opens the trace once unless again is set, which closes the old file and reads the variable anew.
// Append mode lets several platforms started in one process add to the same file.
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

// Installs the headless backend on first use, so calls made before Startup still have something to
// answer them. Code that must not cause a start-up asks Installed first, as Trace does.
Backend& Current() {
  if (!g_backend) StartupWith(BackendKind::Headless);
  return *g_backend;
}
bool Installed() { return g_backend != nullptr; }

void SetKeyState(int key, bool down) {
  if (key >= 0 && key < 256) g_keys[key] = down;
}
// The system keeps the cursor on the 640 x 480 screen, wherever the pointer is reported.
void SetCursorState(int x, int y) {
  g_cursorX = x < 0 ? 0 : (x > 639 ? 639 : x);
  g_cursorY = y < 0 ? 0 : (y > 479 ? 479 : y);
}
void NoteWindowMinimised(bool minimised) { g_windowMinimised = minimised; }

// Writes a box and its answer as one trace line. Line breaks in the text become a backslash and an
// n, so the entry stays on one line. The answer's number picks the name, 6 giving "yes", and a
// number outside 0 to 7 gives "?". The note follows without a space, so it must bring its own.
void TraceMessageBox(const std::string& caption, const std::string& text, BoxAnswer answer, const char* note) {
  static const char* const kNames[] = {"?", "ok", "cancel", "?", "retry", "?", "yes", "no"};
  int index = static_cast<int>(answer);
  std::string flat;
  for (char c : text) {
    if (c == '\n') flat += "\\n"; else flat += c;
  }
  Trace("msgbox %s | %s -> %s%s", caption.c_str(), flat.c_str(), index >= 0 && index < 8 ? kNames[index] : "?",
        note);
}

void RunExitHooks() {
  TraceState& t = TraceStore();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.file) std::fflush(t.file);
}

}  // namespace detail

// Brings the platform to a fresh state and may be called again in one process. The old backend
// stays installed while audio and display are closed, since closing an open display calls it.
void StartupWith(BackendKind kind) {
  if (g_backend) detail::CloseAudioAtExit();  // a fresh platform has no timers and no sound device
  OpenTrace(true);  // the trace file named now (tests start several platforms in one process)
  {
    std::lock_guard<std::mutex> guard(Queue().lock);
    Queue().events.clear();
  }
  for (auto& k : g_keys) k = false;
  g_cursorX = 320;
  g_cursorY = 240;
  g_clip = Clip{};
  g_cursorShown = true;
  g_windowExists = false;
  g_windowMinimised = false;
  // Must come before the reset: with no backend installed, Current would start another platform
  // from inside this one.
  if (g_backend) CloseDisplay();
  g_backend.reset();
  if (kind == BackendKind::Sdl) g_backend = detail::MakeSdlBackend();
  // Also the fallback when the SDL factory returns null.
  if (!g_backend) g_backend = detail::MakeHeadlessBackend();
}

// The variable decides when it is exactly "sdl" or "headless". Any other value, or none, leaves it
// to the display variables: "SDL" in capitals with DISPLAY=":0" still gives SDL, but without a
// display it gives headless and the message.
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

bool TraceEnabled() {
  OpenTrace();
  return TraceStore().file != nullptr;
}

// Lines longer than 1023 characters are cut to fit the buffer. The line also goes to RecordTrace,
// without its time, whether or not a file is open.
void Trace(const char* fmt, ...) {
  OpenTrace();
  TraceState& t = TraceStore();
  char line[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  // Zero before start-up, because asking Current would install a backend just to stamp a line. The
  // clock is read before the trace lock is taken.
  uint32_t now = detail::Installed() ? detail::Current().Millis() : 0;
  headless::RecordTrace(line);
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.file) {
    std::fprintf(t.file, "%u %s\n", now, line);
    std::fflush(t.file);
  }
}

void ExitProcess(int code) {
  // No timer thread or audio callback may outlive the statics they use.
  detail::CloseAudioAtExit();
  Trace("exit %d", code);
  detail::RunExitHooks();
  std::exit(code);
}

// ---- window and events ----

bool CreateMainWindow(const WindowDesc& desc) {
  // A second call succeeds without looking at the new description.
  if (g_windowExists) return true;
  if (!detail::Current().CreateWindow(desc)) return false;
  g_windowExists = true;
  g_windowMinimised = false;
  Trace("window-created %s %s", Cp932ToUtf8(desc.className).c_str(), Cp932ToUtf8(desc.title).c_str());
  return true;
}

bool HasMainWindow() { return g_windowExists; }

// The flag makes a repeated call do nothing, so each window posts one Destroy event. The event is
// queued, not handled here, and the window is already gone when it is taken.
void DestroyMainWindow() {
  if (!g_windowExists) return;
  detail::Current().DestroyWindow();
  g_windowExists = false;
  Trace("window-destroyed");
  PostEvent(Event{EventType::Destroy});
}

void MinimiseMainWindow() {
  if (!g_windowExists) return;
  detail::Current().Minimise();
  g_windowMinimised = true;
  Trace("minimise");
}

void ShowMainWindow() {
  if (!g_windowExists) return;
  detail::Current().Show();
  if (g_windowMinimised) Trace("restore");
  g_windowMinimised = false;
}

bool MainWindowMinimised() { return g_windowMinimised; }

// Gives equal names equal numbers for the life of the process. The size is read before the
// insertion, so the first name gets 0xC000 and the next new one 0xC001.
uint32_t RegisterMessageName(const char* name) {
  static std::mutex lock;
  static std::unordered_map<std::string, uint32_t> ids;
  std::lock_guard<std::mutex> guard(lock);
  auto [it, added] = ids.try_emplace(name, 0xC000u + static_cast<uint32_t>(ids.size()));
  (void)added;
  return it->second;
}

bool PeekEvent() {
  // Polled before the queue is locked: PostEvent takes the same mutex, which is not recursive, so
  // an event posted during the poll would otherwise deadlock.
  detail::Current().Poll();
  detail::ApplyPendingRaise();
  std::lock_guard<std::mutex> guard(Queue().lock);
  return !Queue().events.empty();
}

bool TakeEvent(Event* event) {
  detail::Current().Poll();
  detail::ApplyPendingRaise();
  std::lock_guard<std::mutex> guard(Queue().lock);
  if (Queue().events.empty()) return false;
  *event = Queue().events.front();
  Queue().events.pop_front();
  return true;
}

void PostEvent(const Event& event) {
  std::lock_guard<std::mutex> guard(Queue().lock);
  Queue().events.push_back(event);
}

void PostQuit() { PostEvent(Event{EventType::Quit}); }

void DefaultEventHandling(const Event& event) {
  if (event.type == EventType::Close) DestroyMainWindow();
}

// ---- input ----

bool KeyIsDown(int key) {
  // Polls first, so a loop that only watches keys still sees them change.
  detail::Current().Poll();
  return key >= 0 && key < 256 && g_keys[key];
}

void ReleaseKey(int key) {
  if (key >= 0 && key < 256) g_keys[key] = false;
  PostEvent(Event{EventType::KeyUp, static_cast<uint32_t>(key)});
}

void ShowSystemCursor(bool shown) {
  g_cursorShown = shown;
  detail::Current().CursorShown(shown);
}
bool SystemCursorShown() { return g_cursorShown; }

void GetCursorPosition(int* x, int* y) {
  detail::Current().Poll();
  int cx = g_cursorX, cy = g_cursorY;
  // The clip limits the reported position and leaves the stored one alone. With left 100 and right
  // 200, a cursor at 250 reads as 199, and reads as 250 again once the clip is lifted.
  if (g_clip.on) {
    cx = cx < g_clip.left ? g_clip.left : (cx >= g_clip.right ? g_clip.right - 1 : cx);
    cy = cy < g_clip.top ? g_clip.top : (cy >= g_clip.bottom ? g_clip.bottom - 1 : cy);
  }
  *x = cx;
  *y = cy;
}

void SetCursorPosition(int x, int y) {
  x = x < 0 ? 0 : (x > 639 ? 639 : x);
  y = y < 0 ? 0 : (y > 479 ? 479 : y);
  g_cursorX = x;
  g_cursorY = y;
  detail::Current().CursorMoved(x, y);
}

void ClipCursor(int left, int top, int right, int bottom) {
  // An empty or inverted rectangle is ignored and the previous clip stays in force.
  if (right <= left || bottom <= top) return;
  g_clip = Clip{true, left, top, right, bottom};
  detail::Current().CursorClipped(true, left, top, right, bottom);
}
void ClipCursorNone() {
  g_clip.on = false;
  detail::Current().CursorClipped(false, 0, 0, 0, 0);
}

int InputMethodStatus() { return -1; }
void EnableInputMethod(bool) {}

// ---- dialog ----

BoxAnswer MessageBox(const char* text, const char* caption, BoxButtons buttons, BoxIcon icon, BoxOwner) {
  std::string t = Cp932ToUtf8(text ? text : "");
  std::string c = Cp932ToUtf8(caption ? caption : "");
  return detail::Current().MessageBox(t, c, buttons, icon);
}

}  // namespace plat

namespace plat {
// Never returns; the thread sleeps in hour-long stretches instead of spinning.
void ParkThread() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
}  // namespace plat
