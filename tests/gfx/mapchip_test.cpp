// Map chip sets: loading and checking a set, the ground routines against a model of the scrolled grid, the
// terrain bits and the backdrop, and the tile-set name rules.
#include "gfx/mapchip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/disc.h"
#include "base/files.h"
#include "base/memory.h"
#include "gfx/drawqueue.h"
#include "gfx/fieldmap.h"
#include "platform/drives.h"
#include "tests/gfx/fixture.h"
#include "tests/support/headless_fixture.h"
#include "tools/writers/bytes.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/sprites.h"

namespace {

using writers::MapChipImage;
using writers::NumberedPixel;
using writers::NumberedTile;

// Fills the back buffer before a draw, so a pixel that still holds this value afterwards was not
// written.
constexpr uint16_t kSentinel = 0x8421;

// A map of w x h cells whose ground cell (c, r) holds tile (3c + r) % tiles.
MapChipImage GroundImage(uint32_t w, uint32_t h, int tiles, int firstNumber = 0, bool transparentCorners = false) {
  // The ground holds tile indices from 0, while firstNumber shifts only the pictures in the tiles,
  // so two sets can share a layout and still be told apart on screen. The overlay is left empty
  // for tests that need one to fill in. With 5 tiles, cell (5, 2) holds 17 % 5 = 2. A map with
  // cells needs at least one tile, or the remainder divides by zero.
  MapChipImage image;
  for (int t = 0; t < tiles; ++t) image.tiles.push_back(NumberedTile(firstNumber + t, transparentCorners));
  image.width = w;
  image.height = h;
  for (uint32_t r = 0; r < h; ++r) {
    for (uint32_t c = 0; c < w; ++c) image.ground.push_back(static_cast<uint16_t>((3 * c + r) % tiles));
  }
  return image;
}

// PixelFormat is read at the time of the call, so the display must already be initialised. The
// parameter is a copy, which is why it can be converted in place.
uint16_t Shown(uint16_t p555) {
  if (PixelFormat == 16) Convert555To565(&p555, 1);
  return p555;
}

// The screen as a model says it should be: sentinel everywhere, then tiles copied at positions with the
// play-area clip.
struct Picture {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480, kSentinel);
  // Takes the number of the tile's picture, not its index in a set. The position may be negative
  // or partly off the screen, since the clip is applied pixel by pixel. A transparent corner keeps
  // whatever the model already holds there.
  void Tile(int x, int y, int number, bool transparentCorner = false) {
    for (int r = 0; r < 32; ++r) {
      for (int c = 0; c < 48; ++c) {
        int px = x + c, py = y + r;
        if (px < 8 || px >= 632 || py < 0 || py >= 480) continue;
        if (transparentCorner && r == 0 && c == 0) continue;
        pixels[py * 640 + px] = Shown(NumberedPixel(number, c, r));
      }
    }
  }
};

