// The battle loop, the turn order and the turn frame loops, the per-frame timers and the frame pacing.
#include "battle/loop.h"

#include <cstring>

#include "base/frame.h"
#include "base/rand.h"
#include "battle/effects.h"
#include "battle/enemyturn.h"
#include "battle/grid.h"
#include "battle/help.h"
#include "battle/partyturn.h"
#include "battle/scripts/status.h"
#include "battle/state.h"
#include "battle/units.h"
#include "battle/view.h"
#include "gfx/cursor.h"
#include "gfx/drawqueue.h"
#include "gfx/input.h"
#include "sound/effects.h"

namespace {

// Runs the battle as frames: each one polls input, moves the view, lets PickNextActor run at most
// one whole turn, draws, and then tests for a result. A turn is a nested frame loop that calls a
// handler until ActionPhase reaches kPhaseDone, and then refills the actor's wait so that others
// come first. The timers bring Wait and RecoveryDelay down to 0, which is what makes a unit
// eligible. Both kinds of loop share BattleState, BattleFrame and the actor fields in
// BattleParams.
constexpr int32_t kViewRowPixels = 32;
constexpr int32_t kScrollTop = 32, kScrollBottom = 128;
// The opening pan: frames 8 to 15 move the ground down 8 pixels each, from row 1 to row 3.
constexpr int32_t kPanFirstFrame = 8, kPanLastFrame = 15, kPanStep = 8, kPanEndRow = 3;
// The opening pan ends with frame 15, so on frames 16 to 19 neither the pan nor the cursor moves
// the view.
constexpr int32_t kEdgeScrollFrame = 20;
constexpr int32_t kGaugeFull = 100, kGaugeLost = 400;

// The turn snapshot.
struct ActorTurnStateRecord {
  int32_t PixelX, PixelY, CellX, CellY, SlideFromX, SlideFromY, TargetCellX, TargetCellY, Facing;
  int32_t SpriteIndex, SpriteSlot, TicksPerFrame, FrameCount;
  int32_t Frames[20];
};
// There is one snapshot, so it holds one actor at a time. HP, gauge and equipment are not in it
// and are not put back by StoreActorTurnState.
ActorTurnStateRecord ActorTurnState;

BattleUnit& UnitAt(int32_t slot) { return BattleParams.Units[slot]; }

// Tests HP, while EnemyStanding tests the state. An enemy at 0 HP that is still active ends the
// party's turn here but keeps the battle loop running, which gives it time to fade.
bool EnemyLeftWithHp() {
  for (int32_t i = kPartyUnits; i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = UnitAt(i);
    if (UnitInUse(u) && u.UnitState != kUnitOutOfPlay && u.Sheet.hp > 0) return true;
  }
  return false;
}

void SetCellOccupied(const BattleUnit& u, bool occupied) {
  // A unit standing outside the grid marks nothing; without this test the index below would leave
  // the cell array or hit a cell in another row.
  if (!BattleParams.Cells || u.CellX < 0 || u.CellY < 0 || u.CellX >= kGridColumns || u.CellY >= kGridRows) return;
  uint16_t& cell = BattleParams.Cells[u.CellY * kGridColumns + u.CellX];
  cell = occupied ? static_cast<uint16_t>(cell | kCellOccupied) : static_cast<uint16_t>(cell & ~kCellOccupied);
}

// The move range: every cell whose step count from the unit is within its move points.
void MarkMoveRange(const BattleUnit& u, int32_t (*count)(int32_t, int32_t, int32_t, int32_t)) {
  if (!BattleParams.Cells) return;
  for (int32_t y = 0; y < kGridRows; ++y) {
    for (int32_t x = 0; x < kGridColumns; ++x) {
      // Cells that BeyondSteps rules out skip the path count, which is then run just for the rest.
      if (BeyondSteps(u.CellX, u.CellY, x, y, u.Sheet.sp)) continue;
      if (count(u.CellX, u.CellY, x, y) <= u.Sheet.sp) BattleParams.Cells[y * kGridColumns + x] |= kCellMoveRange;
    }
  }
}

void StartTurn(int32_t slot, int32_t (*count)(int32_t, int32_t, int32_t, int32_t)) {
  BattleUnit& u = UnitAt(slot);
  BattleParams.BattleState = kBattleActing;
  ClearGridMarks();
  BattleParams.OverlayKind = kOverlayTurnStart;
  // The actor gives up its cell while it acts and may walk; EndTurn marks the cell where it ends
  // up.
  SetCellOccupied(u, false);
  MarkMoveRange(u, count);
}

void EndTurn(int32_t slot) {
  SetMouseCursorShape(0);
  ClearGridMarks();
  SetCellOccupied(UnitAt(slot), true);
  BattleParams.TargetCount = 0;
  BattleParams.CurrentActor = BattleParams.CurrentTarget = -1;
}

void SetGroundScroll(int32_t scroll) {
  BattleGround.scrollY = scroll;
  // ViewTop is the scroll in whole rows: 64 / 32 is row 2.
  BattleParams.ViewTop = scroll / kViewRowPixels;
}

// The rest of a battle frame after the actor's step: effects, units, the frame itself and the keyboard.
void DrawFrame() {
  UpdateEffects();
  DrawAllUnits(1);
  DrawBattleFrame();
  KeyboardMouse();
}

bool AllPartyDown() {
  // A party with no unit in use counts as down too, and so does one whose members are all out of
  // play.
  for (int32_t i = 0; i < kPartyUnits && i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = UnitAt(i);
    if (UnitInUse(u) && u.UnitState != kUnitKnockedOut && u.UnitState != kUnitOutOfPlay) return false;
  }
  return true;
}

bool EnemyStanding() {
  for (int32_t i = kPartyUnits; i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = UnitAt(i);
    if (UnitInUse(u) && u.UnitState == kUnitActive) return true;
  }
  return false;
}

}  // namespace

