// The translucency, blend-mode and tint blitters against a per-channel model, every level and mode, both
// pixel formats, inside the clip rectangle and across its edges; and the lookup tables' known entries.
#include "gfx/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/rlewalk.h"
#include "tests/gfx/fixture.h"
#include "tools/writers/sprites.h"

using namespace vyktest;

namespace {

// One channel of the model, written straight from the rules: a the destination, b the sprite, n the number
// of values of the channel (32 or 64).
int ScreenOf(int a, int b, int n) {
  int c = n - 1, hi = std::max(a, b), lo = std::min(a, b);
  return hi + static_cast<int>((static_cast<double>(c - hi) * (1.0 / c)) * lo);
}
int DodgeOf(int a, int b, int n) { return std::min(n - 1, (n * a) / (n - b)); }

int BlendChannel(int mode, int a, int b, int n) {
  switch (mode) {
    case 1:
      return a / 2;
    case 2:
      return DodgeOf(a, b, n);
    case 3:
      return std::max(a, b);
    case 4:
      return ScreenOf(a, b, n);
    case 5:
      return ScreenOf(b, DodgeOf(a, b, n), n);
    case 6: {
      long long r = n - b;
      return static_cast<int>(std::min<long long>(n - 1, a * r * r * r / (static_cast<long long>(n) * n * n)));
    }
    case 7:
    case 9:
      return std::abs(a - b);
    case 8:
      return std::min(a, b);
  }
  return -1;
}

struct Channels {
  int r, g, b;
};

struct Model {
  bool k565;
  Channels Split(uint16_t p) const {
    if (k565) return {p >> 11, (p >> 5) & 63, p & 31};
    return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
  }
  uint16_t Join(Channels c) const {
    return static_cast<uint16_t>(k565 ? (c.r << 11) | (c.g << 5) | c.b : (c.r << 10) | (c.g << 5) | c.b);
  }
  int GreenValues() const { return k565 ? 64 : 32; }
};

enum class Family { kTranslucent, kBlend, kTint };

struct Case {
  Family family;
  int value;   // level or mode
  int colour;  // tints: white, red, green, blue
};

std::string CaseName(const Case& c) {
  const char* f = c.family == Family::kTranslucent ? "level" : c.family == Family::kBlend ? "mode" : "tint";
  return std::string(f) + std::to_string(c.value) +
         (c.family == Family::kTint ? "/" + std::to_string(c.colour) : "");
}

uint16_t Expected(const Model& m, const Case& c, uint16_t s, uint16_t d) {
  Channels S = m.Split(s), D = m.Split(d);
  switch (c.family) {
    case Family::kTranslucent: {
      if (c.value == 0) return d;
      if (c.value == 8) return s;
      int k = c.value;
      auto mix = [k](int sv, int dv) { return (k * sv + (8 - k) * dv) / 8; };
      return m.Join({mix(S.r, D.r), mix(S.g, D.g), mix(S.b, D.b)});
    }
    case Family::kBlend:
      return m.Join({BlendChannel(c.value, D.r, S.r, 32), BlendChannel(c.value, D.g, S.g, m.GreenValues()),
                     BlendChannel(c.value, D.b, S.b, 32)});
    case Family::kTint: {
      auto toward = [&c](int v, int max) { return v + (max - v) * c.value / 8; };
      bool r = c.colour == kTintWhite || c.colour == kTintRed,
           g = c.colour == kTintWhite || c.colour == kTintGreen,
           b = c.colour == kTintWhite || c.colour == kTintBlue;
      return m.Join(
          {r ? toward(S.r, 31) : S.r, g ? toward(S.g, m.GreenValues() - 1) : S.g, b ? toward(S.b, 31) : S.b});
    }
  }
  return 0;
}

void Draw(const Case& c, int x, int y, const SpriteRecord* r) {
  switch (c.family) {
    case Family::kTranslucent:
      DrawSpriteRecordTranslucent(x, y, r, c.value);
      break;
    case Family::kBlend:
      DrawSpriteRecordBlended(x, y, r, c.value);
      break;
    case Family::kTint:
      switch (c.colour) {
        case kTintWhite:
          DrawSpriteRecordWhiteTint(x, y, r, c.value);
          break;
        case kTintRed:
          DrawSpriteRecordRedTint(x, y, r, c.value);
          break;
        case kTintGreen:
          DrawSpriteRecordGreenTint(x, y, r, c.value);
          break;
        default:
          DrawSpriteRecordBlueTint(x, y, r, c.value);
          break;
      }
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (int level = 0; level <= 8; ++level) cases.push_back({Family::kTranslucent, level, 0});
  for (int mode = 1; mode <= 9; ++mode) cases.push_back({Family::kBlend, mode, 0});
  for (int colour = 0; colour < 4; ++colour) {
    for (int level : {0, 3, 8}) cases.push_back({Family::kTint, level, colour});
  }
  return cases;
}

class BlendTest : public ::testing::TestWithParam<Format> {
 protected:
  static constexpr int kW = 48, kH = 64;

  void SetUp() override {
    FreshDisplay(GetParam().masks);
    ResetSpriteSlots();
    model.k565 = GetParam().pixelFormat == 16;
    std::mt19937 rng(1234);
    const uint16_t full = model.k565 ? 0xFFFF : 0x7FFF;
    const uint16_t red = model.k565 ? 0xF800 : 0x7C00, green = model.k565 ? 0x07E0 : 0x03E0;
    const uint16_t corners[] = {0, full, red, green, 0x001F};
    // Palette colours are what the palette conversion gives: bit 15 clear in 5-5-5.
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(rng() & full);
    std::copy(std::begin(corners), std::end(corners), palette);
    // The sprite: every pixel covered except a few holes, indices random but for the corner colours.
    writers::SpriteImage img;
    img.width = kW;
    img.height = kH;
    for (int i = 0; i < kW * kH; ++i) {
      img.pixels.push_back(static_cast<uint16_t>(i < 5 * 5 * 5 ? (i / 5) % 5 : rng() & 255));
      img.covered.push_back(i % 97 != 13);
    }
    covered = img.covered;
    indices = img.pixels;
    data = writers::EncodeRle(img, 1);
    record = SpriteRecord{static_cast<int32_t>(data.size()), kW, kH, -3, -5, palette, data.data()};
    // The destination: random pixels (in 5-5-5 bit 15 is sometimes set: the results must ignore and clear
    // it), the corner values against the corner colours in the first rows.
    background.resize(640 * 480);
    for (size_t i = 0; i < background.size(); ++i) background[i] = static_cast<uint16_t>(rng());
    if (!model.k565) {
      for (size_t i = 0; i < background.size(); i += 7) background[i] &= 0x7FFF;
    }
    ASSERT_EQ(LockFrame(), 1);
  }
  void TearDown() override {
    UnlockFrame();
    DisplayShutdown();
  }

  // Draws the case with the sprite's base at (x, y) over the background and compares every pixel of the
  // back buffer with the model.
  void Check(const Case& c, int x, int y) {
    const int left = x + record.xOffset, top = y + record.yOffset;
    // The corner values under the corner colours: destination corner i under sprite colour j.
    for (int i = 0; i < 5 * 5 * 5; ++i) {
      int X = left + i % kW, Y = top + i / kW;
      if (X >= 0 && X < 640 && Y >= 0 && Y < 480) background[Y * 640 + X] = palette[i % 5];
    }
    std::memcpy(BackBufferPixels, background.data(), background.size() * 2);
    Draw(c, x, y, &record);
    int wrong = 0;
    for (int Y = 0; Y < 480 && wrong < 5; ++Y) {
      for (int X = 0; X < 640 && wrong < 5; ++X) {
        uint16_t d = background[Y * 640 + X], want = d;
        int sx = X - left, sy = Y - top;
        if (sx >= 0 && sx < kW && sy >= 0 && sy < kH && covered[sy * kW + sx] && X >= 8 && X < 632) {
          want = Expected(model, c, palette[indices[sy * kW + sx]], d);
        }
        uint16_t got = BackBufferPixels[Y * 640 + X];
        if (got != want) {
          ++wrong;
          ADD_FAILURE() << CaseName(c) << " at (" << x << ", " << y << ") pixel (" << X << ", " << Y
                        << "): " << std::hex << "S "
                        << (sx >= 0 && sx < kW && sy >= 0 && sy < kH ? palette[indices[sy * kW + sx]] : 0) << " D "
                        << d << " got " << got << " want " << want;
        }
      }
    }
  }

  Model model{};
  uint16_t palette[256];
  std::vector<uint8_t> data;
  std::vector<uint8_t> covered;
  std::vector<uint16_t> indices;
  std::vector<uint16_t> background;
  SpriteRecord record{};
};

TEST_P(BlendTest, EveryLevelModeAndTintMatchesTheModelInsideAndAcrossTheEdges) {
  // Inside (the unclipped routines), and across the left and top, right and bottom edges (the clipped ones).
  const int places[][2] = {{100, 100}, {8 + 3, 5}, {3, -20}, {610, 470}, {631 - 44, 479 - 58}};
  for (const Case& c : AllCases()) {
    for (auto& p : places) Check(c, p[0], p[1]);
  }
}

TEST_P(BlendTest, KnownPixels) {
  const bool k565 = model.k565;
  const uint16_t white = k565 ? 0xFFFF : 0x7FFF;
  uint16_t pal[256] = {white};
  writers::SpriteImage one;
  one.width = one.height = 1;
  one.pixels = {0};
  std::vector<uint8_t> rle = writers::EncodeRle(one, 1);
  SpriteRecord dot{static_cast<int32_t>(rle.size()), 1, 1, 0, 0, pal, rle.data()};
  auto at = [](int x, int y) -> uint16_t& { return BackBufferPixels[y * 640 + x]; };
  at(50, 50) = 0;
  DrawSpriteRecordTranslucent(50, 50, &dot, 4);
  EXPECT_EQ(at(50, 50), k565 ? (15 << 11 | 31 << 5 | 15) : (15 << 10 | 15 << 5 | 15));  // 6-bit green: 31
  at(50, 50) = 0x1234 & white;
  DrawSpriteRecordTranslucent(50, 50, &dot, 0);
  EXPECT_EQ(at(50, 50), 0x1234 & white);
  DrawSpriteRecordTranslucent(50, 50, &dot, 8);
  EXPECT_EQ(at(50, 50), white);
  pal[0] = 0x1234;
  at(50, 50) = white;
  DrawSpriteRecordBlended(50, 50, &dot, 1);
  EXPECT_EQ(at(50, 50), k565 ? 0x7BEF : 0x3DEF);
}

// A picture as large as the play area takes the palette's pixel pairs and the vector mixing rows: every
// level, mode and tint over a destination that holds every 16-bit value (about five times each, under
// different sprite colours), through two random palettes and one that holds every value of every channel (so
// each channel meets every pair of values); and a palette changed in place is read afresh.
TEST_P(BlendTest, AFullScreenPictureMatchesTheModelOverEveryDestinationValue) {
  constexpr int kPw = 624, kPh = 480;
  std::mt19937 rng(99);
  writers::SpriteImage img;
  img.width = kPw;
  img.height = kPh;
  for (int i = 0; i < kPw * kPh; ++i) {
    img.pixels.push_back(static_cast<uint16_t>(rng() & 255));
    img.covered.push_back(i % 1031 != 5);  // a few holes: runs of every length and start
  }
  std::vector<uint8_t> rle = writers::EncodeRle(img, 1);
  const uint16_t full = model.k565 ? 0xFFFF : 0x7FFF;
  std::vector<uint16_t> dest(640 * 480);
  for (size_t i = 0; i < dest.size(); ++i) dest[i] = static_cast<uint16_t>(i * 40503u);  // every value
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 256; ++i) {
      palette[i] = round < 2 ? static_cast<uint16_t>(rng() & full)
                             : model.Join({(i >> 1) & 31, i & (model.GreenValues() - 1), (i >> 3) & 31});
    }
    SpriteRecord pic{static_cast<int32_t>(rle.size()), kPw, kPh, 0, 0, palette, rle.data()};
    for (const Case& c : AllCases()) {
      std::memcpy(BackBufferPixels, dest.data(), dest.size() * 2);
      Draw(c, 8, 0, &pic);
      int wrong = 0;
      for (int i = 0; i < kPw * kPh; ++i) {
        uint16_t d = dest[(i / kPw) * 640 + 8 + i % kPw];
        uint16_t want = img.covered[i] ? Expected(model, c, palette[img.pixels[i]], d) : d;
        wrong += BackBufferPixels[(i / kPw) * 640 + 8 + i % kPw] != want;
      }
      ASSERT_EQ(wrong, 0) << CaseName(c) << " round " << round;
    }
  }
  // The same palette (same place) with one colour changed: the next draw shows the new colour.
  SpriteRecord pic{static_cast<int32_t>(rle.size()), kPw, kPh, 0, 0, palette, rle.data()};
  DrawSpriteRecord(8, 0, &pic);
  palette[img.pixels[0]] = static_cast<uint16_t>(~palette[img.pixels[0]] & full);
  DrawSpriteRecord(8, 0, &pic);
  EXPECT_EQ(BackBufferPixels[8], palette[img.pixels[0]]);
}

