// Sprite drawing: each draw kind against golden images, the clipped walk against a reference model, tints,
// masks, decoding and the scaled picture, in both pixel formats.
#include "gfx/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/blend.h"
#include "gfx/rlewalk.h"
#include "tests/gfx/fixture.h"
#include "tests/support/golden.h"
#include "tools/writers/sprites.h"

using namespace vyktest;

namespace {

constexpr uint16_t kBackground = 0x4210;  // a mid grey in either format

// An 8 x 6 sprite with holes and sixteen colours.
writers::SpriteImage TestSprite(bool direct) {
  // Covered pixels leave out every cell where x + y is a multiple of 5, so (0, 0) is a hole and
  // (1, 0) is the first covered pixel. Later tests read s.pixels[1] for that reason.
  writers::SpriteImage s;
  s.width = 8;
  s.height = 6;
  s.xOffset = 1;
  s.yOffset = 2;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The indexed form stores k + 1, so its values run from 1 to 16 and palette entry 0 is not
      // used. In the direct form all three arguments stay within 0 to 31: 2 * k reaches 30, 31 - x
      // * 3 falls to 10, and y * 5 reaches 25.
      int k = (x + 3 * y) % 16;
      s.pixels.push_back(direct ? writers::StoredDirectPixel(2 * k, 31 - x * 3, y * 5)
                                : static_cast<uint16_t>(k + 1));
      s.covered.push_back((x + y) % 5 != 0);
    }
  }
  return s;
}

// Palette components are six bits wide, hence the masks with 63. The three different steps keep
// the channels apart: entry 5 is {20, 48, 45}.
std::array<writers::Rgb6, 256> TestPalette() {
  std::array<writers::Rgb6, 256> p{};
  for (int k = 0; k < 256; ++k) {
    p[k] = {static_cast<uint8_t>((k * 4) & 63), static_cast<uint8_t>(63 - ((k * 3) & 63)),
            static_cast<uint8_t>((k * 9) & 63)};
  }
  return p;
}

// Fixture run once for each pixel format. SetUp leaves one indexed sprite in slot, one
// direct-colour sprite in directSlot, the frame locked and the back buffer filled with
// kBackground, so a test may draw and read pixels at once. Tests that draw more than once call
// Clear between draws, since the buffer keeps whatever was drawn before.
class DrawTest : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    FreshDisplay(GetParam().masks);
    ResetSpriteSlots();
    // The file is 256 entries of three bytes, 768 in all. The temporary holding them lives until
    // the end of this statement, so the pointer is good for the call only.
    ReadPalLib(writers::WritePaletteFile(TestPalette()).data(), 768);
    std::vector<uint8_t> lib = writers::WriteSpriteFile({TestSprite(false)}, 1);
    slot = AllocSpriteSlot();
    ReadSpriteLibrary(slot, lib.data(), lib.size(), "test._sp", false);
    std::vector<uint8_t> dlib = writers::WriteSpriteFile({TestSprite(true)}, 2);
    directSlot = AllocSpriteSlot();
    ReadSpriteLibrary(directSlot, dlib.data(), dlib.size(), "face._sp", true);
    // BackBufferPixels is written from here on, so the lock has to come before Clear. A failed
    // assertion returns from SetUp at once and the fill is not attempted.
    ASSERT_EQ(LockFrame(), 1);
    Clear();
  }
  void TearDown() override {
    UnlockFrame();
    FreeAllSpriteSlots();
    DisplayShutdown();
  }
  void Clear() {
    for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = kBackground;
  }
  bool k565() const { return GetParam().pixelFormat == 16; }
  const SpriteRecord* Rec() const { return &SpriteSlot.records[slot][0]; }
  // The format's name is part of the file name, so each format has its own golden for the same
  // draw kind.
  std::string Golden(const char* kind) const { return GoldenPath(std::string(kind) + "_" + GetParam().name); }

  // What an opaque draw of the test sprite with its top-left at (left, top) leaves in the back buffer.
  std::vector<uint16_t> Expected(int left, int top, const writers::SpriteImage& s, const uint16_t* palette) {
    // Starts as a cleared buffer, so holes and clipped pixels are expected to keep the background
    // instead of being ignored.
    std::vector<uint16_t> out(640 * 480, kBackground);
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        int X = left + x, Y = top + y;
        size_t at = static_cast<size_t>(y) * s.width + x;
        // The play area is columns 8 to 631 and rows 0 to 479, narrower than the 640-pixel row.
        // The pixel value is used as a palette index, so this model serves indexed sprites only.
        if (s.covered[at] && X >= 8 && X < 632 && Y >= 0 && Y < 480) out[Y * 640 + X] = palette[s.pixels[at]];
      }
    }
    return out;
  }
  bool BufferIs(const std::vector<uint16_t>& expected) {
    // Compares the whole buffer, two bytes a pixel, so a stray write anywhere in the picture fails
    // the test as surely as a wrong sprite pixel.
    return std::memcmp(BackBufferPixels, expected.data(), 640 * 480 * 2) == 0;
  }

  int slot = 0, directSlot = 0;
};