// The frame stays locked from SetUp to TearDown, so the tests can read and write BackBufferPixels
// directly between draws. The map record and the retry flag are globals, so they are put back
// after each test.
class MapChipTest : public ::testing::TestWithParam<vyktest::Format> {
 protected:
  void SetUp() override {
    vyktest::FreshDisplay(GetParam().masks);
    ASSERT_EQ(LockFrame(), 1);
    Clear();
    // An empty map record has no backdrop flag, so a test that never calls Terrain draws its
    // ground without terrain bits.
    FieldMap = FieldMapRecord{};
    InitMapChipSet(&backdrop_);
    InitMapChipSet(&set_);
  }
  void TearDown() override {
    FreeMapChipSet(&set_);
    FreeMapChipSet(&backdrop_);
    // FieldMap.terrain may still point into terrain_, which goes away with the fixture, so the
    // record is emptied before a later test can follow the pointer.
    FieldMap = FieldMapRecord{};
    RetryScreenActive = 0;
    UnlockFrame();
  }
  static void Clear() {
    for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = kSentinel;
  }
  // Hands the set a MemAlloc copy of the member rather than the vector's bytes, which are gone
  // when this returns. The copy is not released here.
  static void Read(MapChipSet* set, const MapChipImage& image) {
    std::vector<uint8_t> bytes = writers::WriteMapChipMember(image);
    auto* member = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(bytes.size())));
    std::memcpy(member, bytes.data(), bytes.size());
    ReadMapChipSet(set, member, static_cast<uint32_t>(bytes.size()), "test.ark");
  }
  // The map's terrain: exactly w x h bytes, so that a read past the grid is caught.
  void Terrain(int w, int h, int flag) {
    // The record keeps a pointer into this vector, so tests can change single cells through
    // terrain_ after the call and the next draw sees them. Resizing the vector elsewhere could
    // leave the pointer dangling; each call here sets it again.
    terrain_.assign(static_cast<size_t>(w) * h, 0);
    FieldMap.header.width = w;
    FieldMap.header.height = h;
    FieldMap.header.backdropFlag = flag;
    FieldMap.terrain = terrain_.data();
  }
  static int Mismatches(const Picture& want, int* first) {
    int bad = 0;
    *first = -1;
    for (int i = 0; i < 640 * 480; ++i) {
      if (BackBufferPixels[i] != want.pixels[i]) {
        // The count is still 0 only at the first difference, so *first keeps the lowest index, or
        // -1 when the pictures agree. Callers turn it into x with % 640 and y with / 640.
        if (bad++ == 0) *first = i;
      }
    }
    return bad;
  }
  // The model of the visible grid with every ground tile opaque.
  static Picture Grid(const MapChipImage& image, int sx, int sy, int rows, const std::vector<int>& skipRows = {}) {
    Picture want;
    // The part of the scroll within a tile moves the grid left and up. Scroll (95, 31) gives x0 =
    // 8 - 47 = -39 and y0 = -31, with map column 1 and row 0 as the first tile.
    int x0 = 8 - sx % 48, y0 = -(sy % 32);
    for (int k = 0; k < rows; ++k) {
      bool skip = false;
      // The skipped rows are counted from the top of the visible grid, not from the top of the
      // map.
      for (int s : skipRows) skip |= s == k;
      if (skip) continue;
      // The play area is 624 pixels wide, exactly 13 tiles, and a scroll that is no multiple of 48
      // uncovers part of a fourteenth.
      for (int j = 0; j < 14; ++j) {
        uint32_t c = sx / 48 + j, r = sy / 32 + k;
        // Keeps the model inside image.ground. At scroll x 144 the fourteenth column would be 3 +
        // 13 = 16, one past a 16-cell map, and it would start at x 632, already outside the play
        // area.
        if (c >= image.width || r >= image.height) continue;
        want.Tile(x0 + 48 * j, y0 + 32 * k, image.ground[r * image.width + c]);
      }
    }
    return want;
  }

  MapChipSet set_{}, backdrop_{};
  std::vector<uint8_t> terrain_;
};

// 16 x 20 cells: 768 x 640 map pixels, the largest scroll (144, 160).
TEST_P(MapChipTest, GroundRoutinesDrawTheScrolledGrid) {
  MapChipImage image = GroundImage(16, 20, 5);
  Read(&set_, image);
  EXPECT_EQ(set_.state, 1);
  EXPECT_EQ(set_.tileCount, 5);
  struct Scroll {
    int x, y;
  };
  for (Scroll s : {Scroll{0, 0}, Scroll{47, 5}, Scroll{95, 31}, Scroll{144, 160}, Scroll{48, 32}}) {
    set_.scrollX = s.x;
    set_.scrollY = s.y;
    struct Routine {
      const char* name;
      // DrawMapGround also takes a row mode, so a lambda without captures fixes it at 0 and
      // converts to the same pointer type as the other two routines.
      void (*draw)(const MapChipSet*);
      int rows;
    };
    // The battle routine draws 12 rows where the others draw 16. At scroll y 5 its picture ends at
    // 12 * 32 - 5 = 379, and the model expects the sentinel from there down.
    for (Routine r : {Routine{"ground", [](const MapChipSet* m) { DrawMapGround(m, 0); }, 16},
                      Routine{"full", DrawFullGround, 16}, Routine{"battle", DrawBattleGround, 12}}) {
      Clear();
      r.draw(&set_);
      int first;
      EXPECT_EQ(Mismatches(Grid(image, s.x, s.y, r.rows), &first), 0)
          << r.name << " at scroll " << s.x << "," << s.y << ": first at " << first % 640 << "," << first / 640;
    }
  }
  // Scroll x 47: the first tile lies at x -39 and shows only its last column, at x 8; the second starts at 9.
  set_.scrollX = 47;
  set_.scrollY = 0;
  Clear();
  DrawMapGround(&set_, 0);
  EXPECT_EQ(BackBufferPixels[8], Shown(NumberedPixel(0, 47, 0)));
  EXPECT_EQ(BackBufferPixels[9], Shown(NumberedPixel(3, 0, 0)));
  // Columns 7 and 632 are the first ones outside the play area on either side.
  EXPECT_EQ(BackBufferPixels[7], kSentinel);
  EXPECT_EQ(BackBufferPixels[632], kSentinel);
}

