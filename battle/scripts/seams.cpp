// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"
#include "battle/loop.h"
#include "battle/scripts/enemy.h"
#include "battle/scripts/party.h"
#include "platform/system.h"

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

// SEAM(technique scripts): the technique plays nothing and does no harm; the action ends in frame 1.
void RunPartyTechnique(int32_t unit) {
  if (BattleParams.ActionFrame < 1) return;
  plat::Trace("seam RunPartyTechnique %d", unit);
  BattleParams.ActionPhase = kPhaseDone;
  BattleParams.ActionFrame = 0;
}
