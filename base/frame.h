// Frame pacing shared by every frame loop: the wait sleeps until the frame is due, it never spins.
#pragma once
#include <cstdint>

inline constexpr uint32_t kFramePeriodMs = 33;

// The time stamp of the last frame of the field's and the battle's loops, which share one rhythm.
extern uint32_t FrameStamp;

// Sleeps until period milliseconds have passed since *last, then sets *last to now.
void WaitFramePeriod(uint32_t* last, uint32_t period);
