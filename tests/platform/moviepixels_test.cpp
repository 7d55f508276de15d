// The movie service's 16-bit row converters: every vector path against the plain rules, over every value.
#include "platform/common/moviepixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using plat::moviepixels::From555;
using plat::moviepixels::FromRgb24;
using plat::moviepixels::FromYuv;
using plat::moviepixels::FromYuvPlain;
using plat::moviepixels::FromYuvRows;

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

// Planar YUV: the vector path gives the plain rule's word for every (Y, U, V) in both ranges and formats, with
// the chroma one sample a pixel, a pair and a quad, on rows that are not a multiple of the chroma's width.
TEST(MoviePixels, EveryYuvValueGivesThePlainRulesWord) {
  constexpr int kW = 4096;
  std::vector<uint8_t> y(kW), u(kW), v(kW);
  std::vector<uint16_t> got(kW), want(kW);
  for (bool full : {false, true}) {
    for (bool k555 : {false, true}) {
      int bad = 0;
      for (uint32_t base = 0; base < (1u << 24); base += kW) {
        for (int i = 0; i < kW; ++i) {
          const uint32_t c = base + i;
          y[i] = static_cast<uint8_t>(c >> 16);
          u[i] = static_cast<uint8_t>(c >> 8);
          v[i] = static_cast<uint8_t>(c);
        }
        FromYuv(y.data(), u.data(), v.data(), 0, got.data(), kW, full, k555);
        FromYuvPlain(y.data(), u.data(), v.data(), 0, want.data(), kW, full, k555);
        bad += got != want;
      }
      ASSERT_EQ(bad, 0) << "full " << full << " 5-5-5 " << k555;
      for (int shift : {1, 2}) {
        for (int w : {312, 301, 7, 1}) {
          FromYuv(y.data(), u.data(), v.data(), shift, got.data(), w, full, k555);
          FromYuvPlain(y.data(), u.data(), v.data(), shift, want.data(), w, full, k555);
          EXPECT_TRUE(std::equal(want.begin(), want.begin() + w, got.begin()))
              << "full " << full << " 5-5-5 " << k555 << " shift " << shift << " width " << w;
          // Each chroma sample serves 1 << shift pixels.
          std::vector<uint16_t> one(1);
          FromYuvPlain(&y[w - 1], &u[(w - 1) >> shift], &v[(w - 1) >> shift], 0, one.data(), 1, full, k555);
          EXPECT_EQ(got[w - 1], one[0]) << shift << " " << w;
        }
      }
    }
  }
}

// Two rows sharing their chroma row give the plain rule's words of each row, in both ranges and formats, for
// every chroma width; rows of 312 and 301 take whole 32-pixel steps and a last step over words already done,
// 33 one step and a plain pixel, 31 none. The luma rows differ, and a single row (no second) is the first's.
TEST(MoviePixels, TwoRowsSharingTheirChromaAreEachThePlainRule) {
  constexpr int kW = 312;
  std::vector<uint8_t> y0(kW), y1(kW), u(kW), v(kW);
  for (int i = 0; i < kW; ++i) {
    y0[i] = static_cast<uint8_t>(i * 7);
    y1[i] = static_cast<uint8_t>(255 - i * 3);
    u[i] = static_cast<uint8_t>(i * 11 + 5);
    v[i] = static_cast<uint8_t>(i * 13 + 200);
  }
  for (bool full : {false, true}) {
    for (bool k555 : {false, true}) {
      for (int shift : {0, 1, 2}) {
        for (int w : {312, 301, 33, 31}) {
          std::vector<uint16_t> got0(kW, 0xAAAA), got1(kW, 0xAAAA), want0(kW, 0xAAAA), want1(kW, 0xAAAA),
              alone(kW, 0xAAAA);
          FromYuvRows(y0.data(), y1.data(), u.data(), v.data(), shift, got0.data(), got1.data(), w, full, k555);
          FromYuvRows(y0.data(), nullptr, u.data(), v.data(), shift, alone.data(), nullptr, w, full, k555);
          FromYuvPlain(y0.data(), u.data(), v.data(), shift, want0.data(), w, full, k555);
          FromYuvPlain(y1.data(), u.data(), v.data(), shift, want1.data(), w, full, k555);
          EXPECT_EQ(got0, want0) << "full " << full << " 5-5-5 " << k555 << " shift " << shift << " width " << w;
          EXPECT_EQ(got1, want1) << "full " << full << " 5-5-5 " << k555 << " shift " << shift << " width " << w;
          EXPECT_EQ(alone, want0) << "full " << full << " 5-5-5 " << k555 << " shift " << shift << " width " << w;
        }
      }
    }
  }
}

// The rule's fixed points: black and white at each range's ends, the grey of the middle, and the primaries of
// the JPEG range (Y, Cb, Cr of pure red, green and blue) at their full channel.
TEST(MoviePixels, YuvBlackWhiteAndPrimaries) {
  struct Case {
    uint8_t y, u, v;
    bool full;
    uint16_t k565;
  } cases[] = {{0, 128, 128, true, 0x0000},    {255, 128, 128, true, 0xFFFF}, {16, 128, 128, false, 0x0000},
               {235, 128, 128, false, 0xFFFF}, {128, 128, 128, true, 0x8410}, {76, 85, 255, true, 0xF800},
               {150, 44, 21, true, 0x07E0},    {29, 255, 107, true, 0x001F}};
  for (const Case& c : cases) {
    uint16_t out = 0;
    FromYuv(&c.y, &c.u, &c.v, 0, &out, 1, c.full, false);
    EXPECT_EQ(out, c.k565) << int(c.y) << " " << int(c.u) << " " << int(c.v);
  }
}

}  // namespace
