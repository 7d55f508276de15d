// The window service: the one main window (through the backend) and its event queue.
#include "platform/window.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

struct EventQueue {
  std::mutex lock;
  std::deque<Event> events;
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
  }
  g_windowExists = false;
  g_windowMinimised = false;
}

// The window system minimised the window or gave it back (the window manager's own buttons among them): the
// trace says so once, whoever made the change.
void NoteWindowMinimised(bool minimised) {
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

void MinimiseMainWindow() {
  if (!g_windowExists) return;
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

}  // namespace plat
