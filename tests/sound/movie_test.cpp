// The movie player: drawing formulas, captions, both paths over real AVI fixtures (tests/sound/movies/make.sh
// makes them), sound in the headless mix, and bad input.
#include "platform/movie.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/text.h"
#include "platform/text.h"
#include "sound/movie.h"
#include "tests/sound/fixture.h"

namespace {

const std::string kFixtures = std::string(VYK_SOURCE_DIR) + "/tests/sound/movies/";

// The quadrant colours of frame n of every fixture, 8-bit per channel.
int Level(int n) { return 8 * ((5 * n) % 32); }
// What a level of the fixtures becomes in 5-6-5: MS Video 1 stores 5 bits a channel, the decoder widens them
// (x << 3 | x >> 2), and the player truncates again.
uint16_t To565Level(int r, int g, int b) {
  auto widen = [](int v) { return (v >> 3) << 3 | (v >> 5); };
  return static_cast<uint16_t>((widen(r) >> 3) << 11 | (widen(g) >> 2) << 5 | widen(b) >> 3);
}

class MovieTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    UseDirectShowMovies = 1;
    MovieOpen = 0;
    vyktest::MakeDirs(folder_ + "/movies");
    for (const char* f : {"cinepak.avi", "cinepak_pcm.avi", "msvideo1.avi", "msvideo1_pcm.avi", "rgb24_pcm.avi",
                          "mjpeg.avi", "large.avi", "damaged.avi"})
      vyktest::WriteFile(folder_ + "/movies/" + f, vyktest::ReadFile(kFixtures + f));
  }
  void TearDown() override {
    CloseMovie();
    UseDirectShowMovies = 1;
    SoundTest::TearDown();
  }
  // The back buffer's pixels after a frame step (the surface is locked and read back).
  uint16_t Pixel(Surface s, int x, int y) {
    int pitch = 0;
    uint16_t* p = LockSurface(s, &pitch);
    uint16_t v = p[y * (pitch / 2) + x];
    UnlockSurface(s);
    return v;
  }
  // The source pixel (sx, sy) as mode 0 at (8, 80) shows it.
  uint16_t Shown(int sx, int sy) { return Pixel(BackBuffer, 8 + 2 * sx, 80 + 2 * sy); }
};

// ---- the pixel formulas ----

TEST(MovieDrawing, BlendFormulaInBothFormats) {
  struct Case {
    int format;
    uint16_t d, s, expected;
  } cases[] = {
      {16, 0x0000, 0xFFFF, 0x7BCF},  // half of white
      {16, 0xFFFF, 0x0000, 0x7BEF},  // d keeps its lowest green bit (0x0020)
      {16, 0xF800, 0x001F, 0x780F},  // red and blue halves (the lowest red bit is lost)
      {16, 0x0820, 0x0820, 0x0020},  // the halves drop the lowest bits; the kept green bit stays
      {15, 0x0000, 0x7FFF, 0x3DEF}, {15, 0xFFFF, 0x0000, 0xBDEF},  // bit 15 kept
      {15, 0x7C00, 0x001F, 0x3C0F},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendMoviePixel(c.d, c.s, c.format), c.expected) << c.format << " " << c.d << " " << c.s;
}

TEST(MovieDrawing, ModeZeroDoublesColumnsAndSkipsRowsModeOneBlendsBlocks) {
  const uint16_t src[2 * 2] = {0x1111, 0x2222, 0x3333, 0x4444};
  for (int format : {15, 16}) {
    std::vector<uint16_t> t(8 * 6, 0xAAAA);
    DrawMoviePicture(src, 2, 2, 2, t.data(), 8, 8, 6, 1, 1, 0, format);
    std::vector<uint16_t> expected(8 * 6, 0xAAAA);
    for (int c = 0; c < 4; ++c) {
      expected[1 * 8 + 1 + c] = src[c / 2];
      expected[3 * 8 + 1 + c] = src[2 + c / 2];
    }
    EXPECT_EQ(t, expected) << format;

    std::vector<uint16_t> b(8 * 6, 0xAAAA);
    DrawMoviePicture(src, 2, 2, 2, b.data(), 8, 8, 6, 1, 1, 1, format);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 8; ++c) {
        bool inside = r >= 1 && r < 5 && c >= 1 && c < 5;
        uint16_t want = inside ? BlendMoviePixel(0xAAAA, src[(r - 1) / 2 * 2 + (c - 1) / 2], format) : 0xAAAA;
        EXPECT_EQ(b[r * 8 + c], want) << format << " " << r << " " << c;
      }
  }
}

TEST(MovieDrawing, APictureLargerThanTheTargetIsCutToIt) {
  std::vector<uint16_t> src(400 * 300, 0x1234);
  std::vector<uint16_t> t(640 * 480 + 16, 0);
  for (int mode : {0, 1}) {
    std::fill(t.begin(), t.end(), 0);
    DrawMoviePicture(src.data(), 400, 400, 300, t.data(), 640, 640, 480, 8, 80, mode, 16);
    for (size_t i = 640 * 480; i < t.size(); ++i) ASSERT_EQ(t[i], 0) << mode;  // nothing past the target
    EXPECT_NE(t[(mode ? 479 : 478) * 640 + 639], 0) << mode;  // ... but up to its last doubled pixel
    EXPECT_EQ(t[80 * 640 + 7], 0) << mode;
  }
  // A picture placed partly above and left of the target.
  std::vector<uint16_t> small(4 * 4, 0x0F0F);
  std::vector<uint16_t> u(8 * 8, 0);
  DrawMoviePicture(small.data(), 4, 4, 4, u.data(), 8, 8, 8, -3, -2, 0, 16);
  EXPECT_EQ(u[0 * 8 + 1], 0x0F0F);  // source (2, 1) lands at (1, 0)
  EXPECT_EQ(u[0 * 8 + 0], 0);
}

