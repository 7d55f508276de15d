// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"
#include "battle/scripts/targets.h"
#include "platform/system.h"

// SEAM(target choice): no line finds a target; the spells that aim along lines cannot be cast yet.
int32_t FindLineTargets(int32_t unit, int32_t range, int32_t countOnly) {
  plat::Trace("seam FindLineTargets %d %d %d", unit, range, countOnly);
  BattleParams.TargetCount = 0;
  return 0;
}

#include "battle/commands.h"
#include "battle/grid.h"
#include "battle/loop.h"
#include "battle/scripts/enemy.h"

namespace {
void AdvancePattern(int32_t slot) {
  BattleUnit& u = BattleParams.Units[slot];
  if (++u.PatternPos >= u.PatternLength) u.PatternPos = 0;
}
void EndEnemyAction(int32_t slot) {
  BattleParams.ActionPhase = kPhaseDone;
  BattleParams.ActionFrame = 0;
  AdvancePattern(slot);
}
}  // namespace

// SEAM(target choice): the first marked cell with a living party unit, in row order; no random draw.
int32_t PickRandomPartyTargetCell(int32_t unit) {
  plat::Trace("seam PickRandomPartyTargetCell %d", unit);
  for (int32_t c = 0; BattleParams.Cells && c < kGridCells; ++c) {
    if (!(BattleParams.Cells[c] & kCellTargetRange)) continue;
    const int32_t k = FindLivingUnitAt(c % kGridColumns, c / kGridColumns);
    if (k < 0 || k >= kPartyUnits) continue;
    BattleParams.Units[unit].TargetCellX = c % kGridColumns;
    BattleParams.Units[unit].TargetCellY = c / kGridColumns;
    return 1;
  }
  return 0;
}
// SEAM(target choice): no enemy technique finds a target yet.
int32_t ChooseEnemyTechniqueTarget(int32_t unit) {
  plat::Trace("seam ChooseEnemyTechniqueTarget %d", unit);
  ClearGridMarks();
  return 0;
}
// SEAM(enemy attack scripts): the wait of the generic timeline, then the end without a blow.
void RunEnemyAttackScript(int32_t slot) {
  plat::Trace("seam RunEnemyAttackScript %d", slot);
  if (BattleParams.ActionPhase == 4) {
    if (BattleParams.ActionFrame >= 29) BattleParams.ActionPhase = 5, BattleParams.ActionFrame = 0;
    return;
  }
  EndEnemyAction(slot);
}
// SEAM(enemy attack scripts): every attack waits as the generic timeline does.
bool EnemyAttackWaits(int32_t slot) {
  plat::Trace("seam EnemyAttackWaits %d", slot);
  return true;
}
// SEAM(magic scripts): a spell ends at once without an effect.
void RunEnemyMagicScript(int32_t slot) {
  plat::Trace("seam RunEnemyMagicScript %d", slot);
  EndEnemyAction(slot);
}
// SEAM(enemy technique scripts): a technique ends at once without an effect.
void RunEnemyTechnique(int32_t slot) {
  plat::Trace("seam RunEnemyTechnique %d", slot);
  EndEnemyAction(slot);
}
