// The screen fades, the blend tables and the movie cross-fade: every pixel value at every level against the
// per-channel formulas, in both formats, on surfaces whose pitch differs from their width.
#include "gfx/fade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "sound/movie.h"
#include "tests/gfx/fixture.h"

using namespace vyktest;

namespace {

constexpr uint16_t kPadding = 0xBEEF;  // written into the rows' padding: no effect may touch it
constexpr int kPad = 5;                // extra pixels at the end of each row of the padded surfaces

// The channels of a pixel (5-bit each; the 5-6-5 green by its upper five bits) and back.
struct Rgb {
  int r, g, b;
};
Rgb Split(uint32_t p, bool f555) {
  return f555 ? Rgb{int(p >> 10) & 31, int(p >> 5) & 31, int(p) & 31}
              : Rgb{int(p >> 11) & 31, int(p >> 6) & 31, int(p) & 31};
}
uint16_t Join(Rgb c, bool f555) {
  return static_cast<uint16_t>(f555 ? (c.r << 10) | (c.g << 5) | c.b : (c.r << 11) | (c.g << 6) | c.b);
}
int Black(int v, int l) { return v * (31 - l) / 31; }
int White(int v, int l) { return (v * (31 - l) + 31 * l) / 31; }
int Blend(int v, int m, int a) { return (v * (31 - a) + m * a) / 31; }
uint16_t Reference(uint32_t p, int level, bool white, bool f555) {
  int l = std::clamp(level, 0, 31);
  Rgb c = Split(p, f555);
  auto f = white ? White : Black;
  return Join({f(c.r, l), f(c.g, l), f(c.b, l)}, f555);
}

// A locked surface's pixels as rows of `pitch` pixels.
struct Pixels {
  uint16_t* p;
  int pitch;
  uint16_t& at(int x, int y) { return p[y * pitch + x]; }
};

class FadeTest : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    FreshDisplay(GetParam().masks);
    f555 = PixelFormat == 15;
    BuildFadeTables();
    BuildWhiteTables();
    SelectBlendRoutines();
  }
  void TearDown() override { DisplayShutdown(); }

  // A work surface whose rows are kPad pixels longer than its width, the padding marked.
  Surface Padded(int w, int h) {
    plat::headless::PadSurfaceRows(kPad);
    Surface s = CreateWorkSurface(w, h);
    plat::headless::PadSurfaceRows(0);
    Pixels px = Lock(s);
    EXPECT_EQ(px.pitch, w + kPad);
    for (int y = 0; y < h; ++y) {
      for (int x = w; x < px.pitch; ++x) px.at(x, y) = kPadding;
    }
    UnlockSurface(s);
    return s;
  }
  Pixels Lock(Surface s) {
    int pitchBytes = 0;
    uint16_t* p = LockSurface(s, &pitchBytes);
    return {p, pitchBytes / 2};
  }
  void ExpectPaddingKept(Surface s, int w, int h) {
    Pixels px = Lock(s);
    int bad = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = w; x < px.pitch; ++x) bad += px.at(x, y) != kPadding;
    }
    UnlockSurface(s);
    EXPECT_EQ(bad, 0);
  }
  uint16_t white16() const { return f555 ? 0x7FFF : 0xFFDF; }
  bool f555 = false;
};

TEST_P(FadeTest, TablesHoldTheFormulasInTheirChannelsPlaces) {
  const int red = f555 ? 10 : 11, green = f555 ? 5 : 6;
  BuildBlendTables(12);
  for (int v = 0; v < 32; ++v) {
    for (int l = 0; l < 32; ++l) {
      const struct {
        const FadeTable& t;
        int expected;
      } cases[] = {{ScreenFadeTables.black, Black(v, l)},
                   {ScreenFadeTables.white, White(v, l)},
                   {BlendTables, Blend(v, l, 12)}};
      for (const auto& c : cases) {
        ASSERT_EQ(c.t.red[v][l], c.expected << red) << v << " " << l;
        ASSERT_EQ(c.t.green[v][l], c.expected << green) << v << " " << l;
        ASSERT_EQ(c.t.blue[v][l], c.expected) << v << " " << l;
      }
    }
  }
  EXPECT_EQ(ScreenFadeTables.black.blue[31][15], 16);  // 31 * 16 / 31
}