TEST(MovieDrawing, RgbIsTruncatedToTheFormat) {
  const uint8_t rgb[6] = {0xFF, 0x87, 0x0F, 0x08, 0x04, 0x07};
  uint16_t out[2];
  ConvertMovieRgb(rgb, 6, 2, 1, out, 2, 16);
  EXPECT_EQ(out[0], (31 << 11) | (33 << 5) | 1);
  EXPECT_EQ(out[1], (1 << 11) | (1 << 5) | 0);
  ConvertMovieRgb(rgb, 6, 2, 1, out, 2, 15);
  EXPECT_EQ(out[0], (31 << 10) | (16 << 5) | 1);
  EXPECT_EQ(out[1], (1 << 10) | (0 << 5) | 0);
}

// Every 16-bit value as a source pixel over varied target pixels, in rows that go 16 pixels at a time (256),
// 8 and 7 (15) and 16 and 7 (23), both modes and formats: the doubling and the blend as the plain rules say.
TEST(MovieDrawing, EveryPixelValueIsDoubledAndBlendedAsThePlainRule) {
  for (int format : {15, 16}) {
    for (int mode : {0, 1}) {
      for (int w : {256, 15, 23}) {
        const int h = (65536 + w - 1) / w, tw = 2 * w + 3, th = 2 * h + 1;
        std::vector<uint16_t> src(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(i);
        std::vector<uint16_t> t(static_cast<size_t>(tw) * th);
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint16_t>(i * 2654435761u >> 13);
        std::vector<uint16_t> want = t;
        for (int r = 0; r < h; ++r) {
          for (int c = 0; c < w; ++c) {
            uint16_t s = src[r * w + c];
            for (int dy = 0; dy < (mode ? 2 : 1); ++dy) {
              for (int dx = 0; dx < 2; ++dx) {
                uint16_t& d = want[(1 + 2 * r + dy) * tw + 1 + 2 * c + dx];
                d = mode ? BlendMoviePixel(d, s, format) : s;
              }
            }
          }
        }
        DrawMoviePicture(src.data(), w, w, h, t.data(), tw, tw, th, 1, 1, mode, format);
        int bad = 0;
        for (size_t i = 0; i < t.size(); ++i) bad += t[i] != want[i];
        ASSERT_EQ(bad, 0) << "format " << format << " mode " << mode << " width " << w;
      }
    }
  }
}

TEST(MovieDrawing, FramePeriodFromRateAndScale) {
  EXPECT_EQ(MovieFramePeriod(15, 1), 66u);
  EXPECT_EQ(MovieFramePeriod(15000, 1000), 66u);  // the rate alone would give 0
  EXPECT_EQ(MovieFramePeriod(30000, 1001), 33u);
  EXPECT_EQ(MovieFramePeriod(1000, 1), 1u);
  EXPECT_EQ(MovieFramePeriod(1500, 1), 0u);  // faster than 1,000 a second: ends at once
  EXPECT_EQ(MovieFramePeriod(0, 1), 0u);
}

// ---- names and cues ----

TEST_F(MovieTest, PathsAndCueLookup) {
  char path[512];
  ASSERT_TRUE(BuildMoviePath("d:\\maps\\09MAP1.AVI", path, sizeof path));
  EXPECT_STREQ(path, "d:\\maps\\09MAP1.AVI");
  ASSERT_TRUE(BuildMoviePath("Objs\\fire.avi", path, sizeof path));
  EXPECT_EQ(std::string(path), ProgramFolder + "\\Objs\\fire.avi");
  EXPECT_FALSE(BuildMoviePath("..\\x.avi", path, sizeof path));
  EXPECT_FALSE(BuildMoviePath("d:\\..\\x.avi", path, sizeof path));

  EXPECT_EQ(FindMovieCues("d:\\maps\\09MAP1.AVI"), 0);
  EXPECT_EQ(FindMovieCues("q:\\Maps\\03Flag.avi"), 20);
  EXPECT_EQ(FindMovieCues("03flag.avi"), 20);
  EXPECT_EQ(FindMovieCues("q:\\maps\\03flag.avi.bak"), -1);
  EXPECT_EQ(FindMovieCues("q:\\03flag\\other.avi"), -1);
  EXPECT_EQ(FindMovieCues("q:\\maps\\a_very_long_movie_name.avi"), -1);
}

TEST(MovieCaptions, TextsFitTheirSlots) {
  for (int i = 0; i < kCaptionTextCount; ++i) {
    size_t n = std::strlen(MovieCaptionTexts[i]);
    EXPECT_GT(n, 0u) << i;
    EXPECT_LE(n, 80u) << i;
  }
  EXPECT_EQ(std::string(MovieCaptionTexts[30], 16), "　　　　　　　　");
}

TEST(MovieCaptions, FadeInStayFadeOut) {
  // Duration 80: ages 0..9 rise, 10..69 full, 70..79 fall.
  auto level = [](int age) { return CaptionColour(age, 80, 16) & 0x1F; };
  EXPECT_EQ(level(0), 0);
  EXPECT_EQ(level(1), 24 * 31 / 256);
  EXPECT_EQ(level(9), 216 * 31 / 256);
  EXPECT_EQ(level(10), 240 * 31 / 256);
  EXPECT_EQ(level(69), 29);
  EXPECT_EQ(level(70), 240 * 31 / 256);
  EXPECT_EQ(level(79), 24 * 31 / 256);
  EXPECT_EQ(CaptionColour(40, 80, 16), (29 << 11) | (29 << 6) | 29);
  EXPECT_EQ(CaptionColour(40, 80, 15), (29 << 10) | (29 << 5) | 29);
}

TEST_F(MovieTest, CaptionClockStartsCuesTogetherAndDropsANinth) {
  MoviePlayer.cueIndex = FindMovieCues("09map1.avi");
  MoviePlayer.captionFrame = 0;
  for (auto& s : MovieCaptionSlots) s = MovieCaptionSlot{};
  MoviePlayer.captionStart = plat::Millis();
  MoviePlayer.captionElapsed = 0;
  // Frame 0 is due at once; then one frame per 66 ms.
  EXPECT_TRUE(AdvanceMovieClock());
  EXPECT_FALSE(AdvanceMovieClock());
  plat::Sleep(65);
  EXPECT_FALSE(AdvanceMovieClock());
  plat::Sleep(1);
  EXPECT_TRUE(AdvanceMovieClock());
  EXPECT_EQ(MoviePlayer.captionFrame, 2);
  // Up to frame 602: the cues at 600 and 602 show together, on lines 0 and 1.
  plat::Sleep(66 * 601);
  while (AdvanceMovieClock()) {
  }
  EXPECT_EQ(MoviePlayer.captionFrame, 603);
  int active = 0;
  for (const auto& s : MovieCaptionSlots) {
    if (s.text < 0) continue;
    ++active;
    if (s.text == 2) {
      EXPECT_EQ(s.line, 0);
    }
    if (s.text == 3) {
      EXPECT_EQ(s.line, 1);
    }
  }
  EXPECT_EQ(active, 2);
  EXPECT_EQ(MoviePlayer.cueIndex, 4);

  // Eight busy slots: the next cue finds none and is dropped.
  for (int i = 0; i < kCaptionSlots; ++i) MovieCaptionSlots[i] = MovieCaptionSlot{i, 0, 0, 1000};
  EXPECT_EQ(FindFreeCaptionSlot(), -1);
  plat::Sleep(66 * 150);
  while (AdvanceMovieClock()) {
  }
  EXPECT_EQ(MoviePlayer.cueIndex, 6);  // 750 and 752 passed
  for (int i = 0; i < kCaptionSlots; ++i) EXPECT_EQ(MovieCaptionSlots[i].text, i);
  MovieCaptionSlots[5] = MovieCaptionSlot{};
  EXPECT_EQ(FindFreeCaptionSlot(), 5);
}

// ---- real files through the platform ----

TEST_F(MovieTest, FixturesDecodeFrameByFrameToTheirColours) {
  struct Case {
    const char* file;
    int frames;
    int tolerance;  // in 5-bit levels
  } cases[] = {{"msvideo1.avi", 21, 1}, {"rgb24_pcm.avi", 3, 0}, {"cinepak.avi", 21, 1}, {"mjpeg.avi", 21, 1}};
  for (const Case& c : cases) {
    plat::Movie* m = plat::OpenMovie("movies\\" + std::string(c.file));
    ASSERT_NE(m, nullptr) << c.file;
    plat::MovieInfo info = plat::GetMovieInfo(m);
    EXPECT_EQ(info.width, 312);
    EXPECT_EQ(info.height, 184);
    EXPECT_EQ(info.frameCount, c.frames);
    for (int f = 0; f < c.frames; ++f) {
      plat::MovieFrame frame;
      ASSERT_TRUE(plat::GetMovieFrame(m, f, &frame)) << c.file << " " << f;
      ASSERT_EQ(frame.width, 312);
      auto at = [&](int x, int y, int ch) { return frame.pixels[y * frame.pitch + x * 3 + ch] >> 3; };
      int l = Level(f) >> 3;
      EXPECT_NEAR(at(40, 40, 0), l, c.tolerance) << c.file << " " << f;
      EXPECT_NEAR(at(40, 40, 1), 0, c.tolerance) << c.file << " " << f;
      EXPECT_NEAR(at(250, 40, 1), l, c.tolerance) << c.file << " " << f;
      EXPECT_NEAR(at(40, 150, 2), 31, c.tolerance) << c.file << " " << f;
      EXPECT_NEAR(at(250, 150, 0), 31, c.tolerance) << c.file << " " << f;
    }
    plat::MovieFrame frame;
    EXPECT_FALSE(plat::GetMovieFrame(m, c.frames, &frame)) << c.file;
    EXPECT_TRUE(plat::GetMovieFrame(m, 1, &frame)) << c.file;  // back again: from the start
    EXPECT_EQ(frame.pixels[40 * frame.pitch + 40 * 3 + 1] >> 3, 0);
    plat::ReleaseMovie(m);
  }
  EXPECT_EQ(plat::OpenMovie("movies\\missing.avi"), nullptr);
  vyktest::WriteFile(folder_ + "/movies/text.avi", "not a movie at all");
  EXPECT_EQ(plat::OpenMovie("movies\\text.avi"), nullptr);
}

// Motion JPEG decodes to planar YUV, which the service turns into 16 bits in one pass (the matrix exactly
// rounded to 8 bits, then truncated), where the RGB24 pictures come from libswscale's own rounding: the two
// differ only where one of them lands on the other side of a 5- or 6-bit step, by that one step, and in few
// pixels (here 1.9 %, all on the ringing of the compression around the quadrants' edges).
TEST_F(MovieTest, YuvPicturesAreTheRgbPicturesTruncatedWithinAStep) {
  plat::Movie* m = plat::OpenMovie("movies\\mjpeg.avi");
  ASSERT_NE(m, nullptr);
  int64_t frames = plat::GetMovieInfo(m).frameCount, differing = 0;
  for (int64_t f = 0; f < frames; ++f) {
    for (int format : {15, 16}) {
      plat::SetMoviePixels(m, plat::MoviePixels::kRgb24);
      plat::MovieFrame rgb;
      ASSERT_TRUE(plat::GetMovieFrame(m, f, &rgb)) << f;
      std::vector<uint16_t> want(312 * 184), got(312 * 184, 0xEEEE);
      ConvertMovieRgb(rgb.pixels, rgb.pitch, 312, 184, want.data(), 312, format);
      plat::SetMoviePixels(m, format == 15 ? plat::MoviePixels::k555 : plat::MoviePixels::k565);
      plat::MovieFrame words;
      ASSERT_TRUE(plat::GetMovieFrame(m, f, &words)) << f;
      TakeMoviePicture(words, 312, 184, got.data(), 312, format);
      const int redShift = format == 15 ? 10 : 11, greenBits = format == 15 ? 31 : 63;
      for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        ++differing;
        const int dr = (got[i] >> redShift & 31) - (want[i] >> redShift & 31);
        const int dg = (got[i] >> 5 & greenBits) - (want[i] >> 5 & greenBits), db = (got[i] & 31) - (want[i] & 31);
        ASSERT_LE(std::abs(dr), 1) << f << " " << i;
        ASSERT_LE(std::abs(dg), 1) << f << " " << i;
        ASSERT_LE(std::abs(db), 1) << f << " " << i;
      }
    }
  }
  const int64_t pixels = frames * 2 * 312 * 184;
  EXPECT_LT(differing * 100, pixels * 3) << differing << " of " << pixels;
  plat::ReleaseMovie(m);
}

