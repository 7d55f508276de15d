// The movie engine (FFmpeg and the libraries it brings) is loaded by the first movie opened, not at the start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/movie.h"

namespace {

bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

// In a child process, so that no other test's movie has loaded the engine before. The exit code says which
// step failed.
TEST(MovieEngine, FFmpegIsLoadedByTheFirstMovieOpenedAndNotBefore) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (Mapped("libavcodec") || Mapped("libvykmovieav")) _exit(1);
    plat::MovieInfo none = plat::GetMovieInfo(nullptr);  // a call without a movie loads nothing
    if (none.width != 0 || Mapped("libavcodec")) _exit(2);
    if (plat::OpenMovie("missing.avi") != nullptr) _exit(3);
    if (!Mapped("libvykmovieav") || !Mapped("libavcodec")) _exit(4);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
