// The font service over the installed Japanese Gothic face, and the glyph source that stands in for it.
#include "platform/font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how characters of code page 932 are drawn into cells of one 16-bit word per row, the
// highest bit being the leftmost pixel. InkOf reduces a cell to the bounds of its set pixels, so
// the tests can judge size and position without fixing the exact shapes of a face. The bounds
// start reversed, top 16 and bottom -1, and stay so for a blank cell. The GothicFace tests need an
// installed face, while the FontService tests cover refusals and a callback that draws in its
// place.
struct Ink {
  int rows = 0, top = 16, bottom = -1, left = 16, right = -1;
};
// Reads 16 rows, so the array must hold that many. `rows` counts the rows with ink, not the
// height: a lone row 3 of 0x8001 gives one row, top and bottom 3, left 0 and right 15.
Ink InkOf(const uint16_t* rows) {
  Ink ink;
  for (int y = 0; y < 16; ++y) {
    if (!rows[y]) continue;
    ++ink.rows;
    ink.top = std::min(ink.top, y);
    ink.bottom = std::max(ink.bottom, y);
    for (int x = 0; x < 16; ++x)
      if ((rows[y] >> (15 - x)) & 1) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
  }
  return ink;
}

// A failed assertion in SetUp skips the test body but not TearDown, so CloseFont may be given
// kNoFont.
class GothicFace : public ::testing::Test {
 protected:
  void SetUp() override {
    font = plat::OpenFont("ＭＳ ゴシック", 16);
    ASSERT_NE(font, plat::kNoFont) << "no Japanese Gothic face (scripts/deps.sh installs fonts-ipafont-gothic)";
  }
  void TearDown() override { plat::CloseFont(font); }
  plat::Font font = plat::kNoFont;
};

TEST_F(GothicFace, TheGameFaceIsAnInstalledGothic) { EXPECT_FALSE(plat::FontFile(font).empty()); }

TEST_F(GothicFace, CharactersOfCodePage932FillTheirCell) {
  struct Case {
    uint16_t code;
    const char* what;
  };
  const Case cases[] = {{0x8ABF, "kanji"},
                        {0x82A0, "hiragana"},
                        {0x8341, "katakana"},
                        {0x8160, "wave dash FF5E"},
                        {0x8740, "NEC row 13 circled 1"},
                        {0xFA40, "IBM small roman 1"},
                        {0x41, "single byte A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t rows[16];
    EXPECT_TRUE(plat::RenderGlyph(font, c.code, rows));
    Ink ink = InkOf(rows);
    EXPECT_GT(ink.rows, 2);
    // Codes above 0xFF are double-byte and may use all 16 columns. A single-byte character has
    // half the cell, with one column of tolerance.
    EXPECT_LE(ink.right, c.code > 0xFF ? 15 : 8);
  }
  // A full-size kanji spans most of the cell; the baseline leaves a row or two below it.
  uint16_t rows[16];
  plat::RenderGlyph(font, 0x8ABF, rows);
  Ink kan = InkOf(rows);
  // A difference of 11 means a span of at least 12 rows, as both ends count.
  EXPECT_GE(kan.bottom - kan.top, 11);
  EXPECT_GE(kan.right - kan.left, 11);
  EXPECT_LE(kan.top, 2);
  EXPECT_GE(kan.bottom, 12);
  // "一" is one stroke across the middle.
  plat::RenderGlyph(font, 0x88EA, rows);
  Ink one = InkOf(rows);
  EXPECT_LE(one.rows, 2);
  EXPECT_GE(one.top, 5);
  EXPECT_LE(one.bottom, 10);
}

TEST_F(GothicFace, CodesWithoutACharacterAreBlank) {
  for (uint16_t code : {0xF040, 0x817F, 0x85A0, 0xA0A0, 0xFFFF}) {
    SCOPED_TRACE(code);
    uint16_t rows[16];
    // Filled with ink first, so a blank result shows that RenderGlyph cleared the rows and did not
    // merely leave them alone.
    for (uint16_t& r : rows) r = 0xFFFF;
    EXPECT_FALSE(plat::RenderGlyph(font, code, rows));
    EXPECT_EQ(InkOf(rows).rows, 0);
  }
}

TEST(FontService, RefusesCellHeightsOutOfRange) {
  EXPECT_EQ(plat::OpenFont("ＭＳ ゴシック", 0), plat::kNoFont);
  EXPECT_EQ(plat::OpenFont("ＭＳ ゴシック", plat::kMaxGlyphCellHeight + 1), plat::kNoFont);
  uint16_t rows[16] = {};
  EXPECT_FALSE(plat::RenderGlyph(plat::kNoFont, 0x8ABF, rows));
}

TEST(FontService, AGlyphSourceStandsInForFontsOpenedWhileItIsInstalled) {
  struct Source {
    int calls = 0;
    static bool Render(void* context, uint16_t code, int cellHeight, uint16_t* rows) {
      ++static_cast<Source*>(context)->calls;
      for (int y = 0; y < cellHeight; ++y) rows[y] = code;
      // Refuses one code after drawing it, to show that the source's answer is what RenderGlyph
      // returns.
      return code != 0x8140;
    }
  } source;
  plat::InstallGlyphSource(&Source::Render, &source);
  plat::Font font = plat::OpenFont("anything", 12);
  // Removed before anything is drawn: the open font has to keep using the source it was opened
  // with, so `source` must outlive it.
  plat::InstallGlyphSource(nullptr, nullptr);
  ASSERT_NE(font, plat::kNoFont);
  uint16_t rows[16] = {};
  EXPECT_TRUE(plat::RenderGlyph(font, 0x889F, rows));
  EXPECT_EQ(rows[11], 0x889F);
  EXPECT_EQ(rows[12], 0);  // only the cell's rows
  EXPECT_FALSE(plat::RenderGlyph(font, 0x8140, rows));
  // The refused code counts as a call too.
  EXPECT_EQ(source.calls, 2);
  EXPECT_EQ(plat::FontFile(font), "");
  plat::CloseFont(font);
}

}  // namespace
