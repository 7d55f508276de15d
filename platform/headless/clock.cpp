// The headless backend's virtual clock: sleeping moves it on at once (or in real time with `pace real`). Its
// step stops at every periodic timer due on the way: the audio output is mixed up to that moment, then the
// timers due run there, so that what a tick sees does not depend on how the sleeps were cut.
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/headless/internal.h"

namespace plat::headless {
namespace {

struct Clock {
  std::mutex lock;
  uint32_t now = 1000;
  bool realPace = false;
};
Clock& C() {
  static Clock* c = new Clock;
  return *c;
}

// What happens when the clock has reached `now`.
void Step(uint32_t now) {
  MixOutputUntil(now);
  detail::RunDueTimers();
}

}  // namespace

uint32_t ClockNow() {
  std::lock_guard<std::mutex> guard(C().lock);
  return C().now;
}

void ResetClock() {
  std::lock_guard<std::mutex> guard(C().lock);
  C().now = 1000;
  C().realPace = false;
}

void SetRealPace(bool real) {
  std::lock_guard<std::mutex> guard(C().lock);
  C().realPace = real;
}

bool RealPace() {
  std::lock_guard<std::mutex> guard(C().lock);
  return C().realPace;
}

void PassTime(uint32_t ms) {
  Clock& c = C();
  bool real;
  uint32_t now;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    real = c.realPace;
    now = c.now;
  }
  uint32_t left = ms;
  do {
    uint32_t step = detail::MillisToNextTimer(now, left);
    {
      std::lock_guard<std::mutex> guard(c.lock);
      c.now += step;
      now = c.now;
    }
    if (real && step) std::this_thread::sleep_for(std::chrono::milliseconds(step));
    left -= step;
    Step(now);
  } while (left > 0);
}

void AdvanceClock(uint32_t ms) { PassTime(ms); }

}  // namespace plat::headless