TEST_P(DrawTest, EachDrawKindMatchesItsGolden) {
  struct Kind {
    const char* name;
    // A plain function pointer, which the lambdas convert to only because they capture nothing.
    // That is why both slots come in as arguments.
    void (*draw)(int slot, int directSlot);
  } kinds[] = {
      {"opaque", [](int s, int) { DrawSprite(20, 20, s, 0); }},
      {"direct", [](int, int d) { DrawDirectSprite(20, 20, d, 0); }},
      {"white4", [](int s, int) { DrawSpriteRecordWhiteTint(20, 20, &SpriteSlot.records[s][0], 4); }},
      {"red8", [](int s, int) { DrawSpriteRecordRedTint(20, 20, &SpriteSlot.records[s][0], 8); }},
      {"green3", [](int s, int) { DrawSpriteRecordGreenTint(20, 20, &SpriteSlot.records[s][0], 3); }},
      {"blue5", [](int s, int) { DrawSpriteRecordBlueTint(20, 20, &SpriteSlot.records[s][0], 5); }},
      {"masked",
       [](int, int d) {
         std::vector<uint8_t> alpha(8 * 6);
         // Spreads the mask over its full range in pixel order: i = 0 gives 0, i = 1 gives 5, and
         // i = 47 gives exactly 255.
         for (int i = 0; i < 48; ++i) alpha[i] = static_cast<uint8_t>(i * 255 / 47);
         std::vector<uint8_t> mask = writers::WriteFaceMask(8, 6, alpha);
         CopyFaceMask(mask.data(), static_cast<uint32_t>(mask.size()));
         if (PixelFormat == 15)
           DrawMaskedSprite555(20, 20, d, 0);
         else
           DrawMaskedSprite565(20, 20, d, 0);
       }},
  };
  for (const Kind& k : kinds) {
    Clear();
    k.draw(slot, directSlot);
    // The sprite's offsets (1, 2) move a draw at (20, 20) to columns 21 to 28 and rows 22 to 27.
    EXPECT_TRUE(MatchesGolden(Golden(k.name), BackBufferPart(16, 16, 16, 12))) << k.name;
  }
}

TEST_P(DrawTest, OpaqueDrawMatchesTheModelAtEveryEdge) {
  writers::SpriteImage s = TestSprite(false);
  // Here left and top are the box's corner after the offsets. Left 4 covers columns 4 to 11, of
  // which 8 to 11 remain; top 477 keeps three of the six rows; the corner case (630, 478) keeps a
  // 2 x 2 piece. The wholly outside cases touch the border exactly, as left -8 ends at column -1
  // and top -6 ends at row -1.
  struct Case {
    const char* where;
    int left, top;
  } cases[] = {
      {"inside", 100, 100},
      {"at the left edge", 8, 0},
      {"right = 632", 624, 200},
      {"half off the left", 4, 50},
      {"half off the right", 628, 50},
      {"above", 30, -3},
      {"below", 30, 477},
      {"wholly right", 632, 40},
      {"wholly left", -8, 40},
      {"bottom-right corner", 630, 478},
      {"far above", 30, -6},
  };
  for (const Case& c : cases) {
    Clear();
    DrawSprite(c.left - 1, c.top - 2, slot, 0);  // the record's offsets are (1, 2)
    EXPECT_TRUE(BufferIs(Expected(c.left, c.top, s, Rec()->palette))) << c.where;
  }
}

