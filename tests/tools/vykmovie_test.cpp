// vykmovie: a fixture movie played headless through the game's start-up and movie player, in mode 0 on the
// primary surface, its frame snapped and its sound captured.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/image.h"
#include "platform/text.h"
#include "tests/support/support.h"

namespace {

const std::string kFixtures = std::string(VYK_SOURCE_DIR) + "/tests/sound/movies/";

TEST(VykMovie, PlaysAFixtureFullScreenWithItsSound) {
  vyktest::Sandbox box("vykmovie");
  vyktest::WriteFile(box.install + "/msvideo1_pcm.avi", vyktest::ReadFile(kFixtures + "msvideo1_pcm.avi"));
  std::string snap = box.root + "/frame.png", wav = box.root + "/sound.wav";
  // The clock starts at 1,000 ms: frame 8 of 15 a second is on the screen from 1,533 to 1,600 ms.
  vyktest::RunResult r = vyktest::RunProgram(VYK_MOVIE_BINARY, box, "at ms 1560 snap " + snap + "\n",
                                             {box.install + "/msvideo1_pcm.avi"}, {{"VYKRAN_AUDIO_CAPTURE", wav}});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_GE(vyktest::FindLine(r.trace,
                              "movie-open " + box.install + "\\msvideo1_pcm.avi 312x184 21 frames 15/1 fps sound"),
            0);
  EXPECT_GE(vyktest::FindLine(r.trace, "movie-end"), 0);
  EXPECT_GE(vyktest::FindLine(r.trace, "vykmovie frames 21"), 0);

  plat::Picture shot;
  ASSERT_TRUE(plat::ReadPng(snap, &shot));
  ASSERT_EQ(shot.width, 640);
  auto at = [&](int x, int y, int ch) { return shot.rgba[(static_cast<size_t>(y) * 640 + x) * 4 + ch]; };
  // Frame 8 doubled at (8, 80): top-left red 64, bottom-left blue; the rows between and the border black.
  EXPECT_NEAR(at(8 + 80, 80 + 80, 0), 66, 9);
  EXPECT_EQ(at(8 + 80, 80 + 80, 2), 0);
  EXPECT_GT(at(8 + 80, 80 + 300, 2), 240);
  EXPECT_EQ(at(8 + 80, 81 + 300, 2), 0);
  EXPECT_EQ(at(4, 200, 2), 0);
  EXPECT_EQ(at(320, 60, 0), 0);

  // The sound: the WAV holds the mix; a sine at an eighth of full scale is in it.
  std::string bytes = vyktest::ReadFile(wav);
  ASSERT_GT(bytes.size(), 44u + 4u * 22050);
  int peak = 0;
  for (size_t i = 44; i + 1 < 44 + 4u * 22050; i += 2)
    peak = std::max(peak, std::abs(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                        static_cast<uint8_t>(bytes[i + 1]) << 8)));
  EXPECT_GT(peak, 3500);
}

// A relative path with a folder plays like an absolute one, on both paths (the frame-by-index path paced by
// the clock: each of its 21 frames once).
TEST(VykMovie, PlaysAMovieNamedByARelativePathWithAFolder) {
  vyktest::Sandbox box("vykmovie-relative");
  vyktest::MakeDirs(box.install + "/movies");
  vyktest::WriteFile(box.install + "/movies/msvideo1.avi", vyktest::ReadFile(kFixtures + "msvideo1.avi"));
  std::string relative =
      std::filesystem::relative(box.install + "/movies/msvideo1.avi", std::filesystem::current_path()).string();
  ASSERT_EQ(relative.front() == '/', false);
  ASSERT_NE(relative.find('/'), std::string::npos);
  for (const char* how : {"stream", "--frame-by-index"}) {
    std::vector<std::string> args{relative};
    if (std::string(how) != "stream") args.insert(args.begin(), how);
    vyktest::RunResult r = vyktest::RunProgram(VYK_MOVIE_BINARY, box, "", args);
    ASSERT_EQ(r.exitCode, 0) << how << r.stderrText;
    EXPECT_LT(vyktest::FindLine(r.trace, "retry-screen"), 0) << how;
    EXPECT_GE(vyktest::FindLine(r.trace, "vykmovie frames 21"), 0) << how;
  }
}

// A movie that cannot be played is one line on standard error naming the file whole (also in a folder whose
// path is longer than a notice line), and status 1: no retry screen, no window.
TEST(VykMovie, AMissingOrBrokenMovieIsOneErrorLineAndStatus1) {
  vyktest::Sandbox box("vykmovie-bad");
  const std::string folder = box.install + "/a-program-folder-whose-name-alone-is-longer-than-the-notice-can-show";
  vyktest::MakeDirs(folder);
  vyktest::WriteFile(folder + "/text.avi", "not a movie at all\n");
  vyktest::WriteFile(folder + "/empty.avi", "");
  const std::string movie = vyktest::ReadFile(kFixtures + "msvideo1.avi");
  vyktest::WriteFile(folder + "/header.avi", movie.substr(0, 64));
  struct Case {
    std::string file, why;
  } cases[] = {
      {folder + "/none.avi", "no such file"},
      {box.install + "/no-such-folder/none.avi", "no such file"},
      {folder + "/text.avi", "not a movie the player can show"},
      {folder + "/empty.avi", "not a movie the player can show"},
      {folder + "/header.avi", "not a movie the player can show"},
  };
  for (const Case& c : cases) {
    for (const char* how : {"stream", "--frame-by-index"}) {
      std::vector<std::string> args{c.file};
      if (std::string(how) != "stream") args.insert(args.begin(), how);
      vyktest::RunResult r = vyktest::RunProgram(VYK_MOVIE_BINARY, box, "", args);
      EXPECT_EQ(r.exitCode, 1) << c.file << " " << how;
      EXPECT_EQ(r.stderrText, "vykmovie: " + c.file + ": " + c.why + "\n") << how;
      EXPECT_LT(vyktest::FindLine(r.trace, "retry-screen"), 0) << c.file << " " << how;
      EXPECT_LT(vyktest::FindLine(r.trace, "window-created"), 0) << c.file << " " << how;
    }
  }
}

}  // namespace