// Every vector path the processor has (the byte permutes, AVX2) draws the words of the plain path: random
// pictures large enough for the pair table, with runs of every length from 0 to 40 (every remainder of the
// 8-, 16- and 64-pixel steps) at every start, over random destinations, every level, mode and tint and the
// opaque copy, inside the clip rectangle and cut by each edge.
TEST_P(BlendTest, EveryVectorPathDrawsThePlainPathsWords) {
  constexpr int kPw = 600, kPh = 112;
  std::mt19937 rng(7);
  writers::SpriteImage img;
  img.width = kPw;
  img.height = kPh;
  for (int i = 0; i < kPw * kPh;) {
    const int skip = static_cast<int>(rng() % 4), run = static_cast<int>(rng() % 41);
    for (int k = 0; k < skip && i < kPw * kPh; ++k, ++i) {
      img.pixels.push_back(0);
      img.covered.push_back(0);
    }
    for (int k = 0; k < run && i < kPw * kPh; ++k, ++i) {
      img.pixels.push_back(static_cast<uint16_t>(rng() & 255));
      img.covered.push_back(1);
    }
  }
  std::vector<uint8_t> rle = writers::EncodeRle(img, 1);
  const uint16_t full = model.k565 ? 0xFFFF : 0x7FFF;
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(rng() & full);
  SpriteRecord pic{static_cast<int32_t>(rle.size()), kPw, kPh, 0, 0, palette, rle.data()};
  const int places[][2] = {{20, 200}, {-37, -41}, {61, 400}};
  std::vector<Case> cases = AllCases();
  cases.push_back({Family::kTranslucent, -1, 0});  // the opaque draw
  const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
  std::vector<uint16_t> plain(640 * 480);
  for (const Case& c : cases) {
    for (auto& p : places) {
      for (const SpriteRecord* r : {&pic, &record}) {
        rlewalk::LimitVectorPaths(rlewalk::kVectorsPlain);
        std::memcpy(BackBufferPixels, background.data(), background.size() * 2);
        c.value < 0 ? DrawSpriteRecord(p[0], p[1], r) : Draw(c, p[0], p[1], r);
        std::memcpy(plain.data(), BackBufferPixels, plain.size() * 2);
        for (int path = rlewalk::kVectorsAvx2; path <= widest; ++path) {
          ASSERT_EQ(rlewalk::LimitVectorPaths(path), path);
          std::memcpy(BackBufferPixels, background.data(), background.size() * 2);
          c.value < 0 ? DrawSpriteRecord(p[0], p[1], r) : Draw(c, p[0], p[1], r);
          int wrong = 0;
          for (int i = 0; i < 640 * 480; ++i) wrong += BackBufferPixels[i] != plain[i];
          ASSERT_EQ(wrong, 0) << CaseName(c) << " path " << path << " at (" << p[0] << ", " << p[1] << "), "
                              << r->width << " x " << r->height;
        }
      }
    }
  }
  rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
}

