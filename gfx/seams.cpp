// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include <cstring>

#include "app/winmain.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "platform/system.h"

namespace {
bool g_primary = false;            // SEAM(display): a primary "exists" between DisplayInit and DisplayShutdown
uint16_t g_backBuffer[640 * 480];  // SEAM(display): the back buffer's pixels
bool g_cursorShown = false;        // SEAM(cursor): the shown flag
}  // namespace

// SEAM(display): storage of the display's globals.
uint16_t* BackBufferPixels = g_backBuffer;
int32_t PixelFormat = 16;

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
// SEAM(display): the frame locks unless the window is minimised; nothing is presented.
int LockFrame() {
  plat::Trace("seam LockFrame");
  return WindowMinimised ? 0 : 1;
}
void UnlockFrame() { plat::Trace("seam UnlockFrame"); }
int UpdatePrimary() {
  plat::Trace("seam UpdatePrimary");
  return 1;
}

// SEAM(cursor): no cursor shapes yet; only the shown flag.
void InitMouseCursor() {
  plat::Trace("seam InitMouseCursor");
  g_cursorShown = false;
}
void FreeMouseCursor() { plat::Trace("seam FreeMouseCursor"); }
void ShowMouseCursor() {
  plat::Trace("seam ShowMouseCursor");
  g_cursorShown = true;
}
void HideMouseCursor() {
  plat::Trace("seam HideMouseCursor");
  g_cursorShown = false;
}
bool MouseCursorShown() {
  plat::Trace("seam MouseCursorShown");
  return g_cursorShown;
}

// SEAM(text): no glyph cache yet.
void InitTextSystem() { plat::Trace("seam InitTextSystem"); }
// SEAM(text): nothing is drawn.
const char* DrawStringTo(int, int, const char* text, uint16_t*) {
  plat::Trace("seam DrawStringTo");
  return text + std::strlen(text);
}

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
uint16_t CurrentTextColour = 0xFFDF;
