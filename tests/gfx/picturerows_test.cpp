// The conversion of a full-screen picture's rows (blue, green, red, bottom row first) into display pixels.
#include "gfx/picturerows.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/display.h"
#include "gfx/rlewalk.h"

namespace {

TEST(PictureRows, ThreePixelsBottomRowFirstInBothLayouts) {
  // Three rows of one pixel, stored bottom row first: blue-ish, a mid grey, pure red.
  const uint8_t bgr[] = {0xFF, 0x07, 0x00,   // file row 0 = picture row 2: B 255, G 7, R 0
                         0x84, 0x86, 0x88,   // picture row 1
                         0x00, 0x00, 0xFF};  // picture row 0: red
  struct Case {
    int format;
    uint16_t rows[3];
  } cases[] = {
      // 5-6-5: (R >> 3) << 11 | (G & 0xFC) << 3 | B >> 3
      {16,
       {0xF800, static_cast<uint16_t>((0x88 >> 3) << 11 | (0x86 & 0xFC) << 3 | 0x84 >> 3),
        static_cast<uint16_t>(0x04 << 3 | 0x1F)}},
      // 5-5-5: (R & 0xF8) << 7 | (G & 0xF8) << 2 | B >> 3 (green 7 rounds down to 0)
      {15, {0x7C00, static_cast<uint16_t>((0x88 & 0xF8) << 7 | (0x86 & 0xF8) << 2 | 0x84 >> 3), 0x001F}},
  };
  for (const Case& c : cases) {
    uint16_t out[3 * 2] = {};
    ConvertPictureRows(bgr, 1, 3, out, 2, c.format);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(out[row * 2], c.rows[row]) << c.format << " row " << row;
    for (int row = 0; row < 3; ++row) EXPECT_EQ(out[row * 2 + 1], 0) << "the pitch's spare pixel is untouched";
  }
}

// Rows of every width around the vector steps (16 pixels, the last 18 or fewer left to the plain loop) give the
// pixels PackRgb565 and PackRgb555 give, on every vector path the processor has.
TEST(PictureRows, RowsOfEveryWidthConvertAsEachPixelDoes) {
  const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
  uint32_t seed = 7;
  std::vector<uint8_t> bgr(3 * 3 * 640);
  for (uint8_t& v : bgr) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  for (int path = rlewalk::kVectorsPlain; path <= widest; ++path) {
    rlewalk::LimitVectorPaths(path);
    for (int width : {1, 15, 16, 17, 18, 19, 33, 34, 35, 50, 639, 640}) {
      for (int format : {15, 16}) {
        const int pitch = width + 3;
        std::vector<uint16_t> out(static_cast<size_t>(pitch) * 3, 0xABCD);
        ConvertPictureRows(bgr.data(), width, 3, out.data(), pitch, format);
        for (int row = 0; row < 3; ++row) {
          const uint8_t* in = bgr.data() + static_cast<size_t>(2 - row) * width * 3;
          for (int x = 0; x < width; ++x, in += 3) {
            const uint16_t want = format == 16 ? PackRgb565(in[2], in[1], in[0]) : PackRgb555(in[2], in[1], in[0]);
            ASSERT_EQ(out[static_cast<size_t>(row) * pitch + x], want)
                << "path " << path << " width " << width << " format " << format << " row " << row << " x " << x;
          }
          for (int x = width; x < pitch; ++x) ASSERT_EQ(out[static_cast<size_t>(row) * pitch + x], 0xABCD);
        }
      }
    }
  }
  rlewalk::LimitVectorPaths(widest);
}

}  // namespace