// A character-sized sprite whose palette has no pair table, with runs of every length from 0 to 140 (the
// register path's sixteen-pixel steps and their overlapping last step, and the byte permutes' 64-pixel step
// around it): every vector path draws the plain path's words, for every level, mode and tint, inside and cut
// by each edge.
TEST_P(BlendTest, ShortRunsWithoutThePairTableDrawThePlainPathsWordsOnEveryPath) {
  constexpr int kPw = 300, kPh = 120;
  static_assert(kPw * kPh < rlewalk::kPalettePairsPixels);
  std::mt19937 rng(11);
  writers::SpriteImage img;
  img.width = kPw;
  img.height = kPh;
  for (int i = 0; i < kPw * kPh;) {
    const int skip = static_cast<int>(rng() % 3), run = static_cast<int>(rng() % 141);
    for (int k = 0; k < skip && i < kPw * kPh; ++k, ++i) {
      img.pixels.push_back(0);
      img.covered.push_back(0);
    }
    for (int k = 0; k < run && i < kPw * kPh; ++k, ++i) {
      img.pixels.push_back(static_cast<uint16_t>(rng() & 255));
      img.covered.push_back(1);
    }
  }
  std::vector<uint8_t> rle = writers::EncodeRle(img, 1);
  uint16_t own[256];  // a palette of its own, for which no pair table was made
  std::copy(std::begin(palette), std::end(palette), own);
  ASSERT_EQ(rlewalk::PalettePairs(own), nullptr);
  SpriteRecord small{static_cast<int32_t>(rle.size()), kPw, kPh, 0, 0, own, rle.data()};
  const int places[][2] = {{20, 200}, {-37, -41}, {400, 420}};
  std::vector<Case> cases = AllCases();
  cases.push_back({Family::kTranslucent, -1, 0});  // the opaque draw
  const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
  std::vector<uint16_t> plain(640 * 480);
  for (const Case& c : cases) {
    for (auto& p : places) {
      rlewalk::LimitVectorPaths(rlewalk::kVectorsPlain);
      std::memcpy(BackBufferPixels, background.data(), background.size() * 2);
      c.value < 0 ? DrawSpriteRecord(p[0], p[1], &small) : Draw(c, p[0], p[1], &small);
      std::memcpy(plain.data(), BackBufferPixels, plain.size() * 2);
      for (int path = rlewalk::kVectorsAvx2; path <= widest; ++path) {
        ASSERT_EQ(rlewalk::LimitVectorPaths(path), path);
        std::memcpy(BackBufferPixels, background.data(), background.size() * 2);
        c.value < 0 ? DrawSpriteRecord(p[0], p[1], &small) : Draw(c, p[0], p[1], &small);
        int wrong = 0;
        for (int i = 0; i < 640 * 480; ++i) wrong += BackBufferPixels[i] != plain[i];
        ASSERT_EQ(wrong, 0) << CaseName(c) << " path " << path << " at (" << p[0] << ", " << p[1] << ")";
      }
    }
  }
  rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
}

