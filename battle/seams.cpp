// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"

#include "platform/system.h"

// SEAM(battle): no battle can be set up yet, so none takes place and the field goes on.
int32_t BattleFromField(int32_t direction, const char* encounterName) {
  plat::Trace("seam BattleFromField %d %s", direction, encounterName);
  return 0;
}
