// The input service: key and button states and the cursor (position, visibility, clip rectangle), fed by the
// backend and read live by the game.
#include "platform/input.h"

#include <array>
#include <atomic>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/window.h"

namespace plat {
namespace {

std::array<std::atomic<bool>, 256> g_keys{};
// A press not yet read down. A quick one (released within one frame of the game's 30 a second: a click whose two
// halves arrive together, a touchpad tap) still reads down after its release, to every reader of the frame
// that first reads it (each read within kQuickSeenMs of the first: a frame's readers, such as the button poll
// and the field's hold count, must agree), and up from the next frame on; a longer press released before
// anyone read it is gone with its release, as a held key always was. A quick press still unread when the screen
// has been shown twice since its release (the frame it came in has ended, and the next one too, whose readers
// would have seen it) is gone too: it was made while nothing read the keys (a screen that waits for none, such
// as the staff roll), and a later screen's wait must not take it for a press of its own.
constexpr uint32_t kQuickPressMs = 33;
constexpr uint32_t kQuickSeenMs = 20;
constexpr uint32_t kQuickKeptShows = 2;
std::array<std::atomic<bool>, 256> g_unseenPress{};
std::array<std::atomic<uint32_t>, 256> g_pressedAt{};
// The screen's shows so far, and their count when a quick press was released.
std::atomic<uint32_t> g_shows{0};
std::array<std::atomic<uint32_t>, 256> g_releasedAtShow{};
// When a released quick press was first read (valid while g_quickSeen is set).
std::array<std::atomic<bool>, 256> g_quickSeen{};
std::array<std::atomic<uint32_t>, 256> g_quickSeenAt{};
std::atomic<int> g_cursorX{320}, g_cursorY{240};
struct Clip {
  bool on = false;
  int left = 0, top = 0, right = 640, bottom = 480;
} g_clip;
std::atomic<bool> g_cursorShown{true};

}  // namespace

namespace detail {

void ResetInputState() {
  for (auto& k : g_keys) k = false;
  for (auto& k : g_unseenPress) k = false;
  for (auto& k : g_quickSeen) k = false;
  g_cursorX = 320;
  g_cursorY = 240;
  g_clip = Clip{};
  g_cursorShown = true;
}

void SetKeyState(int key, bool down) { SetKeyStateAt(key, down, Current().Millis()); }

void SetKeyStateAt(int key, bool down, uint32_t whenMs) {
  if (key < 0 || key >= 256) return;
  if (down && !g_keys[key]) {
    g_pressedAt[key] = whenMs;
    g_unseenPress[key] = true;
    g_quickSeen[key] = false;
  } else if (!down && g_keys[key]) {
    if (whenMs - g_pressedAt[key] > kQuickPressMs) {
      g_unseenPress[key] = false;
    } else {
      g_releasedAtShow[key] = g_shows.load();
    }
  }
  g_keys[key] = down;
}
void NoteScreenShown() { ++g_shows; }

// The system keeps the cursor on the 640 x 480 screen, wherever the pointer is reported.
void SetCursorState(int x, int y) {
  g_cursorX = x < 0 ? 0 : (x > 639 ? 639 : x);
  g_cursorY = y < 0 ? 0 : (y > 479 ? 479 : y);
}

}  // namespace detail

bool KeyIsDown(int key) {
  detail::Current().Poll();
  if (key < 0 || key >= 256) return false;
  if (g_keys[key]) {
    g_unseenPress[key] = false;
    return true;
  }
  if (!g_unseenPress[key]) return false;
  // A quick press already released: down for the frame that first reads it.
  if (!g_quickSeen[key] && g_shows.load() - g_releasedAtShow[key] >= kQuickKeptShows) {
    g_unseenPress[key] = false;
    return false;
  }
  const uint32_t now = detail::Current().Millis();
  if (!g_quickSeen[key].exchange(true)) g_quickSeenAt[key] = now;
  if (now - g_quickSeenAt[key] < kQuickSeenMs) return true;
  g_unseenPress[key] = false;
  g_quickSeen[key] = false;
  return false;
}

void ReleaseKey(int key) {
  if (key >= 0 && key < 256) {
    g_keys[key] = false;
    g_unseenPress[key] = false;
    g_quickSeen[key] = false;
  }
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

}  // namespace plat
