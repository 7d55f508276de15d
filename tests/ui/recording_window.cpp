/*
 * Turns the virtual calls a window receives into text entries in one shared log, and feeds
 * scripted mouse input to the window tree. Event handlers go through Log, which appends an entry
 * and then runs a hook of the same name. Tree walks go through Walk, which records only on
 * request, and then continue in the base class. The log, the switch and the freed count are
 * globals, so they carry over until something resets them.
 */
#include "tests/ui/recording_window.h"

#include "tests/support/field_mouse.h"

namespace vyktest {

std::vector<std::string> CallLog;
bool LogWalks = false;
int FreedWindows = 0;

std::string WindowName(const Window* w) {
  if (!w) return "null";
  if (w == WindowRoot) return "root";
  // Only recording windows carry names; the tests make no other kind besides the root.
  return static_cast<const RecordingWindow*>(w)->name;
}

RecordingWindow::RecordingWindow(Window* parent, std::string name, int32_t x, int32_t y, int32_t width,
                                 int32_t height, int32_t id, WindowState state)
    : Window(parent, id, x, y, state), name(std::move(name)), width(width), height(height) {}

RecordingWindow::~RecordingWindow() { ++FreedWindows; }

// The entry is appended before the hook runs, so calls the hook causes appear after it.
void RecordingWindow::Log(const std::string& op, const std::string& arg) {
  CallLog.push_back(name + "." + op + (arg.empty() ? "" : "(" + arg + ")"));
  auto it = hooks.find(op);
  if (it != hooks.end()) {
    auto hook = it->second;  // the hook may destroy this window (and with it the map)
    hook();
  }
}

// No hook lookup here: a hook registered under a walk's name, such as "MoveTo", does not run.
void RecordingWindow::Walk(const std::string& op) {
  if (LogWalks) CallLog.push_back(name + "." + op);
}

// Right and bottom edges are exclusive: x = 10 with width 10 hits 10 to 19.
int32_t RecordingWindow::HitTest() {
  Walk("HitTest");
  if (hitAlways) return 1;
  return InputState.fieldX >= x && InputState.fieldX < x + width && InputState.fieldY >= y &&
         InputState.fieldY < y + height;
}

void RecordingWindow::Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) {
  Log("Notify", WindowName(sender) + "," + std::to_string(senderId) + "," + std::to_string(code) + "," +
                    std::to_string(value));
}

void RecordingWindow::DispatchMouse() {
  Walk("DispatchMouse");
  Window::DispatchMouse();
}
void RecordingWindow::UpdateTree() {
  Walk("UpdateTree");
  Window::UpdateTree();
}
void RecordingWindow::UnmarkTileTree() {
  Walk("UnmarkTileTree");
  Window::UnmarkTileTree();
}
void RecordingWindow::MarkTileTree() {
  Walk("MarkTileTree");
  Window::MarkTileTree();
}
void RecordingWindow::DrawTree() {
  Walk("DrawTree");
  Window::DrawTree();
}
// The base version is not called, so the local offset from the parent is kept in step here.
void RecordingWindow::SetPosition(int32_t newX, int32_t newY) {
  Log("SetPosition", std::to_string(newX) + "," + std::to_string(newY));
  x = newX;
  y = newY;
  localX = parent ? newX - parent->x : newX;
  localY = parent ? newY - parent->y : newY;
}
void RecordingWindow::OnLayout() {
  Log("OnLayout");
  Window::OnLayout();
}
void RecordingWindow::MoveTo(int32_t newX, int32_t newY) {
  Walk("MoveTo");
  Window::MoveTo(newX, newY);
}
void RecordingWindow::Relayout() {
  Walk("Relayout");
  Window::Relayout();
}
// A window already dead leaves no entry and runs no hook.
void RecordingWindow::Destroy(uint32_t flags) {
  if (IsDead()) return;
  CallLog.push_back(name + ".Destroy");
  auto it = hooks.find("Destroy");
  if (it != hooks.end()) {
    auto hook = it->second;
    hook();
  }
  Window::Destroy(flags);
}

void ResetInputAt(int32_t x, int32_t y) {
  InputState = {};
  InputState.fieldX = InputState.prevFieldX = x;
  InputState.fieldY = InputState.prevFieldY = InputState.y = y;
  // Field x 100 is stored as x 108, while y has no offset.
  InputState.x = x + 8;
}

namespace {
uint32_t Step(uint32_t old, bool down) { return NextButtonState(old, down); }
}  // namespace

// Each button steps from the state the previous call left, so a press and its release take two
// calls.
void PollFrame(const InputFrame& frame) {
  SetFieldMouse(frame.x, frame.y, Step(InputState.left, frame.left));
  InputState.right = Step(InputState.right, frame.right);
}

}  // namespace vyktest