TurnRoutineSet TurnRoutines = {RunPartyTurn, RunEnemyTurn};

int32_t RefillWait(BattleUnit* unit) {
  const int32_t base = unit->Sheet.waitBase;
  if (IsPartyUnit(*unit)) return base;
  // The factor runs from 50 to 99, so a base of 150 gives 100 to 198. Multiplying before the
  // division by 75 keeps the fraction.
  return (50 + GameRand() % 50) * base / 75;
}

void ResetUnitsForBattle() {
  for (int32_t i = 0; i < BattleParams.UnitCount; ++i) {
    BattleUnit& u = UnitAt(i);
    if (!UnitInUse(u) || u.UnitState != kUnitActive) continue;
    u.FadeCount = 0;
    u.Wait = RefillWait(&u) / 2;
    u.RecoveryDelay = 0;
    SetCellOccupied(u, true);
  }
  BattleParams.ChosenCommand = -1;
}

void StartPartyTurn(int32_t slot) {
  // WalkStepHandler chooses its path function by the same SpecialBattle test; the two must agree,
  // or the walk would follow other rules than the marked range.
  StartTurn(slot, BattleParams.SpecialBattle == 1 ? PathStepCountSpecial : PathStepCountUnits);
}

void StartEnemyTurn(int32_t slot) { StartTurn(slot, PathStepCountUnits); }

void EndPartyTurn(int32_t slot) {
  // A successful escape has already set kBattleEscaped during the turn, and that result must
  // survive until RunBattleLoop reads it.
  if (BattleParams.BattleState == kBattleActing) BattleParams.BattleState = kBattleTimeRuns;
  EndTurn(slot);
}

void EndEnemyTurn(int32_t slot) {
  BattleParams.BattleState = kBattleTimeRuns;
  EndTurn(slot);
}

void LoadActorTurnState(const BattleUnit* u) {
  ActorTurnStateRecord& s = ActorTurnState;
  s.PixelX = u->PixelX;
  s.PixelY = u->PixelY;
  s.CellX = u->CellX;
  s.CellY = u->CellY;
  s.SlideFromX = u->SlideFromX;
  s.SlideFromY = u->SlideFromY;
  s.TargetCellX = u->TargetCellX;
  s.TargetCellY = u->TargetCellY;
  s.Facing = u->Facing;
  s.SpriteIndex = u->SpriteIndex;
  s.SpriteSlot = u->SpriteSlot;
  s.TicksPerFrame = u->TicksPerFrame;
  s.FrameCount = u->FrameCount;
  std::memcpy(s.Frames, u->Frames, sizeof s.Frames);
}

