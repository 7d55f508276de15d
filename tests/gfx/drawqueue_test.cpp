// The draw queue: order by layer, y and queueing, the limit and the rejections, the flushes' modes, and the
// overlay tiles redrawn over the two lowest layers.
#include "gfx/drawqueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "tests/gfx/fixture.h"
#include "tests/support/scoped_swap.h"
#include "tests/support/sprite_images.h"
#include "tools/writers/sprites.h"

using namespace vyktest;

namespace {

struct TileCopy {
  int x, y, tile;
  bool clipped;
  bool operator==(const TileCopy&) const = default;
};
std::vector<TileCopy> g_copies;
const uint16_t* g_tiles = nullptr;

void RecordCopy(int x, int y, const uint16_t* tile) {
  g_copies.push_back({x, y, static_cast<int>((tile - g_tiles) / kTilePixels), false});
}
void RecordClippedCopy(int x, int y, const uint16_t* tile) {
  g_copies.push_back({x, y, static_cast<int>((tile - g_tiles) / kTilePixels), true});
}

std::ostream& operator<<(std::ostream& o, const TileCopy& c) {
  return o << "(" << c.x << ", " << c.y << ", tile " << c.tile << (c.clipped ? ", clipped)" : ")");
}

class DrawQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshDisplay(plat::kMasks565);
    ResetSpriteSlots();
    std::array<writers::Rgb6, 256> pal{};
    for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i * 5 & 63), uint8_t(i * 11 & 63), uint8_t(i * 3 & 63)};
    ReadPalLib(writers::WritePaletteFile(pal).data(), 768);
    // Sprite 1: 8 x 8 with its base point at the middle of its bottom edge. Sprite 2: 8 x 40, the same base.
    // Sprite 3: 8 x 8 drawn 600 pixels above its base point. All opaque in one colour each.
    std::vector<uint8_t> lib = writers::WriteSpriteFile(
        {Box(8, 8, 10, -4, -8), Box(8, 40, 20, -4, -40), Box(8, 8, 30, -4, -600), Box(8, 8, 40, -4, -8)}, 1);
    slot = AllocSpriteSlot();
    ReadSpriteLibrary(slot, lib.data(), lib.size(), "queue._sp", false);
    // A 20 x 20 map without overlay tiles, four tiles.
    overlay.assign(20 * 20 * kOverlayDepths, kNoOverlayTile);
    tiles.assign(4 * kTilePixels, 0);
    g_tiles = tiles.data();
    set = MapChipSet{};
    set.width = set.height = 20;
    set.overlay = overlay.data();
    set.tileCount = 4;
    set.tiles = tiles.data();
    chipSet_.Set(&set);
    copies_.Set(OverlayTileCopyPair{RecordCopy, RecordClippedCopy});
    g_copies.clear();
    ClearDrawQueue();
    ASSERT_EQ(LockFrame(), 1);
  }
  void TearDown() override {
    UnlockFrame();
    ClearDrawQueue();
    FreeAllSpriteSlots();
    DisplayShutdown();
  }
  uint16_t& Overlay(int column, int row, int depth) {
    return overlay[(static_cast<size_t>(row) * 20 + column) * kOverlayDepths + depth];
  }
  // The entries in the order the flush draws them.
  std::vector<int> Order() const {
    std::vector<int> out;
    for (int layer = 0; layer < kDrawLayers; ++layer) {
      for (int n = DrawQueue.head[layer]; n != kDrawQueueNone; n = DrawQueue.entries[n].next) out.push_back(n);
    }
    return out;
  }
  void Fill(uint16_t v) {
    for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = static_cast<uint16_t>(v + i * 7);
  }

  int slot = -1;
  std::vector<uint16_t> overlay, tiles;
  MapChipSet set{};
  // The test's chip set and the overlay's tile copies, put back after each test.
  vyktest::ScopedSwap<MapChipSet*> chipSet_{CurrentMapChipSet};
  vyktest::ScopedSwap<OverlayTileCopyPair> copies_{OverlayTileCopies};
};