// ---- the player ----

// The 16-bit pictures the service gives straight from each decoder are the 24-bit ones truncated, frame for
// frame, in both formats; the player takes either into the same movie picture.
TEST_F(MovieTest, SixteenBitPicturesAreTheTruncatedRgbPictures) {
  for (const char* file : {"msvideo1.avi", "rgb24_pcm.avi", "cinepak.avi"}) {
    plat::Movie* m = plat::OpenMovie("movies\\" + std::string(file));
    ASSERT_NE(m, nullptr) << file;
    int64_t frames = plat::GetMovieInfo(m).frameCount;
    for (int64_t f = 0; f < frames; ++f) {
      for (int format : {15, 16}) {
        plat::SetMoviePixels(m, plat::MoviePixels::kRgb24);
        plat::MovieFrame rgb;
        ASSERT_TRUE(plat::GetMovieFrame(m, f, &rgb)) << file << " " << f;
        ASSERT_EQ(rgb.format, plat::MoviePixels::kRgb24);
        std::vector<uint16_t> want(312 * 184), got(312 * 184, 0xEEEE);
        ConvertMovieRgb(rgb.pixels, rgb.pitch, 312, 184, want.data(), 312, format);
        plat::SetMoviePixels(m, format == 15 ? plat::MoviePixels::k555 : plat::MoviePixels::k565);
        plat::MovieFrame words;
        ASSERT_TRUE(plat::GetMovieFrame(m, f, &words)) << file << " " << f;
        ASSERT_EQ(words.format, format == 15 ? plat::MoviePixels::k555 : plat::MoviePixels::k565);
        ASSERT_EQ(words.pitch, 312 * 2);
        TakeMoviePicture(words, 312, 184, got.data(), 312, format);
        ASSERT_TRUE(got == want) << file << " frame " << f << " format " << format;
      }
    }
    plat::ReleaseMovie(m);
  }
}

