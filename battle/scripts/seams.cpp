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