TEST_P(MapChipTest, RowModeOneLeavesTheRowsUnderTheCampMenu) {
  MapChipImage image = GroundImage(16, 20, 5);
  Read(&set_, image);
  // A scroll that is no multiple of 32 shows that whole grid rows are left out, not a fixed band
  // of the screen: row k starts at 32k - 10, so rows 2 to 12 span y 54 to 405 and row 13 starts at
  // 406.
  set_.scrollY = 10;
  DrawMapGround(&set_, 1);
  int first;
  EXPECT_EQ(Mismatches(Grid(image, 0, 10, 16, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), &first), 0) << first;
  EXPECT_EQ(BackBufferPixels[54 * 640 + 100], kSentinel);   // row 2 starts at y 54
  EXPECT_EQ(BackBufferPixels[405 * 640 + 100], kSentinel);  // row 12 ends at y 405
  EXPECT_NE(BackBufferPixels[406 * 640 + 100], kSentinel);
}

TEST_P(MapChipTest, NothingIsDrawnWhileTheRetryScreenIsUp) {
  Read(&set_, GroundImage(16, 20, 5));
  RetryScreenActive = 1;
  DrawMapGround(&set_, 0);
  DrawFullGround(&set_);
  DrawBattleGround(&set_);
  Terrain(16, 20, 1);
  // The backdrop flag and a marked cell are set up first, so that a map without a backdrop is not
  // the reason for the empty screen.
  terrain_[0] = 2;
  DrawMapBackdrop(&set_);
  int first;
  EXPECT_EQ(Mismatches(Picture{}, &first), 0);
}

TEST_P(MapChipTest, TerrainBitsSteerTheGroundOnlyOnMapsWithABackdrop) {
  // Tiles with a transparent corner tell the three outcomes apart by two pixels: an opaque copy
  // writes 0 into the corner, a transparent one writes only the pixel beside it, and a skipped
  // cell leaves both at the sentinel.
  MapChipImage image = GroundImage(16, 20, 5, 0, true);
  Read(&set_, image);
  struct Case {
    const char* name;
    int flag;
    uint8_t bits;
    bool drawn, corner;
  };
  // On a map with a backdrop, 0x02 alone leaves the cell out and 0x04 draws it with transparency,
  // also when both are set. Bit 0x01 does not change the drawing, and without the flag none of the
  // bits tried here does.
  const Case cases[] = {
      {"no backdrop, bit 0x02", 0, 0x02, true, true},  {"no backdrop, bit 0x04", 0, 0x04, true, true},
      {"backdrop, no bits", 1, 0x00, true, true},      {"backdrop, bit 0x02", 1, 0x02, false, false},
      {"backdrop, bit 0x04", 1, 0x04, true, false},    {"backdrop, both bits", 1, 0x06, true, false},
      {"backdrop, blocked only", 1, 0x01, true, true},
  };
  for (const Case& c : cases) {
    Terrain(16, 20, c.flag);
    // Cell (3, 2), byte 35. Its tile is (3 * 3 + 2) % 5 = 1 and it lands at x 152, y 64.
    terrain_[2 * 16 + 3] = c.bits;
    Clear();
    DrawMapGround(&set_, 0);
    int x = 8 + 3 * 48, y = 64;
    uint16_t tile = image.ground[2 * 16 + 3];
    // The corner pixel is 0: an opaque copy writes it, a transparent one leaves the screen.
    EXPECT_EQ(BackBufferPixels[y * 640 + x], c.corner ? 0 : kSentinel) << c.name;
    EXPECT_EQ(BackBufferPixels[y * 640 + x + 1], c.drawn ? Shown(NumberedPixel(tile, 1, 0)) : kSentinel) << c.name;
    // The neighbour is an ordinary opaque cell.
    EXPECT_EQ(BackBufferPixels[y * 640 + x + 48], 0) << c.name;
    EXPECT_EQ(BackBufferPixels[y * 640 + x + 49], Shown(NumberedPixel(image.ground[2 * 16 + 4], 1, 0))) << c.name;
  }
}

TEST_P(MapChipTest, TerrainIsIndexedWithTheMapsOwnWidth) {
  // The chip set is 16 cells wide, the map's terrain grid only 10: ground cell (c, r) reads terrain byte
  // r * 10 + c, and the columns past the map's grid have no bits (and are never read).
  MapChipImage image = GroundImage(16, 20, 5);
  Read(&set_, image);
  Terrain(10, 20, 1);
  terrain_[3 * 10 + 7] = 0x02;  // byte 37, which the set's width would give to cell (5, 2)
  terrain_[2 * 10 + 9] = 0x02;
  DrawMapGround(&set_, 0);
  // Reads the sixth pixel in the top line of a cell. It adds no scroll, so it is right only while
  // the set's scroll is 0.
  auto at = [](int c, int r) { return BackBufferPixels[r * 32 * 640 + 8 + c * 48 + 5]; };
  EXPECT_EQ(at(7, 3), kSentinel);
  EXPECT_EQ(at(9, 2), kSentinel);
  EXPECT_NE(at(5, 2), kSentinel);
  EXPECT_NE(at(10, 2), kSentinel);
  EXPECT_NE(at(12, 3), kSentinel);
}