TEST_F(DrawQueueTest, OrderIsLayerThenYThenQueueing) {
  struct Queued {
    int layer, y;
  };
  struct Case {
    std::vector<Queued> queued;
    std::vector<int> order;
  } cases[] = {
      // Ties keep queue order; a later, smaller y goes first.
      {{{0, 100}, {0, 100}, {0, 50}}, {2, 0, 1}},
      // Layer order wins over y.
      {{{15, 10}, {0, 400}}, {1, 0}},
      {{{3, 20}, {3, 10}, {3, 20}, {3, 15}, {3, 30}, {2, 99}}, {5, 1, 3, 0, 2, 4}},
  };
  for (const Case& c : cases) {
    ClearDrawQueue();
    for (const Queued& q : c.queued) QueueSprite(100, q.y, slot, 1, q.layer);
    EXPECT_EQ(Order(), c.order);
  }
}

TEST_F(DrawQueueTest, HoldsAtMost999Entries) {
  for (int i = 0; i < 999; ++i) ASSERT_EQ(QueueSprite(100, 100 + i % 7, slot, 1, i % 16), i);
  EXPECT_EQ(QueueSprite(100, 100, slot, 1, 0), kDrawQueueNone);
  EXPECT_EQ(DrawQueue.count, 999);
  EXPECT_EQ(Order().size(), 999u);
  FlushDrawQueue();
  EXPECT_EQ(DrawQueue.count, 0);
  for (int layer = 0; layer < kDrawLayers; ++layer) EXPECT_EQ(DrawQueue.head[layer], kDrawQueueNone);
}

TEST_F(DrawQueueTest, RejectsMissingSpritesBadLayersAndWhatLiesOffTheArea) {
  set.scrollX = 100;
  set.scrollY = 50;
  // Sprite 1 is 8 x 8 with offsets (-4, -8): its left edge is mapX + 8 - 100 - 4, its top mapY - 50 - 8.
  struct Case {
    int mapX, mapY, slot, sprite, layer;
    bool queued;
  } cases[] = {
      {300, 200, slot, 1, 0, true},  {300, 200, slot, 0, 0, false},  {300, 200, slot, 5, 0, false},
      {300, 200, slot, 4, 15, true}, {300, 200, slot, 1, 16, false}, {300, 200, slot, 1, -1, false},
      {300, 200, 256, 1, 0, false},  {300, 200, -1, 1, 0, false},    {300, 200, slot + 1, 1, 0, false},
      {719, 200, slot, 1, 0, true},  {720, 200, slot, 1, 0, false},  // left edge 623 / 624
      {88, 200, slot, 1, 0, true},   {87, 200, slot, 1, 0, false},   // right edge 0 / -1
      {300, 537, slot, 1, 0, true},  {300, 538, slot, 1, 0, false},  // top 479 / 480
      {300, 50, slot, 1, 0, true},   {300, 49, slot, 1, 0, false},   // bottom 0 / -1
  };
  for (const Case& c : cases) {
    ClearDrawQueue();
    int n = QueueSprite(c.mapX, c.mapY, c.slot, c.sprite, c.layer);
    EXPECT_EQ(n != kDrawQueueNone, c.queued) << c.mapX << ", " << c.mapY << " sprite " << c.sprite;
    if (c.queued) {
      EXPECT_EQ(DrawQueue.entries[n].x, c.mapX + 8 - 100);
      EXPECT_EQ(DrawQueue.entries[n].y, c.mapY - 50);
    }
  }
}

TEST_F(DrawQueueTest, ShadowSpritesComeFromTheBankInLayerZero) {
  vyktest::ScopedSwap banks(ShadowBank);
  ShadowBank.count[3] = SpriteSlot.count[slot];
  ShadowBank.records[3] = SpriteSlot.records[slot];
  int dark = QueueShadowSprite(100, 100, 3, 2, 0);
  int light = QueueShadowSprite(100, 90, 3, 1, 1);
  EXPECT_EQ(QueueShadowSprite(100, 100, 3, 5, 0), kDrawQueueNone);
  EXPECT_EQ(QueueShadowSprite(100, 100, 4, 1, 0), kDrawQueueNone);  // an empty bank
  ASSERT_NE(dark, kDrawQueueNone);
  ASSERT_NE(light, kDrawQueueNone);
  EXPECT_EQ(DrawQueue.entries[dark].mode, 1);
  EXPECT_EQ(DrawQueue.entries[dark].record, &SpriteSlot.records[slot][1]);
  EXPECT_EQ(DrawQueue.entries[light].mode, 14);
  EXPECT_EQ(Order(), (std::vector<int>{light, dark}));
}

