// Single instance by window class: a local socket per user and class. Only a peer of the same user is
// answered; a socket left by a crashed run is recognised (nobody accepts on it) and replaced. Requests are
// served side by side, so an idle client cannot keep the others waiting.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/window.h"

namespace plat {
namespace {

// How long a claim waits for another start's claim to end.
constexpr int kClaimLockWaitMs = 5000;

std::atomic<bool> g_raisePending{false};
std::string* g_claimedSocket = nullptr;  // unlinked at exit; never freed (the listener may still run)
std::atomic<int> g_listener{-1};         // the claimed socket's descriptor

// A folder we may keep the socket in: a real folder (not a link), ours, and one we can write to.
bool FolderIsOurs(const std::string& folder, bool makePrivate) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if (makePrivate && (st.st_mode & 0077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

// Says once per run which folder holds the socket when it is not the usual one.
void SayFolder(const std::string& folder, const char* why) {
  static std::atomic<bool> said{false};
  if (said.exchange(true)) return;
  Trace("instance-folder %s (%s)", folder.c_str(), why);
  std::fprintf(stderr, "Vykran: the single-instance socket is in %s (%s)\n", folder.c_str(), why);
}

// $XDG_RUNTIME_DIR when it is a folder of ours we may write to; otherwise a private folder of our own under
// $TMPDIR (or /tmp): "vykran-UID", or when that is taken by somebody else or is no folder, the first of
// "vykran-UID-1" to "vykran-UID-9" that is ours or can be made. Every start of this user walks the same
// names, so all of them meet in one folder.
std::string SocketFolder() {
  const char* why = nullptr;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    if (FolderIsOurs(run, false)) return run;
    why = "XDG_RUNTIME_DIR cannot be used";
  }
  std::string base = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') base = tmp;
  std::string stem = base + "/vykran-" + std::to_string(geteuid());
  for (int n = 0; n < 10; ++n) {
    std::string folder = n == 0 ? stem : stem + "-" + std::to_string(n);
    mkdir(folder.c_str(), 0700);
    if (!FolderIsOurs(folder, true)) {
      why = "the usual folders cannot be used";
      continue;
    }
    if (why) SayFolder(folder, why);
    return folder;
  }
  return {};
}

std::string SocketPath(const char* className) {
  std::string folder = SocketFolder();
  if (folder.empty()) return {};
  std::string name = "vykran-";
  for (const char* p = className; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      name += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      name += hex;
    }
  }
  std::string path = folder + "/" + name + ".sock";
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return {};
  return path;
}

int Connect(const std::string& path) {
  if (path.empty()) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// Sends one request line and waits for the answer line.
bool Request(const char* className, const char* word) {
  int fd = Connect(SocketPath(className));
  if (fd < 0) return false;
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  bool ok = PeerIsUs(fd);
  if (ok) {
    std::string line = std::string(word) + "\n";
    ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    char answer[8] = {};
    ok = ok && read(fd, answer, sizeof answer - 1) > 0 && std::strncmp(answer, "ok", 2) == 0;
  }
  close(fd);
  return ok;
}

// One client's request: its line so far and when it must have come.
struct Client {
  int fd;
  int64_t deadline;  // NowMs() when it is dropped
  std::string line;
};

// Answers a request line; false when the line is not whole yet.
bool Answer(Client& c) {
  size_t end = c.line.find('\n');
  if (end == std::string::npos && c.line.size() < 31) return false;
  std::string word = c.line.substr(0, end);
  if (word.rfind("raise", 0) == 0) {
    g_raisePending = true;
  } else if (word.rfind("close", 0) == 0) {
    PostEvent(Event{EventType::Close});
  }
  (void)!send(c.fd, "ok\n", 3, MSG_NOSIGNAL | MSG_DONTWAIT);
  return true;
}

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Serves every client at once: an idle one only holds its own place, dropped after 2 s (and the oldest
// when kMaxClients wait), so it never keeps another from its answer.
void Serve(int listener) {
  constexpr size_t kMaxClients = 32;
  constexpr int64_t kPatienceMs = 2000;
  std::vector<Client> clients;
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({listener, POLLIN, 0});
    for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
    int64_t now = NowMs();
    int wait = -1;
    for (const Client& c : clients) {
      int64_t left = c.deadline - now;
      int ms = left < 0 ? 0 : static_cast<int>(left) + 1;
      if (wait < 0 || ms < wait) wait = ms;
    }
    int ready = poll(fds.data(), fds.size(), wait);
    if (ready < 0 && errno != EINTR) return;
    now = NowMs();
    std::vector<Client> kept;
    for (size_t i = 0; i < clients.size(); ++i) {
      Client& c = clients[i];
      bool done = false;
      if (ready > 0 && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[32];
        ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
          c.line.append(buf, static_cast<size_t>(n));
          done = Answer(c);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          done = true;
        }
      }
      if (!done && now >= c.deadline) done = true;
      if (done) {
        close(c.fd);
      } else {
        kept.push_back(std::move(c));
      }
    }
    clients = std::move(kept);
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0 && !PeerIsUs(fd)) {
        close(fd);
      } else if (fd >= 0) {
        if (clients.size() >= kMaxClients) {
          close(clients.front().fd);
          clients.erase(clients.begin());
        }
        clients.push_back({fd, now + kPatienceMs, {}});
      } else if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED && errno != EMFILE &&
                 errno != ENFILE) {
        return;
      }
    }
  }
}

