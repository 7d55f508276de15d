// The loading indicator: while a map or a saved game loads, a thread of its own shows the ten frames of
// "loading._sp" (with "loading._pa", data archive 0) at (416, 400), the next one every 160 ms.
//
// The thread draws and presents under one hold of the display (gfx/display.h), the same hold the retry screen
// takes, so a notice shown during a load and the indicator never draw at once. A back buffer that cannot be
// locked leaves the frame out (never a fatal error of its own). Its run flag is atomic and its sleep is a wait
// that the stop ends at once; the stop joins the thread before it frees the sprite and blanks the screen, so
// nothing is drawn from the indicator's slot once it is freed. The program's way out halts it (joined, its
// frame left out) before the display and the sound are shut down. The thread paces itself by the
// platform's clock: in the headless backend that clock moves only when the program sleeps, so a load that takes
// no virtual time shows no frame, as a load shorter than 160 ms shows none on a display.
//
// The thread is real in both backends: every present of the SDL backend goes through the platform thread
// (ShowScreen only copies under the display's mutex), so drawing from a second game thread is sound there as in
// headless. Each frame (lock, draw, unlock, present) is one DisplayHold. Tests replace its wait (pause) to step it
// on their own clock.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

inline constexpr int kLoadingFrames = 10;
inline constexpr uint32_t kLoadingPeriodMs = 160;
inline constexpr int kLoadingX = 416, kLoadingY = 400;

// True when entering a map starts the indicator (the fade words still hold the previous map's values): fade
// kind 0 in any zone but zone 1, or fade kind 1 at level 28 or more (the screen is already dark).
bool LoadingIndicatorWanted(int32_t fadeKind, int32_t fadeLevel, int32_t zoneNumber);

class LoadingIndicator {
 public:
  // The wait between two frames: true when the period has passed, false once the indicator is to stop. Tests
  // put their own clock here; null is the platform's clock with a wait the stop ends at once.
  using PauseFn = bool (*)(LoadingIndicator* indicator, uint32_t ms);

  ~LoadingIndicator();
  // Loads the sprites into a slot, fills the back buffer black, sets the run flag and starts the thread.
  // Nothing when it already runs.
  void Start();
  // Only while it runs: clears the run flag, wakes and joins the thread, then frees the sprite slot and fills
  // the screen (not the back buffer) black. The caller must not hold the frame lock.
  void Stop();
  // For the way out, from any thread and also while that thread holds the display: clears the run flag and
  // joins the thread, which leaves out a frame it is still waiting to draw; the sprites stay. Called on the
  // indicator's own thread it only clears the flag.
  void Halt();
  // One frame, under one hold of the display: when the frame can be locked, sprite `frame` (0-based) of the
  // slot is drawn opaque at (416, 400); unlocked; presented.
  void Step(int frame);
  // The thread's body: a period first, then while the flag is set: a frame, the next frame number (mod 10), a
  // period.
  void Run();

  bool Running() const { return run_.load(); }
  int32_t Slot() const { return slot_; }

  PauseFn pause = nullptr;

 private:
  bool Pause(uint32_t ms);
  // Clears the run flag, wakes the thread and joins it (unless this is the thread).
  void EndThread();

  std::atomic<bool> run_{false};
  std::atomic<bool> halting_{false};  // a frame waiting for the display is left out
  std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
  int32_t slot_ = -1;
};

// The field's one indicator.
extern LoadingIndicator FieldLoadingIndicator;

void StartLoadingIndicator();
void StopLoadingIndicator();
// The way out's stop of the field's indicator (LoadingIndicator::Halt).
void HaltLoadingIndicator();
// The thread body of the field's indicator.
void LoadingIndicatorThread();
