// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"
