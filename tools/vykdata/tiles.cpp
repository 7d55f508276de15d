// vykdata tiles / shadow: a map tile set's tiles in a grid, and a sprite with the shadow or reflection the
// game builds for it, through the game's own readers.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/arj.h"
#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"
#include "platform/image.h"
#include "tools/vykdata/commands.h"

namespace {

// Draws a map tile set as a grid, or a sprite together with its built shadow or reflection. The
// tiles command finds and unpacks the set's file, checks it, then copies the tiles to a canvas
// without starting the display, so its pixels are 5-5-5. The shadow command enters the program
// folder with a 5-6-5 display, loads the sprite library, builds the shadow bank for the same slot
// and lays both records into one RGBA picture.
bool ParseNumber(const char* text, long low, long high, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // Both limits are inclusive, and out keeps its old value on failure. A length of 10 passes with
  // limits 1 and 10, while 0, 11 and "5x" fail.
  if (!*text || *end || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// Repeats the top bits in the low ones so the full range is reached: 31 becomes 248 + 7 = 255, and
// 16 becomes 128 + 4 = 132.
uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>((v & 31) << 3 | (v & 31) >> 2); }
uint8_t Widen6(uint32_t v) { return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4); }

}  // namespace

int VykdataTiles(int, char** argv) {
  std::string disc = argv[0], name = argv[1];
  if (!ValidMapChipName(name.c_str()))
    return VykdataFail(kToolUsageError, "tiles: not a plain tile-set name: " + name);
  std::string file = name;
  // The last character of the name, whatever it is, gives way to k; its case doesn't matter
  // because the lookup ignores case.
  file.back() = 'k';
  std::string path = VykdataFindIgnoringCase(VykdataFindIgnoringCase(disc, "maps"), file);
  std::vector<uint8_t> image;
  if (!VykdataReadFile(path, &image)) return VykdataFail(kToolFailed, "tiles: cannot read " + path);
  uint8_t* member = nullptr;
  uint32_t size = 0;
  int result = ArjUnpack(image.data(), image.size(), &member, &size);
  if (result != kArjOk) return VykdataFail(kToolFailed, "tiles: " + path + ": " + ArjResultText(result));
  // The check returns null for a good file and a reason otherwise. It runs before ReadMapChipSet,
  // and a refused block is freed here.
  if (const char* why = CheckMapChipFile(member, size)) {
    MemFree(member, size);
    return VykdataFail(kToolFailed, "tiles: " + path + ": " + why);
  }
  MapChipSet set;
  InitMapChipSet(&set);
  ReadMapChipSet(&set, member, size, path.c_str());  // the display is not up: the tiles stay 5-5-5
  // 16 tiles a row, tile 0 top-left, each with a 1-pixel gap of the transparent colour.
  int n = set.tileCount, across = n < 16 ? (n < 1 ? 1 : n) : 16, down = n < 1 ? 1 : (n + 15) / 16;
  // The last gap in each direction is dropped. With 20 tiles the grid is 16 across and 2 down;
  // with none it is one blank tile.
  int w = across * (kTileWidth + 1) - 1, h = down * (kTileHeight + 1) - 1;
  std::vector<uint16_t> canvas(static_cast<size_t>(w) * h, 0);
  for (int t = 0; t < n; ++t) {
    // Tile 18 goes to column 2 of row 1, each step being a tile plus its gap.
    int x0 = (t % 16) * (kTileWidth + 1), y0 = (t / 16) * (kTileHeight + 1);
    for (int r = 0; r < kTileHeight; ++r) {
      for (int c = 0; c < kTileWidth; ++c) {
        canvas[static_cast<size_t>(y0 + r) * w + x0 + c] =
            set.tiles[static_cast<size_t>(t) * kTilePixels + r * kTileWidth + c];
      }
    }
  }
  // Printed before the set is freed, since the cell counts are read from it.
  std::printf("%d tiles, %d x %d cells\n", n, set.width, set.height);
  FreeMapChipSet(&set);
  if (!plat::WritePng(argv[2], plat::PictureFrom16(canvas.data(), w, h, w, plat::kMasks555))) {
    return VykdataFail(kToolFailed, std::string("tiles: cannot write ") + argv[2]);
  }
  return 0;
}

