// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "gfx/display.h"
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

// SEAM(display): no back buffer yet; its pixel layout is 5-6-5.
uint16_t* BackBufferPixels = nullptr;
int32_t PixelFormat = 16;
// SEAM(sprites): no sprite slots yet.
int LoadSpriteLibrary(const char*, const char*, int) {
  plat::Trace("seam LoadSpriteLibrary");
  return -1;
}
void DrawSprite(int, int, int, int) { plat::Trace("seam DrawSprite"); }
