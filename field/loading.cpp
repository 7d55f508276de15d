#include "field/loading.h"

#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "platform/system.h"

LoadingIndicator FieldLoadingIndicator;

bool LoadingIndicatorWanted(int32_t fadeKind, int32_t fadeLevel, int32_t zoneNumber) {
  if (fadeKind == 0) return zoneNumber != 1;
  if (fadeKind == 1) return fadeLevel >= 28;
  return false;
}

LoadingIndicator::~LoadingIndicator() {
  // A program that ends while a map loads leaves the thread to the process's end.
  if (thread_.joinable()) thread_.detach();
}

void LoadingIndicator::Start() {
  if (run_.load()) return;
  halting_.store(false);
  slot_ = LoadSpriteLibrary("loading._sp", "loading._pa");
  FillSurface(BackBuffer, 0);
  run_.store(true);
  thread_ = std::thread([this] { Run(); });
}

void LoadingIndicator::EndThread() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    run_.store(false);
  }
  wake_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void LoadingIndicator::Stop() {
  if (!run_.load()) return;
  EndThread();
  FreeSpriteSlot(slot_);
  slot_ = -1;
  FillSurface(PrimarySurface, 0);
}

void LoadingIndicator::Halt() {
  if (!thread_.joinable()) return;
  halting_.store(true);
  EndThread();
}

void LoadingIndicator::Step(int frame) {
  // The hold is asked for in short waits: a halt from a thread that holds the display (a fatal error while it
  // draws) must not wait for this frame.
  constexpr uint32_t kHoldWaitMs = 10;
  for (;;) {
    DisplayHold hold(kHoldWaitMs);
    if (!hold.held()) {
      if (halting_.load()) return;
      continue;
    }
    if (TryLockFrame()) {
      DrawSprite(kLoadingX, kLoadingY, slot_, frame);
      UnlockFrame();
    }
    UpdatePrimary();
    return;
  }
}

void LoadingIndicator::Run() {
  if (!Pause(kLoadingPeriodMs)) return;
  for (int n = 0; run_.load(); n = (n + 1) % kLoadingFrames) {
    Step(n);
    if (!Pause(kLoadingPeriodMs)) return;
  }
}

bool LoadingIndicator::Pause(uint32_t ms) {
  if (pause) return pause(this, ms) && run_.load();
  const uint32_t start = plat::Millis();
  std::unique_lock<std::mutex> guard(lock_);
  while (run_.load()) {
    const uint32_t passed = plat::Millis() - start;
    if (passed >= ms) return true;
    // On a display the clock is real time and one wait covers the period; under the headless clock the wait
    // ends without the period having passed unless the program slept meanwhile, and the clock is read again.
    wake_.wait_for(guard, std::chrono::milliseconds(ms - passed));
  }
  return false;
}

void StartLoadingIndicator() { FieldLoadingIndicator.Start(); }
void StopLoadingIndicator() { FieldLoadingIndicator.Stop(); }
void HaltLoadingIndicator() { FieldLoadingIndicator.Halt(); }
void LoadingIndicatorThread() { FieldLoadingIndicator.Run(); }
