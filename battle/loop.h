// The battle loop: the turn order, the timers and the frame pacing of every battle frame loop.
#pragma once
#include <cstdint>

// Runs the battle from its first turn until BattleParams.BattleState holds the result (10, 11 or 12).
void RunBattleLoop();
// Waits until 33 ms have passed since the previous battle or field frame.
void WaitBattleFrame();