// A 16-bit picture written into the caller's words is the movie's own picture, cut to the target: a target as
// large as the picture, one smaller with rows further apart (the words between and after are left as they
// were), one whose rows follow each other (pitch 0), and one whose pitch is narrower than its width (the rows
// are cut to the pitch). An RGB24 picture is the movie's own, the target untouched.
TEST_F(MovieTest, SixteenBitPicturesAreWrittenIntoATargetCutToIt) {
  struct Case {
    int pitch, width, height;
    int cutWidth, cutHeight, rowWords;
  } cases[] = {
      {312, 312, 184, 312, 184, 312}, {120, 100, 51, 100, 51, 120}, {0, 33, 7, 33, 7, 33}, {40, 64, 3, 40, 3, 40}};
  for (const char* file : {"mjpeg.avi", "cinepak.avi", "rgb24_pcm.avi"}) {
    plat::Movie* m = plat::OpenMovie("movies\\" + std::string(file));
    ASSERT_NE(m, nullptr) << file;
    for (int format : {15, 16}) {
      plat::SetMoviePixels(m, format == 15 ? plat::MoviePixels::k555 : plat::MoviePixels::k565);
      for (int64_t f : {0, 2}) {
        plat::MovieFrame own;
        ASSERT_TRUE(plat::GetMovieFrame(m, f, &own)) << file << " " << f;
        const std::vector<uint8_t> ownBytes(own.pixels, own.pixels + own.pitch * own.height);
        for (const Case& c : cases) {
          std::vector<uint16_t> words(312 * 184, 0xEEEE);
          const plat::MovieTarget target{words.data(), c.pitch, c.width, c.height};
          plat::MovieFrame got;
          ASSERT_TRUE(plat::GetMovieFrame(m, f, &got, &target)) << file << " " << f;
          ASSERT_EQ(got.pixels, reinterpret_cast<const uint8_t*>(words.data()));
          ASSERT_EQ(got.width, c.cutWidth);
          ASSERT_EQ(got.height, c.cutHeight);
          ASSERT_EQ(got.pitch, c.rowWords * 2);
          for (int y = 0; y < 184; ++y) {
            for (int x = 0; x < c.rowWords && y * c.rowWords + x < 312 * 184; ++x) {
              uint16_t want = 0xEEEE;
              if (y < c.cutHeight && x < c.cutWidth) std::memcpy(&want, &ownBytes[y * own.pitch + x * 2], 2);
              ASSERT_EQ(words[y * c.rowWords + x], want)
                  << file << " " << f << " pitch " << c.pitch << " at " << x << "," << y;
            }
          }
        }
        // The movie's own picture is given again afterwards.
        plat::MovieFrame again;
        ASSERT_TRUE(plat::GetMovieFrame(m, f, &again)) << file << " " << f;
        EXPECT_TRUE(std::equal(ownBytes.begin(), ownBytes.end(), again.pixels)) << file << " " << f;
      }
    }
    plat::SetMoviePixels(m, plat::MoviePixels::kRgb24);
    std::vector<uint16_t> words(312 * 184, 0xEEEE);
    const plat::MovieTarget target{words.data(), 312, 312, 184};
    plat::MovieFrame rgb;
    ASSERT_TRUE(plat::GetMovieFrame(m, 1, &rgb, &target)) << file;
    EXPECT_EQ(rgb.format, plat::MoviePixels::kRgb24);
    EXPECT_NE(rgb.pixels, reinterpret_cast<const uint8_t*>(words.data()));
    EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](uint16_t w) { return w == 0xEEEE; })) << file;
    plat::ReleaseMovie(m);
  }
}