TEST_P(MapChipTest, BackdropShowsWhereTheCellOrItsRightOrLowerNeighbourLetsItThrough) {
  MapChipImage main = GroundImage(16, 20, 5);
  MapChipImage back = GroundImage(16, 20, 4, 10);
  Read(&backdrop_, back);
  Read(&set_, main);
  SetCurrentMapChipSet(&set_);
  Terrain(16, 20, 1);
  // A backdrop tile is drawn if this cell lies under it or is its right, lower or lower right
  // neighbour, because the two grids need not line up. At backdrop scroll (-10, -20), tile (2, 1)
  // covers x 114 to 161 and y 52 to 83, which overlaps the cell at x 152 to 199 and y 64 to 95.
  terrain_[2 * 16 + 3] = 0x02;
  terrain_[19 * 16 + 7] = 0x04;  // the last row
  struct Case {
    int bx, by;  // the backdrop's scroll
    int x0, y0;  // where its first tile lands
  };
  for (Case c : {Case{0, 0, 8, 0}, Case{-10, -20, 18, 20}}) {
    backdrop_.scrollX = c.bx;
    backdrop_.scrollY = c.by;
    Clear();
    DrawMapBackdrop(&backdrop_);
    Picture want;
    struct Cell {
      int j, k;
    };
    for (Cell cell : {Cell{2, 1}, Cell{3, 1}, Cell{2, 2}, Cell{3, 2}}) {
      // Both scrolls start with the set's first tile: a negative one changes where that tile
      // lands, not which tile comes first.
      int bc = (c.bx > 0 ? c.bx / 48 : 0) + cell.j, br = (c.by > 0 ? c.by / 32 : 0) + cell.k;
      // The backdrop's pictures are numbered from 10 while its ground holds 0 to 3. Cell (2, 1)
      // holds (6 + 1) % 4 = 3, so picture 13 is expected.
      want.Tile(c.x0 + 48 * cell.j, c.y0 + 32 * cell.k, 10 + back.ground[br * 16 + bc]);
    }
    int first;
    EXPECT_EQ(Mismatches(want, &first), 0)
        << "backdrop scroll " << c.bx << "," << c.by << ": first at " << first % 640 << "," << first / 640;
  }
  // At the largest scroll the last column's right neighbours and the last row's lower ones are off the map.
  terrain_[5 * 16 + 15] = 0x04;
  set_.scrollX = backdrop_.scrollX = 144;
  set_.scrollY = backdrop_.scrollY = 0;
  Clear();
  DrawMapBackdrop(&backdrop_);
  {
    Picture want;
    struct Cell {
      int j, k;
    };
    // The first visible column is now 144 / 48 = 3. The marked cell (3, 2) becomes column 0, so
    // the two tiles to its left are off the screen and only two remain; cell (15, 5) becomes
    // column 12 and keeps its four.
    for (Cell c : {Cell{0, 1}, Cell{0, 2}, Cell{11, 4}, Cell{12, 4}, Cell{11, 5}, Cell{12, 5}}) {
      want.Tile(8 + 48 * c.j, 32 * c.k, 10 + back.ground[c.k * 16 + 3 + c.j]);
    }
    int first;
    EXPECT_EQ(Mismatches(want, &first), 0) << "largest scroll x: first at " << first % 640 << "," << first / 640;
  }
  // Row 15 of a scroll at the bottom reads the last row, whose lower neighbours are off the map.
  set_.scrollX = backdrop_.scrollX = 0;
  set_.scrollY = backdrop_.scrollY = 160;
  Clear();
  DrawMapBackdrop(&backdrop_);
  // Cell (7, 19), marked 0x04 above, lies at x 344, y 448 at this scroll.
  EXPECT_NE(BackBufferPixels[(19 * 32 - 160) * 640 + 8 + 7 * 48], kSentinel);
}

TEST_P(MapChipTest, TransparentGroundPixelLetsTheBackdropShow) {
  MapChipImage main = GroundImage(16, 20, 5, 0, true);
  MapChipImage back = GroundImage(16, 20, 4, 10);
  Read(&backdrop_, back);
  Read(&set_, main);
  SetCurrentMapChipSet(&set_);
  Terrain(16, 20, 1);
  terrain_[2 * 16 + 3] = 0x04;
  // The backdrop has to come first: the ground's transparent copy then leaves the corner pixel as
  // it finds it. In the other order the backdrop would cover the ground tile.
  DrawMapBackdrop(&backdrop_);
  DrawMapGround(&set_, 0);
  int at = 64 * 640 + 8 + 3 * 48;
  EXPECT_EQ(BackBufferPixels[at], Shown(NumberedPixel(10 + back.ground[2 * 16 + 3], 0, 0)));
  EXPECT_EQ(BackBufferPixels[at + 1], Shown(NumberedPixel(main.ground[2 * 16 + 3], 1, 0)));
  // Without a backdrop flag the backdrop draws nothing.
  FieldMap.header.backdropFlag = 0;
  // The draws above left pixels behind, which would count as mismatches against the empty model.
  Clear();
  DrawMapBackdrop(&backdrop_);
  int first;
  EXPECT_EQ(Mismatches(Picture{}, &first), 0);
}

