// The close request of the single-instance service with real processes: the holder of the class is asked to
// close, and the request waits until its process has ended, for as long as it was told at most.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/system.h"
#include "platform/window.h"
#include "tests/support/support.h"

namespace {

using Clock = std::chrono::steady_clock;

class CloseRequest : public ::testing::Test {
 protected:
  vyktest::Sandbox box{"close"};
  int holder = -1;

  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    setenv("XDG_RUNTIME_DIR", box.runtime.c_str(), 1);
  }
  void TearDown() override {
    if (holder > 0 && waitpid(holder, nullptr, WNOHANG) == 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
  }
  // Starts a holder of "Sorrel" that ends lingerMs after a close request (-1: never) and waits for its claim.
  void StartHolder(int lingerMs) {
    holder = vyktest::StartProgram(VYK_HOLDER_BINARY, box, "", box.root + "/holder.txt",
                                   {"Sorrel", std::to_string(lingerMs)});
    ASSERT_GT(holder, 0);
    auto until = Clock::now() + std::chrono::seconds(20);
    while (!plat::WindowClassRunning("Sorrel")) {
      ASSERT_LT(Clock::now(), until) << "the holder never claimed the class";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool HolderEnded() { return waitpid(holder, nullptr, WNOHANG) == holder; }
};

TEST_F(CloseRequest, WaitsUntilTheHolderHasEndedAndNoLonger) {
  struct Case {
    const char* name;
    int lingerMs;  // the holder's time from the request to its end (-1: never)
    uint32_t waitMs;
    plat::CloseOutcome outcome;
  };
  const Case cases[] = {
      {"ends at once", 0, 5000, plat::CloseOutcome::Closed},
      {"ends within the wait", 400, 5000, plat::CloseOutcome::Closed},
      {"never ends", -1, 600, plat::CloseOutcome::StillRunning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartHolder(c.lingerMs);
    auto start = Clock::now();
    EXPECT_EQ(plat::CloseRunningWindow("Sorrel", c.waitMs), c.outcome);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (c.outcome == plat::CloseOutcome::Closed) {
      EXPECT_GE(ms, c.lingerMs) << "it came back before the holder had ended";
      EXPECT_TRUE(HolderEnded());
    } else {
      EXPECT_GE(ms, c.waitMs) << "the wait was cut short";
      EXPECT_FALSE(HolderEnded());
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      // Its socket is left behind, but nobody answers on it: a stale socket is no running game.
      EXPECT_EQ(plat::CloseRunningWindow("Sorrel", 1000), plat::CloseOutcome::NotRunning);
    }
    holder = -1;
  }
}

TEST_F(CloseRequest, NobodyToCloseAndAHolderThatDoesNotAnswer) {
  EXPECT_EQ(plat::CloseRunningWindow("Sorrel", 1000), plat::CloseOutcome::NotRunning);
  StartHolder(0);
  // A stopped holder still holds the class (the connection is taken in), but nobody answers.
  ASSERT_TRUE(vyktest::StopProgram(holder));
  auto start = Clock::now();
  EXPECT_EQ(plat::CloseRunningWindow("Sorrel", 10000), plat::CloseOutcome::NoAnswer);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  EXPECT_GE(ms, 2000) << "an answer is waited for 2 s";
  EXPECT_LT(ms, 9000) << "a holder that does not answer is not waited for to the end";
  kill(holder, SIGCONT);
}

}  // namespace
