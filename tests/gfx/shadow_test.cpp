// Shadow and reflection banks: the slant, the mirror and the shortening on small sprites, the encoder's runs,
// and the bank lifecycle.
#include "gfx/shadow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/memory.h"
#include "tools/writers/sprites.h"

namespace {

constexpr int kSlot = 40;

// A sprite whose row r holds palette index r + 1 (optionally only some columns).
writers::SpriteImage RowSprite(int w, int h, int ox, int oy) {
  writers::SpriteImage s;
  s.width = w, s.height = h, s.xOffset = ox, s.yOffset = oy;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) s.pixels.push_back(static_cast<uint16_t>((r + 1) % 255));
  }
  return s;
}

SpriteRecord Record(const writers::SpriteImage& s) {
  std::vector<uint8_t> data = writers::EncodeRle(s, 1);
  SpriteRecord r{static_cast<int32_t>(data.size()), s.width, s.height, s.xOffset, s.yOffset, nullptr, nullptr};
  r.data = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(data.size())));
  std::memcpy(r.data, data.data(), data.size());
  return r;
}

class ShadowTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearShadowBanks(); }
  void TearDown() override {
    FreeAllShadowBanks();
    FreeSpriteRecords(SpriteSlot.records[kSlot], SpriteSlot.count[kSlot]);
    SpriteSlot.records[kSlot] = nullptr;
    SpriteSlot.count[kSlot] = 0;
  }
  void Slot(const std::vector<writers::SpriteImage>& sprites) {
    auto* records =
        static_cast<SpriteRecord*>(MemAlloc(static_cast<uint32_t>(sprites.size() * sizeof(SpriteRecord))));
    for (size_t i = 0; i < sprites.size(); ++i) records[i] = Record(sprites[i]);
    SpriteSlot.records[kSlot] = records;
    SpriteSlot.count[kSlot] = static_cast<int32_t>(sprites.size());
    SpriteSlot.records[kSlot][0].palette = palette_;
  }
  const SpriteRecord& Bank(int i = 0) const { return ShadowBank.records[kSlot][i]; }
  // The record's picture at its width and the given number of rows.
  static std::vector<uint8_t> Picture(const SpriteRecord& r, int rows) {
    std::vector<uint8_t> p(static_cast<size_t>(r.width) * rows);
    DecodeRleToPicture(r.data, static_cast<uint32_t>(r.size), r.width, rows, 640, p.data());
    return p;
  }
  // The first covered column of a row and how many are covered; -1 for an empty row.
  static int FirstColumn(const std::vector<uint8_t>& p, int width, int row, int* covered = nullptr) {
    int first = -1, n = 0;
    for (int c = 0; c < width; ++c) {
      if (p[row * width + c] != kNoPixel) {
        if (first < 0) first = c;
        ++n;
      }
    }
    if (covered) *covered = n;
    return first;
  }
  static uint32_t Runs(const SpriteRecord& r) { return r.data[0] | r.data[1] << 8; }

  uint16_t palette_[256] = {};
};

TEST_F(ShadowTest, SlantTopToTheRightOfAFootSprite) {
  // 32 x 48 with its origin at the bottom edge: 56 wide, the top row 24 pixels right of the bottom row.
  Slot({RowSprite(32, 48, -16, -48)});
  BuildShadowBank(kSlot, 1, 10);
  ASSERT_EQ(ShadowBank.count[kSlot], 1);
  const SpriteRecord& b = Bank();
  EXPECT_EQ(b.width, 56);
  EXPECT_EQ(b.height, 48);
  EXPECT_EQ(b.xOffset, -16);
  EXPECT_EQ(b.yOffset, -48);
  EXPECT_EQ(b.palette, palette_);
  std::vector<uint8_t> p = Picture(b, 48);
  int covered;
  EXPECT_EQ(FirstColumn(p, 56, 0, &covered), 24);
  EXPECT_EQ(covered, 32);
  EXPECT_EQ(FirstColumn(p, 56, 47, &covered), 0);
  EXPECT_EQ(covered, 32);
  EXPECT_EQ(p[0 * 56 + 24], 1);
  EXPECT_EQ(p[47 * 56 + 0], 48);
  // Every second row start moves one pixel: rows 2r - 1 and 2r start at 24 - r.
  for (int r = 1; r < 48; ++r) EXPECT_EQ(FirstColumn(p, 56, r), 24 - (r + 1) / 2) << r;

  // Length 5: 24 rows (every second one), ending at the foot row.
  BuildShadowBank(kSlot, 1, 5);
  const SpriteRecord& s = Bank();
  EXPECT_EQ(s.yOffset, -24);
  std::vector<uint8_t> q = Picture(s, 48);
  for (int r = 0; r < 24; ++r) {
    EXPECT_EQ(q[r * 56 + FirstColumn(q, 56, r)], 2 * r + 1) << r;
    EXPECT_EQ(FirstColumn(q, 56, r), FirstColumn(p, 56, 2 * r)) << r;
  }
  EXPECT_EQ(FirstColumn(q, 56, 24), -1);
}