// Must copy the same fields as LoadActorTurnState. The grid needs no undoing, because StartTurn
// took the actor off its cell.
void StoreActorTurnState(BattleUnit* u) {
  const ActorTurnStateRecord& s = ActorTurnState;
  u->PixelX = s.PixelX;
  u->PixelY = s.PixelY;
  u->CellX = s.CellX;
  u->CellY = s.CellY;
  u->SlideFromX = s.SlideFromX;
  u->SlideFromY = s.SlideFromY;
  u->TargetCellX = s.TargetCellX;
  u->TargetCellY = s.TargetCellY;
  u->Facing = s.Facing;
  u->SpriteIndex = s.SpriteIndex;
  u->SpriteSlot = s.SpriteSlot;
  u->TicksPerFrame = s.TicksPerFrame;
  u->FrameCount = s.FrameCount;
  std::memcpy(u->Frames, s.Frames, sizeof s.Frames);
}

void ScrollBattleView() {
  int32_t scroll = BattleGround.scrollY;
  if (InputState.y < 8 && scroll > kScrollTop) scroll -= kViewRowPixels;
  if (InputState.y >= 472 && scroll < kScrollBottom) scroll += kViewRowPixels;
  SetGroundScroll(scroll);
}

void WaitBattleFrame() { WaitFramePeriod(&LastFrameTime, kFramePeriodMs); }

void RunPartyTimers(BattleUnit* u) {
  // Stun holds everything else: the gauge, the other timers, the recovery and the wait.
  if (u->StunTimer > 0) {
    --u->StunTimer;
    return;
  }
  // A full gauge left unused rises a step a frame and is lost in the frame after it passed 400.
  if (u->Sheet.gauge > kGaugeLost) {
    u->Sheet.gauge = 0;
  } else if (u->Sheet.gauge >= kGaugeFull) {
    // From 100 the gauge reaches 401 after 301 such frames, and the next one sets it to 0.
    ++u->Sheet.gauge;
  }
  for (int32_t* t : {&u->HasteTimer, &u->SlowTimer, &u->SilenceTimer, &u->SpeedUpTimer}) {
    if (*t > 0) --*t;
  }
  if (u->RecoveryDelay > 0) {
    --u->RecoveryDelay;
    return;
  }
  if (u->Wait <= 0) return;
  // Haste takes one extra step every third frame, 4 in 3 frames, and slow skips one, 2 in 3. With
  // both, the third frame takes just the haste step, which makes the normal 3 in 3.
  const bool third = BattleParams.BattleFrame % 3 == 0;
  if (u->HasteTimer > 0 && third) --u->Wait;
  if (u->SlowTimer > 0 && third) return;
  // The haste step above may already have brought the wait to 0, and PickNextActor needs exactly
  // 0.
  if (u->Wait > 0) --u->Wait;
}

void RunEnemyTimers(BattleUnit* u) {
  // Haste and slow are not read for enemies, nor is any of their other timers counted down.
  if (u->StunTimer > 0) {
    --u->StunTimer;
  } else if (u->RecoveryDelay > 0) {
    --u->RecoveryDelay;
  } else if (u->Wait > 0) {
    --u->Wait;
  }
}

void PickNextActor() {
  bool enemyWithHp = false;
  for (int32_t i = kPartyUnits; i < BattleParams.UnitCount; ++i) {
    if (UnitInUse(UnitAt(i)) && UnitAt(i).Sheet.hp > 0) enemyWithHp = true;
  }
  // Once no enemy has HP nobody acts any more, not even a member whose wait was left at 0 by the
  // turn that decided the battle.
  if (!enemyWithHp) return;
  for (int32_t slot = 0; slot < BattleParams.UnitCount; ++slot) {
    const BattleUnit& u = UnitAt(slot);
    if (!UnitInUse(u) || u.UnitState != kUnitActive || u.Sheet.hp <= 0 || u.RecoveryDelay != 0 || u.Wait != 0) {
      continue;
    }
    RefreshOccupancy();
    BattleParams.CurrentActor = slot;
    BattleParams.CurrentTarget = -1;
    BattleParams.ActionPhase = BattleParams.ActionFrame = 0;
    if (IsPartyUnit(u)) {
      PlaySoundEffect("TURN2");
      TurnRoutines.party(slot);
    } else {
      TurnRoutines.enemy(slot);
    }
    ApplyPoisonTick(slot);
    // Other units that are ready wait for a later frame. Slots are tried from 0, so party members
    // go before enemies.
    break;
  }
  BattleParams.CurrentActor = BattleParams.CurrentTarget = -1;
}

