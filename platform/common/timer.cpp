// Periodic timers. On a real clock each timer is a thread that sleeps until its next period (a long stall
// skips the periods it missed rather than bursting). A backend with a virtual clock (Backend::VirtualTimers)
// drives them instead: a sleep that carries the clock past a period stops the clock there, mixes the audio up
// to that moment and runs the callback (RunDueTimers), so that a test stepping the clock sees every tick at its
// exact time.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/system.h"

namespace plat {
namespace {

struct Timer {
  uint32_t id = 0;
  uint32_t period = 0;
  void (*fn)(void*) = nullptr;
  void* arg = nullptr;
  bool virtualClock = false;
  uint32_t nextDue = 0;  // virtual clock only
  // Real thread only.
  std::thread thread;
  std::mutex wakeLock;
  std::condition_variable wake;
  bool stopping = false;
};

struct Timers {
  std::mutex lock;
  std::vector<std::shared_ptr<Timer>> list;
  uint32_t nextId = 1;
  std::recursive_mutex dispatch;  // held while a virtual timer's callback runs
};
Timers& T() {
  static Timers* t = new Timers;
  return *t;
}

void RunThread(Timer* t) {
  auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(t->period);
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(t->wakeLock);
      if (t->wake.wait_until(hold, next, [t] { return t->stopping; })) return;
    }
    t->fn(t->arg);
    next += std::chrono::milliseconds(t->period);
    auto now = std::chrono::steady_clock::now();
    if (next < now) next = now + std::chrono::milliseconds(t->period);
  }
}

}  // namespace

uint32_t StartPeriodicTimer(uint32_t periodMs, void (*fn)(void*), void* arg) {
  return detail::StartTimer(periodMs, fn, arg, detail::Current().VirtualTimers());
}

uint32_t detail::StartTimer(uint32_t periodMs, void (*fn)(void*), void* arg, bool virtualClock) {
  if (periodMs == 0 || !fn) return 0;
  auto t = std::make_shared<Timer>();
  t->period = periodMs;
  t->fn = fn;
  t->arg = arg;
  t->virtualClock = virtualClock;
  t->nextDue = Millis() + periodMs;
  {
    std::lock_guard<std::mutex> guard(T().lock);
    t->id = T().nextId++;
    T().list.push_back(t);
  }
  if (!t->virtualClock) t->thread = std::thread(RunThread, t.get());
  Trace("timer-started %u", periodMs);
  return t->id;
}

bool StopPeriodicTimer(uint32_t id) {
  std::shared_ptr<Timer> t;
  {
    std::lock_guard<std::mutex> guard(T().lock);
    auto it = std::find_if(T().list.begin(), T().list.end(), [id](const auto& x) { return x->id == id; });
    if (it == T().list.end()) return false;
    t = *it;
    T().list.erase(it);
  }
  if (t->virtualClock) {
    // Waits for a callback running on another thread; the same thread (a callback stopping its own timer)
    // goes through.
    std::lock_guard<std::recursive_mutex> wait(T().dispatch);
  } else {
    {
      std::lock_guard<std::mutex> hold(t->wakeLock);
      t->stopping = true;
    }
    t->wake.notify_all();
    if (t->thread.get_id() == std::this_thread::get_id()) {
      t->thread.detach();
    } else if (t->thread.joinable()) {
      t->thread.join();
    }
  }
  Trace("timer-stopped");
  return true;
}

namespace detail {

uint32_t MillisToNextTimer(uint32_t now, uint32_t limit) {
  std::lock_guard<std::mutex> guard(T().lock);
  uint32_t best = limit;
  for (const auto& t : T().list) {
    if (!t->virtualClock) continue;
    int32_t until = static_cast<int32_t>(t->nextDue - now);
    uint32_t wait = until < 0 ? 0 : static_cast<uint32_t>(until);
    best = std::min(best, wait);
  }
  return best;
}

void RunDueTimers() {
  std::unique_lock<std::recursive_mutex> dispatch(T().dispatch, std::try_to_lock);
  if (!dispatch.owns_lock()) return;  // another thread is running them; it catches up
  for (int guardCount = 0; guardCount < 1000; ++guardCount) {
    uint32_t now = Millis();
    void (*fn)(void*) = nullptr;
    void* arg = nullptr;
    {
      std::lock_guard<std::mutex> guard(T().lock);
      for (const auto& t : T().list) {
        if (t->virtualClock && static_cast<int32_t>(now - t->nextDue) >= 0) {
          t->nextDue += t->period;
          fn = t->fn;
          arg = t->arg;
          break;
        }
      }
    }
    if (!fn) return;
    fn(arg);
  }
}

void StopAllTimers() {
  std::vector<uint32_t> ids;
  {
    std::lock_guard<std::mutex> guard(T().lock);
    for (const auto& t : T().list) ids.push_back(t->id);
  }
  for (uint32_t id : ids) StopPeriodicTimer(id);
}

}  // namespace detail
}  // namespace plat
