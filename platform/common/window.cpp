// The window service: the one main window (through the backend) and its event queue.
#include "platform/window.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

// Each event is numbered as it is posted. The queue also keeps the number of the last event taken (and whether
// it was a loss of activation), and the point in the queue where the window last came back (an activation
// posted, or the window system's restore): a loss the window came back from after it was posted needs no
// giving up of the screen.
struct EventQueue {
  std::mutex lock;
  std::deque<std::pair<uint64_t, Event>> events;
  uint64_t posted = 0;
  uint64_t taken = 0;
  uint64_t backAt = 0;
  bool takenLoss = false;
};
EventQueue& Queue() {
  static EventQueue* queue = new EventQueue;
  return *queue;
}

bool g_windowExists = false;
std::atomic<bool> g_windowMinimised{false};

}  // namespace

namespace detail {

void ResetWindowState() {
  {
    std::lock_guard<std::mutex> guard(Queue().lock);
    Queue().events.clear();
    Queue().posted = Queue().taken = Queue().backAt = 0;
    Queue().takenLoss = false;
  }
  g_windowExists = false;
  g_windowMinimised = false;
}

// The window system minimised the window or gave it back (the window manager's own buttons among them): the
// trace says so once, whoever made the change.
void NoteWindowMinimised(bool minimised) {
  if (!minimised) {
    std::lock_guard<std::mutex> guard(Queue().lock);
    Queue().backAt = Queue().posted + 1;
  }
  if (g_windowMinimised.exchange(minimised) != minimised) Trace(minimised ? "minimise" : "restore");
}

}  // namespace detail

bool CreateMainWindow(const WindowDesc& desc) {
  if (g_windowExists) return true;
  if (!detail::Current().CreateWindow(desc)) return false;
  g_windowExists = true;
  g_windowMinimised = false;
  Trace("window-created %s %s", Cp932ToUtf8(desc.className).c_str(), Cp932ToUtf8(desc.title).c_str());
  return true;
}

bool HasMainWindow() { return g_windowExists; }

void DestroyMainWindow() {
  if (!g_windowExists) return;
  detail::Current().DestroyWindow();
  g_windowExists = false;
  Trace("window-destroyed");
  PostEvent(Event{EventType::Destroy});
}

// The game gives up the screen as it reads a focus loss. When the window came back after that loss (the window
// manager gave it back before the game read its queue, as a loaded machine may make it), the request is stale:
// the game reads the return next, and the window stays where the player just put it.
void MinimiseMainWindow() {
  if (!g_windowExists) return;
  {
    std::lock_guard<std::mutex> guard(Queue().lock);
    if (Queue().takenLoss && Queue().backAt > Queue().taken) return;
  }
  bool already = g_windowMinimised.exchange(true);
  detail::Current().Minimise();
  if (!already) Trace("minimise");
}

void ShowMainWindow() {
  if (!g_windowExists) return;
  detail::Current().Show();
  if (g_windowMinimised.exchange(false)) Trace("restore");
}

bool MainWindowMinimised() { return g_windowMinimised; }

uint32_t RegisterMessageName(const char* name) {
  static std::mutex lock;
  static std::unordered_map<std::string, uint32_t> ids;
  std::lock_guard<std::mutex> guard(lock);
  auto [it, added] = ids.try_emplace(name, 0xC000u + static_cast<uint32_t>(ids.size()));
  (void)added;
  return it->second;
}

bool PeekEvent() {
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
  Queue().taken = Queue().events.front().first;
  *event = Queue().events.front().second;
  Queue().takenLoss =
      (event->type == EventType::NcActivate || event->type == EventType::ActivateApp) && event->value == 0;
  Queue().events.pop_front();
  return true;
}

void PostEvent(const Event& event) {
  std::lock_guard<std::mutex> guard(Queue().lock);
  const uint64_t number = ++Queue().posted;
  Queue().events.emplace_back(number, event);
  if ((event.type == EventType::NcActivate || event.type == EventType::ActivateApp) && event.value != 0) {
    Queue().backAt = number;
  }
}

void PostQuit() { PostEvent(Event{EventType::Quit}); }

void DefaultEventHandling(const Event& event) {
  if (event.type == EventType::Close) DestroyMainWindow();
}

}  // namespace plat
