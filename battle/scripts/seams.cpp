// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"
#include "battle/loop.h"
#include "battle/scripts/party.h"
#include "battle/scripts/targets.h"
#include "battle/targets.h"
#include "platform/system.h"

// SEAM(target choice): no line finds a target; the spells that aim along lines cannot be cast yet.
int32_t FindLineTargets(int32_t unit, int32_t range, int32_t countOnly) {
  plat::Trace("seam FindLineTargets %d %d %d", unit, range, countOnly);
  BattleParams.TargetCount = 0;
  return 0;
}

// SEAM(attack scripts): the chosen attack plays nothing and does no harm; the action ends in frame 1.
void RunPartyAttackScript(int32_t unit) {
  if (BattleParams.ActionFrame < 1) return;
  plat::Trace("seam RunPartyAttackScript %d", unit);
  BattleParams.ActionPhase = kPhaseDone;
  BattleParams.ActionFrame = 0;
}
// SEAM(magic scripts): the spell plays nothing and does no harm; the action ends in frame 1.
void RunPartyMagicScript(int32_t unit) {
  if (BattleParams.ActionFrame < 1) return;
  plat::Trace("seam RunPartyMagicScript %d", unit);
  BattleParams.ActionPhase = kPhaseDone;
  BattleParams.ActionFrame = 0;
}
// SEAM(technique scripts): the technique plays nothing and does no harm; the action ends in frame 1.
void RunPartyTechnique(int32_t unit) {
  if (BattleParams.ActionFrame < 1) return;
  plat::Trace("seam RunPartyTechnique %d", unit);
  BattleParams.ActionPhase = kPhaseDone;
  BattleParams.ActionFrame = 0;
}
// SEAM(target choice): every technique acts without a target choice and may be chosen; no area is marked.
int32_t MarkTechniqueTargets(int32_t unit) {
  plat::Trace("seam MarkTechniqueTargets %d", unit);
  return kNoTargetChoice;
}
int32_t IsTechniqueUsable(int32_t unit) {
  plat::Trace("seam IsTechniqueUsable %d", unit);
  return 1;
}
void MarkMagicArea(int32_t unit) { plat::Trace("seam MarkMagicArea %d", unit); }
void MarkTechniqueArea(int32_t unit) { plat::Trace("seam MarkTechniqueArea %d", unit); }
void MarkSkillArea(int32_t unit) { plat::Trace("seam MarkSkillArea %d", unit); }