TEST_P(DrawTest, FastAndClippedPathsDrawTheSamePixels) {
  DrawSprite(7, 98, slot, 0);  // left 8: the fast path
  std::vector<uint16_t> fast(BackBufferPixels, BackBufferPixels + 640 * 480);
  Clear();
  // This routine takes the top-left pixel with the offsets already added, so (8, 100) is the same
  // place as DrawSprite(7, 98).
  BlitOpaqueClipped(8, 100, Rec());
  EXPECT_TRUE(BufferIs(fast));
  Clear();
  DrawDirectSprite(7, 98, directSlot, 0);
  std::vector<uint16_t> direct(BackBufferPixels, BackBufferPixels + 640 * 480);
  Clear();
  DrawDirectSprite(-100, 98, directSlot, 0);  // wholly off: nothing
  DrawDirectSprite(623, 98, directSlot, 0);   // right 632: clipped, all columns still inside
  for (int y = 0; y < 6; ++y) {
    // Sixteen bytes are the sprite's eight pixels in one row. The two draws lie 616 columns apart
    // on the same rows, and the holes match too because both buffers were cleared first.
    EXPECT_EQ(std::memcmp(&BackBufferPixels[(100 + y) * 640 + 624], &direct[(100 + y) * 640 + 8], 16), 0);
  }
}

TEST_P(DrawTest, RandomSpritesMatchTheModel) {
  // The fixed seed makes each run draw the same sprites, so the round number in a failure message
  // is enough to find the case again.
  std::mt19937 rng(7);
  const uint16_t* palette = PaletteSlot.colours[0];
  for (int round = 0; round < 60; ++round) {
    writers::SpriteImage s;
    s.width = 1 + rng() % 40;
    s.height = 1 + rng() % 30;
    for (int i = 0; i < s.width * s.height; ++i) {
      s.pixels.push_back(static_cast<uint16_t>(rng() % 256));
      s.covered.push_back(rng() % 3 != 0);
    }
    std::vector<uint8_t> lib = writers::WriteSpriteFile({s}, 1);
    int n = AllocSpriteSlot();
    ReadSpriteLibrary(n, lib.data(), lib.size(), "random._sp", false);
    // Left runs from -50 to 669 and top from -40 to 519, so sprites of up to 40 x 30 fall inside,
    // across and beyond every edge. The cast comes before the subtraction because the generator's
    // values are unsigned and would wrap instead of going negative.
    int left = static_cast<int>(rng() % 720) - 50, top = static_cast<int>(rng() % 560) - 40;
    Clear();
    DrawSprite(left, top, n, 0);
    ASSERT_TRUE(BufferIs(Expected(left, top, s, palette))) << round << " at " << left << "," << top;
    // A fill that is not 0, so a hole that the decoder skips instead of writing as 0 shows up
    // below.
    std::vector<uint16_t> picture(s.pixels.size(), 0x5555);
    DecodeSprite(n, 0, picture.data());
    for (size_t i = 0; i < picture.size(); ++i) {
      ASSERT_EQ(picture[i], s.covered[i] ? palette[s.pixels[i]] : 0) << round << ": " << i;
    }
    // Freed in each round, so the 60 rounds need only one slot at a time beside the fixture's two.
    FreeSpriteSlot(n);
  }
}

