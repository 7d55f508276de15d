// The event movies through the real movie player on the headless display: which file a number plays, the
// frames each way of playing shows, the tails of movies 1 and 2, Escape, safe mode, and numbers that name no
// movie.
#include "sound/movie.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/disc.h"
#include "base/program.h"
#include "event/flags.h"
#include "event/scene.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/fade.h"
#include "platform/drives.h"
#include "platform/image.h"
#include "tests/sound/fixture.h"
#include "tests/support/scoped_swap.h"
#include "ui/window.h"

namespace {

const std::string kFixtures = std::string(VYK_SOURCE_DIR) + "/tests/sound/movies/";

class EventMovieTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    UseDirectShowMovies = 1;
    MovieOpen = 0;
    disc_ = vyktest::MakeTempDir("movie-disc");
    vyktest::MakeDirs(disc_ + "/maps");
    // A 21-frame movie (15 a second) in the place of movies 1, 2, 3 and 8.
    for (const char* f : {"01Asca.avi", "02Asura.avi", "03Flag.avi", "08Infrn.avi"})
      vyktest::WriteFile(disc_ + "/maps/" + f, vyktest::ReadFile(kFixtures + "cinepak.avi"));
    plat::ClearDrives();
    plat::SetDrive('q', disc_, plat::kDriveCdrom);
    InitDriveTable(&Drives);
    DiscRoot = "q:\\";
    SafeMode = 0;
    ClearDrawQueue();
    plat::headless::ClearTrace();
  }
  void TearDown() override {
    SafeMode = 0;
    plat::ClearDrives();
    SoundTest::TearDown();
  }
  // Plays the movie of the number; the screen presents it took.
  static uint32_t Play(int32_t number) {
    FlagBankC[255] = static_cast<uint8_t>(number);
    const uint32_t before = plat::headless::Presents();
    PlayEventMovie();
    return plat::headless::Presents() - before;
  }
  static int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& l : plat::headless::TraceLines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  std::string disc_;
};

TEST_F(EventMovieTest, TheTableNamesTwelveFiles) {
  EXPECT_STREQ(EventMovieFile(1), "01Asca.avi");
  EXPECT_STREQ(EventMovieFile(8), "08Infrn.avi");
  EXPECT_STREQ(EventMovieFile(12), "12Vs2.avi");
  EXPECT_EQ(EventMovieFile(0), nullptr);
  EXPECT_EQ(EventMovieFile(13), nullptr);
}

// Each way of playing: the frames it presents (the first present shows the field as it was), and the number
// set back to 0.
TEST_F(EventMovieTest, EachWayOfPlayingShowsItsFrames) {
  struct Case {
    int32_t number;
    uint32_t presents;
  } cases[] = {
      {3, 1 + 21},        // each frame on black
      {1, 1 + 21 + 127},  // then the tail: the last picture out, the field in
      {8, 1 + 24 + 21},   // 24 frames of the screen fading before the movie runs; its 21 frames fade in
  };
  for (const Case& c : cases) {
    plat::headless::ClearTrace();
    EXPECT_EQ(Play(c.number), c.presents) << c.number;
    EXPECT_EQ(FlagBankC[255], 0) << c.number;
    EXPECT_EQ(Count("movie-open q:\\maps\\" + std::string(EventMovieFile(c.number))), 1) << c.number;
    EXPECT_EQ(MovieOpen, 0) << c.number;
  }
}

// Movie 3's frames are shown doubled at (8, 80) on black: the bottom quadrants of the fixture are blue and
// white.
TEST_F(EventMovieTest, APlainMovieIsShownDoubledOnBlack) {
  Play(3);
  plat::Picture screen;
  ASSERT_TRUE(plat::headless::CaptureScreen(&screen));
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * screen.width + x) * 4;
    return std::array<int, 3>{screen.rgba[i], screen.rgba[i + 1], screen.rgba[i + 2]};
  };
  EXPECT_EQ(at(4, 40), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(at(600, 60), (std::array<int, 3>{0, 0, 0})) << "black above the movie";
  const std::array<int, 3> white = at(8 + 2 * 300, 80 + 2 * 110), blue = at(8 + 2 * 6, 80 + 2 * 110);
  EXPECT_GT(white[0], 200);
  EXPECT_GT(white[2], 200);
  EXPECT_LT(blue[0], 16);
  EXPECT_GT(blue[2], 200);
}

// The levels the movie's last picture is blended over black with, as the movie player gets them.
std::vector<int> CrossFadeLevels;
SurfaceCrossFadeRoutine ShownCrossFade = nullptr;
void RecordCrossFade(Surface picture, Surface destination, int px, int py, int dx, int dy, int level) {
  CrossFadeLevels.push_back(level);
  ShownCrossFade(picture, destination, px, py, dx, dy, level);
}

// Counts the window tree's update passes.
class UpdateCounter : public Window {
 public:
  explicit UpdateCounter(Window* parent) : Window(parent, 70, 0, 0, WindowState::Shown) {}
  void Update() override { ++updates; }
  int updates = 0;
};

