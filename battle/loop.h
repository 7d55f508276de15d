// The battle loop: the turn order, the turn frame loops and their phase protocol, the per-frame timers and
// the frame pacing of every battle frame loop.
//
// A turn is a frame loop in which time stands still for everyone else (BattleState 1). Its work is done by a
// handler called once per frame with the acting slot while ActionPhase holds the handler's phase: whoever
// changes ActionPhase sets ActionFrame to 0 in the same step, the turn loop adds 1 to ActionFrame once per
// frame (so a handler sees 1 on its first call after a change), and phase 100 ends the turn at the end of
// that frame.
//
// The battle runs frames until it has a result; in each, the lowest slot whose wait and recovery ran out takes its
// whole turn. The two turn loops (RunPartyTurnFrames, RunEnemyTurnFrames) hold the phase protocol, so the commands
// and the enemies' actions only bring their handlers; PickNextActor calls the turns through TurnRoutines, where
// tests put recorders. The timers are plain functions over a unit record (RunPartyTimers, RunEnemyTimers). While
// the acting unit slides and the left button is down, three frames in four are neither drawn nor paced.
#pragma once
#include <cstdint>

struct BattleUnit;

inline constexpr int32_t kPhaseDone = 100;
// The phase a party member transformed at the start of its turn goes to instead of ending it.
inline constexpr int32_t kPhaseEndTransformation = 35;
// The phase in which the party chooses its targets (the actor marker is hidden then).
inline constexpr int32_t kPhaseTargetMarks = 12;

// Runs the battle from its first turn until BattleParams.BattleState holds the result (10, 11 or 12).
void RunBattleLoop();
// The turns PickNextActor runs: RunPartyTurn and RunEnemyTurn (tests put recorders here).
struct TurnRoutineSet {
  void (*party)(int32_t slot);
  void (*enemy)(int32_t slot);
};
extern TurnRoutineSet TurnRoutines;
// One frame's choice of actor: at most one whole turn, of the lowest slot whose wait and recovery ran out.
void PickNextActor();
// The unit's next wait: a party member's wait base; an enemy's (50 + rand % 50) x wait base / 75.
int32_t RefillWait(BattleUnit* unit);
// Before the first frame: the units' fades, first waits (half a refill) and cells.
void ResetUnitsForBattle();
// A turn's start marks the move range and stops time; its end clears the marks and lets time run again.
void StartPartyTurn(int32_t slot);
void EndPartyTurn(int32_t slot);
void StartEnemyTurn(int32_t slot);
void EndEnemyTurn(int32_t slot);

// The turn snapshot: the acting unit's position, facing, sprite and animation, taken and put back.
void LoadActorTurnState(const BattleUnit* unit);
void StoreActorTurnState(BattleUnit* unit);

// Edge scrolling by the cursor, one row per frame between rows 1 and 4 of the ground.
void ScrollBattleView();
// Sleeps until 33 ms have passed since the previous battle or field frame (LastFrameTime, base/frame.h).
void WaitBattleFrame();

// The per-frame timers of a party member and of an enemy (only while time runs).
void RunPartyTimers(BattleUnit* unit);
void RunEnemyTimers(BattleUnit* unit);

// The frame loops of a turn around its phase handler (the party's commands and scripts, the enemy's AI and
// scripts). The party's runs until phase 100 ends the action (with the wait refill and EndPartyTurn) or the
// battle is decided (no wait refill, time stays stopped while the last enemy fades); the enemy's until phase
// 100, then the wait refill and EndEnemyTurn.
using ActionHandler = void (*)(int32_t slot);
void RunPartyTurnFrames(int32_t slot, ActionHandler handler);
void RunEnemyTurnFrames(int32_t slot, ActionHandler handler);
// The checks at the end of each party-turn frame, after the frame was drawn: true when the turn is over.
// transformed: the unit was transformed when its turn began (cleared when its phase 35 starts).
bool EndPartyTurnFrame(int32_t slot, bool* transformed);