TEST_F(MovieTest, StreamPathPlaysInModeZeroPacedByTheClockAndEndsWithOne) {
  PlayMovie("movies\\msvideo1.avi", 0);
  EXPECT_EQ(MovieOpen, 1);
  EXPECT_TRUE(Traced("movie-open " + ProgramFolder + "\\movies\\msvideo1.avi 312x184 21 frames 15/1 fps silent"));
  FillSurface(BackBuffer, 0x1234);
  uint32_t start = plat::Millis();
  std::vector<uint32_t> times;
  int r;
  int frames = 0;
  while ((r = UpdateMovieFrame(BackBuffer, 8, 80)) == 2) {
    times.push_back(plat::Millis() - start);
    if (frames == 3) {
      // Frame 3 doubled at (8, 80): its quadrants, every other row, and the rows between untouched.
      EXPECT_EQ(Shown(20, 20), To565Level(Level(3), 0, 0));
      EXPECT_EQ(Pixel(BackBuffer, 9, 80), To565Level(Level(3), 0, 0));
      EXPECT_EQ(Shown(200, 20), To565Level(0, Level(3), 0));
      EXPECT_EQ(Shown(20, 150), To565Level(0, 0, 248));
      EXPECT_EQ(Pixel(BackBuffer, 8, 81), 0x1234);
      EXPECT_EQ(Pixel(BackBuffer, 7, 80), 0x1234);
      EXPECT_EQ(Pixel(BackBuffer, 632, 80), 0x1234);
      EXPECT_EQ(Pixel(BackBuffer, 8, 80 + 368), 0x1234);
    }
    ++frames;
  }
  EXPECT_EQ(r, 1);
  EXPECT_EQ(plat::Millis() - start, 1400u);  // the end comes when the last frame's time is over
  EXPECT_EQ(frames, 21);
  ASSERT_EQ(times.size(), 21u);
  // Frame n is due at n / 15 s of the stream's clock.
  for (int n = 0; n < 21; ++n) EXPECT_NEAR(static_cast<double>(times[n]), n * 1000.0 / 15, 1.5) << n;
  EXPECT_EQ(MoviePlayer.running, 0u);
  EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 1);
  CloseMovie();
  EXPECT_EQ(MovieOpen, 0);
  EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 1);  // nothing open
}

TEST_F(MovieTest, AStoppedStreamEndsAsAnEndNotAnError) {
  PlayMovie("movies\\msvideo1.avi", 0);
  ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 2);
  plat::headless::ClearTrace();
  StopMovie();  // the player skips it, as the title does on a key
  EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 1);
  EXPECT_TRUE(Traced("movie-end"));
  EXPECT_FALSE(Traced("movie-error"));
  CloseMovie();
}

TEST_F(MovieTest, StreamPathSkipsLateFramesPausesAndResumes) {
  PlayMovie("movies\\msvideo1.avi", 0);
  ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 2);  // frame 0
  plat::Sleep(300);                                   // a slow loop: frames 1..4 are over
  ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 2);
  EXPECT_EQ(Shown(20, 20), To565Level(Level(4), 0, 0));
  // Paused, the stream's time stands still; resumed, it goes on from there.
  PauseMovie();
  EXPECT_EQ(MoviePlayer.paused, 1u);
  int64_t kept = MoviePlayer.savedTime;
  EXPECT_NEAR(static_cast<double>(kept), 300000.0, 1000.0);
  plat::Sleep(1000);
  PauseMovie();  // a second pause keeps the first time
  EXPECT_EQ(MoviePlayer.savedTime, kept);
  ResumeMovie();
  EXPECT_EQ(MoviePlayer.running, 1u);
  uint32_t resumed = plat::Millis();
  ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 2);  // the frame shown at the kept time, at once
  EXPECT_EQ(Shown(20, 20), To565Level(Level(4), 0, 0));
  EXPECT_EQ(plat::Millis(), resumed);
  EXPECT_EQ(AdvanceMovie(), 2);  // frame 5, not drawn, due 33 ms later
  EXPECT_NEAR(static_cast<double>(plat::Millis() - resumed), 1000.0 / 3 - 300, 1.5);
  EXPECT_EQ(Shown(20, 20), To565Level(Level(4), 0, 0));
  // Skipped by the player: the stream stops and the next step ends it.
  StopMovie();
  EXPECT_EQ(MoviePlayer.running, 0u);
  EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 1);
}