// A character drawn again and again keeps the plain path's words on every path while what it is drawn from
// changes: runs of every length from 0 to 48 (under the eight- and sixteen-pixel steps, between them and
// above), drawn twice as they are, then after entries of its palette changed in place, after indices of its
// pixels changed in place, after another character with other runs was read into the same bytes, after the
// palette changed as the first runs came back, and with the other runs again (whose pixels lie where the
// first runs' counts and short runs were); every level, mode and tint, inside the clip rectangle and cut by
// its edges.
TEST_P(BlendTest, ACharacterRedrawnAfterItsPaletteOrItsBytesChangedInPlaceDrawsThePlainPathsWords) {
  constexpr int kCw = 48, kCh = 64;
  std::mt19937 rng(23);
  const auto character = [&rng] {
    writers::SpriteImage img;
    img.width = kCw;
    img.height = kCh;
    for (int i = 0; i < kCw * kCh;) {
      const int skip = static_cast<int>(rng() % 3), run = static_cast<int>(rng() % 49);
      for (int k = 0; k < skip && i < kCw * kCh; ++k, ++i) {
        img.pixels.push_back(0);
        img.covered.push_back(0);
      }
      for (int k = 0; k < run && i < kCw * kCh; ++k, ++i) {
        img.pixels.push_back(static_cast<uint16_t>(rng() & 255));
        img.covered.push_back(1);
      }
    }
    return img;
  };
  writers::SpriteImage first = character(), other = character();
  writers::SpriteImage repainted = first;  // the same runs, other indices at every seventh pixel
  for (size_t i = 0; i < repainted.pixels.size(); i += 7) repainted.pixels[i] = (repainted.pixels[i] + 1) & 255;
  const std::vector<uint8_t> rleFirst = writers::EncodeRle(first, 1),
                             rleRepainted = writers::EncodeRle(repainted, 1),
                             rleOther = writers::EncodeRle(other, 1);
  ASSERT_EQ(rleRepainted.size(), rleFirst.size());
  std::vector<uint8_t> bytes(std::max(rleFirst.size(), rleOther.size()));
  std::copy(rleFirst.begin(), rleFirst.end(), bytes.begin());
  uint16_t own[256];
  std::copy(std::begin(palette), std::end(palette), own);
  SpriteRecord ch{static_cast<int32_t>(rleFirst.size()), kCw, kCh, 0, 0, own, bytes.data()};
  const uint16_t full = model.k565 ? 0xFFFF : 0x7FFF;
  const std::vector<Case> cases = AllCases();
  const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
  std::vector<uint16_t> plain(640 * 480);
  const auto read = [&bytes, &ch](const std::vector<uint8_t>& rle) {
    std::copy(rle.begin(), rle.end(), bytes.begin());
    ch.size = static_cast<int32_t>(rle.size());
  };
  for (const char* step : {"first draws", "drawn again", "palette changed", "indices changed", "other runs",
                           "palette changed with the first runs", "the other runs again"}) {
    const std::string name = step;
    if (name == "palette changed" || name == "palette changed with the first runs") {
      for (int i = 0; i < 256; i += 3) own[i] = static_cast<uint16_t>(rng() & full);
    }
    if (name == "indices changed") read(rleRepainted);
    if (name == "other runs" || name == "the other runs again") read(rleOther);
    if (name == "palette changed with the first runs") read(rleFirst);
    for (const Case& c : cases) {
      for (const auto& p : {std::array<int, 2>{300, 200}, std::array<int, 2>{-21, 450}}) {
        rlewalk::LimitVectorPaths(rlewalk::kVectorsPlain);
        std::memcpy(BackBufferPixels, background.data(), background.size() * 2);
        Draw(c, p[0], p[1], &ch);
        std::memcpy(plain.data(), BackBufferPixels, plain.size() * 2);
        for (int path = rlewalk::kVectorsAvx2; path <= widest; ++path) {
          ASSERT_EQ(rlewalk::LimitVectorPaths(path), path);
          for (int draw = 0; draw < 2; ++draw) {
            std::memcpy(BackBufferPixels, background.data(), background.size() * 2);
            Draw(c, p[0], p[1], &ch);
            int wrong = 0;
            for (int i = 0; i < 640 * 480; ++i) wrong += BackBufferPixels[i] != plain[i];
            ASSERT_EQ(wrong, 0) << step << ", " << CaseName(c) << " path " << path << " draw " << draw << " at ("
                                << p[0] << ", " << p[1] << ")";
          }
        }
      }
    }
  }
  rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
}