int VykdataShadow(int, char** argv) {
  std::string dir = argv[0], lib = argv[1], pal = argv[2];
  int index = 0, style = 0, length = 0;
  if (!ParseNumber(argv[3], 0, 65535, &index))
    return VykdataFail(kToolUsageError, std::string("shadow: bad index ") + argv[3]);
  if (!ParseNumber(argv[4], 1, 3, &style)) return VykdataFail(kToolUsageError, "shadow: the style is 1, 2 or 3");
  if (!ParseNumber(argv[5], 1, 10, &length)) return VykdataFail(kToolUsageError, "shadow: the length is 1 to 10");
  const std::string output = VykdataOutputPath(argv[6]);
  if (int code = VykdataEnterFolder("shadow", dir, plat::kMasks565)) return code;
  VykdataLoading(lib + ", " + pal);
  const int slot = LoadSpriteLibrary(lib.c_str(), pal.c_str());
  if (index >= SpriteSlot.count[slot]) {
    // Copied out first, because the message is built after the slots are freed.
    int count = SpriteSlot.count[slot];
    FreeAllSpriteSlots();
    return VykdataFail(kToolFailed, "shadow: " + lib + " has " + std::to_string(count) + " sprites");
  }
  ClearShadowBanks();
  BuildShadowBank(slot, style, length);
  const SpriteRecord& s = SpriteSlot.records[slot][index];
  const SpriteRecord& b = ShadowBank.records[slot][index];
  // Both pictures placed by their offsets around the origin: the shadow as half-transparent black, the
  // sprite over it in its palette's colours.
  int left = std::min(s.xOffset, b.xOffset), top = std::min(s.yOffset, b.yOffset);
  // The box encloses both records: a sprite at -10, 20 wide, and a shadow at -4, 30 wide, span -10
  // to 26, so 36 columns.
  int right = std::max(s.xOffset + s.width, b.xOffset + b.width);
  int bottom = std::max(s.yOffset + s.height, b.yOffset + b.height);
  int w = std::max(1, right - left), h = std::max(1, bottom - top);
  plat::Picture out;
  out.width = w;
  out.height = h;
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  // Decodes a record to one byte per pixel and copies the covered ones into the shared picture.
  auto place = [&](const SpriteRecord& r, bool shadow) {
    if (r.width <= 0 || r.height <= 0) return;
    std::vector<uint8_t> p(static_cast<size_t>(r.width) * r.height);
    DecodeRleToPicture(r.data, static_cast<uint32_t>(r.size), r.width, r.height, 640, p.data());
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        uint8_t v = p[static_cast<size_t>(y) * r.width + x];
        if (v == kNoPixel) continue;
        // left and top are the smaller offsets, so neither difference is negative. In a box
        // starting at -10, a record at -4 begins in column 6.
        uint8_t* o = &out.rgba[(static_cast<size_t>(r.yOffset - top + y) * w + (r.xOffset - left + x)) * 4];
        if (shadow) {
          o[0] = o[1] = o[2] = 0, o[3] = 128;
        } else {
          const uint16_t c = s.palette[v];  // the display's 5-6-5 colour
          o[0] = Widen5(c >> 11), o[1] = Widen6(c >> 5 & 63), o[2] = Widen5(c);
          o[3] = 255;
        }
      }
    }
  };
  // The order matters: place overwrites without blending, so the sprite must come second to hide
  // the shadow under it.
  place(b, true);
  place(s, false);
  std::printf("sprite %d x %d at (%d, %d); %s %d x %d at (%d, %d), %d bytes\n", s.width, s.height, s.xOffset,
              s.yOffset, style == 2 ? "reflection" : "shadow", b.width, b.height, b.xOffset, b.yOffset, b.size);
  FreeAllShadowBanks();
  FreeAllSpriteSlots();
  DisplayShutdown();
  // The picture owns its pixels, so it can be written after the banks are freed.
  if (!plat::WritePng(output, out)) return VykdataFail(kToolFailed, "shadow: cannot write " + output);
  return 0;
}