// The tails of movies 1 and 2, the 127 frames after their 21: for 64 frames the last picture fades out over
// black, each level from 31 down to 0 for two frames, while the field stays dark; for 63 more the field (here
// all red) fades in, in the rows the doubled movie leaves free (rows 0 to 79, 400 to 479, the odd rows
// between), at levels 31 down to 1 for two frames each and 0 in the last: the red a frame shows is 31 less
// its level. Movie 1 runs the window tree's update in every frame, movie 2 never.
TEST_F(EventMovieTest, TheTailsOfMoviesOneAndTwoFadeThePictureOutAndTheFieldIn) {
  std::vector<int> pictureLevels;
  for (int level = 31; level >= 0; --level) pictureLevels.insert(pictureLevels.end(), 2, level);
  // The frame shown (1 the field as it was, 2 to 22 the movie, 23 to 149 the tail) and the red of the free rows
  // in it (5 bits).
  constexpr uint32_t kLastFrame = 149;
  const struct {
    uint32_t frame;
    int red;
  } shots[] = {{23, 0}, {50, 0},   {86, 0},   {87, 0},   {88, 0},   {89, 1},   {90, 1},
               {91, 2}, {117, 15}, {118, 15}, {119, 16}, {147, 30}, {148, 30}, {149, 31}};
  for (int32_t number : {1, 2}) {
    SCOPED_TRACE(number);
    const uint16_t red = PixelFormat == 15 ? 0x7C00 : 0xF800;
    ASSERT_EQ(LockFrame(), 1);
    for (int i = 0; i < kBackBufferWidth * kBackBufferHeight; ++i) BackBufferPixels[i] = red;
    UnlockFrame();
    CreateWindowRoot(nullptr);
    auto* counter = new UpdateCounter(WindowRoot);
    auto shotFile = [&](uint32_t frame) {
      return disc_ + "/tail" + std::to_string(number) + "-" + std::to_string(frame) + ".png";
    };
    std::string script;
    const uint32_t base = plat::headless::Presents();
    for (const auto& s : shots) {
      // The last frame is taken from the screen once the movie has ended.
      if (s.frame < kLastFrame) {
        script += "at frame " + std::to_string(base + s.frame) + " snap " + shotFile(s.frame) + "\n";
      }
    }
    ASSERT_TRUE(plat::headless::LoadScript(script, nullptr));
    CrossFadeLevels.clear();
    SelectBlendRoutines();  // the routine of the display's format, not the one that picks it at its first call
    ShownCrossFade = SurfaceCrossFade;
    const uint32_t presents = [&] {
      vyktest::ScopedSwap fade(SurfaceCrossFade, RecordCrossFade);
      return Play(number);
    }();
    EXPECT_EQ(presents, kLastFrame);
    EXPECT_EQ(CrossFadeLevels, pictureLevels);
    if (number == 1) {
      EXPECT_GE(counter->updates, 148);
    } else {
      EXPECT_EQ(counter->updates, 0);
    }
    DestroyWindowRoot();
    for (const auto& s : shots) {
      SCOPED_TRACE(s.frame);
      plat::Picture shot;
      if (s.frame < kLastFrame) {
        ASSERT_TRUE(plat::ReadPng(shotFile(s.frame), &shot));
      } else {
        ASSERT_TRUE(plat::headless::CaptureScreen(&shot));
      }
      ASSERT_EQ(shot.width, 640);
      auto redAt = [&](int x, int y) { return shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4] >> 3; };
      EXPECT_EQ(redAt(320, 40), s.red) << "the top rows";
      EXPECT_EQ(redAt(320, 81), s.red) << "an odd row of the movie's";
      EXPECT_EQ(redAt(320, 450), s.red) << "the bottom rows";
      if (s.frame > 86) {
        EXPECT_EQ(redAt(320, 82), 0) << "an even row of the movie's stays black";
      }
    }
  }
}

TEST_F(EventMovieTest, EscapeEndsTheMovieAtOnce) {
  std::string error;
  ASSERT_TRUE(plat::headless::Apply("key ESCAPE down", &error)) << error;
  EXPECT_EQ(Play(3), 1u) << "only the field's own present";
  ASSERT_TRUE(plat::headless::Apply("key ESCAPE up", &error)) << error;
  EXPECT_EQ(FlagBankC[255], 0);
}

// Safe mode and no sound play nothing and keep the number; a number outside 1..12 opens nothing, keeps the
// music and is set back to 0.
TEST_F(EventMovieTest, NothingPlaysInSafeModeOrForNumbersWithoutAMovie) {
  SafeMode = 1;
  EXPECT_EQ(Play(3), 0u);
  EXPECT_EQ(FlagBankC[255], 3);
  SafeMode = 0;
  ASSERT_TRUE(SelectMusicDriver(0));
  Track(7, std::vector<uint8_t>(22050 * 4 * 3, 0));
  PlayBgmTrack(7);
  for (int32_t number : {0, 13, 255}) {
    EXPECT_EQ(Play(number), 0u) << number;
    EXPECT_EQ(FlagBankC[255], 0) << number;
    EXPECT_NE(MusicStreamer.GetStatus().state, 0) << "the music is not stopped";
  }
  EXPECT_EQ(Count("movie-open"), 0);
}

}  // namespace
