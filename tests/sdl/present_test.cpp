// The window surface's present without a display: the picture's colours as the surface holds them, the whole
// scale, the rows it leaves alone, the rows two pictures differ in and the bands they go out as.
#include "platform/sdl/present.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using plat::sdl::CopyChangedRows;
using plat::sdl::kPictureHeight;
using plat::sdl::kPictureWidth;
using plat::sdl::Layout32;
using plat::sdl::Layout32FromMasks;
using plat::sdl::MarkedBands;
using plat::sdl::RowBand;
using plat::sdl::ScalePictureRows;

// The 8-bit value a channel of `bits` bits stands for: its share of full brightness, rounded.
uint32_t Brightness(uint32_t value, int bits) {
  const double top = (1 << bits) - 1;
  return static_cast<uint32_t>(std::lround(value * 255.0 / top));
}

// What a surface of this layout must hold for one picture pixel.
uint32_t Expected(uint16_t p, bool is565, const Layout32& l) {
  uint32_t r, g, b;
  if (is565) {
    r = Brightness(p >> 11, 5);
    g = Brightness((p >> 5) & 0x3F, 6);
    b = Brightness(p & 0x1F, 5);
  } else {
    r = Brightness((p >> 10) & 0x1F, 5);
    g = Brightness((p >> 5) & 0x1F, 5);
    b = Brightness(p & 0x1F, 5);
  }
  uint32_t used = 0xFFu << l.redShift | 0xFFu << l.greenShift | 0xFFu << l.blueShift;
  return r << l.redShift | g << l.greenShift | b << l.blueShift | ~used;
}

// Every 16-bit value appears in the picture (it holds 307200 pixels), in an order that mixes neighbours.
std::vector<uint16_t> EveryValue() {
  std::vector<uint16_t> picture(kPictureWidth * kPictureHeight);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i * 40503u);
  return picture;
}

struct Case {
  const char* name;
  Layout32 layout;
};
const Case kLayouts[] = {
    {"xrgb", {16, 8, 0}},
    {"xbgr", {0, 8, 16}},
    {"rgbx", {24, 16, 8}},
    {"bgrx", {8, 16, 24}},
};

TEST(SurfacePresent, KnownColoursReachTheSurfaceExactly) {
  const Layout32 xrgb{16, 8, 0};
  struct Colour {
    uint16_t pixel;
    bool is565;
    uint32_t want;
  } colours[] = {
      {0xF800, true, 0xFFFF0000},  {0x07E0, true, 0xFF00FF00},  {0x001F, true, 0xFF0000FF},
      {0xFFFF, true, 0xFFFFFFFF},  {0x0000, true, 0xFF000000},  {0x8410, true, 0xFF848284},
      {0x7C00, false, 0xFFFF0000}, {0x03E0, false, 0xFF00FF00}, {0x7FFF, false, 0xFFFFFFFF},
      {0x4210, false, 0xFF848484}, {0x0421, false, 0xFF080808},
  };
  for (const Colour& c : colours) {
    std::vector<uint16_t> picture(kPictureWidth * kPictureHeight, c.pixel);
    std::vector<uint32_t> out(kPictureWidth * kPictureHeight);
    ScalePictureRows(picture.data(), c.is565, 0, kPictureHeight, 1, xrgb, reinterpret_cast<uint8_t*>(out.data()),
                     kPictureWidth * 4);
    EXPECT_EQ(out[0], c.want) << std::hex << c.pixel << (c.is565 ? " 5-6-5" : " 5-5-5");
    EXPECT_EQ(out.back(), c.want) << std::hex << c.pixel;
  }
}

// Each picture pixel fills its whole block at each scale, in each layout and format; a pitch longer than the
// scaled row leaves the bytes past the row alone.
TEST(SurfacePresent, EveryPixelFillsItsBlockInEveryLayout) {
  const std::vector<uint16_t> picture = EveryValue();
  for (const Case& c : kLayouts) {
    for (bool is565 : {true, false}) {
      for (int scale : {1, 2, 3}) {
        const int width = kPictureWidth * scale, pitchPixels = width + 5;
        std::vector<uint32_t> out(static_cast<size_t>(pitchPixels) * kPictureHeight * scale, 0x12345678u);
        ScalePictureRows(picture.data(), is565, 0, kPictureHeight, scale, c.layout,
                         reinterpret_cast<uint8_t*>(out.data()), pitchPixels * 4);
        int wrong = 0, strayed = 0;
        for (int y = 0; y < kPictureHeight * scale; ++y) {
          for (int x = 0; x < pitchPixels; ++x) {
            uint32_t got = out[static_cast<size_t>(y) * pitchPixels + x];
            if (x >= width) {
              strayed += got != 0x12345678u;
              continue;
            }
            uint16_t p = picture[static_cast<size_t>(y / scale) * kPictureWidth + x / scale];
            if (got != Expected(p, is565, c.layout) && wrong++ == 0) {
              ADD_FAILURE() << c.name << (is565 ? " 5-6-5" : " 5-5-5") << " scale " << scale << " at " << x << ","
                            << y << ": " << std::hex << got << " for " << p;
            }
          }
        }
        EXPECT_EQ(wrong, 0) << c.name << " scale " << scale;
        EXPECT_EQ(strayed, 0) << c.name << " scale " << scale;
      }
    }
  }
}