TEST_F(MovieTest, StreamPathSoundArrivesInTheMix) {
  plat::headless::CaptureAudio(true);
  PlayMovie("movies\\cinepak_pcm.avi", 0);
  EXPECT_TRUE(
      Traced("movie-open " + ProgramFolder + "\\movies\\cinepak_pcm.avi 312x184 21 frames 15/1 fps sound"));
  while (UpdateMovieFrame(BackBuffer, 8, 80) == 2) {
  }
  plat::Sleep(300);
  auto mix = plat::headless::CapturedAudio();
  // 1.4 s of a 440 Hz sine at an eighth of full scale, from the moment the movie started.
  ASSERT_GE(mix.size(), 2u * 22050);
  size_t frames = mix.size() / 2;
  int peak = 0;
  int crossings = 0;
  for (size_t i = 0; i + 1 < 22050 && i + 1 < frames; ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(mix[2 * i])));
    EXPECT_EQ(mix[2 * i], mix[2 * i + 1]);  // mono on both channels
    crossings += (mix[2 * i] < 0) != (mix[2 * i + 2] < 0);
  }
  EXPECT_NEAR(peak, 4096, 200);
  EXPECT_NEAR(crossings, 880, 10);  // 440 Hz for one second
  // It plays to the end of the last frame (1.4 s) and then stops.
  int tail = 0;
  for (size_t i = static_cast<size_t>(22050 * 1.35); i < static_cast<size_t>(22050 * 1.39); ++i)
    tail = std::max(tail, std::abs(static_cast<int>(mix[2 * i])));
  EXPECT_GT(tail, 3500);
  size_t after = static_cast<size_t>(22050 * 1.55);
  ASSERT_GT(frames, after + 100);
  for (size_t i = after; i < after + 100; ++i) EXPECT_EQ(mix[2 * i], 0);
}

TEST_F(MovieTest, FrameByIndexPathChoosesTheFrameByTheClockAndEndsWithZero) {
  UseDirectShowMovies = 0;
  plat::headless::CaptureAudio(true);
  PlayMovie("movies\\msvideo1_pcm.avi", 1);
  EXPECT_EQ(MovieOpen, 1);
  EXPECT_EQ(AviMovie.period, 66u);
  FillSurface(BackBuffer, 0);
  ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 0), 2);  // frame 0: the start time is taken now
  plat::Sleep(66 * 7 + 10);                          // a slow loop: frame 7 is next
  ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 0), 2);
  // Mode 1 at (8, 0): blended over black, the 2 x 2 block of a source pixel.
  uint16_t s = To565Level(Level(7), 0, 0);
  uint16_t blended = BlendMoviePixel(BlendMoviePixel(0, To565Level(0, 0, 0), 16), s, 16);
  EXPECT_EQ(Pixel(BackBuffer, 8 + 40, 40), blended);
  EXPECT_EQ(Pixel(BackBuffer, 9 + 40, 41), blended);
  EXPECT_EQ(AdvanceMovie(), 2);
  StopMovie();  // clears the running word only: the movie goes on
  EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 0), 2);
  PauseMovie();
  plat::Sleep(2000);
  EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 0), 0);  // past the last frame: closed
  EXPECT_EQ(MovieOpen, 0);
  EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 0), 0);
  EXPECT_EQ(AdvanceMovie(), 2);  // never reports the end
  // No sound on this path.
  for (int16_t v : plat::headless::CapturedAudio()) ASSERT_EQ(v, 0);
}

// A loop that only steps the movie (as the title's does) is paced by it: each call sleeps until its frame's
// time, every frame is drawn once at its moment, and the movie ends on time, also on a virtual clock.
TEST_F(MovieTest, FrameByIndexPathSleepsUntilEachFrameAndEndsOnTime) {
  UseDirectShowMovies = 0;
  PlayMovie("movies\\msvideo1.avi", 0);
  ASSERT_EQ(AviMovie.period, 66u);
  ASSERT_EQ(AviMovie.frameCount, 21);
  uint32_t start = plat::Millis();
  std::vector<uint32_t> at;
  int r;
  while ((r = UpdateMovieFrame(BackBuffer, 8, 80)) == 2 && at.size() < 1000) {
    // Each frame's own colour (MS Video 1 keeps every level of the fixtures but the lowest, 8, of frame 13).
    int level = Level(static_cast<int>(at.size()));
    if (level != 8) {
      EXPECT_EQ(Shown(20, 20), To565Level(level, 0, 0)) << "frame " << at.size();
    }
    at.push_back(plat::Millis() - start);
  }
  EXPECT_EQ(r, 0);
  ASSERT_EQ(at.size(), 21u);
  for (size_t k = 0; k < at.size(); ++k) EXPECT_EQ(at[k], 66 * k) << "frame " << k;
  EXPECT_EQ(plat::Millis() - start, 66u * 21);  // the end is found at the moment frame 21 would be due
}