// Every 16-bit value (also those with bit 15 set in 5-5-5) at every level, and the two clamped levels, through
// a padded surface onto itself and onto a surface of another pitch.
TEST_P(FadeTest, EveryPixelAtEveryLevelMatchesTheFormula) {
  // Rows of 256, 8 and 7 pixels: 16, 8 and 1 pixel at a time.
  for (int w : {256, 8, 7}) {
    const int h = std::min(8192, (65536 + w - 1) / w);  // 7-pixel rows take two passes over the values
    const int n = w * h;
    Surface src = Padded(w, h);
    Surface dst = CreateWorkSurface(w, h);
    std::vector<int> levels{-5, 40};
    for (int l = 0; l <= 31; ++l) levels.push_back(l);
    for (int base = 0; base < 65536; base += n) {
      for (bool white : {false, true}) {
        for (int level : levels) {
          {
            const bool inPlace = (level & 1) == 0;  // half the levels onto the source itself, half onto dst
            Pixels s = Lock(src);
            for (int i = 0; i < n; ++i) s.at(i % w, i / w) = static_cast<uint16_t>(base + i);
            UnlockSurface(src);
            Surface to = inPlace ? src : dst;
            (white ? SurfaceFadeToWhite : SurfaceFadeToBlack)(src, to, nullptr, level);
            Pixels d = Lock(to);
            int bad = 0, first = -1;
            for (int i = 0; i < n; ++i) {
              uint16_t v = static_cast<uint16_t>(base + i);
              if (d.at(i % w, i / w) != Reference(v, level, white, f555)) {
                if (first < 0) first = v;
                ++bad;
              }
            }
            UnlockSurface(to);
            ASSERT_EQ(bad, 0) << (white ? "white" : "black") << " level " << level << " in place " << inPlace
                              << " width " << w << " first 0x" << std::hex << first;
          }
        }
      }
    }
    ExpectPaddingKept(src, w, h);
    ReleaseSurface(src);
    ReleaseSurface(dst);
  }
}

TEST_P(FadeTest, EndsAndClampedLevels) {
  const uint16_t white = f555 ? 0x7FFF : 0xFFDF;
  Surface s = Padded(37, 3);
  std::mt19937 rng(7);
  std::vector<uint16_t> picture(37 * 3);
  // A stored picture: 5-5-5 without bit 15, 5-6-5 with the low green bit clear (as converted).
  for (uint16_t& p : picture) p = static_cast<uint16_t>(rng() & (f555 ? 0x7FFF : 0xFFDF));
  auto run = [&](SurfaceFadeRoutine fade, int level) {
    Pixels px = Lock(s);
    for (int i = 0; i < 37 * 3; ++i) px.at(i % 37, i / 37) = picture[i];
    UnlockSurface(s);
    fade(s, s, nullptr, level);
    std::vector<uint16_t> out;
    px = Lock(s);
    for (int i = 0; i < 37 * 3; ++i) out.push_back(px.at(i % 37, i / 37));
    UnlockSurface(s);
    return out;
  };
  EXPECT_EQ(run(SurfaceFadeToBlack, 0), picture);
  EXPECT_EQ(run(SurfaceFadeToWhite, 0), picture);
  EXPECT_EQ(run(SurfaceFadeToBlack, -5), picture);
  EXPECT_EQ(run(SurfaceFadeToBlack, 31), std::vector<uint16_t>(37 * 3, 0));
  EXPECT_EQ(run(SurfaceFadeToBlack, 40), std::vector<uint16_t>(37 * 3, 0));
  EXPECT_EQ(run(SurfaceFadeToWhite, 31), std::vector<uint16_t>(37 * 3, white));
  EXPECT_EQ(run(SurfaceFadeToWhite, 40), std::vector<uint16_t>(37 * 3, white));
  ExpectPaddingKept(s, 37, 3);
  ReleaseSurface(s);
}

TEST_P(FadeTest, RectangleIsFadedAndCutToBothSurfaces) {
  Surface src = Padded(40, 20);
  Surface dst = CreateWorkSurface(30, 25);
  Pixels s = Lock(src);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) s.at(x, y) = white16();
  }
  UnlockSurface(src);
  FillSurface(dst, 0x1234);
  SurfaceRect rect{-3, 2, 100, 18};  // cut to x 0..29 (the destination), y 2..17
  SurfaceFadeToBlack(src, dst, &rect, 31);
  Pixels d = Lock(dst);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(d.at(x, y), (y >= 2 && y < 18) ? 0 : 0x1234) << x << "," << y;
    }
  }
  UnlockSurface(dst);
  ExpectPaddingKept(src, 40, 20);
  ReleaseSurface(src);
  ReleaseSurface(dst);
}

