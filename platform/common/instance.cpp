// Single instance by window class: a local socket per user and class. Only a peer of the same user is
// answered; a socket left by a crashed run is recognised (nobody accepts on it) and replaced.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/window.h"

namespace plat {
namespace {

std::atomic<bool> g_raisePending{false};
std::string* g_claimedSocket = nullptr;  // unlinked at exit; never freed (the listener may still run)

std::string SocketFolder() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    struct stat st;
    if (stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) return run;
  }
  std::string folder = "/tmp/vykran-" + std::to_string(geteuid());
  mkdir(folder.c_str(), 0700);
  struct stat st;
  // The folder must be ours, a real folder and private; otherwise nothing is trusted there.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
  if ((st.st_mode & 0077) != 0) chmod(folder.c_str(), 0700);
  return folder;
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

void Serve(int listener) {
  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (PeerIsUs(fd)) {
      timeval tv{2, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      char buf[32] = {};
      ssize_t n = read(fd, buf, sizeof buf - 1);
      if (n > 0) {
        if (std::strncmp(buf, "raise", 5) == 0) {
          g_raisePending = true;
        } else if (std::strncmp(buf, "close", 5) == 0) {
          PostEvent(Event{EventType::Close});
        }
        (void)!write(fd, "ok\n", 3);
      }
    }
    close(fd);
  }
}

void UnlinkClaimedSocket() {
  if (g_claimedSocket) unlink(g_claimedSocket->c_str());
}

}  // namespace

namespace detail {
void ApplyPendingRaise() {
  if (!g_raisePending.exchange(false)) return;
  Trace("raise");
  ShowMainWindow();
  PostEvent(Event{EventType::ActivateApp, 1});
  PostEvent(Event{EventType::Paint});
}
}  // namespace detail

bool WindowClassRunning(const char* className) { return Request(className, "ping"); }
bool RaiseRunningWindow(const char* className) { return Request(className, "raise"); }
bool AskRunningWindowToClose(const char* className) { return Request(className, "close"); }

bool ClaimWindowClass(const char* className) {
  if (g_claimedSocket) return true;
  std::string path = SocketPath(className);
  if (path.empty()) return false;
  // The lock keeps two programs starting at once from both claiming the class.
  std::string lockPath = path + ".lock";
  int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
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
    if (bound && listen(listener, 4) == 0) {
      g_claimedSocket = new std::string(path);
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
