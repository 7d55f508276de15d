// The platform's modules: the movie engine (FFmpeg and the libraries it brings) is loaded by the first movie
// opened, the SDL backend by the first call that needs SDL, neither at the start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/backend.h"
#include "platform/movie.h"

namespace {

bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

// Each in a child process, so that no other test has loaded a module before. The exit code says which step
// failed.
int InAChild(int (*steps)()) {
  const pid_t child = fork();
  if (child == 0) _exit(steps());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(Modules, FFmpegIsLoadedByTheFirstMovieOpenedAndNotBefore) {
  EXPECT_EQ(InAChild([] {
              if (Mapped("libavcodec") || Mapped("libvykmovieav")) return 1;
              plat::MovieInfo none = plat::GetMovieInfo(nullptr);  // a call without a movie loads nothing
              if (none.width != 0 || Mapped("libavcodec")) return 2;
              if (plat::OpenMovie("missing.avi") != nullptr) return 3;
              if (!Mapped("libvykmovieav") || !Mapped("libavcodec")) return 4;
              return 0;
            }),
            0);
}

// Whether a sound device opens or not, the call has loaded SDL.
TEST(Modules, SdlIsLoadedByTheFirstCallThatNeedsItAndNotBefore) {
  EXPECT_EQ(InAChild([] {
              if (Mapped("libSDL2") || Mapped("libvyksdl")) return 1;
              uint32_t lead = 0;
              if (plat::detail::OpenSdlAudio(22050, 2, &lead)) plat::detail::CloseSdlAudio();
              if (!Mapped("libvyksdl") || !Mapped("libSDL2")) return 2;
              return 0;
            }),
            0);
}

}  // namespace
