/*
 * Writes a line of CPU times for each shown frame when the environment names a file for it. A zone
 * change bills the time since the thread's last charge to the zone being left, and NoteFrameShown
 * prints the totals and clears them for the next frame. The current zone and its start belong to
 * each thread, while the totals, counters and file are shared under one lock.
 */
#include "platform/frametimes.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/system.h"

namespace plat {

namespace {

constexpr const char* kZoneNames[kZoneCount] = {"game",  "draw",  "files", "images",
                                                "fonts", "movie", "audio", "present"};

struct FrameTimes {
  std::mutex lock;
  FILE* file = nullptr;
  int64_t frameStart = 0;          // the process's CPU time at the frame's start, ns
  int64_t zones[kZoneCount] = {};  // ns
  uint32_t opens = 0;
  uint32_t loads = 0;
};

FrameTimes& Store() {
  static FrameTimes* t = new FrameTimes;  // written until the process ends
  return *t;
}

int64_t Ns(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The zone each thread is in and since when (its own CPU time).
thread_local CpuZone t_zone = kZoneGame;
// -1 marks a thread not yet charged: its first Charge only sets the start, so earlier time is
// billed to no zone.
thread_local int64_t t_since = -1;

// Bills to t_zone as it stands, so callers change the zone only afterwards. It takes the store's
// lock itself, so it must not be called with that held.
void Charge(int64_t now) {
  if (t_since >= 0) {
    FrameTimes& s = Store();
    std::lock_guard<std::mutex> guard(s.lock);
    s.zones[t_zone] += now - t_since;
  }
  t_since = now;
}

bool Open() {
  const char* path = std::getenv("VYKRAN_FRAME_TIMES");
  if (!path || !*path) return false;
  FrameTimes& s = Store();
  s.file = std::fopen(path, "w");
  if (!s.file) return false;
  s.frameStart = Ns(CLOCK_PROCESS_CPUTIME_ID);
  return true;
}

}  // namespace

bool FrameTimesOn() {
  static const bool on = Open();
  return on;
}

CpuZone ZoneTimer::EnterZone(CpuZone zone) {
  Charge(Ns(CLOCK_THREAD_CPUTIME_ID));
  const CpuZone outer = t_zone;
  t_zone = zone;
  return outer;
}

void ZoneTimer::LeaveZone(CpuZone outer) {
  Charge(Ns(CLOCK_THREAD_CPUTIME_ID));
  t_zone = outer;
}

void NoteFileOpened() {
  if (!FrameTimesOn()) return;
  FrameTimes& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.opens;
}

void NoteLoad() {
  if (!FrameTimesOn()) return;
  FrameTimes& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.loads;
}

void NoteFrameShown(uint32_t frame) {
  if (!FrameTimesOn()) return;
  // Done before the lock below, which Charge also takes. Only this thread's zone is brought up to
  // date; another thread's unfinished stretch goes into a later line.
  Charge(Ns(CLOCK_THREAD_CPUTIME_ID));
  const int64_t now = Ns(CLOCK_PROCESS_CPUTIME_ID);
  const uint32_t ms = Millis();
  FrameTimes& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  char line[512];
  int n = std::snprintf(line, sizeof line, "%u %u %lld", frame, ms,
                        static_cast<long long>((now - s.frameStart) / 1000));
  for (int z = 0; z < kZoneCount; ++z) {
    n += std::snprintf(line + n, sizeof line - n, " %s=%lld", kZoneNames[z],
                       static_cast<long long>(s.zones[z] / 1000));
    s.zones[z] = 0;
  }
  std::snprintf(line + n, sizeof line - n, " opens=%u loads=%u\n", s.opens, s.loads);
  std::fputs(line, s.file);
  std::fflush(s.file);
  s.opens = 0;
  s.loads = 0;
  s.frameStart = now;
}

}  // namespace plat
