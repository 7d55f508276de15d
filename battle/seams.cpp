// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "base/frame.h"
#include "battle/battle.h"
#include "battle/effects.h"
#include "battle/enemy.h"
#include "battle/loop.h"
#include "battle/skills.h"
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

// SEAM(unit animation): no animations play; an entry never ends on its own, so the entry runs its 152 frames.
void SetUnitAnimation(BattleUnit*, const char* name, int32_t facing) {
  plat::Trace("seam SetUnitAnimation %d", facing);
  (void)name;
}
void SetAnimationMode(BattleUnit*, int32_t) {}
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

// SEAM(personal skills): no transformation can have started.
void EndTransformation(BattleUnit*) { plat::Trace("seam EndTransformation"); }

// SEAM(battle view): the log is not drawn and counts as dismissed at once; no panel.
int32_t ShowBattleLog() {
  plat::Trace("seam ShowBattleLog");
  return -1;
}
void DrawBattlePanel() {}
int32_t OverlayWaveCounter = 0;