// Only the rows asked for are written: a band in the middle, and rows past the picture's foot are no rows.
TEST(SurfacePresent, OnlyTheRowsAskedForAreWritten) {
  const std::vector<uint16_t> picture(kPictureWidth * kPictureHeight, 0xFFFF);
  const Layout32 xrgb;
  for (int scale : {1, 2}) {
    const int width = kPictureWidth * scale;
    std::vector<uint32_t> out(static_cast<size_t>(width) * kPictureHeight * scale, 0);
    ScalePictureRows(picture.data(), true, 100, 103, scale, xrgb, reinterpret_cast<uint8_t*>(out.data()),
                     width * 4);
    ScalePictureRows(picture.data(), true, 479, 600, scale, xrgb, reinterpret_cast<uint8_t*>(out.data()),
                     width * 4);
    for (int y = 0; y < kPictureHeight * scale; ++y) {
      int row = y / scale;
      bool lit = (row >= 100 && row < 103) || row == 479;
      EXPECT_EQ(out[static_cast<size_t>(y) * width], lit ? 0xFFFFFFFFu : 0u) << "row " << y << " scale " << scale;
      EXPECT_EQ(out[static_cast<size_t>(y) * width + width - 1], lit ? 0xFFFFFFFFu : 0u) << "row " << y;
    }
  }
}

TEST(SurfacePresent, OneCompareCopiesAndMarksExactlyTheChangedRows) {
  const std::vector<uint16_t> before = EveryValue();
  const std::vector<std::vector<int>> changes = {{0}, {479}, {200, 300}, {0, 479}, {}, {7, 8, 9}};
  for (const std::vector<int>& rows : changes) {
    std::vector<uint16_t> after = before;
    for (int row : rows) after[static_cast<size_t>(row) * kPictureWidth + 639] ^= 1;
    std::vector<uint16_t> copy = before;
    uint8_t marked[kPictureHeight] = {};
    marked[100] = 1;  // marked by an earlier picture, not yet taken
    EXPECT_EQ(CopyChangedRows(after.data(), copy.data(), marked), !rows.empty());
    EXPECT_TRUE(copy == after) << rows.size() << " rows changed";
    for (int y = 0; y < kPictureHeight; ++y) {
      bool changed = y == 100 || std::find(rows.begin(), rows.end(), y) != rows.end();
      EXPECT_EQ(marked[y], changed ? 1 : 0) << "row " << y;
    }
  }
}

TEST(SurfacePresent, MarkedRowsGoOutAsFewBands) {
  struct Case {
    std::vector<int> rows;
    int gap, most;
    std::vector<RowBand> bands;
  } cases[] = {
      {{}, 8, 8, {}},
      {{0}, 8, 8, {{0, 1}}},
      {{479}, 8, 8, {{479, 480}}},
      {{0, 479}, 8, 8, {{0, 1}, {479, 480}}},
      {{10, 11, 12, 20}, 8, 8, {{10, 21}}},            // 7 rows apart: one band
      {{10, 11, 12, 20}, 7, 8, {{10, 13}, {20, 21}}},  // not fewer than the gap: two
      {{0, 20, 40, 60, 80, 100}, 8, 3, {{0, 1}, {20, 21}, {40, 101}}},
      {{0, 20, 40, 60, 80, 100}, 8, 1, {{0, 101}}},
      {{0, 20, 40, 60, 80, 100}, kPictureHeight, 8, {{0, 101}}},
  };
  for (const Case& c : cases) {
    uint8_t marked[kPictureHeight] = {};
    for (int row : c.rows) marked[row] = 1;
    RowBand out[8];
    int count = MarkedBands(marked, c.gap, out, c.most);
    ASSERT_EQ(count, static_cast<int>(c.bands.size())) << c.rows.size() << " rows, gap " << c.gap;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(out[i].top, c.bands[i].top) << "band " << i;
      EXPECT_EQ(out[i].bottom, c.bands[i].bottom) << "band " << i;
    }
  }
  uint8_t all[kPictureHeight];
  std::memset(all, 1, sizeof all);
  RowBand one;
  ASSERT_EQ(MarkedBands(all, 8, &one, 1), 1);
  EXPECT_EQ(one.top, 0);
  EXPECT_EQ(one.bottom, kPictureHeight);
}

TEST(SurfacePresent, OnlyByteWideChannelsMakeALayout) {
  Layout32 l;
  ASSERT_TRUE(Layout32FromMasks(0x00FF0000, 0x0000FF00, 0x000000FF, &l));
  EXPECT_EQ(l.redShift, 16);
  EXPECT_EQ(l.greenShift, 8);
  EXPECT_EQ(l.blueShift, 0);
  ASSERT_TRUE(Layout32FromMasks(0x000000FF, 0x0000FF00, 0x00FF0000, &l));
  EXPECT_EQ(l.redShift, 0);
  EXPECT_EQ(l.blueShift, 16);
  EXPECT_FALSE(Layout32FromMasks(0xF800, 0x07E0, 0x001F, &l));              // a 16-bit surface
  EXPECT_FALSE(Layout32FromMasks(0x3FF00000, 0x000FFC00, 0x000003FF, &l));  // ten bits a channel
  EXPECT_FALSE(Layout32FromMasks(0x00FF0000, 0x00FF0000, 0x000000FF, &l));
}

}  // namespace
