// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "event/flags.h"
#include "platform/system.h"

// SEAM(scene commands): the event movies are not built yet; the movie number is left in FlagBankC[255], as a
// run without movies leaves it.
void PlayEventMovie() { plat::Trace("seam PlayEventMovie %d", FlagBankC[255]); }
