// The digit fonts: digits as sprites of their slot, "/" and ":" as outlined text.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "tests/gfx/text_fixture.h"
#include "tools/writers/sprites.h"

namespace {

using vyktest::Buffer;

// Loads a ten-digit sprite font built in memory and makes it the small number font. Each test
// draws a number into one buffer and the same picture, built from single sprite and text calls,
// into a second, then compares every pixel.
class NumberFontTest : public vyktest::TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    PixelFormat = 16;
    ResetSpriteSlots();
    std::array<writers::Rgb6, 256> colours{};
    for (int k = 0; k < 256; ++k)
      colours[k] = {static_cast<uint8_t>(k & 63), static_cast<uint8_t>(63 - (k & 63)), 9};
    int palette = ReadPalLib(writers::WritePaletteFile(colours).data(), 768);
    // Digit d: a 3 x (d + 1) block of colour d + 1, drawn one row below its position.
    std::vector<writers::SpriteImage> digits;
    // Digit 0 is 3 x 1 in colour 1 and digit 9 is 3 x 10 in colour 10, so no two digits look alike
    // and a wrong sprite index shows up in the comparison.
    for (int d = 0; d < 10; ++d) {
      writers::SpriteImage s;
      s.width = 3;
      s.height = d + 1;
      s.yOffset = 1;
      s.pixels.assign(static_cast<size_t>(3 * (d + 1)), static_cast<uint16_t>(d + 1));
      digits.push_back(s);
    }
    std::vector<uint8_t> file = writers::WriteSpriteFile(digits, 1);
    slot = AllocSpriteSlot();
    ReadSpriteLibrary(slot, file.data(), static_cast<uint32_t>(file.size()), "snfont._sp", false);
    SetSpritePalette(slot, 0, palette);
    SmallNumberFont = slot;
  }
  // Both font variables go back to -1 along with the freed slots, so a later test can't draw from
  // a slot number this one left behind.
  void TearDown() override {
    FreeAllSpriteSlots();
    SmallNumberFont = -1;
    WideNumberFont = -1;
    TextFixture::TearDown();
  }
  int slot = -1;
};

TEST_F(NumberFontTest, SmallNumbersAreSpritesEightApart) {
  struct Case {
    const char* text;
    std::vector<std::pair<char, int>> marks;  // a digit, or '/' and ':', at x
  };
  // Characters without a mark still take their eight pixels: in "7 x8" the space stands at 48 and
  // the x at 56, both blank, which puts the 8 at 64.
  const Case cases[] = {
      {"1/2", {{'1', 40}, {'/', 48}, {'2', 56}}},
      {"10:59", {{'1', 40}, {'0', 48}, {':', 56}, {'5', 64}, {'9', 72}}},
      {"7 x8", {{'7', 40}, {'8', 64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Buffer drawn(480), expected(480);
    SetTextColor(0xFFFF);
    drawn.Use();
    DrawSmallNumber(40, 20, c.text);
    expected.Use();
    for (const auto& m : c.marks) {
      if (m.first >= '0' && m.first <= '9') {
        DrawSprite(m.second, 20, slot, m.first - '0');
      } else {
        const char one[2] = {m.first, 0};
        DrawOutlinedText(m.second, 20, one);
      }
    }
    EXPECT_EQ(drawn.data, expected.data);
    // Two blank buffers would also compare equal, so at least one pixel must be non-zero.
    EXPECT_LT(drawn.Count(0), 640 * 480);
  }
}

TEST_F(NumberFontTest, WideNumbersAreTenApartWithTheirOwnFont) {
  WideNumberFont = slot;
  Buffer drawn(480), expected(480);
  SetTextColor(0xFFFF);
  drawn.Use();
  DrawWideNumber(40, 20, "12/3");
  expected.Use();
  DrawSprite(40, 20, slot, 1);
  DrawSprite(50, 20, slot, 2);
  DrawOutlinedText(60, 20, "/");
  // The slash advances 8 where a digit advances 10, so the 3 lands at 60 + 8 = 68, not 70.
  DrawSprite(68, 20, slot, 3);
  EXPECT_EQ(drawn.data, expected.data);
}

// Without a wide font of their own the wide numbers show the small font's digits, still ten apart.
TEST_F(NumberFontTest, WideNumbersWithoutTheirFontShowTheSmallDigits) {
  // -1 means no wide font, which makes the drawer fall back to the small one.
  WideNumberFont = -1;
  SmallNumberFont = slot;
  Buffer drawn(480), expected(480);
  drawn.Use();
  DrawWideNumber(40, 20, "12");
  expected.Use();
  DrawSprite(40, 20, slot, 1);
  DrawSprite(50, 20, slot, 2);
  EXPECT_EQ(drawn.data, expected.data);
  EXPECT_LT(drawn.Count(0), 640 * 480);
}

}  // namespace
