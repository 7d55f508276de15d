// vykdata sprite / cursor / palette: sprite libraries, cursor sets and palettes of a program folder's data
// archive 0 rendered to PNG through the game's own loaders and drawing.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "platform/image.h"
#include "tools/vykdata/commands.h"

namespace {

// Renders one sprite, one cursor shape or a whole palette to a PNG picture. Each command settles
// its output path before VykdataEnterFolder, then loads through the game's loaders into global
// slots. Sprites and cursors share Render, which draws through a callback into the back buffer and
// works out transparency from two passes; the palette command builds its swatches straight from
// PaletteSlot. The picture is made before the slots are freed and the display is shut down.
bool ParseIndex(const char* text, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // An empty text leaves end on its NUL, so it needs its own test; *end rejects trailing
  // characters such as "12x". An overflowing number comes back clamped and fails the range.
  if (!*text || *end || v < 0 || v > 65535) return false;
  *out = static_cast<int>(v);
  return true;
}

// Draws a sprite with its top-left at (8, 0) twice, on two backgrounds: a pixel is covered where both
// drawings agree. The picture holds the part that fits the play area (624 x 480 at most).
plat::Picture Render(const SpriteRecord& r, void (*draw)(int x, int y, const void* what), const void* what,
                     bool black) {
  int w = r.width < kPlayAreaWidth ? r.width : kPlayAreaWidth;
  int h = r.height < kBackBufferHeight ? r.height : kBackBufferHeight;
  plat::Picture out;
  // An empty sprite still gives a 1 x 1 picture, transparent or opaque black.
  if (w < 1 || h < 1) {
    out.width = out.height = 1;
    out.rgba.assign(4, 0);
    if (black) out.rgba[3] = 255;
    return out;
  }
  std::vector<uint16_t> a(static_cast<size_t>(w) * h), b(a.size());
  for (int pass = 0; pass < 2; ++pass) {
    LockFrame();
    // A pixel the sprite leaves alone reads 0x0000 in the first pass and 0xFFFF in the second, so
    // the two copies differ there.
    for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = pass ? 0xFFFF : 0x0000;
    // Taking the offsets away cancels the sprite's own placement: with xOffset -16 it is drawn at
    // x 24 and lands at 8.
    draw(8 - r.xOffset, -r.yOffset, what);
    std::vector<uint16_t>& into = pass ? b : a;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) into[static_cast<size_t>(y) * w + x] = BackBufferPixels[y * 640 + 8 + x];
    }
    UnlockFrame();
  }
  out = plat::PictureFrom16(a.data(), w, h, w, plat::kMasks565);
  for (size_t i = 0; i < a.size(); ++i) {
    // The colours come from the pass over black; an uncovered pixel is zeroed, and only its alpha
    // depends on the background asked for.
    if (a[i] != b[i]) {
      out.rgba[4 * i] = out.rgba[4 * i + 1] = out.rgba[4 * i + 2] = 0;
      out.rgba[4 * i + 3] = black ? 255 : 0;
    }
  }
  return out;
}

// Carries the slot and index through Render's untyped pointer, so it must live until Render
// returns.
struct SlotSprite {
  int slot, index;
  bool direct;
};
void DrawSlotSprite(int x, int y, const void* what) {
  const auto* s = static_cast<const SlotSprite*>(what);
  if (s->direct)
    DrawDirectSprite(x, y, s->slot, s->index);
  else
    DrawSprite(x, y, s->slot, s->index);
}
void DrawRecord(int x, int y, const void* what) { DrawSpriteRecord(x, y, static_cast<const SpriteRecord*>(what)); }

int Write(const plat::Picture& picture, const std::string& path) {
  if (!plat::WritePng(path, picture)) return VykdataFail(kToolFailed, "cannot write " + path);
  return 0;
}

}  // namespace

int VykdataSprite(int argc, char** argv) {
  if (argc == 6 && std::string(argv[5]) != "black") return VykdataUsage("sprite");
  std::string dir = argv[0], lib = argv[1], pal = argv[2];
  bool direct = pal == "-";
  int index = 0;
  if (!ParseIndex(argv[3], &index))
    return VykdataFail(kToolUsageError, std::string("sprite: bad index ") + argv[3]);
  const std::string out = VykdataOutputPath(argv[4]);
  if (int code = VykdataEnterFolder("sprite", dir, plat::kMasks565)) return code;
  VykdataLoading(lib + (direct ? "" : ", " + pal));
  int slot = direct ? LoadDirectSpriteLibrary(lib.c_str()) : LoadSpriteLibrary(lib.c_str(), pal.c_str());
  // The count is known only after loading, so the upper limit is tested here: with 20 sprites the
  // last index is 19.
  if (index >= SpriteSlot.count[slot]) {
    return VykdataFail(kToolFailed,
                       "sprite: " + lib + " has " + std::to_string(SpriteSlot.count[slot]) + " sprites");
  }
  SlotSprite what{slot, index, direct};
  int code = Write(Render(SpriteSlot.records[slot][index], DrawSlotSprite, &what, argc == 6), out);
  FreeAllSpriteSlots();
  DisplayShutdown();
  return code;
}

int VykdataCursor(int, char** argv) {
  std::string dir = argv[0], set = argv[1], pal = argv[2];
  int index = 0;
  if (!ParseIndex(argv[3], &index))
    return VykdataFail(kToolUsageError, std::string("cursor: bad index ") + argv[3]);
  const std::string out = VykdataOutputPath(argv[4]);
  if (int code = VykdataEnterFolder("cursor", dir, plat::kMasks565)) return code;
  VykdataLoading(set);
  LoadCursorSprites(set.c_str());
  VykdataLoading(pal);
  LoadCursorPalette(pal.c_str());
  if (index >= MouseCursor.count) {
    return VykdataFail(kToolFailed, "cursor: " + set + " has " + std::to_string(MouseCursor.count) + " shapes");
  }
  // A reference into the loaded set, so FreeMouseCursor has to wait until the picture is rendered.
  const SpriteRecord& r = MouseCursor.records[index];
  int code = Write(Render(r, DrawRecord, &r, false), out);
  FreeMouseCursor();
  DisplayShutdown();
  return code;
}

int VykdataPalette(int, char** argv) {
  std::string dir = argv[0], pal = argv[1];
  const std::string out = VykdataOutputPath(argv[2]);
  if (int code = VykdataEnterFolder("palette", dir, plat::kMasks565)) return code;
  VykdataLoading(pal);
  int n = LoadPalLib(pal.c_str());
  // 16 x 16 swatches of 8 x 8 pixels, entry 0 top-left, in the display's 5-6-5 colours.
  std::vector<uint16_t> px(128 * 128);
  // Pixel 1300 is row 10, column 20, which falls in swatch row 1, column 2, so it shows entry 18.
  for (int i = 0; i < 128 * 128; ++i) px[i] = PaletteSlot.colours[n][(i / 128 / 8) * 16 + (i % 128) / 8];
  int code = Write(plat::PictureFrom16(px.data(), 128, 128, 128, plat::kMasks565), out);
  DisplayShutdown();
  return code;
}
