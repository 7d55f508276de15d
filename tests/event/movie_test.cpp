// The event movies through the real movie player on the headless display: which file a number plays, the
// frames each way of playing shows, Escape, safe mode, and numbers that name no movie.
#include "sound/movie.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/disc.h"
#include "base/program.h"
#include "event/flags.h"
#include "event/scene.h"
#include "gfx/drawqueue.h"
#include "platform/drives.h"
#include "tests/sound/fixture.h"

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
    // A 21-frame movie (15 a second) in the place of movies 1, 3 and 8.
    for (const char* f : {"01Asca.avi", "03Flag.avi", "08Infrn.avi"})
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