TEST_P(MapChipTest, TileCopiesClipToThePlayArea) {
  std::vector<uint16_t> tile = NumberedTile(1, true);
  Convert555To565(tile.data(), 0);  // the copies take display pixels as they are
  struct Case {
    int x, y;
  };
  // In order: only the last column and row visible, cut at the right and bottom, an exact fit in
  // the top left and bottom right corners, nothing visible (the last column is at x 0), and a
  // single visible pixel. That pixel is the tile's corner, so the transparent copy writes nothing
  // there.
  for (Case c : {Case{-39, -31}, Case{600, 460}, Case{8, 0}, Case{584, 448}, Case{-47, 100}, Case{631, 479}}) {
    for (int transparent = 0; transparent < 2; ++transparent) {
      Clear();
      if (transparent)
        CopyTileTransparentClipped(c.x, c.y, tile.data());
      else
        CopyTileClipped(c.x, c.y, tile.data());
      Picture want;
      for (int r = 0; r < 32; ++r) {
        for (int col = 0; col < 48; ++col) {
          int px = c.x + col, py = c.y + r;
          if (px < 8 || px >= 632 || py < 0 || py >= 480 || (transparent && r == 0 && col == 0)) continue;
          want.pixels[py * 640 + px] = tile[r * 48 + col];
        }
      }
      int first;
      EXPECT_EQ(Mismatches(want, &first), 0) << c.x << "," << c.y << " transparent " << transparent;
    }
  }
}

TEST_P(MapChipTest, OverlayTilesAreRedrawnOverAQueuedSprite) {
  // Cell (2, 1) holds overlay tile 3 (its corner transparent) at depth 0; cell (1, 1) has none.
  MapChipImage image = GroundImage(16, 20, 5, 0, true);
  image.overlay.assign(16 * 20 * 15, writers::kChipNoOverlay);
  // A cell has 15 consecutive overlay entries, one for each depth, so cell (2, 1) starts at (16 +
  // 2) * 15 = 270.
  image.overlay[(1 * 16 + 2) * 15] = 3;
  Read(&set_, image);
  SetCurrentMapChipSet(&set_);
  // A 16 x 16 sprite of palette index 5 whose base point is map pixel (100, 50): screen rows 34..49,
  // columns 100..115, across cells (1, 1) and (2, 1).
  writers::SpriteImage sprite;
  sprite.width = sprite.height = 16;
  sprite.xOffset = -8;
  sprite.yOffset = -16;
  sprite.pixels.assign(256, 5);
  std::vector<uint8_t> data = writers::EncodeRle(sprite, 1);
  static uint16_t palette[256];
  palette[5] = 0x1234;
  constexpr int kSlot = 200;
  auto* record = static_cast<SpriteRecord*>(MemAlloc(sizeof(SpriteRecord)));
  *record = SpriteRecord{static_cast<int32_t>(data.size()), 16, 16, -8, -16, palette, nullptr};
  record->data = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(data.size())));
  std::memcpy(record->data, data.data(), data.size());
  // The record goes straight into the global sprite table, so the slot is emptied again at the end
  // of the test; otherwise it would keep a pointer to freed memory.
  SpriteSlot.records[kSlot] = record;
  SpriteSlot.count[kSlot] = 1;
  ClearDrawQueue();
  ASSERT_NE(QueueSprite(100, 50, kSlot, 1, 1), kDrawQueueNone);
  FlushDrawQueue();
  EXPECT_EQ(BackBufferPixels[40 * 640 + 100], 0x1234);  // no overlay on cell (1, 1)
  EXPECT_EQ(BackBufferPixels[40 * 640 + 103], 0x1234);
  // Cell (2, 1) starts at screen x 8 + 96 = 104 and y 32, so this is column 0, row 8 of the
  // overlay tile. The sprite's columns 100 to 103 lie on the cell before it and stay visible.
  EXPECT_EQ(BackBufferPixels[40 * 640 + 104], Shown(NumberedPixel(3, 0, 8)));  // the overlay tile in front
  EXPECT_EQ(BackBufferPixels[49 * 640 + 115], Shown(NumberedPixel(3, 11, 17)));
  EXPECT_EQ(BackBufferPixels[32 * 640 + 104], kSentinel);  // the tile's transparent corner
  // The sprite starts only at y 34, so this pixel shows that the tile is redrawn whole and not
  // just where the sprite covers it.
  EXPECT_EQ(BackBufferPixels[32 * 640 + 105], Shown(NumberedPixel(3, 1, 0)));
  FreeSpriteRecords(record, 1);
  SpriteSlot.records[kSlot] = nullptr;
  SpriteSlot.count[kSlot] = 0;
}

