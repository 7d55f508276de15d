// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"

// SEAM(status effects): poison does no harm yet.
void ApplyPoisonTick(int32_t) {}