// Pictures large enough to be read through the palette's pair table (and, where the processor has byte
// permutes, 64 pixels at a time), with runs of every length from 1 to 300 and every index, drawn whole and
// clipped.
TEST_P(DrawTest, LargeRandomPicturesMatchTheModel) {
  std::mt19937 rng(11);
  uint16_t* palette = PaletteSlot.colours[0];
  // Changes the loaded palette in place, and the model below reads the same array. Random 16-bit
  // entries make a mix-up of two indices likely to show. SetUp reads the palette file again for
  // the next test.
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(rng());
  for (int round = 0; round < 6; ++round) {
    writers::SpriteImage s;
    // Width is 256 to 640 and height 256 to 355, so the smallest picture still has 65536 pixels.
    s.width = 256 + static_cast<int>(rng() % 385);
    s.height = 256 + static_cast<int>(rng() % 100);
    // The first pass finds left at 0 and flips this, so each picture begins with an uncovered run.
    // Runs are counted over the pixels in reading order and may carry on from one row into the
    // next.
    bool covered = true;
    int left = 0;
    for (int i = 0; i < s.width * s.height; ++i) {
      if (left == 0) {
        covered = !covered;
        left = 1 + static_cast<int>(rng() % 300);
      }
      --left;
      s.pixels.push_back(static_cast<uint16_t>(rng() % 256));
      s.covered.push_back(covered);
    }
    std::vector<uint8_t> lib = writers::WriteSpriteFile({s}, 1);
    int n = AllocSpriteSlot();
    ReadSpriteLibrary(n, lib.data(), lib.size(), "large._sp", false);
    // Drawn, and decoded into a picture that held other pixels, on each vector path the processor has: every
    // pixel is written, the uncovered ones 0.
    const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
    for (int path = rlewalk::kVectorsPlain; path <= widest; ++path) {
      rlewalk::LimitVectorPaths(path);
      for (int place = 0; place < 3; ++place) {
        // The first place is fixed at the origin. The others range over -250 to 249 across and
        // -150 to 149 down, which moves the picture over the area's borders.
        int x = place == 0 ? 0 : static_cast<int>(rng() % 500) - 250;
        int y = place == 0 ? 0 : static_cast<int>(rng() % 300) - 150;
        Clear();
        DrawSprite(x, y, n, 0);
        ASSERT_TRUE(BufferIs(Expected(x, y, s, palette))) << round << " path " << path << " at " << x << "," << y;
      }
      std::vector<uint16_t> picture(s.pixels.size(), 0x5555);
      DecodeSprite(n, 0, picture.data());
      for (size_t i = 0; i < picture.size(); ++i) {
        ASSERT_EQ(picture[i], s.covered[i] ? palette[s.pixels[i]] : 0) << round << " path " << path << ": " << i;
      }
    }
    // The limit is held outside the test, so it is put back to the widest path before the next
    // round or test uses the drawing code.
    rlewalk::LimitVectorPaths(widest);
    FreeSpriteSlot(n);
  }
}

TEST_P(DrawTest, IndexAtTheCountDrawsNothing) {
  std::vector<uint16_t> before(BackBufferPixels, BackBufferPixels + 640 * 480);
  // Each library was written with a single record, so 0 is the only valid index and 1 is the first
  // one past the end.
  DrawSprite(100, 100, slot, 1);
  DrawDirectSprite(100, 100, directSlot, 1);
  DrawSpriteTranslucent(100, 100, slot, 1, 8);
  DrawSpriteTranslucent(100, 100, slot, 0, 9);   // no such level
  DrawSpriteRecordBlended(100, 100, Rec(), 10);  // no such mode
  DrawMaskedSprite565(100, 100, directSlot, 1);
  EXPECT_TRUE(BufferIs(before));
}

TEST_P(DrawTest, TranslucencyEightIsTheOpaqueCopy) {
  DrawSpriteRecordTranslucent(50, 60, Rec(), 8);
  std::vector<uint16_t> translucent(BackBufferPixels, BackBufferPixels + 640 * 480);
  Clear();
  DrawSpriteRecord(50, 60, Rec());
  EXPECT_TRUE(BufferIs(translucent));
}