INSTANTIATE_TEST_SUITE_P(Formats, MapChipTest, ::testing::ValuesIn(vyktest::kFormats), vyktest::FormatName);

TEST(MapChipFile, LoadChecksCountsSizesAndTileNumbers) {
  auto member = [](const MapChipImage& image) { return writers::WriteMapChipMember(image); };
  MapChipImage ok = GroundImage(3, 2, 4);
  ok.overlay.assign(3 * 2 * 15, writers::kChipNoOverlay);
  ok.overlay[7] = 3;
  MapChipImage groundBeyond = ok, overlayBeyond = ok, overlayFull = ok;
  // The set has tiles 0 to 3, so 4 is the lowest number that must be refused. It sits in the last
  // ground cell, and below in the last overlay entry, so a check that stops one short would miss
  // it.
  groundBeyond.ground[5] = 4;
  overlayBeyond.overlay[89] = 4;
  overlayFull.overlay[0] = 59999;
  std::vector<uint8_t> good = member(ok);
  std::vector<uint8_t> shortTiles = good, shortLayers = good, longer = good;
  // A member is a 4-byte tile count, 3072 bytes for each tile (48 * 32 pixels of two bytes), the
  // width, the height and then the layers. This one ends after three tiles although it counts
  // four.
  shortTiles.resize(4 + 3072 * 3);
  shortLayers.pop_back();
  longer.push_back(0);
  std::vector<uint8_t> hugeGrid = member(GroundImage(0, 0, 1));
  for (int i = 0; i < 4; ++i) hugeGrid[4 + 3072 + i] = 0, hugeGrid[4 + 3072 + 4 + i] = 0;
  // The numbers are little-endian, so a 1 in the third byte is 65,536. The product of the two
  // sides is 0 when kept in 32 bits, and the grid would then pass for an empty map.
  hugeGrid[4 + 3072 + 2] = 1;      // width 65,536
  hugeGrid[4 + 3072 + 4 + 2] = 1;  // height 65,536: 2^32 cells
  std::vector<uint8_t> hugeCount = good;
  // The count becomes 0x80000004. Multiplied by 3072 in 32 bits it wraps to 12,288, exactly the
  // size of the four tiles present, so only a check that does not wrap refuses it.
  hugeCount[3] = 0x80;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool valid;
  };
  const Case cases[] = {
      {"whole", good, true},
      {"trailing bytes", longer, true},
      {"no tiles, no cells", member(MapChipImage{}), true},
      {"empty", {}, false},
      {"three bytes", {1, 0, 0}, false},
      {"fewer tiles than counted", shortTiles, false},
      {"layers cut short", shortLayers, false},
      {"ground tile beyond the tiles", member(groundBeyond), false},
      {"overlay tile beyond the tiles", member(overlayBeyond), false},
      {"overlay entry 59999", member(overlayFull), false},
      {"cell count past 32 bits", hugeGrid, false},
      {"tile count past the file", hugeCount, false},
  };
  for (const Case& c : cases) {
    // A null result means the set is accepted. The empty case may pass a null data pointer with
    // size 0, so the length has to be tested before a byte is read.
    EXPECT_EQ(CheckMapChipFile(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())) == nullptr, c.valid)
        << c.name;
  }
}

