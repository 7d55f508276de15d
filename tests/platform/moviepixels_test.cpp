// The movie service's 16-bit row converters: every vector path against the plain rules, over every value.
#include "platform/common/moviepixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::moviepixels::From555;
using plat::moviepixels::FromRgb24;

uint16_t Truncated(uint32_t r, uint32_t g, uint32_t b, bool k555) {
  return k555 ? static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
              : static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// Rows of 4,096 pixels go 16 at a time; 18 takes one vector step and a plain rest; 17 (too short for a step's
// reads) and 5 are plain.
TEST(MoviePixels, EveryRgbValueIsTruncatedInBothOrdersAndFormats) {
  for (bool bgr : {false, true}) {
    for (bool k555 : {false, true}) {
      for (int w : {4096, 18, 17, 5}) {
        const uint32_t count = w == 4096 ? 1u << 24 : 1u << 16;  // every value on the main path
        std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
        std::vector<uint16_t> out(w);
        int bad = 0;
        for (uint32_t base = 0; base < count; base += w) {
          for (int i = 0; i < w; ++i) {
            uint32_t v = (base + i) & 0xFFFFFF;
            row[i * 3] = static_cast<uint8_t>(v >> 16);
            row[i * 3 + 1] = static_cast<uint8_t>(v >> 8);
            row[i * 3 + 2] = static_cast<uint8_t>(v);
          }
          FromRgb24(row.data(), out.data(), w, bgr, k555);
          for (int i = 0; i < w; ++i) {
            const uint8_t* p = &row[i * 3];
            uint16_t want = bgr ? Truncated(p[2], p[1], p[0], k555) : Truncated(p[0], p[1], p[2], k555);
            bad += out[i] != want;
          }
        }
        ASSERT_EQ(bad, 0) << "bgr " << bgr << " 5-5-5 " << k555 << " width " << w;
      }
    }
  }
}

// The decoder's 5-5-5 (bit 15 set or not) as 24-bit RGB carries it (each channel widened to x << 3 | x >> 2,
// as libswscale widens it), truncated to the format. Rows of 256 (16 at a time), 15 (8, then 7 plain).
TEST(MoviePixels, Every555ValueBecomesItsWidenedAndTruncatedWord) {
  for (bool k555 : {false, true}) {
    for (int w : {256, 15}) {
      std::vector<uint16_t> row(w), out(w);
      int bad = 0;
      for (uint32_t base = 0; base < 65536; base += w) {
        for (int i = 0; i < w; ++i) row[i] = static_cast<uint16_t>(base + i);
        From555(row.data(), out.data(), w, k555);
        for (int i = 0; i < w; ++i) {
          auto widen = [&](int shift) {
            uint32_t x = (row[i] >> shift) & 31;
            return x << 3 | x >> 2;
          };
          bad += out[i] != Truncated(widen(10), widen(5), widen(0), k555);
        }
      }
      ASSERT_EQ(bad, 0) << "5-5-5 " << k555 << " width " << w;
    }
  }
}

}  // namespace