// The dodge and the screen of the dodge on every path, over every pair of channel values: the sprite's row y
// holds value y in each channel, the destination's column x value x (both up to 63, taken modulo the
// channel's size), in rows of 64 that the vector paths take sixteen pixels at a time.
TEST_P(BlendTest, TheDodgesMatchTheModelAtEveryPairOfChannelValuesOnEveryPath) {
  constexpr int kN = 64;
  const int g = model.GreenValues();
  auto value = [&](int v) { return model.Join({v & 31, v & (g - 1), v & 31}); };
  writers::SpriteImage img;
  img.width = kN;
  img.height = kN;
  for (int i = 0; i < kN * kN; ++i) {
    img.pixels.push_back(static_cast<uint16_t>(i / kN));
    img.covered.push_back(1);
  }
  std::vector<uint8_t> rle = writers::EncodeRle(img, 1);
  for (int i = 0; i < 256; ++i) palette[i] = value(i);
  SpriteRecord pic{static_cast<int32_t>(rle.size()), kN, kN, 0, 0, palette, rle.data()};
  const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
  for (int path = rlewalk::kVectorsPlain; path <= widest; ++path) {
    ASSERT_EQ(rlewalk::LimitVectorPaths(path), path);
    for (int mode : {kBlendDodge, kBlendScreenOfDodge}) {
      for (int y = 0; y < kN; ++y) {
        for (int x = 0; x < kN; ++x) BackBufferPixels[y * 640 + 8 + x] = value(x);
      }
      DrawSpriteRecordBlended(8, 0, &pic, mode);
      int wrong = 0;
      for (int y = 0; y < kN; ++y) {
        for (int x = 0; x < kN; ++x) {
          wrong +=
              BackBufferPixels[y * 640 + 8 + x] != Expected(model, {Family::kBlend, mode, 0}, value(y), value(x));
        }
      }
      EXPECT_EQ(wrong, 0) << "mode " << mode << " path " << path;
    }
  }
  rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
}

