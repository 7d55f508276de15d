// The text tests' synthetic face and buffers.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "gfx/text.h"
#include "platform/font.h"
#include "platform/image.h"
#include "tests/support/golden.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {

// A face whose glyphs are a box with the code's bytes inside: stable across font versions, and different for
// every code. It counts its renders.
struct FakeFont {
  int calls = 0;

  static void Shape(uint16_t code, uint16_t* rows) {
    for (int r = 0; r < 16; ++r) rows[r] = 0;
    rows[1] = rows[14] = 0x7FFE;
    for (int r = 2; r < 14; ++r) rows[r] = 0x4002;
    for (int r = 3; r < 7; ++r) rows[r] |= static_cast<uint16_t>((code >> 8) << 4) & 0x1FF8;
    for (int r = 8; r < 12; ++r) rows[r] |= static_cast<uint16_t>((code & 0xFF) << 4) & 0x1FF8;
  }
  static bool Render(void* context, uint16_t code, int cellHeight, uint16_t* rows) {
    ++static_cast<FakeFont*>(context)->calls;
    uint16_t shape[16];
    Shape(code, shape);
    for (int r = 0; r < cellHeight && r < 16; ++r) rows[r] = shape[r];
    return true;
  }
  void Install() { plat::InstallGlyphSource(&FakeFont::Render, this); }
  static void Uninstall() { plat::InstallGlyphSource(nullptr, nullptr); }
};

// 640-pixel rows.
struct Buffer {
  int height;
  std::vector<uint16_t> data;
  explicit Buffer(int rows) : height(rows), data(static_cast<size_t>(640 * rows), 0) {}
  uint16_t* pixels() { return data.data(); }
  TextTarget Target() { return TextTarget{data.data(), 640, 640, height}; }
  uint16_t At(int x, int y) const { return data[static_cast<size_t>(y * 640 + x)]; }
  bool InBounds(int x, int y) const { return x >= 0 && x < 640 && y >= 0 && y < height; }
  void Fill(uint16_t colour) { std::fill(data.begin(), data.end(), colour); }
  int Count(uint16_t colour) const { return static_cast<int>(std::count(data.begin(), data.end(), colour)); }
  // The back buffer for DrawString and the outlined forms (needs 480 rows).
  void Use() {
    EXPECT_EQ(height, 480);
    BackBufferPixels = data.data();
  }
};

// The glyph cache over the fake face, preloaded as at start-up.
class TextFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    font.Install();
    TheGlyphCache.CreateGlyphFont(kTextFace);
    TheGlyphCache.PreloadGlyphs(kPreloadedCharacters);
    AdditiveText = 0;
  }
  void TearDown() override {
    TheGlyphCache.Destroy();
    FakeFont::Uninstall();
    AdditiveText = 0;
  }
  // The top-left width x height of the buffer against tests/gfx/golden/text_NAME.png.
  void ExpectGolden(const Buffer& b, int width, int height, const std::string& name) {
    plat::Picture picture = plat::PictureFrom16(b.data.data(), width, height, 640,
                                                PixelFormat == 15 ? plat::kMasks555 : plat::kMasks565);
    EXPECT_TRUE(MatchesGolden(std::string(VYK_SOURCE_DIR) + "/tests/gfx/golden/text_" + name + ".png", picture));
  }
  FakeFont font;
  // The pixel format and the buffer the tests draw into, put back after each test.
  ScopedSwap<int32_t> format_{PixelFormat};
  ScopedSwap<uint16_t*> pixels_{BackBufferPixels};
};

}  // namespace vyktest