TEST_P(FadeTest, FadeToWhiteKeepsTheMargins) {
  // In place: the margins stay black at the end of the fade.
  ASSERT_EQ(LockFrame(), 1);
  std::fill(BackBufferPixels, BackBufferPixels + 640 * 480, 0);
  UnlockFrame();
  FadeToWhite(31);
  EXPECT_EQ(FrameLocked, 0);
  // The surface fade over the play area leaves what lies outside it as it is.
  ASSERT_EQ(LockFrame(), 1);
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(BackBufferPixels[y * 640 + x], x >= 8 && x < 632 ? white16() : 0) << x << "," << y;
    }
  }
  for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = static_cast<uint16_t>(i * 37);
  std::vector<uint16_t> before(BackBufferPixels, BackBufferPixels + 640 * 480);
  UnlockFrame();
  SurfaceRect playArea{8, 0, 632, 480};
  SurfaceFadeToWhite(BackBuffer, BackBuffer, &playArea, 20);
  ASSERT_EQ(LockFrame(), 1);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint16_t expected = x >= 8 && x < 632 ? Reference(before[y * 640 + x], 20, true, f555) : before[y * 640 + x];
      ASSERT_EQ(BackBufferPixels[y * 640 + x], expected) << x << "," << y;
    }
  }
  UnlockFrame();
}

TEST_P(FadeTest, InPlaceFadesLockTheFrameAndLeaveItAsTheyFoundIt) {
  ASSERT_EQ(LockFrame(), 1);
  for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = 0x7BDE;
  UnlockFrame();
  FadeToBlack(15);
  EXPECT_EQ(FrameLocked, 0);
  ASSERT_EQ(LockFrame(), 1);
  const uint16_t half = Reference(0x7BDE, 15, false, f555);
  EXPECT_EQ(BackBufferPixels[0], half);
  EXPECT_EQ(BackBufferPixels[640 * 480 - 1], half);
  // Called while locked: still locked afterwards, the pixels where they were.
  uint16_t* pixels = BackBufferPixels;
  FadeToBlack(31);
  EXPECT_EQ(FrameLocked, 1);
  EXPECT_EQ(BackBufferPixels, pixels);
  EXPECT_EQ(BackBufferPixels[12345], 0);
  // The surface fade of the locked back buffer works through the frame's lock.
  BackBufferPixels[100] = 0x1F;
  SurfaceFadeToWhite(BackBuffer, BackBuffer, nullptr, 31);
  EXPECT_EQ(FrameLocked, 1);
  EXPECT_EQ(BackBufferPixels[100], white16());
  UnlockFrame();
  EXPECT_EQ(UpdatePrimary(), 1);  // really unlocked
}

TEST_P(FadeTest, MinimisedOrLostSkipsTheFade) {
  ASSERT_EQ(LockFrame(), 1);
  BackBufferPixels[0] = 0x7FFF;
  UnlockFrame();
  WindowMinimised = 1;
  FadeToBlack(31);
  FadeToWhite(10);
  EXPECT_EQ(FrameLocked, 0);
  WindowMinimised = 0;

  Surface s = Padded(16, 4);
  Pixels px = Lock(s);
  px.at(3, 2) = 0x7FFF;
  UnlockSurface(s);
  for (bool inPlace : {true, false}) {
    plat::headless::InjectFault("surface-lost");  // every surface is lost at the next display operation
    SurfaceFadeToBlack(s, inPlace ? s : BackBuffer, nullptr, 31);
    ASSERT_TRUE(plat::SurfaceLost(s));
    EXPECT_EQ(FrameLocked, 0);
    plat::RestoreSurface(s);
    plat::RestoreSurface(BackBuffer);
    plat::RestoreSurface(PrimarySurface);
  }
  plat::headless::InjectFault("surface-lost");
  FadeToBlack(31);  // LockFrame finds the back buffer lost
  EXPECT_EQ(FrameLocked, 0);
  RecoverSurfaces();
  EXPECT_EQ(WindowMinimised, 0);
  plat::RestoreSurface(s);
  px = Lock(s);
  EXPECT_EQ(px.at(3, 2), 0x7FFF);
  UnlockSurface(s);
  ASSERT_EQ(LockFrame(), 1);
  EXPECT_EQ(BackBufferPixels[0], 0x7FFF);
  UnlockFrame();
  ReleaseSurface(s);
}

TEST_P(FadeTest, FailedLockIsFatal) {
  Surface s = CreateWorkSurface(8, 8);
  EXPECT_EXIT(
      {
        plat::headless::EchoTrace(true);
        plat::headless::InjectFault("display-lock");
        SurfaceFadeToBlack(s, s, nullptr, 3);
      },
      ::testing::ExitedWithCode(1), "GENERIC - Locking Surface");
  ReleaseSurface(s);
}