TEST_F(ShadowTest, SlantTopToTheLeft) {
  Slot({RowSprite(32, 48, -16, -48)});
  BuildShadowBank(kSlot, 3, 10);
  const SpriteRecord& b = Bank();
  EXPECT_EQ(b.width, 56);
  EXPECT_EQ(b.xOffset, -16 - 24);  // the bottom stays in place
  std::vector<uint8_t> p = Picture(b, 48);
  EXPECT_EQ(FirstColumn(p, 56, 0), 0);
  EXPECT_EQ(FirstColumn(p, 56, 47), 24);
}

TEST_F(ShadowTest, SlantOfASpriteReachingBelowItsOrigin) {
  // Origin 8 rows above the bottom: those rows are dropped, and the picture moves by half of them.
  Slot({RowSprite(32, 48, -16, -40)});
  BuildShadowBank(kSlot, 1, 10);
  const SpriteRecord& b = Bank();
  EXPECT_EQ(b.xOffset, -16 - 4);
  EXPECT_EQ(b.yOffset, -40);
  std::vector<uint8_t> p = Picture(b, 48);
  EXPECT_NE(FirstColumn(p, 56, 39), -1);
  EXPECT_EQ(FirstColumn(p, 56, 40), -1);
}

TEST_F(ShadowTest, ReflectionIsTheSpriteUpsideDownFromTheOrigin) {
  Slot({RowSprite(32, 48, -16, -48)});
  BuildShadowBank(kSlot, 2, 10);
  const SpriteRecord& b = Bank();
  EXPECT_EQ(b.width, 32);
  EXPECT_EQ(b.height, 48);
  EXPECT_EQ(b.xOffset, -16);
  EXPECT_EQ(b.yOffset, 0);
  std::vector<uint8_t> p = Picture(b, 48);
  for (int r = 0; r < 48; ++r) {
    int covered;
    EXPECT_EQ(FirstColumn(p, 32, r, &covered), 0);
    EXPECT_EQ(covered, 32);
    EXPECT_EQ(p[r * 32 + 5], 48 - r) << r;
  }
  // Length 5 keeps every second row.
  BuildShadowBank(kSlot, 2, 5);
  std::vector<uint8_t> q = Picture(Bank(), 48);
  for (int r = 0; r < 24; ++r) EXPECT_EQ(q[r * 32], 48 - 2 * r) << r;
  EXPECT_EQ(FirstColumn(q, 32, 24), -1);
}

TEST_F(ShadowTest, ReflectionDropsTheRowsBelowTheOrigin) {
  // Rows 40..47 lie below the origin. The kept rows move up one short of the last (rows d .. h - 2), so the
  // last kept row repeats a row of the flipped picture.
  Slot({RowSprite(32, 48, -16, -40)});
  BuildShadowBank(kSlot, 2, 10);
  std::vector<uint8_t> p = Picture(Bank(), 48);
  for (int r = 0; r < 39; ++r) EXPECT_EQ(p[r * 32], 40 - r) << r;
  EXPECT_EQ(p[39 * 32], 9);
  EXPECT_EQ(FirstColumn(p, 32, 40), -1);
}

TEST_F(ShadowTest, SpritesWithNoRowsAboveTheOriginGiveEmptyRecords) {
  // oy = 0 (wholly below its origin) and oy = -96 (hovering a height above it) keep no rows.
  for (int style = 1; style <= 3; ++style) {
    for (int oy : {0, -96, 10}) {
      TearDown();
      Slot({RowSprite(32, 48, 0, oy), RowSprite(0, 0, 0, 0)});
      BuildShadowBank(kSlot, style, 10);
      ASSERT_EQ(ShadowBank.count[kSlot], 2);
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Bank(i).size, 2) << style << " " << oy;
        EXPECT_EQ(Runs(Bank(i)), 0u);
      }
    }
  }
}

TEST_F(ShadowTest, SpritesLargerThanTheScreenBuildWithoutOverflow) {
  // 600 x 400 slants to 800 x 400, more than a 640 x 480 picture holds; sparse so that it stays quick.
  writers::SpriteImage big = RowSprite(600, 400, -300, -400);
  big.covered.assign(600 * 400, 0);
  for (int r = 0; r < 400; r += 3) big.covered[r * 600 + r] = big.covered[r * 600 + 599] = 1;
  Slot({big});
  BuildShadowBank(kSlot, 1, 10);
  const SpriteRecord& b = Bank();
  EXPECT_EQ(b.width, 800);
  std::vector<uint8_t> p = Picture(b, 400);
  EXPECT_EQ(p[0 * 800 + 200], 1);  // the top row's first pixel, moved right by half
}