TEST_F(DrawQueueTest, FlushesDrawEachModeAsItsDirectDraw) {
  const SpriteRecord* r = &SpriteSlot.records[slot][1];
  std::vector<uint16_t> expected(640 * 480);
  for (bool battle : {false, true}) {
    for (int mode : {0, 1, 4, 9, 10, 14, 18, 19, 20, 24, 29, 33, 38, 42, 48, 50, 58, 59, -1, 100}) {
      Fill(0x1234);
      // Half off the left edge, so the clipped routines run too.
      QueueSpriteMode(2 - 8, 120, slot, 2, 5, mode);
      QueueSpriteMode(300, 200, slot, 2, 5, mode);
      if (battle) {
        FlushBattleDrawQueue();
      } else {
        FlushDrawQueue();
      }
      std::memcpy(expected.data(), BackBufferPixels, expected.size() * 2);
      Fill(0x1234);
      for (int y : {120, 200}) {
        int x = y == 120 ? 2 : 308;
        if (mode == 0) DrawSpriteRecord(x, y, r);
        if (mode >= 1 && mode <= 9) DrawSpriteRecordBlended(x, y, r, mode);
        if (mode >= 10 && mode <= 18) DrawSpriteRecordTranslucent(x, y, r, mode - 10);
        if (battle && mode >= 20 && mode <= 28) DrawSpriteRecordWhiteTint(x, y, r, mode - 20);
        if (battle && mode >= 30 && mode <= 38) DrawSpriteRecordRedTint(x, y, r, mode - 30);
        if (battle && mode >= 40 && mode <= 48) DrawSpriteRecordGreenTint(x, y, r, mode - 40);
        if (battle && mode >= 50 && mode <= 58) DrawSpriteRecordBlueTint(x, y, r, mode - 50);
      }
      EXPECT_EQ(std::memcmp(expected.data(), BackBufferPixels, expected.size() * 2), 0)
          << (battle ? "battle" : "field") << " mode " << mode;
    }
  }
}

TEST_F(DrawQueueTest, FlushDrawsLayersInOrderAndEmptiesTheQueue) {
  // Sprite 4 (in layer 15, higher up) must cover sprite 1 (layer 0, lower down) at the same place.
  QueueSprite(200, 150, slot, 4, 15);
  QueueSprite(200, 151, slot, 1, 0);
  FlushDrawQueue();
  EXPECT_EQ(BackBufferPixels[145 * 640 + 208], SpriteSlot.records[slot][3].palette[40]);
  EXPECT_EQ(BackBufferPixels[150 * 640 + 208], SpriteSlot.records[slot][0].palette[10]);  // below sprite 4
  EXPECT_EQ(DrawQueue.count, 0);
}

TEST_F(DrawQueueTest, AnUnlockedFrameIsNotDrawnButEmptied) {
  Fill(0x1234);
  Overlay(2, 3, 0) = 1;
  QueueSprite(120 - 8, 116, slot, 1, 0);
  UnlockFrame();
  FlushBattleDrawQueue();
  EXPECT_EQ(DrawQueue.count, 0);
  EXPECT_EQ(DrawQueue.head[0], kDrawQueueNone);
  EXPECT_TRUE(g_copies.empty());
  ASSERT_EQ(LockFrame(), 1);
  EXPECT_EQ(BackBufferPixels[112 * 640 + 120], static_cast<uint16_t>(0x1234 + (112 * 640 + 120) * 7));
}