// Tiles of 48 x 32: edges, centres and the tile of a pixel, pinned where a pixel crosses into the next tile.
TEST(TileGeometry, EdgesCentresAndTheTileOfAPixel) {
  EXPECT_EQ(TileLeft(0), 0);
  EXPECT_EQ(TileLeft(3), 144);
  EXPECT_EQ(TileTop(3), 96);
  EXPECT_EQ(TileCentreX(0), 24);
  EXPECT_EQ(TileCentreY(0), 16);
  EXPECT_EQ(TileCentreX(9999), 9999 * 48 + 24);
  // Pixel 47 is still in the first column but already in the second row, since tiles are 48 wide
  // and 32 high. Pixel -1 gives tile 0, so the result alone does not tell a caller that a position
  // lies left of or above the map.
  struct Case {
    int32_t pixel, tileX, tileY;
  } cases[] = {{0, 0, 0}, {31, 0, 0}, {32, 0, 1}, {47, 0, 1}, {48, 1, 1}, {95, 1, 2}, {96, 2, 3}, {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(TileOfX(c.pixel), c.tileX) << c.pixel;
    EXPECT_EQ(TileOfY(c.pixel), c.tileY) << c.pixel;
  }
  for (int32_t t : {0, 1, 12, 59}) {
    EXPECT_EQ(TileOfX(TileCentreX(t)), t);
    EXPECT_EQ(TileOfY(TileCentreY(t)), t);
    EXPECT_TRUE(IsTileCentre(TileCentreX(t), TileCentreY(t))) << t;
  }
  EXPECT_FALSE(IsTileCentre(25, 16));
  EXPECT_FALSE(IsTileCentre(24, 17));
  EXPECT_FALSE(IsTileCentre(-24, 16)) << "left of the map is no tile's centre";
}

TEST(MapChipName, OnlyPlainNamesInTheMapsFolder) {
  struct Case {
    const char* name;
    bool valid;
  };
  // Names may have up to 15 characters. Only "." and ".." as whole names are refused, so dots
  // elsewhere pass. In the last case 0x5C is the second byte of a Shift-JIS character and must not
  // be taken for a backslash.
  const Case cases[] = {{"town01.arj", true},
                        {"a", true},
                        {"fifteen_chars_x", true},
                        {"sixteen_chars_xx", false},
                        {"", false},
                        {".", false},
                        {"..", false},
                        {"a\\b", false},
                        {"a/b", false},
                        {"c:x", false},
                        {"x\ty", false},
                        {"...", true},
                        {"a..b", true},
                        {"\x95\x5C.arj", true}};
  for (const Case& c : cases) EXPECT_EQ(ValidMapChipName(c.name), c.valid) << c.name;
}

// The test's folder stands in for the disc as drive q, so the loader resolves its names through
// DiscRoot as it would for a real one.
class MapChipLoadTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FieldMap = FieldMapRecord{};
    plat::ClearDrives();
    plat::SetDrive('q', folder_, plat::kDriveCdrom);
    DiscRoot = "q:\\";
    InitMapChipSet(&set_);
  }
  void TearDown() override {
    FreeMapChipSet(&set_);
    DiscRoot.clear();
    plat::ClearDrives();
    HeadlessTest::TearDown();
  }
  // The body must end through the way out of an error (status 1): the trace's boxes and retry screens.
  std::vector<std::string> ExitBoxes(const std::function<void()>& body, const std::string& script = "") {
    std::string folder = folder_;
    auto lines = vyktest::TraceOfErrorExit([&] {
      // The body gets a platform started afresh, so the drive and the disc root are set again
      // here, and a script is loaded before the display starts.
      plat::StartupWith(plat::BackendKind::Headless);
      plat::ClearDrives();
      plat::SetDrive('q', folder, plat::kDriveCdrom);
      DiscRoot = "q:\\";
      std::string error;
      // Status 5 keeps a script that does not load apart from the error exit with status 1 that
      // the test waits for.
      if (!script.empty() && !plat::headless::LoadScript(script, &error)) std::exit(5);
      DisplayInit(640, 480, 16);
      body();
    });
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      if (l.rfind("msgbox ", 0) == 0 || l.rfind("retry-screen ", 0) == 0) out.push_back(l);
    }
    return out;
  }
  MapChipSet set_{};
};

TEST_F(MapChipLoadTest, SetPackedByArjLoadsAndDraws) {
  if (std::system("command -v arj >/dev/null 2>&1") != 0) GTEST_SKIP() << "arj is not installed";
  MapChipImage image = GroundImage(16, 20, 5);
  image.overlay.assign(16 * 20 * 15, writers::kChipNoOverlay);
  image.overlay[15 * 3] = 2;
  ASSERT_TRUE(writers::SaveFile(folder_ + "/tiles.bin", writers::WriteMapChipMember(image)));
  ASSERT_EQ(std::system(("mkdir -p " + folder_ + "/MAPS && cd " + folder_ +
                         " && TZ=UTC arj a -y -m1 MAPS/Town01.ark tiles.bin >/dev/null")
                            .c_str()),
            0);
  // The map names "town01.arj"; the file on the disc ends in 'k' and its case differs.
  LoadMapChipSet("maps\\town01.arj", &set_);
  EXPECT_EQ(set_.state, 1);
  EXPECT_EQ(set_.fromFile, 1);
  EXPECT_EQ(set_.width, 16);
  EXPECT_EQ(set_.height, 20);
  EXPECT_EQ(set_.tileCount, 5);
  EXPECT_EQ(set_.overlay[15 * 3], 2);
  EXPECT_EQ(set_.overlay[15 * 3 + 1], kNoOverlayTile);
  // Loading also makes the set the current one; the tests that read a set from memory call
  // SetCurrentMapChipSet themselves.
  EXPECT_EQ(CurrentMapChipSet, &set_);
  set_.scrollX = 30;
  set_.scrollY = 7;
  ASSERT_EQ(LockFrame(), 1);
  DrawMapGround(&set_, 0);
  // Map pixel (30 + 100 - 8, 7 + 50): cell (2, 1), tile 7 % 5.
  EXPECT_EQ(BackBufferPixels[50 * 640 + 100], Shown(NumberedPixel(2, 122 - 96, 57 - 32)));
  UnlockFrame();
  // TearDown releases the same set again, so FreeMapChipSet has to accept one that is already
  // empty.
  FreeMapChipSet(&set_);
  EXPECT_EQ(set_.state, 0);
  EXPECT_EQ(set_.member, nullptr);
  EXPECT_EQ(set_.tileCount, 0);
  EXPECT_EQ(set_.width, 0);
}