TEST_P(DrawTest, FullTints) {
  writers::SpriteImage s = TestSprite(false);
  DrawSpriteRecordWhiteTint(50, 60, Rec(), 8);
  // All colour bits set: sixteen in 5-6-5, fifteen in 5-5-5, where bit 15 stays clear.
  uint16_t white = k565() ? 0xFFFF : 0x7FFF;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The draw at (50, 60) plus the offsets (1, 2) puts the sprite's first pixel at column 51,
      // row 62.
      uint16_t px = BackBufferPixels[(62 + y) * 640 + 51 + x];
      EXPECT_EQ(px, s.covered[y * 8 + x] ? white : kBackground);
    }
  }
  // No Clear is needed before this or the next draw: they cover the same pixels opaquely, so
  // nothing of the earlier tint remains in them.
  DrawSpriteRecordRedTint(50, 60, Rec(), 8);
  uint16_t colour = Rec()->palette[s.pixels[1]];
  // Level 8 raises red to its maximum and keeps the other two channels. The first mask holds green
  // and blue, and the second value is the full red field.
  uint16_t red = k565() ? static_cast<uint16_t>((colour & 0x07FF) | 0xF800)
                        : static_cast<uint16_t>((colour & 0x03FF) | 0x7C00);
  EXPECT_EQ(BackBufferPixels[62 * 640 + 52], red);
  // Level 0 leaves the colours.
  DrawSpriteRecordBlueTint(50, 60, Rec(), 0);
  EXPECT_EQ(BackBufferPixels[62 * 640 + 52], colour);
}

TEST_P(DrawTest, TintFormula) {
  // One channel c becomes c + floor((M - c) * level / 8).
  uint16_t palette[256] = {};
  // Channels 3, 10 and 20 in either format. The 5-5-5 value also has bit 15 set, to show that the
  // tint drops it.
  palette[0] = k565() ? static_cast<uint16_t>((3 << 11) | (10 << 5) | 20)
                      : static_cast<uint16_t>(0x8000 | (3 << 10) | (10 << 5) | 20);
  BuildTintPalette(palette, kTintGreen, 3);
  // Only green changes. In 5-6-5 it is 10 + 53 * 3 / 8 = 10 + 19 = 29; in 5-5-5 it is 10 + 21 * 3
  // / 8 = 10 + 7 = 17.
  uint16_t g =
      k565() ? static_cast<uint16_t>(10 + (63 - 10) * 3 / 8) : static_cast<uint16_t>(10 + (31 - 10) * 3 / 8);
  uint16_t expected =
      k565() ? static_cast<uint16_t>((3 << 11) | (g << 5) | 20) : static_cast<uint16_t>((3 << 10) | (g << 5) | 20);
  EXPECT_EQ(TintPalette[0], expected);  // 5-5-5 loses bit 15
}

