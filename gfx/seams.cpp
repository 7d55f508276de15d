// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "platform/system.h"

// SEAM(chip sets): storage of the current set and the transparent tile copies; no tiles are drawn yet.
#include "gfx/mapchip.h"
MapChipSet* CurrentMapChipSet = nullptr;
void CopyTileTransparent(int, int, const uint16_t*) { plat::Trace("seam CopyTileTransparent"); }
void CopyTileTransparentClipped(int, int, const uint16_t*) { plat::Trace("seam CopyTileTransparentClipped"); }

// SEAM(shadow banks): storage only; no bank is built yet.
#include "gfx/shadow.h"
ShadowBankTable ShadowBank{};