bool EndPartyTurnFrame(int32_t slot, bool* transformed) {
  BattleUnit& u = UnitAt(slot);
  // A transformed member first goes through phase 35; its flag is then cleared, so the next
  // kPhaseDone can end the decided battle here.
  if (!EnemyLeftWithHp() && BattleParams.ActionPhase == kPhaseDone && !*transformed) {
    // The battle is decided: time stays stopped while the last enemy fades, and no wait is refilled.
    SetMouseCursorShape(0);
    ClearGridMarks();
    BattleParams.BattleState = kBattleActing;
    SetCellOccupied(u, true);
    BattleParams.ChosenCommand = -1;
    return true;
  }
  BattleParams.BattleFrame += 1;
  if (BattleParams.ActionPhase == kPhaseDone) {
    if (*transformed) {
      BattleParams.ActionPhase = kPhaseEndTransformation;
      BattleParams.ActionFrame = 0;
      *transformed = false;
    } else {
      ForgetHoverCursor();
      u.Wait = RefillWait(&u);
      BattleParams.ChosenCommand = -1;
      EndPartyTurn(slot);
      return true;
    }
  }
  // Also runs right after the switch to phase 35, so that handler starts on frame 1.
  BattleParams.ActionFrame += 1;
  return false;
}

void RunPartyTurnFrames(int32_t slot, ActionHandler handler) {
  bool transformed = UnitAt(slot).Transformed != 0;
  BattleParams.ActionFrame = 0;
  for (;;) {
    PollInput();
    ScrollBattleView();
    handler(slot);
    DrawFrame();
    if (EndPartyTurnFrame(slot, &transformed)) return;
  }
}

void RunEnemyTurnFrames(int32_t slot, ActionHandler handler) {
  const BattleUnit& u = UnitAt(slot);
  // The view is set once for the whole turn by the actor's row: rows 0 to 3 scroll to 32, rows 4
  // to 12 to 64, lower rows to 128.
  SetGroundScroll(u.CellY < 4 ? 32 : u.CellY > 12 ? 128 : 64);
  do {
    PollInput();
    // Counted before the handler, unlike in the party's loop, so the first call already sees one
    // frame more.
    BattleParams.ActionFrame += 1;
    handler(slot);
    DrawFrame();
    BattleParams.BattleFrame += 1;
  } while (BattleParams.ActionPhase != kPhaseDone);
  UnitAt(slot).Wait = RefillWait(&UnitAt(slot));
  EndEnemyTurn(slot);
}

void RunBattleLoop() {
  SetMouseCursorShape(0);
  ShowMouseCursor();
  ClearDrawQueue();
  ResetUnitsForBattle();
  BattleParams.BattleFrame = 0;
  for (;;) {
    PollInput();
    const int32_t frame = BattleParams.BattleFrame;
    if (frame >= kPanFirstFrame && frame <= kPanLastFrame) {
      BattleGround.scrollY += kPanStep;
      // The pan moves scrollY alone; this last frame brings ViewTop in line with it.
      if (frame == kPanLastFrame) SetGroundScroll(kPanEndRow * kViewRowPixels);
    } else if (frame >= kEdgeScrollFrame) {
      ScrollBattleView();
    }
    PickNextActor();
    DrawFrame();
    // Must come before AllPartyDown: RollEscape puts the members out of play, which would
    // otherwise read as a wipe-out. The enemies are tested before the party, so if both sides are
    // down the battle is won.
    if (BattleParams.BattleState == kBattleEscaped) return;
    if (!EnemyStanding()) {
      BattleParams.BattleState = kBattleWon;
      return;
    }
    if (AllPartyDown()) {
      BattleParams.BattleState = kBattleWipedOut;
      return;
    }
    BattleParams.BattleFrame += 1;
  }
}
