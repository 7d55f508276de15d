// The tests' one way to change a global of the game for a while: a hook table (FieldFrame, TurnRoutines,
// ScriptCalls, MagicCalls, EnemyScripts, UiDraw, JobTable, EventOpcodes' handlers), a single hook (FieldBattle,
// EventBattle, WindowCallback, InfoLineClock, StaffRollFrameProbe, SurfaceCrossFade, a skin's drawWindow), a
// driver or random source, or any other global a test points elsewhere. The swap keeps the value it found and
// puts it back when it goes out of scope, so a test that fails half-way (an ASSERT leaves the body) leaves the
// next test the game's own hooks.
//
//   vyktest::ScopedSwap battle(FieldBattle, RecordBattle);           // for the test's body
//   vyktest::ScopedSwap<FieldFrameCalls> frame_{FieldFrame, kFieldFrameCalls};  // for each test of a fixture
//   frame_->pollInput = FrameStart;                                 // a member of the swapped table
#pragma once
#include <utility>

namespace vyktest {

template <typename T>
class ScopedSwap {
 public:
  // Keeps the global's value; the test changes it through the swap (Set, ->, *) or in place.
  explicit ScopedSwap(T& target) : target_(target), saved_(target) {}
  // Keeps the global's value and puts the test's in its place.
  template <typename U>
  ScopedSwap(T& target, U&& value) : target_(target), saved_(target) {
    target_ = std::forward<U>(value);
  }
  ~ScopedSwap() { target_ = saved_; }
  ScopedSwap(const ScopedSwap&) = delete;
  ScopedSwap& operator=(const ScopedSwap&) = delete;

  template <typename U>
  void Set(U&& value) {
    target_ = std::forward<U>(value);
  }
  // The value the swap found (and will put back).
  const T& Saved() const { return saved_; }
  T& operator*() { return target_; }
  T* operator->() { return &target_; }

 private:
  T& target_;
  T saved_;
};

template <typename T>
ScopedSwap(T&) -> ScopedSwap<T>;
template <typename T, typename U>
ScopedSwap(T&, U&&) -> ScopedSwap<T>;

}  // namespace vyktest