TEST_F(MovieTest, FrameByIndexPathFailuresLeaveNothingOpen) {
  UseDirectShowMovies = 0;
  for (const char* name : {"movies\\missing.avi", "..\\movies\\msvideo1.avi", "movies"}) {
    PlayMovie(name, 0);
    EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 0) << name;
    EXPECT_FALSE(Traced("retry-screen")) << name;
    EXPECT_FALSE(Traced("msgbox")) << name;
  }
}

// A movie opened ahead (PrepareMovie) plays frame for frame as the movie PlayMovie opens itself, on both paths;
// one prepared under another name is let go and the asked movie opened.
TEST_F(MovieTest, APreparedMoviePlaysAsItsOwnOpenOnBothPaths) {
  struct Case {
    uint8_t streamPath;
    const char* prepared;  // null: nothing prepared
  };
  const Case cases[] = {{1, nullptr}, {1, "movies\\msvideo1.avi"}, {1, "movies\\cinepak.avi"},
                        {0, nullptr}, {0, "movies\\msvideo1.avi"}, {0, "movies\\cinepak.avi"}};
  std::vector<uint16_t> shown[2];
  for (const Case& c : cases) {
    const std::string label =
        std::string(c.streamPath ? "stream " : "frame-by-index ") + (c.prepared ? c.prepared : "unprepared");
    UseDirectShowMovies = c.streamPath;
    plat::headless::ClearTrace();
    if (c.prepared) PrepareMovie(c.prepared);
    PlayMovie("movies\\msvideo1.avi", 0);
    std::vector<uint16_t> frames;
    while (UpdateMovieFrame(BackBuffer, 8, 80) == 2 && frames.size() < 100) {
      frames.push_back(Shown(20, 20));
      frames.push_back(Shown(200, 20));
    }
    CloseMovie();
    EXPECT_TRUE(Traced("movie-open " + ProgramFolder + "\\movies\\msvideo1.avi 312x184 21 frames")) << label;
    if (!c.prepared) {
      shown[c.streamPath] = frames;
      EXPECT_GE(frames.size(), 2u * 21) << label;
    } else {
      EXPECT_EQ(frames, shown[c.streamPath]) << label;
    }
  }
}

// A prepared open that failed is the play's own failed open: the retry screen follows it, without a second try
// before it.
TEST_F(MovieTest, APreparedOpenThatFailedIsThePlaysFailure) {
  auto lines = vyktest::TraceOfErrorExit([&] {
    SetUp();
    plat::headless::InjectFault("open:movies/msvideo1.avi");
    GiveUpRetries();
    PrepareMovie("movies\\msvideo1.avi");
    PlayMovie("movies\\msvideo1.avi", 0);
  });
  int retry = vyktest::FindLine(lines, plat::Cp932ToUtf8("retry-screen ファイル[movies\\msvideo1.avi]の"));
  ASSERT_GE(retry, 0);
  int opens = 0;
  for (int i = 0; i < retry; ++i) opens += lines[i].rfind("file-fault open", 0) == 0 ? 1 : 0;
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(lines.back(), "exit 1");
}

TEST_F(MovieTest, EntriesDoNothingWithSoundOff) {
  SoundEnabled = 0;
  PlayMovie("movies\\msvideo1.avi", 0);
  EXPECT_EQ(MovieOpen, 0);
  EXPECT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 0);
  EXPECT_EQ(AdvanceMovie(), 0);
  EXPECT_FALSE(Traced("movie-open"));
}

// ---- captions on the screen ----

// Glyphs that fill their whole cell: a caption's pixels then show its colour.
bool SolidGlyph(void*, uint16_t, int cellHeight, uint16_t* rows) {
  for (int r = 0; r < cellHeight; ++r) rows[r] = 0xFFFF;
  return true;
}

class MovieCaptionTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    TheGlyphCache.Destroy();
    plat::InstallGlyphSource(&SolidGlyph, nullptr);
    TheGlyphCache.CreateGlyphFont(kTextFace);
    TheGlyphCache.PreloadGlyphs(kPreloadedCharacters);
  }
  void TearDown() override {
    TheGlyphCache.Destroy();
    plat::InstallGlyphSource(nullptr, nullptr);
    MovieTest::TearDown();
  }
  // Where caption `text` on `line` shows on the screen: a pixel inside its first glyph.
  static int TextX(int text) { return (640 - 8 * static_cast<int>(std::strlen(MovieCaptionTexts[text]))) / 2 + 3; }
  static int LineY(int line) { return 408 + 16 * line + 5; }
};

TEST_F(MovieCaptionTest, StreamPathCaptionsFollowTheirClockInABandOfFortyRows) {
  vyktest::WriteFile(folder_ + "/movies/09map1.avi", vyktest::ReadFile(kFixtures + "msvideo1.avi"));
  PlayMovie("movies\\09MAP1.AVI", 0);  // the upper-case name finds the lower-case cue list
  EXPECT_EQ(MoviePlayer.cueIndex, 0);
  FillSurface(BackBuffer, 0x1234);
  ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 2);  // starts the caption clock
  EXPECT_EQ(MoviePlayer.captionFrame, 1);
  EXPECT_EQ(Pixel(BackBuffer, 320, 420), 0);       // the band is black
  EXPECT_EQ(Pixel(BackBuffer, 320, 448), 0x1234);  // and 40 rows high
  EXPECT_EQ(Pixel(BackBuffer, 7, 420), 0x1234);
  EXPECT_EQ(Pixel(BackBuffer, 632, 420), 0x1234);
  // Put the caption clock 271 frames back: the next step (66 ms on) reaches frame 273; cue 0 started at 270
  // and has aged four times.
  MoviePlayer.captionStart -= 66 * 271;
  ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 2);
  EXPECT_EQ(MoviePlayer.captionFrame, 273);
  EXPECT_EQ(MovieCaptionSlots[0].age, 4);
  EXPECT_EQ(Pixel(BackBuffer, TextX(0), LineY(0)), CaptionColour(4, 80, 16));
  EXPECT_EQ(Pixel(BackBuffer, TextX(0) - 5, LineY(0)), 0);
}

