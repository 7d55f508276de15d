// The single instance with real processes: a burst of starts, a start that claims late, a socket clogged by
// idle clients, and socket folders that cannot be used. Each leaves exactly one game running.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/window.h"
#include "tests/support/support.h"

namespace {

using vyktest::FindLine;
using vyktest::Sandbox;

// A game that stays until it is asked to close (or two minutes pass).
const char* kStays = "pace real\nat ms 120000 key alt+F4 down\n";

struct Game {
  int pid = -1;
  std::string trace;
  int exitCode = -1;  // -1 while it runs
};

class InstanceTest : public ::testing::Test {
 protected:
  Sandbox box{"inst"};
  std::map<std::string, std::string> env_;  // the socket folders' variables of every start

  void SetUp() override { vyktest::WriteFile(box.disc + "/vyk_win.cd1", ""); }
  void TearDown() override {
    for (Game& g : games_) {
      if (g.exitCode == -1 && g.pid > 0) {
        kill(g.pid, SIGKILL);
        vyktest::WaitGame(g.pid);
      }
    }
  }
  Game& Start() {
    Game g;
    g.trace = box.root + "/game" + std::to_string(games_.size()) + ".txt";
    g.pid = vyktest::StartGame(box, kStays, g.trace, {}, env_);
    EXPECT_GT(g.pid, 0);
    games_.push_back(g);
    return games_.back();
  }
  // Collects the games that ended, waiting until `ended` of them did or the seconds pass.
  int Reap(size_t ended, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      size_t done = 0;
      for (Game& g : games_) {
        if (g.exitCode == -1) {
          int status = 0;
          if (waitpid(g.pid, &status, WNOHANG) == g.pid) {
            g.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          }
        }
        done += g.exitCode != -1;
      }
      if (done >= ended || std::chrono::steady_clock::now() >= until) return static_cast<int>(done);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  static bool WaitForLine(const std::string& trace, const std::string& prefix,
                          double seconds = vyktest::kPatienceSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (FindLine(vyktest::ReadTrace(trace), prefix) < 0) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  std::vector<Game*> Running() {
    std::vector<Game*> out;
    for (Game& g : games_) {
      if (g.exitCode == -1) out.push_back(&g);
    }
    return out;
  }
  // Asks the one game left to close, as the fix-up program does, and checks that it leaves in order.
  void CloseTheSurvivor() {
    std::vector<Game*> left = Running();
    ASSERT_EQ(left.size(), 1u);
    std::map<std::string, std::string> saved;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      if (const char* v = std::getenv(name)) saved[name] = v;
      std::string value = env_.count(name) ? env_[name] : name == std::string("TMPDIR") ? "" : box.runtime;
      if (value.empty()) {
        unsetenv(name);
      } else {
        setenv(name, value.c_str(), 1);
      }
    }
    EXPECT_TRUE(plat::AskRunningWindowToClose("Sorrel"));
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      if (saved.count(name)) {
        setenv(name, saved[name].c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    Reap(games_.size(), vyktest::kPatienceSeconds);
    EXPECT_EQ(left[0]->exitCode, 0);
    EXPECT_EQ(vyktest::ReadTrace(left[0]->trace).back(), "exit 0");
  }
  // Every game but one ended by itself with code 0; the one left was raised by them.
  void ExpectOneStays(double seconds) {
    Reap(games_.size() - 1, seconds);
    std::vector<Game*> left = Running();
    ASSERT_EQ(left.size(), 1u) << "games still running";
    for (const Game& g : games_) {
      if (&g != left[0]) {
        EXPECT_EQ(g.exitCode, 0) << g.trace;
      }
    }
    EXPECT_TRUE(WaitForLine(left[0]->trace, "raise", 30));
  }
  std::vector<Game> games_;
};

TEST_F(InstanceTest, OfABurstOfTwentyStartsExactlyOneStays) {
  games_.reserve(20);
  for (int i = 0; i < 20; ++i) Start();
  ExpectOneStays(120);
  CloseTheSurvivor();
}

// Both starts pass the check before either claims (the claim's lock is held meanwhile): the one that claims
// second raises the other and ends.
TEST_F(InstanceTest, AStartThatClaimsSecondRaisesTheFirstAndEnds) {
  games_.reserve(2);
  int lock = open((box.runtime + "/vykran-Sorrel.sock.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  Game& a = Start();
  Game& b = Start();
  bool bothWindows = WaitForLine(a.trace, "window-created") && WaitForLine(b.trace, "window-created");
  flock(lock, LOCK_UN);
  close(lock);
  ASSERT_TRUE(bothWindows);
  ExpectOneStays(vyktest::kPatienceSeconds);
  CloseTheSurvivor();
}

// Idle clients of the same user connect and say nothing: the next start is still answered at once.
TEST_F(InstanceTest, IdleClientsDoNotKeepTheNextStartFromItsAnswer) {
  games_.reserve(2);
  Game& first = Start();
  ASSERT_TRUE(WaitForLine(first.trace, "title saves 0"));
  std::vector<int> idle;
  for (int i = 0; i < 8; ++i) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, (box.runtime + "/vykran-Sorrel.sock").c_str(), sizeof addr.sun_path - 1);
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    idle.push_back(fd);
  }
  Start();
  ExpectOneStays(vyktest::kPatienceSeconds);
  for (int fd : idle) close(fd);
  CloseTheSurvivor();
}

// A socket folder that cannot be used is left for a private folder of our own, and the game says so; every
// start of the user meets in that folder.
TEST_F(InstanceTest, AnUnusableSocketFolderFallsBackToAPrivateOne) {
  struct Case {
    const char* name;
    bool xdg;  // XDG_RUNTIME_DIR names the sandbox's folder "xdg"
    void (*make)(const std::string& xdg, const std::string& usual);  // spoils the folders
    const char* expected;                                            // the folder used, under $TMPDIR
    int needs;  // 0: any user; 1: root (to hand a folder to another user); 2: not root
  };
  const std::string uid = std::to_string(geteuid());
  const Case cases[] = {
      {"XDG_RUNTIME_DIR cannot be written", true,
       [](const std::string& xdg, const std::string&) { chmod(xdg.c_str(), 0500); }, "", 2},
      {"XDG_RUNTIME_DIR belongs to another user", true,
       [](const std::string& xdg, const std::string&) { (void)!chown(xdg.c_str(), 65534, 65534); }, "", 1},
      {"the usual folder belongs to another user", false,
       [](const std::string&, const std::string& usual) {
         mkdir(usual.c_str(), 0700);
         (void)!chown(usual.c_str(), 65534, 65534);
       },
       "-1", 1},
      {"the usual folder is a link to a folder of ours", false,
       [](const std::string&, const std::string& usual) {
         std::filesystem::create_directories(usual + ".elsewhere");
         (void)!symlink((usual + ".elsewhere").c_str(), usual.c_str());
       },
       "-1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.needs == 1 && geteuid() != 0) || (c.needs == 2 && geteuid() == 0)) {
      std::printf("skipped \"%s\": %s\n", c.name,
                  c.needs == 1 ? "only root can hand a folder to another user" : "root may write to any folder");
      continue;
    }
    Sandbox caseBox("fold");
    box = caseBox;
    vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
    const std::string tmp = box.root + "/t", xdg = box.root + "/xdg";
    std::filesystem::create_directories(tmp);
    std::filesystem::create_directories(xdg);
    chmod(xdg.c_str(), 0700);
    const std::string usual = tmp + "/vykran-" + uid, expected = usual + c.expected;
    c.make(xdg, usual);
    env_ = {{"TMPDIR", tmp}, {"XDG_RUNTIME_DIR", c.xdg ? xdg : ""}};
    games_.clear();
    games_.reserve(2);
    Game& first = Start();
    ASSERT_TRUE(WaitForLine(first.trace, "title saves 0"));
    std::vector<std::string> trace = vyktest::ReadTrace(first.trace);
    int said = FindLine(trace, "instance-folder " + expected + " (");
    EXPECT_GE(said, 0) << "the game says which folder it uses";
    struct stat st;
    EXPECT_EQ(lstat((expected + "/vykran-Sorrel.sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is private";
    Start();
    ExpectOneStays(vyktest::kPatienceSeconds);
    CloseTheSurvivor();
  }
}

// A program of the same user holds the socket and never answers (a game that hangs, or not a game at all): a
// start that cannot claim the class does not run beside it but ends, and says why.
TEST_F(InstanceTest, AStartThatFindsTheClassHeldButUnansweredEnds) {
  const std::string path = box.runtime + "/vykran-Sorrel.sock";
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 64), 0);  // connections wait in the backlog; nobody accepts or answers them
  games_.reserve(1);
  Game& g = Start();
  EXPECT_EQ(Reap(1, vyktest::kPatienceSeconds), 1) << "the start still runs";
  EXPECT_EQ(g.exitCode, 1) << "it cannot tell whether a game runs";
  std::vector<std::string> trace = vyktest::ReadTrace(g.trace);
  EXPECT_GE(FindLine(trace, "instance-held"), 0);
  EXPECT_LT(FindLine(trace, "title"), 0) << "it never reached the title";
  EXPECT_NE(vyktest::ReadFile(g.trace + ".stderr").find("does not answer"), std::string::npos);
  close(listener);
}

// Another program keeps the claim's lock (a start stopped in the middle of its claim): a start that cannot
// claim the class after its tries cannot tell whether a game runs, so it ends with the error status and says
// why, rather than run unguarded.
TEST_F(InstanceTest, AStartThatFindsTheClaimLockKeptEnds) {
  const std::string lockPath = box.runtime + "/vykran-Sorrel.sock.lock";
  int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  games_.reserve(1);
  Game& g = Start();
  EXPECT_EQ(Reap(1, 90), 1) << "the start still runs";
  EXPECT_EQ(g.exitCode, 1);
  std::vector<std::string> trace = vyktest::ReadTrace(g.trace);
  EXPECT_GE(FindLine(trace, "instance-lock-held"), 0);
  EXPECT_LT(FindLine(trace, "instance-unguarded"), 0);
  EXPECT_LT(FindLine(trace, "title"), 0) << "it never reached the title";
  EXPECT_NE(vyktest::ReadFile(g.trace + ".stderr").find("single-instance lock"), std::string::npos);
  close(lock);
}

// With no folder that can hold the socket at all (a $TMPDIR whose socket path is too long for a socket), the
// game still runs, and says that it runs without the check.
TEST_F(InstanceTest, NoSocketAtAllIsSaidAndTheGameRuns) {
  std::string tmp = box.root + "/" + std::string(100, 't');
  std::filesystem::create_directories(tmp);
  env_ = {{"TMPDIR", tmp}, {"XDG_RUNTIME_DIR", ""}};
  games_.reserve(1);
  Game& g = Start();
  ASSERT_TRUE(WaitForLine(g.trace, "title saves 0"));
  EXPECT_GE(FindLine(vyktest::ReadTrace(g.trace), "instance-unguarded"), 0);
}

}  // namespace
