// The platform's modules: the movie engine (FFmpeg and the libraries it brings) is loaded by the first movie
// opened, the SDL backend by the first call that needs SDL, neither at the start.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/movie.h"

extern char** environ;

namespace {

bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

// Another test of this program may have loaded a module before: each test runs its steps again in a fresh
// copy of the program that runs only it.
bool InAFreshProgram() { return std::getenv("VYK_MODULES_FRESH") != nullptr; }

int RunFresh(const char* test) {
  std::string filter = std::string("--gtest_filter=Modules.") + test;
  char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
  std::string mark = "VYK_MODULES_FRESH=1";
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(mark.data());
  env.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(Modules, FFmpegIsLoadedByTheFirstMovieOpenedAndNotBefore) {
  if (!InAFreshProgram()) {
    EXPECT_EQ(RunFresh("FFmpegIsLoadedByTheFirstMovieOpenedAndNotBefore"), 0);
    return;
  }
  EXPECT_FALSE(Mapped("libavcodec"));
  EXPECT_FALSE(Mapped("libvykmovieav"));
  EXPECT_EQ(plat::GetMovieInfo(nullptr).width, 0);  // a call without a movie loads nothing
  EXPECT_FALSE(Mapped("libavcodec"));
  EXPECT_EQ(plat::OpenMovie("missing.avi"), nullptr);
  EXPECT_TRUE(Mapped("libvykmovieav"));
  EXPECT_TRUE(Mapped("libavcodec"));
}

// Whether a sound device opens or not, the call has loaded SDL.
TEST(Modules, SdlIsLoadedByTheFirstCallThatNeedsItAndNotBefore) {
  if (!InAFreshProgram()) {
    EXPECT_EQ(RunFresh("SdlIsLoadedByTheFirstCallThatNeedsItAndNotBefore"), 0);
    return;
  }
  EXPECT_FALSE(Mapped("libSDL2"));
  EXPECT_FALSE(Mapped("libvyksdl"));
  uint32_t lead = 0;
  if (plat::detail::OpenSdlAudio(22050, 2, &lead)) plat::detail::CloseSdlAudio();
  EXPECT_TRUE(Mapped("libvyksdl"));
  EXPECT_TRUE(Mapped("libSDL2"));
}

}  // namespace
