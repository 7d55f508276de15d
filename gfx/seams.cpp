// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "gfx/text.h"
#include "platform/system.h"

// SEAM(text): no glyph cache yet.
void InitTextSystem() { plat::Trace("seam InitTextSystem"); }
