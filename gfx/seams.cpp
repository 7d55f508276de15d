// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "platform/system.h"

namespace {
bool g_primary = false;  // SEAM(display): a primary "exists" between DisplayInit and DisplayShutdown
}

// SEAM(display): no display yet; surfaces are never lost.
void DisplayInit(int, int, int) {
  plat::Trace("seam DisplayInit");
  g_primary = true;
}
void DisplayShutdown() {
  plat::Trace("seam DisplayShutdown");
  g_primary = false;
}
bool DisplayHasPrimary() { return g_primary; }
bool PrimarySurfaceLost() { return false; }
bool RestorePrimarySurface() { return true; }
bool BackBufferLost() { return false; }
bool RestoreBackBuffer() { return true; }

// SEAM(text): no glyph cache yet.
void InitTextSystem() { plat::Trace("seam InitTextSystem"); }

// SEAM(display): a 5-5-5 display until the real one decides; no back buffer yet.
uint16_t* BackBufferPixels = nullptr;
int32_t PixelFormat = 15;
// SEAM(display): the conversion rule of the display module.
void Convert555To565(uint16_t* pixels, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) pixels[i] = static_cast<uint16_t>((pixels[i] & 0x001F) + 2 * (pixels[i] & 0x7FE0));
}

// SEAM(sprites): no sprite libraries yet; every load gets slot 0.
int LoadSpriteLibrary(const char*, const char*, int) {
  plat::Trace("seam LoadSpriteLibrary");
  return 0;
}

// SEAM(text): the text colour, white.
uint16_t CurrentTextColour = 0x7FFF;