TEST_F(ShadowTest, RebuildingReplacesTheBankAndFarSlotsAreIgnored) {
  Slot({RowSprite(8, 8, 0, -8), RowSprite(4, 4, 0, -4)});
  BuildShadowBank(kSlot, 1, 10);
  BuildShadowBank(kSlot, 2, 5);  // the first bank's records are freed (the leak check sees it)
  EXPECT_EQ(ShadowBank.count[kSlot], 2);
  EXPECT_EQ(Bank(1).width, 4);
  BuildShadowBank(256, 1, 10);
  BuildShadowBank(-1, 1, 10);
  FreeShadowBank(kSlot);
  EXPECT_EQ(ShadowBank.count[kSlot], 0);
  EXPECT_EQ(ShadowBank.records[kSlot], nullptr);
}

TEST(ShadowEncoder, TrailingEmptyPixelsEndWithARunOfNoPixels) {
  const uint8_t picture[8] = {1, 2, kNoPixel, 3, 4, 5, kNoPixel, kNoPixel};
  int32_t size = 0;
  uint8_t* data = EncodeRleFromPicture(picture, 4, 2, 640, &size);
  // Runs: (0, [1 2]), (1, [3]), (636, [4 5]), (2, none).
  const uint8_t want[] = {4, 0, 0, 0, 0, 2, 1, 2, 1, 0, 0, 1, 3, 0x7C, 0x02, 0, 2, 4, 5, 2, 0, 0, 0};
  ASSERT_EQ(size, static_cast<int32_t>(sizeof want));
  EXPECT_EQ(std::memcmp(data, want, sizeof want), 0);
  MemFree(data, static_cast<uint32_t>(size));
  // A picture of no rows has no runs.
  data = EncodeRleFromPicture(picture, 4, 0, 640, &size);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(data[0] | data[1] << 8, 0);
  MemFree(data, 2);
}

TEST(ShadowEncoder, DecodeOfEncodeGivesThePictureBack) {
  std::mt19937 random(5);
  struct Case {
    int w, h;
    int fill;  // percent of covered pixels
  };
  // 1 x 70,000 with two pixels: the skip between them is far beyond 16 bits.
  for (Case c : {Case{1, 1, 100}, Case{7, 3, 50}, Case{640, 2, 90}, Case{33, 150, 5}, Case{1100, 2, 100},
                 Case{1, 70000, 0}, Case{48, 64, 0}}) {
    std::vector<uint8_t> picture(static_cast<size_t>(c.w) * c.h);
    for (uint8_t& p : picture) p = static_cast<int>(random() % 100) < c.fill ? random() % 255 : kNoPixel;
    if (c.fill == 0 && c.w == 1) picture.front() = 9, picture.back() = 10;
    int32_t size = 0;
    uint8_t* data = EncodeRleFromPicture(picture.data(), c.w, c.h, 640, &size);
    std::vector<uint8_t> back(picture.size());
    if (c.w <= 640) {
      DecodeRleToPicture(data, static_cast<uint32_t>(size), c.w, c.h, 640, back.data());
      EXPECT_EQ(back, picture) << c.w << " x " << c.h;
    }
    // The size is exactly the runs'.
    uint32_t at = 2, runs = data[0] | data[1] << 8;
    for (uint32_t i = 0; i < runs; ++i) {
      ASSERT_LE(at + 4, static_cast<uint32_t>(size));
      uint32_t n = data[at + 2] * 4u + data[at + 3];
      EXPECT_LE(n, static_cast<uint32_t>(c.w));
      at += 4 + n;
    }
    EXPECT_EQ(at, static_cast<uint32_t>(size)) << c.w << " x " << c.h;
    MemFree(data, static_cast<uint32_t>(size));
  }
}

TEST(ShadowSquash, KeepsTenthsOfTheRows) {
  std::vector<uint8_t> picture(2 * 10);
  for (int r = 0; r < 10; ++r) picture[2 * r] = picture[2 * r + 1] = static_cast<uint8_t>(r);
  struct Case {
    int length, kept;
    std::vector<int> rows;
  };
  for (const Case& c :
       {Case{10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{5, 5, {0, 2, 4, 6, 8}}, Case{3, 3, {0, 3, 6}},
        Case{1, 1, {0}}, Case{0, 1, {0}}, Case{12, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}) {
    std::vector<uint8_t> p = picture;
    ASSERT_EQ(SquashPicture(2, 10, p.data(), c.length), c.kept) << c.length;
    for (int r = 0; r < 10; ++r) {
      int want = r < c.kept ? c.rows[r] : kNoPixel;
      EXPECT_EQ(p[2 * r], want) << "length " << c.length << " row " << r;
    }
  }
}

}  // namespace