// The same pairs through the palette's pair table: a full-width picture large enough for the table, whose rows
// of 624 pixels the vector paths take in steps of 32 and 16; the sprite's row y holds value y, the
// destination's column x value x (modulo 64, then the channel's size), and in 5-5-5 every other destination
// pixel has bit 15 set, which no result keeps.
TEST_P(BlendTest, TheDodgesMatchTheModelAtEveryPairOfChannelValuesThroughThePairTable) {
  constexpr int kPw = 624, kPh = 112;
  static_assert(kPw * kPh >= rlewalk::kPalettePairsPixels);
  const int g = model.GreenValues();
  auto value = [&](int v) { return model.Join({v & 31, v & (g - 1), v & 31}); };
  writers::SpriteImage img;
  img.width = kPw;
  img.height = kPh;
  for (int i = 0; i < kPw * kPh; ++i) img.pixels.push_back(static_cast<uint16_t>((i / kPw) & 63));
  std::vector<uint8_t> rle = writers::EncodeRle(img, 1);
  for (int i = 0; i < 256; ++i) palette[i] = value(i);
  SpriteRecord pic{static_cast<int32_t>(rle.size()), kPw, kPh, 0, 0, palette, rle.data()};
  auto dest = [&](int x) { return static_cast<uint16_t>(value(x & 63) | (model.k565 ? 0 : (x & 1) << 15)); };
  const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
  for (int path = rlewalk::kVectorsPlain; path <= widest; ++path) {
    ASSERT_EQ(rlewalk::LimitVectorPaths(path), path);
    for (int mode : {kBlendDodge, kBlendScreenOfDodge}) {
      for (int y = 0; y < kPh; ++y) {
        for (int x = 0; x < kPw; ++x) BackBufferPixels[y * 640 + 8 + x] = dest(x);
      }
      DrawSpriteRecordBlended(8, 0, &pic, mode);
      ASSERT_NE(rlewalk::PalettePairs(palette), nullptr);
      int wrong = 0;
      for (int y = 0; y < kPh; ++y) {
        for (int x = 0; x < kPw; ++x) {
          const uint16_t want = Expected(model, {Family::kBlend, mode, 0}, value(y & 63), dest(x));
          wrong += BackBufferPixels[y * 640 + 8 + x] != want;
        }
      }
      EXPECT_EQ(wrong, 0) << "mode " << mode << " path " << path;
    }
  }
  rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
}