TEST_P(DrawTest, MaskWeightsTheFace) {
  // On black the background adds nothing, so a drawn pixel is just the face colour times its mask
  // weight.
  for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = 0;
  std::vector<uint8_t> alpha(8 * 6, 128);
  alpha[0] = 0;
  alpha[1] = 255;
  std::vector<uint8_t> mask = writers::WriteFaceMask(8, 6, alpha);
  CopyFaceMask(mask.data(), static_cast<uint32_t>(mask.size()));
  const SpriteRecord* face = &SpriteSlot.records[directSlot][0];
  if (k565())
    DrawMaskedSprite565(50, 60, directSlot, 0);
  else
    DrawMaskedSprite555(50, 60, directSlot, 0);
  writers::SpriteImage s = TestSprite(true);
  // Checks the top row only. Column 0 is a hole, and so is column 5, which the coverage test
  // skips.
  for (int x = 1; x < 8; ++x) {
    if (!s.covered[x]) continue;
    uint16_t src = ConvertDirectPixel(s.pixels[x]);
    uint16_t got = BackBufferPixels[(60 + face->yOffset) * 640 + 50 + face->xOffset + x];
    // Column 1 has mask value 255, which must give the source colour unchanged and not 255/256 of
    // it.
    if (x == 1) {
      EXPECT_EQ(got, src);
      continue;
    }
    // Weight 128 halves each channel with the fraction dropped, so 25 becomes 12. In 5-6-5 the
    // weight applies to the upper five bits of green, and the sixth, 0x20, is expected straight
    // from the source.
    if (k565()) {
      EXPECT_EQ(got >> 11, (src >> 11) * 128 / 256);
      EXPECT_EQ((got >> 6) & 31, ((src >> 6) & 31) * 128 / 256);
      EXPECT_EQ(got & 0x20, src & 0x20);
    } else {
      EXPECT_EQ((got >> 10) & 31, ((src >> 10) & 31) * 128 / 256);
      EXPECT_EQ((got >> 5) & 31, ((src >> 5) & 31) * 128 / 256);
    }
    EXPECT_EQ(got & 31, (src & 31) * 128 / 256);
  }
  // The mask is a copy: what later fills the file buffer does not change the face.
  mask.assign(mask.size(), 0);
  std::vector<uint16_t> drawn(BackBufferPixels, BackBufferPixels + 640 * 480);
  if (k565())
    DrawMaskedSprite565(50, 60, directSlot, 0);
  else
    DrawMaskedSprite555(50, 60, directSlot, 0);
  EXPECT_EQ(BackBufferPixels[62 * 640 + 52], drawn[62 * 640 + 52]);
}

TEST_P(DrawTest, DecodeSpriteIntoAPicture) {
  writers::SpriteImage s = TestSprite(false);
  std::vector<uint16_t> picture(8 * 6, 0x1111);
  DecodeSprite(slot, 0, picture.data());
  for (int i = 0; i < 48; ++i) {
    // The decoded picture is packed at the sprite's own width, and the offsets play no part in
    // where pixels go. Holes become 0 and do not keep the 0x1111 fill.
    EXPECT_EQ(picture[i], s.covered[i] ? Rec()->palette[s.pixels[i]] : 0) << i;
  }
  picture.assign(picture.size(), 0x1111);
  DecodeSprite(slot, 1, picture.data());  // beyond the count: untouched
  EXPECT_EQ(picture, std::vector<uint16_t>(8 * 6, 0x1111));
}