TEST_F(DrawQueueTest, OverlayOnlyForTheTwoLowestLayersAndEvenWhenNothingIsDrawn) {
  // Cell (2, 3) at back-buffer (104, 96) covers sprite 1 based at (120, 116): its top-left is (116, 108).
  Overlay(2, 3, 0) = 1;
  for (int layer : {0, 1, 2, 15}) {
    for (int mode : {0, 19}) {
      g_copies.clear();
      QueueSpriteMode(120 - 8, 116, slot, 1, layer, mode);
      FlushDrawQueue();
      if (layer <= 1) {
        EXPECT_EQ(g_copies, (std::vector<TileCopy>{{104, 96, 1, false}})) << layer << " " << mode;
      } else {
        EXPECT_TRUE(g_copies.empty()) << layer;
      }
    }
  }
}

TEST_F(DrawQueueTest, OverlayGeometry) {
  struct Case {
    const char* name;
    int scrollX, scrollY, sprite, x, y;  // x, y: the entry's back-buffer base point
    bool battle;
    std::vector<TileCopy> copies;
  } cases[] = {
      // Depth 0: the base point lies in the tile row itself.
      {"standing in the row", 0, 0, 1, 120, 116, false, {{104, 96, 1, false}}},
      // A sprite standing above the row is covered by entry 0 as well.
      {"above the row", 0, 0, 1, 120, 100, false, {{104, 96, 1, false}}},
      // The tall sprite reaches into row 3 from its base in row 4: depth 1 there, depth 0 in its own row.
      {"tall", 0, 0, 2, 120, 138, false, {{104, 96, 2, false}, {104, 128, 3, false}}},
      // A base point 600 pixels below the picture: the depth stops at the deepest entry (not the next cell's).
      {"deep", 0, 0, 3, 120, 620, false, {{104, 0, 3, false}}},
      // Scrolled by (10, 5): the first cell starts at (-2, -5) and is drawn clipped.
      {"scrolled to the left edge", 10, 5, 1, 12, 20, false, {{-2, -5, 2, true}}},
      // The battle's rows stop above y 384; the field's do not.
      {"field low row", 0, 0, 1, 120, 400, false, {{104, 384, 1, false}}},
      {"battle low row", 0, 0, 1, 120, 400, true, {}},
      {"battle row above 384", 0, 0, 1, 120, 380, true, {{104, 352, 1, false}}},
      // Across two columns.
      {"two columns", 0, 0, 1, 152, 116, false, {{104, 96, 1, false}, {152, 96, 2, false}}},
  };
  Overlay(2, 3, 0) = 1;
  Overlay(2, 3, 1) = 2;
  Overlay(2, 4, 0) = 3;
  Overlay(2, 0, 14) = 3;
  Overlay(3, 0, 4) = 1;  // entry 19 of cell (2, 0): what an unbounded depth would read
  Overlay(0, 0, 0) = 2;
  Overlay(2, 12, 0) = 1;
  Overlay(2, 11, 0) = 1;
  Overlay(3, 3, 0) = 2;
  for (const Case& c : cases) {
    set.scrollX = c.scrollX;
    set.scrollY = c.scrollY;
    g_copies.clear();
    const SpriteRecord* r = &SpriteSlot.records[slot][c.sprite - 1];
    if (c.battle) {
      RedrawBattleOverlay(c.x, c.y, r);
    } else {
      RedrawFieldOverlay(c.x, c.y, r);
    }
    EXPECT_EQ(g_copies, c.copies) << c.name;
  }
}

TEST_F(DrawQueueTest, OverlayReadsNothingOutsideTheMap) {
  // Every entry of every cell names a tile, but the view reaches past the map's right and bottom edges
  // and one entry names a tile the set does not have.
  overlay.assign(overlay.size(), 0);
  Overlay(19, 19, 0) = 4;
  set.scrollX = 19 * 48;
  set.scrollY = 19 * 32;
  RedrawFieldOverlay(8 + 30, 20, &SpriteSlot.records[slot][0]);
  RedrawFieldOverlay(8 + 60, 40, &SpriteSlot.records[slot][0]);
  EXPECT_TRUE(g_copies.empty());
}

}  // namespace