INSTANTIATE_TEST_SUITE_P(Formats, BlendTest, ::testing::ValuesIn(kFormats), FormatName);

// The vector dodge's multiplier gives the integer quotient 32 a / (32 - b) at every pair of 5-bit values but
// b = 31, where it gives 32 a - 1 and the result is bound to 31 either way.
TEST(BlendTables, TheDodgeMultiplierGivesTheQuotientAtEveryPair) {
  for (int b = 0; b < 32; ++b) {
    ASSERT_LE(DodgeMultiplier5(b), 65535u) << b;
    for (int a = 0; a < 32; ++a) {
      const uint32_t x = 32u * static_cast<uint32_t>(a), q = (x * DodgeMultiplier5(b)) >> 16;
      if (b < 31) {
        EXPECT_EQ(q, x / static_cast<uint32_t>(32 - b)) << a << ", " << b;
      } else {
        EXPECT_EQ(q, a ? x - 1 : 0) << a;
      }
      EXPECT_EQ(std::min(q, 31u), static_cast<uint32_t>(DodgeOf(a, b, 32))) << a << ", " << b;
    }
  }
}

// The 6-bit one gives 64 a / (64 - b) at every pair of 6-bit values: as the high half of 16 a times it for b up
// to 59, of 64 a times it for b = 60-62, and 64 a - 1 for b = 63, bound to 63 either way.
TEST(BlendTables, TheGreenDodgeMultiplierGivesTheQuotientAtEveryPair) {
  for (int b = 0; b < 64; ++b) {
    ASSERT_LE(DodgeMultiplier6(b), 65535u) << b;
    for (int a = 0; a < 64; ++a) {
      const uint32_t x = (b < 60 ? 16u : 64u) * static_cast<uint32_t>(a), q = (x * DodgeMultiplier6(b)) >> 16;
      const uint32_t quotient = 64u * static_cast<uint32_t>(a) / static_cast<uint32_t>(64 - b);
      if (b < 63) {
        EXPECT_EQ(q, quotient) << a << ", " << b;
      } else {
        EXPECT_EQ(q, a ? quotient - 1 : 0) << a;
      }
      EXPECT_EQ(std::min(q, 63u), static_cast<uint32_t>(DodgeOf(a, b, 64))) << a << ", " << b;
    }
  }
  EXPECT_EQ(DodgeMultiplier6(59), 52429u);  // the largest 16 a multiplier, ceil(262,144 / 5)
  EXPECT_EQ(DodgeMultiplier6(60), 16384u);
}

