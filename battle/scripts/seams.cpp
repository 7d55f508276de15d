// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"
#include "platform/system.h"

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

// SEAM(enemy technique scripts): a technique ends at once without an effect.
void RunEnemyTechnique(int32_t slot) {
  plat::Trace("seam RunEnemyTechnique %d", slot);
  EndEnemyAction(slot);
}
