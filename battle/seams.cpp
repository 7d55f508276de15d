// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "base/frame.h"
#include "battle/battle.h"
#include "battle/effects.h"
#include "battle/enemy.h"
#include "battle/loop.h"
#include "battle/units.h"
#include "battle/view.h"
#include "platform/system.h"

// SEAM(battle loop): no turns yet; the battle ends at once as an escape, which changes nothing but the HP of
// members at 0 (none at the start).
void RunBattleLoop() {
  plat::Trace("seam RunBattleLoop");
  BattleParams.BattleState = kBattleEscaped;
}
// SEAM(battle loop): the frame wait of the battle's loops, without the field's shared time stamp.
void WaitBattleFrame() {
  static uint32_t last = 0;
  WaitFramePeriod(&last, kFramePeriodMs);
}
// SEAM(battle loop): every unit's wait is its sheet's wait base.
int32_t RefillWait(BattleUnit* unit) {
  plat::Trace("seam RefillWait");
  return unit->Sheet.waitBase;
}

// SEAM(unit animation): no animations play; an entry never ends on its own, so the entry runs its 152 frames.
void SetUnitAnimation(BattleUnit*, const char* name, int32_t facing) {
  plat::Trace("seam SetUnitAnimation %s %d", name, facing);
}
void SetAnimationMode(BattleUnit*, int32_t) {}
// SEAM(unit animation): no unit has an optional pose.
int32_t HasUnitAnimation(const BattleUnit*, const char* name, int32_t facing) {
  plat::Trace("seam HasUnitAnimation %s %d", name, facing);
  return 0;
}
void DrawAllUnits(int32_t) {}

// SEAM(enemy actions): no enemy id table; every enemy is of kind 999 and has no patterns counted.
void LookUpEnemyId(BattleUnit* unit) {
  plat::Trace("seam LookUpEnemyId");
  unit->Kind = 999;
}
void CountActionPatterns() { plat::Trace("seam CountActionPatterns"); }

// SEAM(effects): no effect objects.
void InitEffects() { plat::Trace("seam InitEffects"); }
void ShutdownEffects() { plat::Trace("seam ShutdownEffects"); }
void UpdateEffects() {}
void ShowLevelUpMark(int32_t slot) { plat::Trace("seam ShowLevelUpMark %d", slot); }
// SEAM(effects): no effect plays and no pop-up shows; each traces what it was asked to show.
int32_t SpawnEffect(const char* name, int32_t x, int32_t y) {
  plat::Trace("seam SpawnEffect %s %d %d", name, x, y);
  return 0;
}
int32_t ShowNumber(const BattleUnit*, int32_t value) {
  plat::Trace("seam ShowNumber %d", value);
  return 0;
}
int32_t ShowNumberDelayed(const BattleUnit*, int32_t value, int32_t delay) {
  plat::Trace("seam ShowNumberDelayed %d %d", value, delay);
  return 0;
}
int32_t ShowItemNumber(const BattleUnit*, int32_t value) {
  plat::Trace("seam ShowItemNumber %d", value);
  return 0;
}
int32_t ShowHitFlash(const BattleUnit*) {
  plat::Trace("seam ShowHitFlash");
  return 0;
}
int32_t ShowMissMark(const BattleUnit*, int32_t delay) {
  plat::Trace("seam ShowMissMark %d", delay);
  return 0;
}
int32_t ShowBreakMark(const BattleUnit*, int32_t delay) {
  plat::Trace("seam ShowBreakMark %d", delay);
  return 0;
}

// SEAM(battle view): the log is not drawn and counts as dismissed at once; no panel.
int32_t ShowBattleLog() {
  plat::Trace("seam ShowBattleLog");
  return -1;
}
void DrawBattlePanel() {}
int32_t OverlayWaveCounter = 0;