// The cross-fade's blend over a frame of pitch 7 (5 x 3 pixels) onto a padded picture and destination.
TEST_P(FadeTest, FrameBlendsDoubledOnEveryOtherRowAndIsCut) {
  std::mt19937 rng(11);
  const uint16_t mask = f555 ? 0x7FFF : 0xFFFF;
  uint16_t framePixels[7 * 3];
  for (uint16_t& p : framePixels) p = static_cast<uint16_t>(rng() & mask);
  MovieFrame frame{framePixels, 7, 5, 3};
  Surface pic = Padded(12, 8);
  Surface dst = Padded(11, 9);
  std::vector<uint16_t> picture(12 * 8);
  for (uint16_t& p : picture) p = static_cast<uint16_t>(rng() & mask);
  Pixels pp = Lock(pic);
  for (int i = 0; i < 12 * 8; ++i) pp.at(i % 12, i / 12) = picture[i];
  UnlockSurface(pic);
  struct Case {
    int px, py, dx, dy, level;
  } cases[] = {
      {1, 1, 0, 2, 0},     // inside both: level 0 gives the picture
      {0, 0, 1, 0, 31},    // level 31 gives the movie
      {2, 3, -3, -2, 13},  // cut on the left and the top of the destination, the bottom of the picture
      {-1, 2, 4, 5, 40},   // cut on the left of the picture, the right and bottom of the destination
      {50, 0, 0, 0, 5},    // nothing overlaps
  };
  for (const Case& c : cases) {
    FillSurface(dst, 0x0421);
    BuildBlendTables(c.level);
    BlendFrameOver(frame, pic, dst, c.px, c.py, c.dx, c.dy);
    Pixels d = Lock(dst);
    int a = std::clamp(c.level, 0, 31);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 11; ++x) {
        uint16_t expected = 0x0421;
        int k = x - c.dx, r2 = y - c.dy;
        int qx = c.px + k, qy = c.py + r2;
        if (k >= 0 && k < 10 && r2 >= 0 && r2 < 6 && r2 % 2 == 0 && qx >= 0 && qx < 12 && qy >= 0 && qy < 8) {
          Rgb p = Split(picture[qy * 12 + qx], f555), m = Split(framePixels[(r2 / 2) * 7 + k / 2], f555);
          expected = Join({Blend(p.r, m.r, a), Blend(p.g, m.g, a), Blend(p.b, m.b, a)}, f555);
        }
        ASSERT_EQ(d.at(x, y), expected) << c.px << " " << c.dx << " at " << x << "," << y;
      }
    }
    UnlockSurface(dst);
  }
  ExpectPaddingKept(dst, 11, 9);
  ExpectPaddingKept(pic, 12, 8);
  ReleaseSurface(pic);
  ReleaseSurface(dst);
}

// The cross-fade takes the playing movie's frame from the format's path (the frame-by-index path has a
// cross-fade in 5-5-5 only); with no frame it draws nothing.
TEST_P(FadeTest, CrossFadeTakesTheFrameFromTheMoviePath) {
  Surface dst = CreateWorkSurface(640, 480);
  Surface work = CreateWorkSurface(640, 480);
  std::string folder = ProgramFolder;
  uint8_t sound = SoundEnabled;
  ProgramFolder = std::string(VYK_SOURCE_DIR) + "/tests/sound/movies";
  SoundEnabled = 1;
  for (uint8_t directShow : {1, 0}) {
    UseDirectShowMovies = directShow;
    FillSurface(dst, 0x0421);
    SurfaceCrossFade(dst, dst, 0, 0, 0, 0, 16);
    Pixels d = Lock(dst);
    EXPECT_EQ(d.at(100, 300), 0x0421) << int(directShow);  // no movie has played yet
    UnlockSurface(dst);

    PlayMovie("msvideo1.avi", 0);
    ASSERT_EQ(UpdateMovieFrame(work, 8, 80), 2);
    SurfaceCrossFade(dst, dst, 0, 0, 0, 0, 16);
    d = Lock(dst);
    bool drawn = directShow || f555;
    // Frame pixel (50, 150) is blue: the picture pixels (100, 300) and (101, 300) take some of it.
    EXPECT_EQ(d.at(100, 300) != 0x0421, drawn) << int(directShow);
    EXPECT_EQ(d.at(101, 300), d.at(100, 300)) << int(directShow);
    EXPECT_EQ(d.at(100, 301), 0x0421) << int(directShow);  // the rows between are not written
    UnlockSurface(dst);
    CloseMovie();
  }
  ShutdownMovieEngine();
  UseDirectShowMovies = 1;
  ProgramFolder = folder;
  SoundEnabled = sound;
  ReleaseSurface(work);
  ReleaseSurface(dst);
}

INSTANTIATE_TEST_SUITE_P(Formats, FadeTest, ::testing::ValuesIn(kFormats), FormatName);

}  // namespace
