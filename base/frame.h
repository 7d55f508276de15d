// Frame pacing shared by every frame loop: the wait sleeps until the frame is due, it never spins.
#pragma once
#include <cstdint>

inline constexpr uint32_t kFramePeriodMs = 33;

// The clock at the end of the last frame wait of the field or a battle, from which the next frame is measured.
extern uint32_t LastFrameTime;

// Sleeps until period milliseconds have passed since *last, then sets *last to now.
void WaitFramePeriod(uint32_t* last, uint32_t period);