TEST_P(DrawTest, ScaledPicture) {
  std::vector<uint16_t> picture(24 * 18);
  // Values 1 to 432 are all different, so a wrong pixel tells which source position was read.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i + 1);
  DrawScaledPicture(10, 20, 24, 18, picture.data(), 1.0f);
  for (int y = 0; y < 18; ++y) {
    // Picture x counts from the play area's left edge, so x = 10 lands in column 18. A row of 24
    // pixels is 48 bytes.
    ASSERT_EQ(std::memcmp(&BackBufferPixels[(20 + y) * 640 + 18], &picture[y * 24], 48), 0) << y;
  }
  Clear();
  DrawScaledPicture(10, 20, 24, 18, picture.data(), 0.5f);
  for (int y = 0; y < 9; ++y) {
    // At half size the result is 12 x 9 and takes every second pixel of every second row, with no
    // averaging.
    for (int x = 0; x < 12; ++x) ASSERT_EQ(BackBufferPixels[(20 + y) * 640 + 18 + x], picture[2 * y * 24 + 2 * x]);
  }
  // Row 29 is the first below the nine drawn rows, and column 30 the first to the right of the
  // twelve drawn columns.
  EXPECT_EQ(BackBufferPixels[29 * 640 + 18], kBackground);
  EXPECT_EQ(BackBufferPixels[20 * 640 + 30], kBackground);
  // The panels' 2/6: step 767, so source column floor(i * 767 / 256).
  Clear();
  float scale = 2 * (1.0f / 6);
  DrawScaledPicture(10, 20, 24, 18, picture.data(), scale);
  int dw = static_cast<int>(24 * scale);
  // The step matters: i = 1 reads column 2 and i = 2 reads column 5, where a step of 768 would
  // read 3 and 6.
  for (int i = 0; i < dw; ++i) EXPECT_EQ(BackBufferPixels[20 * 640 + 18 + i], picture[i * 767 / 256]) << i;
  EXPECT_TRUE(MatchesGolden(Golden("scaled"), BackBufferPart(16, 18, 16, 12)));
  // Refused: past the play area, enlarging, or nothing to draw.
  Clear();
  // 624 is the full width of the play area, so this picture fits at x = 0 and passes the right
  // edge by one column at x = 1.
  std::vector<uint16_t> wide(624 * 2, 0x7777);
  DrawScaledPicture(1, 0, 624, 2, wide.data(), 1.0f);
  DrawScaledPicture(0, 0, 24, 18, picture.data(), 1.5f);
  DrawScaledPicture(0, 0, 24, 18, picture.data(), 0.0f);
  // Rows 470 to 487 would pass row 479. A picture that does not fit is refused whole and not
  // clipped, which is why the buffer must still be entirely clear.
  DrawScaledPicture(0, 470, 24, 18, picture.data(), 1.0f);
  std::vector<uint16_t> clear(640 * 480, kBackground);
  EXPECT_TRUE(BufferIs(clear));
  DrawScaledPicture(0, 0, 624, 2, wide.data(), 1.0f);
  EXPECT_EQ(BackBufferPixels[8], 0x7777);
  EXPECT_EQ(BackBufferPixels[631], 0x7777);
  EXPECT_EQ(BackBufferPixels[632], kBackground);
}

// Damaged run data that the validator still accepts never draws outside the sprite's box (drawn in the
// bottom-right corner of the fast path, so a pixel past the box would also pass the back buffer's end).
TEST_P(DrawTest, AcceptedRunsNeverLeaveTheirBox) {
  writers::SpriteImage s = TestSprite(false);
  std::vector<uint8_t> good = writers::EncodeRle(s, 1);
  std::mt19937 rng(11);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bad = good;
    // Overwrites one to three bytes at random places. The count is drawn once, when the loop
    // starts.
    for (int k = 1 + rng() % 3; k > 0; --k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    // About a quarter of the rounds also cut the data short, to any length from 0 to one byte less
    // than before.
    if (rng() % 4 == 0) bad.resize(rng() % bad.size());
    if (!ValidRleSprite(bad.data(), static_cast<uint32_t>(bad.size()), 8, 6, 1)) continue;
    ++accepted;
    // The record borrows bad's storage, so it is valid for this round only. Its offsets are 0, so
    // the position given to the draw is the box's corner itself.
    SpriteRecord r{static_cast<int32_t>(bad.size()), 8, 6, 0, 0, PaletteSlot.colours[0], bad.data()};
    std::fill(BackBufferPixels + 473 * 640, BackBufferPixels + 640 * 480, kBackground);
    // The box covers columns 623 to 630 and rows 473 to 478. Refilling from row 473 on is enough,
    // since no draw in this test starts higher.
    DrawSpriteRecord(631 - 8, 479 - 6, &r);
    // Runs only move forward from the top-left pixel: everything from there on but the box stays clear.
    for (int at = 473 * 640 + 623; at < 640 * 480; ++at) {
      int x = at % 640, y = at / 640;
      if (x >= 623 && x < 631 && y < 479) continue;
      ASSERT_EQ(BackBufferPixels[at], kBackground) << round << ": " << x << "," << y;
    }
  }
  // Keeps the test from passing merely because the validator turned down nearly every damaged
  // copy.
  EXPECT_GT(accepted, 10);
}

// Runs every test above once for each entry of kFormats, with FormatName giving the suffix that
// tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Formats, DrawTest, ::testing::ValuesIn(kFormats), FormatName);

}  // namespace