void UnlinkClaimedSocket() {
  if (g_claimedSocket) unlink(g_claimedSocket->c_str());
}

}  // namespace

namespace detail {
void CloseInstanceSocketInChild() {
  const int fd = g_listener.load();
  if (fd >= 0) close(fd);
}

void ApplyPendingRaise() {
  if (!g_raisePending.exchange(false)) return;
  Trace("raise");
  ShowMainWindow();
  PostEvent(Event{EventType::ActivateApp, 1});
  PostEvent(Event{EventType::Paint});
}
}  // namespace detail

namespace {

// Whether the process has ended (a zombie has: it only waits for its parent to collect it).
bool ProcessEnded(pid_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "re");
  if (!f) return true;
  char line[512] = {};
  size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  const char* close = std::strrchr(line, ')');  // the name in brackets may hold anything
  return !close || (close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X'));
}

// Waits until the process has ended, for ms at most: through a process descriptor where the kernel has them,
// else by looking every 20 ms.
bool WaitForProcessEnd(pid_t pid, int pidfd, int64_t deadline) {
  for (;;) {
    int64_t left = deadline - NowMs();
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      int r = poll(&p, 1, left < 0 ? 0 : static_cast<int>(left));
      if (r > 0) return true;
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) return false;
      pidfd = -1;  // the descriptor cannot be waited on: look instead
    }
    if (ProcessEnded(pid)) return true;
    if (left <= 0) return false;
    timespec step{0, (left < 20 ? left : 20) * 1000000L};
    nanosleep(&step, nullptr);
  }
}

}  // namespace

CloseOutcome CloseRunningWindow(const char* className, uint32_t waitMs) {
  // The clock counts whole milliseconds, the part of one already gone uncounted: one more keeps the wait from
  // ever falling short of what was asked.
  int64_t deadline = NowMs() + waitMs + 1;
  int fd = Connect(SocketPath(className));
  if (fd < 0) return CloseOutcome::NotRunning;
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid() || cred.pid <= 0) {
    close(fd);
    return CloseOutcome::NotRunning;  // nobody of ours holds the class
  }
  // The process is held by its descriptor before it is asked: once it answers, the descriptor is surely
  // that process's, whichever process later takes its number.
#ifdef SYS_pidfd_open
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, cred.pid, 0));
#else
  int pidfd = -1;
#endif
  int64_t answerBy = NowMs() + 2000;
  if (answerBy > deadline) answerBy = deadline;
  bool sent = write(fd, "close\n", 6) == 6;
  char answer[8] = {};
  size_t got = 0;
  while (sent && got < sizeof answer - 1 && !std::memchr(answer, '\n', got)) {
    int64_t left = answerBy - NowMs();
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, left < 0 ? 0 : static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    ssize_t n = r > 0 ? read(fd, answer + got, sizeof answer - 1 - got) : -1;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bool answered = sent && std::strncmp(answer, "ok", 2) == 0;
  close(fd);
  CloseOutcome outcome = CloseOutcome::NoAnswer;
  if (answered) {
    bool ended = WaitForProcessEnd(cred.pid, pidfd, deadline);
    outcome = ended ? CloseOutcome::Closed : CloseOutcome::StillRunning;
  }
  if (pidfd >= 0) close(pidfd);
  const char* how = outcome == CloseOutcome::Closed ? "closed" : answered ? "still-running" : "no-answer";
  Trace("close-request %s %s", className, how);
  return outcome;
}

bool WindowClassRunning(const char* className) { return Request(className, "ping"); }
bool WindowClassHeld(const char* className) {
  int fd = Connect(SocketPath(className));
  if (fd < 0) return false;
  bool ours = PeerIsUs(fd);
  close(fd);
  return ours;
}
bool RaiseRunningWindow(const char* className) { return Request(className, "raise"); }
bool AskRunningWindowToClose(const char* className) { return Request(className, "close"); }

bool ClaimWindowClass(const char* className, bool* lockHeld) {
  if (lockHeld) *lockHeld = false;
  if (g_claimedSocket) return true;
  std::string path = SocketPath(className);
  if (path.empty()) return false;
  // The lock keeps two programs starting at once from both claiming the class.
  std::string lockPath = path + ".lock";
  // Another start holds it only for the moment of its own claim: one that keeps it longer (stopped, or not
  // a game at all) is waited for a bounded time, then this claim fails.
  int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  const int locked = lockFd >= 0 ? detail::LockWithin(lockFd, kClaimLockWaitMs) : errno;
  if (locked != 0) {
    if (lockHeld) *lockHeld = locked == EWOULDBLOCK;
    if (lockFd >= 0) close(lockFd);
    return false;
  }
  bool claimed = false;
  int probe = Connect(path);
  if (probe >= 0) {
    close(probe);  // somebody answers: the class is taken
  } else {
    unlink(path.c_str());  // nobody listens: a stale socket from an earlier run
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    mode_t old = umask(0177);
    bool bound = listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    umask(old);
    if (bound && listen(listener, 64) == 0) {
      g_claimedSocket = new std::string(path);
      g_listener = listener;
      std::atexit(UnlinkClaimedSocket);
      std::thread(Serve, listener).detach();
      claimed = true;
    } else if (listener >= 0) {
      close(listener);
    }
  }
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return claimed;
}

}  // namespace plat
