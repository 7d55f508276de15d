// Battle unit animation and drawing.
#include "battle/units.h"

#include <cstdio>
#include <cstring>

#include "battle/effects.h"
#include "battle/enemyturn.h"
#include "battle/loop.h"
#include "battle/state.h"
#include "gfx/drawqueue.h"
#include "gfx/fieldmap.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"

// Advances the battle units by one frame and queues their sprites. SetUnitAnimation copies sprite
// rows into Frames and leaves the unit stopped; SetAnimationMode must follow to start it, and
// StepUnitAnimation then moves it on by one tick per call. DrawAllUnits drives this from the last
// slot to the first and also handles knock-outs and timers, so a second call in the same frame
// would advance them twice.
const int32_t EntryArc[kEntryTicks] = {0,    -24,  -45, -62, -78, -90, -99, -105,
                                       -108, -105, -99, -90, -78, -62, -45, -24};

namespace {

constexpr char kFacingLetters[] = "URDL";
constexpr int32_t kPoisonPulse[8] = {0, 1, 2, 3, 4, 3, 2, 1};
constexpr int32_t kMarkerBob[7] = {0, -2, -3, -4, -4, -3, -2};
constexpr int32_t kMarkerTint[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr int32_t kIconBob[16] = {-6, -5, -4, -2, 0, 2, 4, 5, 6, 5, 4, 2, 0, -2, -4, -5};
// One entry serves two frames: FadeCount 0 and 1 give 27, 2 and 3 give 28.
constexpr int32_t kKnockOutFade[kKnockOutFadeFrames / 2] = {27, 28, 27, 18, 18, 17, 17, 16, 16, 15,
                                                            15, 14, 14, 13, 13, 12, 12, 11, 11, 10};
constexpr int32_t kAfterImageMode = 15;
constexpr int32_t kStatusIconLayer = 7, kMarkerLayer = 4;
constexpr int32_t kMaxFrames = 20;
// The equipment-row words (offsets 84, 86, ... 92) whose value 65535 shows icons 194 to 198.
constexpr int32_t kEquipIconOffset = 84, kEquipIcons = 5;

const char* const kGuardWait = "防御待機";

// Stays in 0 to n - 1 for a negative a, where plain % would give a negative table index: Mod(-1,
// 7) is 6.
int32_t Mod(int32_t a, int32_t n) { return (a % n + n) % n; }

int32_t LightLevel() { return FieldMap.header.shadowStyle; }

// The row named name + (continuation ? "2" : "") + the facing's letter that has frames, -1 for none.
int32_t FindRow(const BattleUnit* unit, const char* name, int32_t facing, bool continuation) {
  if (!name || facing < 0 || facing > 3) return -1;
  char wanted[48];
  std::snprintf(wanted, sizeof wanted, continuation ? "%s2%c" : "%s%c", name, kFacingLetters[facing]);
  for (int32_t i = 0; i < kCharAnimations; ++i) {
    const CharAnimation& a = unit->Animations[i];
    // strncmp stops at the field size, so the length test is needed to refuse a longer name that
    // agrees only in its first bytes.
    if (std::strncmp(a.name, wanted, sizeof a.name) == 0 && std::strlen(wanted) < sizeof a.name) {
      return a.stepCount == 0 ? -1 : i;
    }
  }
  return -1;
}

int32_t RowCount(const CharAnimation& a) {
  return a.stepCount > kCharAnimationSteps ? static_cast<int32_t>(kCharAnimationSteps)
                                           : static_cast<int32_t>(a.stepCount);
}

void QueueUnitSprite(const BattleUnit& u, int32_t x, int32_t y) {
  // The shadow ignores the offsets, so it stays on the ground while the sprite is raised. Light
  // levels 1 to 3 give 0 here, 4 to 6 give 1.
  if (u.ShadowOn) QueueShadowSprite(u.PixelX, u.PixelY, u.SpriteSlot, u.SpriteIndex, (LightLevel() - 1) / 3);
  if (u.UnitDrawMode != 0) {
    QueueSpriteMode(x, y, u.SpriteSlot, u.SpriteIndex, u.Layer, u.UnitDrawMode);
  } else if (u.PoisonTimer > 0) {
    QueueSpriteMode(x, y, u.SpriteSlot, u.SpriteIndex, u.Layer,
                    kDrawGreenTint + kPoisonPulse[QuarterFrameCounter % 8]);
  } else {
    QueueSprite(x, y, u.SpriteSlot, u.SpriteIndex, u.Layer);
  }
}

}  // namespace

void SetUnitAnimation(BattleUnit* unit, const char* name, int32_t facing) {
  const int32_t row = FindRow(unit, name, facing, false);
  if (row < 0) {
    // No animation counts as a finished one, so that nothing waits for it to end.
    unit->CurrentAnimation = -1;
    unit->AnimTick = 0;
    unit->AnimMode = 0;
    return;
  }
  // Asking again for the row already playing does not restart it; a stopped row is loaded afresh.
  if (row == unit->CurrentAnimation && unit->AnimMode != 0) return;
  const CharAnimation& a = unit->Animations[row];
  unit->CurrentAnimation = row;
  unit->EntryMode = 0;
  unit->AnimTick = 0;
  unit->AnimMode = 0;
  // Rows number sprites from 0, SpriteIndex from 1.
  unit->SpriteIndex = static_cast<int32_t>(a.sprites[0]) + 1;
  // Kept at 1 or more because StepUnitAnimation divides by it.
  unit->TicksPerFrame = a.framesPerStep < 1            ? 1
                        : a.framesPerStep > 0x7FFFFFFF ? 0x7FFFFFFF
                                                       : static_cast<int32_t>(a.framesPerStep);
  unit->FrameCount = RowCount(a);
  for (int32_t i = 0; i < unit->FrameCount; ++i) unit->Frames[i] = static_cast<int32_t>(a.sprites[i]);
  // A second row, such as 防御待機2R after 防御待機R, extends the animation up to kMaxFrames frames.
  const int32_t next = FindRow(unit, name, facing, true);
  if (next < 0) return;
  const CharAnimation& c = unit->Animations[next];
  for (int32_t i = 0; i < RowCount(c) && unit->FrameCount < kMaxFrames; ++i) {
    unit->Frames[unit->FrameCount++] = static_cast<int32_t>(c.sprites[i]);
  }
}

void SetAnimationMode(BattleUnit* unit, int32_t mode) {
  if (unit->CurrentAnimation < 0) return;
  unit->AnimMode = mode == kPlayLoop ? kAnimationLoop : kAnimationOnce;
}

int32_t HasUnitAnimation(const BattleUnit* unit, const char* name, int32_t facing) {
  return FindRow(unit, name, facing, false) >= 0 ? 1 : 0;
}

void EndEntry(BattleUnit* unit) {
  // With no current row and mode 0, the SetUnitAnimation that follows an entry cannot take its row
  // for one already playing.
  unit->CurrentAnimation = -1;
  unit->EntryMode = 0;
  unit->AnimTick = 0;
  unit->AnimMode = 0;
  unit->OffsetX = 0;
  unit->OffsetY = 0;
  if (!IsPartyUnit(*unit)) SetFlyingOffset(unit);
}

void StepUnitAnimation(BattleUnit* u) {
  if (u->CurrentAnimation < 0 || u->AnimMode == 0) return;
  const CharAnimation& a = u->Animations[u->CurrentAnimation];
  const int32_t t = u->AnimTick;
  if (u->EntryMode == kEntryJump) {
    if (t < kEntryTicks) {
      u->SpriteIndex = static_cast<int32_t>(t < 4 ? a.sprites[0] : a.sprites[1]) + 1;
      // During a jump, TargetCellX and TargetCellY hold the landing point in pixels, not cells.
      // Multiplying before dividing keeps the integer steps fine: from 100 to 260, half the ticks
      // give 180.
      u->PixelX = u->SlideFromX + (u->TargetCellX - u->SlideFromX) * t / kEntryTicks;
      u->PixelY = u->SlideFromY + (u->TargetCellY - u->SlideFromY) * t / kEntryTicks;
      u->OffsetY = EntryArc[t];
      u->Layer = 2;
      u->AnimTick = t + 1;
      StartAfterImage(u->PixelX, u->PixelY + u->OffsetY, u->SpriteSlot, u->SpriteIndex, kAfterImageMode);
      return;
    }
    // The last tick stops short of the landing point, so the exact position is set here.
    u->SpriteIndex = static_cast<int32_t>(a.sprites[0]) + 1;
    u->PixelX = u->TargetCellX;
    u->PixelY = u->TargetCellY;
    u->Layer = 1;
    EndEntry(u);
    SetUnitAnimation(u, kGuardWait, u->Facing);
    SetAnimationMode(u, kPlayLoop);
    return;
  }
  if (u->EntryMode == kEntryFadeIn) {
    if (t < kEntryTicks) {
      // The mode moves on every two ticks, and the shadow stays off during the first mode.
      u->UnitDrawMode = t / 2 + kDrawTranslucent;
      u->ShadowOn = u->UnitDrawMode != kDrawTranslucent && LightLevel() != 0 ? 1 : 0;
      u->AnimTick = t + 1;
      return;
    }
    u->UnitDrawMode = 0;
    u->SpriteIndex = static_cast<int32_t>(a.sprites[0]) + 1;
    EndEntry(u);
    SetUnitAnimation(u, kGuardWait, u->Facing);
    SetAnimationMode(u, kPlayLoop);
    return;
  }
  if (u->FrameCount <= 0 || u->FrameCount > kMaxFrames || u->TicksPerFrame < 1) return;
  // With 3 frames of 4 ticks, ticks 0 to 11 show frames 0 to 2; tick 12 starts a loop over, or
  // holds the last frame and sets the mode to 0, which marks the end.
  int32_t i = u->AnimTick / u->TicksPerFrame;
  if (i >= u->FrameCount) {
    if (u->AnimMode == kAnimationLoop) {
      u->AnimTick = 0;
      i = 0;
    } else {
      i = u->FrameCount - 1;
      u->AnimMode = 0;
    }
  }
  // A stunned unit shows its first frame, but the tick still advances, so a one-time animation
  // ends on time.
  u->SpriteIndex = (u->StunTimer > 0 ? u->Frames[0] : u->Frames[i]) + 1;
  u->AnimTick += 1;
}

int32_t MarkerTintMode() { return kDrawWhiteTint + kMarkerTint[Mod(BattleParams.BattleFrame, 18)]; }

void StepPartyUnit(int32_t slot, int32_t icons) {
  BattleUnit& u = BattleParams.Units[slot];
  if (!UnitInUse(u) || u.UnitState == kUnitOutOfPlay) return;
  StepUnitAnimation(&u);
  const int32_t x = u.PixelX + u.OffsetX, y = u.PixelY + u.OffsetY;
  // A fallen member is still drawn, on layer 0. Returning early leaves its cell as it was and
  // skips its timers and icons.
  if (u.Sheet.hp <= 0) {
    QueueSprite(x, y, u.SpriteSlot, u.SpriteIndex, 0);
    u.UnitState = kUnitKnockedOut;
    u.Wait = RefillWait(&u);
    return;
  }
  // The cell follows the pixel position, so targeting finds a moving member where it stands.
  u.CellX = TileOfX(u.PixelX);
  u.CellY = TileOfY(u.PixelY);
  QueueUnitSprite(u, x, y);
  if (slot == BattleParams.CurrentActor && BattleParams.ActionPhase != kPhaseTargetMarks &&
      BattleParams.BattleState == kBattleActing) {
    QueueSpriteMode(x, y + kMarkerBob[Mod(BattleParams.BattleFrame, 7)], BattleParams.WindowSlot2,
                    kActorMarkerSprite, kMarkerLayer, MarkerTintMode());
  }
  if (BattleParams.BattleState != kBattleActing) RunPartyTimers(&u);
  if (icons) DrawStatusIcons(&u);
}

void StepEnemyUnit(int32_t slot, int32_t icons) {
  BattleUnit& u = BattleParams.Units[slot];
  if (!UnitInUse(u) || u.UnitState != kUnitActive) return;
  if (u.Sheet.hp <= 0) {
    // An enemy stays active while it fades; once knocked out, the state test above keeps it from
    // being drawn.
    if (u.FadeCount < kKnockOutFadeFrames) {
      QueueSpriteMode(u.PixelX + u.OffsetX, u.PixelY + u.OffsetY, u.SpriteSlot, u.SpriteIndex, u.Layer,
                      kKnockOutFade[u.FadeCount / 2]);
      u.FadeCount += 1;
      u.Wait = RefillWait(&u);
    } else {
      u.UnitState = kUnitKnockedOut;
    }
    return;
  }
  StepUnitAnimation(&u);
  QueueUnitSprite(u, u.PixelX + u.OffsetX, u.PixelY + u.OffsetY);
  if (BattleParams.BattleState != kBattleActing) RunEnemyTimers(&u);
  if (icons) DrawStatusIcons(&u);
}

void DrawAllUnits(int32_t icons) {
  if (!BattleParams.Units) return;
  for (int32_t slot = BattleParams.UnitCount - 1; slot >= 0; --slot) {
    const BattleUnit& u = BattleParams.Units[slot];
    if (!UnitInUse(u)) continue;
    if (IsPartyUnit(u)) {
      StepPartyUnit(slot, icons);
    } else {
      StepEnemyUnit(slot, icons);
    }
  }
}

void DrawStatusIcons(const BattleUnit* u) {
  int32_t icons[7 + kEquipIcons];
  int32_t n = 0;
  // The order matters: entry k shows icon kFirstStatusIcon + k, so SlowTimer has the second icon.
  const int32_t timers[7] = {u->HasteTimer,   u->SlowTimer,    u->DefenceUpTimer, u->DefenceDownTimer,
                             u->BarrierTimer, u->SpeedUpTimer, u->SilenceTimer};
  for (int32_t k = 0; k < 7; ++k) {
    if (timers[k] > 0) icons[n++] = kFirstStatusIcon + k;
  }
  for (int32_t k = 0; k < kEquipIcons; ++k) {
    for (const WeaponRecord& row : u->EquipRows) {
      uint16_t word;
      std::memcpy(&word, reinterpret_cast<const uint8_t*>(&row) + kEquipIconOffset + 2 * k, sizeof word);
      if (word == 0xFFFF) {
        icons[n++] = kFirstStatusIcon + 7 + k;
        // One row is enough. Stopping here limits each word to one icon, so the 12 entries cannot
        // overflow.
        break;
      }
    }
  }
  if (n == 0) return;
  // Shows one icon at a time: with 3 of them, a counter of 17 gives 17 / 8 % 3 = 2, the third.
  const int32_t icon = icons[(QuarterFrameCounter / 8) % static_cast<uint32_t>(n)];
  QueueSprite(u->PixelX + u->OffsetX + 8, u->PixelY + u->OffsetY + kIconBob[(FrameCounter / 2) % 16] - 48,
              BattleParams.WindowSlot2, icon, kStatusIconLayer);
}