TEST_F(MapChipLoadTest, BrokenSetIsFatalNamingTheFile) {
  MapChipImage image = GroundImage(4, 4, 3);
  // With three tiles the numbers end at 2.
  image.ground[5] = 3;
  ASSERT_TRUE(writers::SaveFile(folder_ + "/maps/bad01.ark", writers::WriteMapChipArchive(image)));
  auto boxes = ExitBoxes([] {
    MapChipSet set;
    InitMapChipSet(&set);
    LoadMapChipSet("maps\\bad01.arj", &set);
  });
  // A set that opens but fails the check ends the program with one message box; there is no retry
  // screen, as there is for a file that cannot be opened.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("q:\\maps\\bad01.ark: a ground tile number beyond its tiles"), std::string::npos)
      << boxes[0];
}

TEST_F(MapChipLoadTest, NamesOutsideTheMapsFolderAreRefusedLikeAMissingFile) {
  // A real file that the refused names would reach.
  ASSERT_TRUE(writers::SaveFile(folder_ + "/secret.ark", writers::WriteMapChipArchive(GroundImage(1, 1, 1))));
  ASSERT_TRUE(writers::SaveFile(folder_ + "/maps/ok.ark", writers::WriteMapChipArchive(GroundImage(1, 1, 1))));
  // These cover both kinds of slash after "..", a name without the folder, an empty name, a drive
  // letter and a name of 16 characters.
  for (const char* name : {"maps\\..\\secret.arj", "maps\\../secret.arj", "secret.arj", "maps\\",
                           "maps\\q:secret.arj", "maps\\sixteen_chars_xx"}) {
    auto boxes = ExitBoxes(
        [name] {
          MapChipSet set;
          InitMapChipSet(&set);
          LoadMapChipSet(name, &set);
        },
        "at ms 1100 button right down\n");
    ASSERT_FALSE(boxes.empty()) << name;
    EXPECT_EQ(boxes.front().rfind("retry-screen [q:\\", 0), 0u) << boxes.front();
    EXPECT_NE(boxes.front().find(Utf8("ファイルのオープンに失敗しました")), std::string::npos) << name;
  }
  // A valid name in the same folder still loads, so the refusals above do not come from the drive
  // or folder setup.
  LoadMapChipSet("maps\\ok.arj", &set_);
  EXPECT_EQ(set_.state, 1);
}

TEST_F(MapChipLoadTest, ASetThatCannotBeOpenedTakesTheRetryScreenUntilItOpens) {
  // Tile sets open through the platform's files like every other game file, so an open refused there (here
  // an injected fault) is the retry screen, and the set loads once the file can be opened again.
  ASSERT_TRUE(writers::SaveFile(folder_ + "/maps/held.ark", writers::WriteMapChipArchive(GroundImage(2, 2, 1))));
  std::string error;
  // The press at 1100 retries while the fault is still set, and the fault is cleared at 1150. The
  // button is let go at 1200 so that 1300 is a new press, and that retry opens the file.
  ASSERT_TRUE(
      plat::headless::LoadScript("at ms 1100 button left down\nat ms 1150 clear-fault open:maps/held.ark\n"
                                 "at ms 1200 button left up\nat ms 1300 button left down\n",
                                 &error))
      << error;
  plat::headless::InjectFault("open:maps/held.ark");
  LoadMapChipSet("maps\\held.arj", &set_);
  EXPECT_EQ(set_.state, 1);
  int shown = 0;
  for (const std::string& l : plat::headless::TraceLines()) {
    // The text is matched from the start of the line, so only retry screens for this very path
    // count.
    if (l.rfind("retry-screen [q:\\maps\\held.ark] | " + Utf8("ファイルのオープンに失敗しました"), 0) == 0)
      ++shown;
  }
  EXPECT_EQ(shown, 2) << "the first retry comes before the file can be opened; the second finds it";
}

}  // namespace
