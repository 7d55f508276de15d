// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "event/events.h"

// SEAM(events): the runner owns these bytes; until it exists they only hold what the sound code writes.
uint8_t MapMusicBytes[2] = {0, 0};
