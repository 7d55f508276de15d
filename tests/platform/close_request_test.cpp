// The close request of the single-instance service with real processes: the holder of the class is asked to
// close, and the request waits until its process has ended, for as long as it was told at most.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    ASSERT_TRUE(vyktest::WaitUntil([] { return plat::WindowClassRunning("Sorrel"); }))
        << "the holder never claimed the class";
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
  // A wait long enough that a busy machine cannot stretch the 2 s for an answer to its end.
  EXPECT_EQ(plat::CloseRunningWindow("Sorrel", 60000), plat::CloseOutcome::NoAnswer);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  EXPECT_GE(ms, 2000) << "an answer is waited for 2 s";
  EXPECT_LT(ms, 50000) << "a holder that does not answer is not waited for to the end";
  kill(holder, SIGCONT);
}

// A close request counts only between programs of one user, both ways. Acting as another user takes root.
constexpr uid_t kOtherUser = 65534;

sockaddr_un SocketAddress(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  return addr;
}

// The holder of the class answers no request of another user's program: the connection is closed unanswered,
// and the holder runs on.
TEST_F(CloseRequest, TheHolderAnswersNoOtherUsersRequest) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user takes root";
  StartHolder(0);
  // The folder and the socket are opened to all, so that only the holder's own check stands in the way.
  const std::string path = box.runtime + "/vykran-Sorrel.sock";
  ASSERT_EQ(chmod(box.runtime.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // 0: connected, and the holder closed the connection without an answer.
    if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(2);
    // 6: a folder above the sandbox is closed to other users, so no other user's program can be here.
    if (access(box.runtime.c_str(), X_OK) != 0 && errno == EACCES) _exit(6);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = SocketAddress(path);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
    (void)!send(fd, "close\n", 6, MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) _exit(4);
    char answer[8] = {};
    _exit(read(fd, answer, sizeof answer - 1) > 0 ? 5 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 6) GTEST_SKIP() << "another user cannot reach " << box.runtime;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no other user, 3: no connection, 4: left waiting, 5: answered";
  EXPECT_TRUE(plat::WindowClassRunning("Sorrel")) << "the holder still runs and answers its own user";
  EXPECT_FALSE(HolderEnded());
}

// Setup asks only a holder of its own user to close: another user's program in the socket's place is no
// running game, and it is sent nothing.
TEST_F(CloseRequest, NoOtherUsersProgramIsAskedToClose) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user takes root";
  const std::string path = box.runtime + "/vykran-Sorrel.sock";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // Bound here, listening as the other user (a connection carries the user of the listener's listen()):
    // ends 7 when it is asked to close, else stays until it is killed.
    close(ready[0]);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = SocketAddress(path);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(2);
    if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0 || listen(fd, 8) != 0) _exit(3);
    (void)!write(ready[1], "r", 1);
    for (;;) {
      int client = accept(fd, nullptr, nullptr);
      char line[16] = {};
      if (client >= 0 && read(client, line, sizeof line - 1) > 0 && std::strncmp(line, "close", 5) == 0) {
        (void)!write(client, "ok\n", 3);
        _exit(7);
      }
      if (client >= 0) close(client);
    }
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other user's program did not listen";
  close(ready[0]);
  EXPECT_EQ(plat::CloseRunningWindow("Sorrel", 3000), plat::CloseOutcome::NotRunning);
  kill(other, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFSIGNALED(status)) << "it was asked to close (status " << status << ")";
}

}  // namespace