TEST(BlendTables, KnownEntries) {
  InitBlendTables();
  const BlendLookupTableSet& t = BlendLookupTables;
  EXPECT_EQ(t.dodge5[16][16], 31);
  EXPECT_EQ(t.dodge5[16][0], 16);
  EXPECT_EQ(t.burn5[31][0], 31);
  EXPECT_EQ(t.burn5[31][16], 3);
  EXPECT_EQ(t.screen5[0][0], 0);
  EXPECT_EQ(t.screen5[31][9], 31);
  EXPECT_EQ(t.screen5[16][16], 23);
  // The 6-bit screen entries where the double-precision rule comes out one below the exact quotient; at
  // every other entry of every screen table the two agree.
  const int low[][3] = {{7, 18, 22}, {9, 14, 20}, {14, 18, 27}, {21, 30, 40}};
  for (auto& e : low) {
    EXPECT_EQ(t.screen6[e[0]][e[1]], e[2]);
    EXPECT_EQ(t.screen6[e[1]][e[0]], e[2]);
  }
  int differ6 = 0, differ5 = 0;
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      int hi = std::max(a, b), lo = std::min(a, b);
      differ6 += t.screen6[a][b] != hi + (63 - hi) * lo / 63;
      if (a < 32 && b < 32) differ5 += t.screen5[a][b] != hi + (31 - hi) * lo / 31;
    }
  }
  EXPECT_EQ(differ6, 8);
  EXPECT_EQ(differ5, 0);
}

}  // namespace