TEST_F(MovieCaptionTest, FrameByIndexCaptionsFollowDrawnFramesInABandOfSeventyTwoRows) {
  UseDirectShowMovies = 0;
  vyktest::WriteFile(folder_ + "/movies/03flag.avi", vyktest::ReadFile(kFixtures + "msvideo1.avi"));
  PlayMovie("movies\\03Flag.avi", 0);
  EXPECT_EQ(MoviePlayer.cueIndex, 20);
  MoviePlayer.captionFrame = 40;
  FillSurface(BackBuffer, 0x1234);
  // Three frames drawn at the same moment (the same movie frame): the captions advance three frames.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 2);
  EXPECT_EQ(MoviePlayer.captionFrame, 43);
  EXPECT_EQ(Pixel(BackBuffer, TextX(9), LineY(0)), CaptionColour(2, 70, 16));  // started at 40, drawn at 2
  EXPECT_EQ(Pixel(BackBuffer, TextX(10), LineY(1)), 0);                        // started at 42, drawn at 0
  EXPECT_EQ(MovieCaptionSlots[0].age, 3);
  for (int y : {448, 470, 479}) EXPECT_EQ(Pixel(BackBuffer, 320, y), 0) << y;  // blacked out to the bottom
  EXPECT_EQ(Pixel(BackBuffer, 7, 479), 0x1234);
}

// ---- bad input and failures ----

TEST_F(MovieTest, AFrameLargerThanTheMovieIsCutToTheTarget) {
  for (int path : {1, 0}) {
    UseDirectShowMovies = static_cast<uint8_t>(path);
    PlayMovie("movies\\large.avi", 0);
    FillSurface(BackBuffer, 0x1234);
    ASSERT_EQ(UpdateMovieFrame(BackBuffer, 8, 80), 2) << path;
    if (path == 1) {
      // The stream path shows what the target holds: source column 315 at x 638 and 639, rows to 478.
      EXPECT_EQ(Pixel(BackBuffer, 639, 80), To565Level(0, 0, 0)) << path;
      EXPECT_EQ(Pixel(BackBuffer, 8, 478), To565Level(0, 0, 248)) << path;
    } else {
      // The frame-by-index path cuts it to its 312 x 184 picture.
      EXPECT_EQ(Pixel(BackBuffer, 632, 80), 0x1234) << path;
      EXPECT_EQ(Pixel(BackBuffer, 631, 80), To565Level(0, 0, 0)) << path;
      EXPECT_EQ(Pixel(BackBuffer, 8, 448), 0x1234) << path;
    }
    CloseMovie();
  }
}

TEST_F(MovieTest, DamagedDataEndsTheMovieOnBothPaths) {
  for (int path : {1, 0}) {
    UseDirectShowMovies = static_cast<uint8_t>(path);
    plat::headless::ClearTrace();
    PlayMovie("movies\\damaged.avi", 0);
    int frames = 0;
    while (UpdateMovieFrame(BackBuffer, 8, 80) == 2 && frames < 100) {
      ++frames;
      if (path == 0) plat::Sleep(66);
    }
    EXPECT_LT(frames, 21) << path;
    EXPECT_TRUE(Traced("movie-error")) << path;
    CloseMovie();
  }
}

TEST_F(MovieTest, AStreamThatCannotBeOpenedShowsTheRetryScreenAndGivingUpEndsTheProgram) {
  // The notice names the movie by its whole path, whose length is the checkout's: a program folder inside a
  // folder longer than the notice line makes the line the same wherever the tests run.
  const std::string deep = std::string(60, 'd') + "-the-program-folder";
  auto lines = vyktest::TraceOfErrorExit([&] {
    SetUp();
    ProgramFolder = folder_ + "/" + deep;
    GiveUpRetries();
    PlayMovie("movies\\missing.avi", 0);
  });
  int at = vyktest::FindLine(lines, plat::Cp932ToUtf8("retry-screen ファイル["));
  ASSERT_GE(at, 0);
  EXPECT_NE(
      lines[at].find(plat::Cp932ToUtf8(
          "missing.avi]の | 再生に失敗しました |  | リトライは左クリック、終了する場合は右クリックしてください")),
      std::string::npos)
      << lines[at];
  // The movie as the game names it, not the host path it was looked for at.
  EXPECT_EQ(lines[at], plat::Cp932ToUtf8("retry-screen ファイル[movies\\missing.avi]の | 再生に失敗しました |  | "
                                         "リトライは左クリック、終了する場合は右クリックしてください"));
  EXPECT_EQ(lines.back(), "exit 1");
}

TEST_F(MovieTest, NoMovieEngineIsTheMovieFailureExit) {
  auto lines = vyktest::TraceOfErrorExit([&] {
    SetUp();
    plat::headless::InjectFault("movie-engine");
    PlayMovie("movies\\msvideo1.avi", 0);
  });
  int at = vyktest::FindLine(
      lines, plat::Cp932ToUtf8("msgbox ヴォルネからのお知らせ | ムービーの再生が出来ません。\\n"
                               "Indeo Video及びDirectX Mediaの\\nインストールを行ってください。 -> "));
  EXPECT_GE(at, 0);
  EXPECT_EQ(lines.back(), "exit 1");
}

}  // namespace
