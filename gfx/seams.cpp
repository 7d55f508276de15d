// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "gfx/blend.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "platform/system.h"

// SEAM(blend): the translucency and blend-mode blitters are not built yet. The stand-in fills only the
// entries that the sprite draws own (translucency level 8 = the opaque copy, and the tints); every other
// entry stays empty and draws nothing.
BlitterTableSet BlitterTables{};
void InitBlendTables() {
  plat::Trace("seam InitBlendTables");
  BlitterTables = BlitterTableSet{};
  BlitterTables.translucent[8] = BlitOpaque;
  BlitterTables.translucentClipped[8] = BlitOpaqueClipped;
  if (PixelFormat == 16) {
    BlitterTables.tint[kTintWhite] = BlitTinted<true, kTintWhite>;
    BlitterTables.tint[kTintRed] = BlitTinted<true, kTintRed>;
    BlitterTables.tint[kTintGreen] = BlitTinted<true, kTintGreen>;
    BlitterTables.tint[kTintBlue] = BlitTinted<true, kTintBlue>;
    BlitterTables.tintClipped[kTintWhite] = BlitTintedClipped<true, kTintWhite>;
    BlitterTables.tintClipped[kTintRed] = BlitTintedClipped<true, kTintRed>;
    BlitterTables.tintClipped[kTintGreen] = BlitTintedClipped<true, kTintGreen>;
    BlitterTables.tintClipped[kTintBlue] = BlitTintedClipped<true, kTintBlue>;
  } else {
    BlitterTables.tint[kTintWhite] = BlitTinted<false, kTintWhite>;
    BlitterTables.tint[kTintRed] = BlitTinted<false, kTintRed>;
    BlitterTables.tint[kTintGreen] = BlitTinted<false, kTintGreen>;
    BlitterTables.tint[kTintBlue] = BlitTinted<false, kTintBlue>;
    BlitterTables.tintClipped[kTintWhite] = BlitTintedClipped<false, kTintWhite>;
    BlitterTables.tintClipped[kTintRed] = BlitTintedClipped<false, kTintRed>;
    BlitterTables.tintClipped[kTintGreen] = BlitTintedClipped<false, kTintGreen>;
    BlitterTables.tintClipped[kTintBlue] = BlitTintedClipped<false, kTintBlue>;
  }
}

