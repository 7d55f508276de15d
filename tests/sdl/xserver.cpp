// The X server helpers of the display tests (tests/sdl/xserver.h).
#include "tests/sdl/xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "tests/support/support.h"

// Drives X programs as child processes and turns their text or image output into values a test can
// check. One-shot tools pass through RunTool, which starts them with SpawnOn, waits for the end
// and reads their output back from a temporary file. The server and the window manager run on as
// children owned by their objects, whose destructors end and reap them. The server must be up
// first, since its display string is what the other helpers connect with.
extern char** environ;

namespace xserver {

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

namespace {

// Starts a program on the display, with this process's environment but for the variables given (DISPLAY among
// them); its standard input is empty, its standard output goes to outPath. The process id, or -1.
pid_t SpawnOn(const std::string& display, std::vector<std::string> args, const std::string& outPath,
              std::map<std::string, std::string> env = {}) {
  // Set last, so it wins over a DISPLAY in the caller's map.
  env["DISPLAY"] = display;
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // An inherited variable is dropped when the map names it, so the child does not see two values
    // for one name.
    if (!eq || !env.count(std::string(*e, static_cast<size_t>(eq - *e)))) envStrings.push_back(*e);
  }
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp, argv;
  // Pointers are taken only once envStrings is complete: growing it later could move the strings
  // and leave them dangling.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace

int RunTool(const std::string& display, std::vector<std::string> args, std::string* out, int timeoutSeconds) {
  std::string outPath = vyktest::MakeTempDir("tool") + "/out";
  // The waitpid below has no limit of its own, so the timeout program bounds the run. A missing
  // tool therefore comes back as timeout's exit code 127, not as -1.
  args.insert(args.begin(), {"timeout", std::to_string(timeoutSeconds)});
  pid_t pid = SpawnOn(display, std::move(args), outPath);
  if (pid <= 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // Read only after the child has ended, when its output is complete; a failing tool's output is
  // handed over too.
  if (out) *out = vyktest::ReadFile(outPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Xvfb::Xvfb(const char* screen) {
  if (!OnPath("Xvfb")) {
    why_ = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = "no pipe";
    return;
  }
  // The write end stays open across the spawn, so its number can be passed as text; Xvfb picks a
  // free display and writes its number there.
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // With this copy still open, a server that died early would give no end of file, and the loop
  // would sit out its poll timeout.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The number may come in pieces: reading goes on to the newline, end of file or ten seconds of
  // silence.
  while (pid_ > 0 && poll(&p, 1, 10000) > 0) {
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  // After a timeout the child may still be running; pid_ keeps it for the destructor.
  if (number.empty()) {
    why_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  // The guard matters: kill with -1 would signal every process this one may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

WindowManager::WindowManager(const std::string& display) {
  if (!OnPath("openbox")) {
    why_ = "openbox is not installed (Debian package openbox)";
    return;
  }
  // A home of its own: the window manager reads no settings but its stock ones, and writes nowhere else.
  const std::string home = vyktest::MakeTempDir("openbox");
  pid_ = SpawnOn(display, {"openbox"}, "/dev/null", {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}});
  if (pid_ <= 0) {
    why_ = "openbox did not start";
    return;
  }
  // A window manager that follows the desktop's conventions names its own check window on the root window
  // once it manages the screen.
  up_ = vyktest::WaitUntil([&] {
    std::string check;
    // xprop can succeed without the property being set, so the reply must also hold a window id.
    return RunTool(display, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &check) == 0 &&
           check.find("window id #") != std::string::npos;
  });
  if (!up_) why_ = "openbox did not take the screen";
}

WindowManager::~WindowManager() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

namespace {

uint32_t Be32(const std::string& s, size_t at) {
  // Through unsigned char, or a byte of 0xFF would sign-extend and flood the higher bits.
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace

// Fills *shot only after the checks pass; on false it keeps its earlier contents.
bool TakeShot(const std::string& display, Shot* shot) {
  std::string data;
  if (RunTool(display, {"xwd", "-root", "-silent"}, &data) != 0 || data.size() < 100) return false;
  uint32_t headerSize = Be32(data, 0);
  uint32_t width = Be32(data, 16), height = Be32(data, 20);
  uint32_t byteOrder = Be32(data, 28), bitsPerPixel = Be32(data, 44), bytesPerLine = Be32(data, 48);
  uint32_t redMask = Be32(data, 56), greenMask = Be32(data, 60), blueMask = Be32(data, 64);
  uint32_t colours = Be32(data, 76);
  if (bitsPerPixel != 32) return false;
  // Pixels follow the header and a colour table of 12 bytes an entry: a header of 107 and 256
  // colours put them at 3179.
  size_t pixels = headerSize + static_cast<size_t>(colours) * 12;
  if (data.size() < pixels + static_cast<size_t>(bytesPerLine) * height) return false;
  auto component = [](uint32_t value, uint32_t mask) {
    // __builtin_ctz is undefined for zero. Mask 0x00FF00 gives shift 8, so 0x123456 yields 0x34.
    if (!mask) return 0u;
    int shift = __builtin_ctz(mask);
    return (value & mask) >> shift;
  };
  shot->width = static_cast<int>(width);
  shot->height = static_cast<int>(height);
  shot->rgb.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are bytesPerLine apart, which may be more than width * 4.
      const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + pixels +
                               static_cast<size_t>(y) * bytesPerLine + x * 4;
      // Order 0 is least significant byte first: 56 34 12 00 reads as 0x123456.
      uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                                  : (static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
      shot->rgb[static_cast<size_t>(y) * width + x] =
          component(v, redMask) << 16 | component(v, greenMask) << 8 | component(v, blueMask);
    }
  }
  return true;
}

bool WaitForPixel(const std::string& display, int x, int y, uint32_t rgb, Shot* shot) {
  // The pixel is read only from a successful shot; At checks no bounds, so x and y must lie inside
  // the screen.
  return vyktest::WaitUntil([&] { return TakeShot(display, shot) && shot->At(x, y) == rgb; });
}

std::string FindWindowNamed(const std::string& display, const std::string& name) {
  // With the quotes, "Game" does not match a window titled "Game 2".
  std::string quoted = "\"" + name + "\"";
  for (int i = 0; i < 100; ++i) {
    std::string tree;
    RunTool(display, {"xwininfo", "-root", "-tree"}, &tree);
    size_t at = tree.find(quoted);
    if (at != std::string::npos) {
      // The id stands before the title on the same line, so the search restarts at the line's
      // beginning.
      size_t line = tree.rfind('\n', at);
      line = line == std::string::npos ? 0 : line + 1;
      size_t idStart = tree.find("0x", line);
      if (idStart != std::string::npos && idStart < at) {
        return tree.substr(idStart, tree.find(' ', idStart) - idStart);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return "";
}

bool WindowArea(const std::string& display, const std::string& id, int* x, int* y, int* w, int* h) {
  std::string info;
  if (RunTool(display, {"xwininfo", "-id", id}, &info) != 0) return false;
  auto field = [&](const char* name, int* value) {
    size_t at = info.find(name);
    if (at == std::string::npos) return false;
    *value = std::atoi(info.c_str() + at + std::strlen(name));
    return true;
  };
  // A window that is not viewable fails before any output is written; a missing field can leave
  // the earlier ones filled.
  return info.find("Map State: IsViewable") != std::string::npos && field("Absolute upper-left X:", x) &&
         field("Absolute upper-left Y:", y) && field("Width:", w) && field("Height:", h);
}

std::map<std::string, std::string> SdlEnv(const std::string& display) {
  return {{"VYKRAN_PLATFORM", "sdl"},
          {"DISPLAY", display},
          {"SDL_VIDEODRIVER", "x11"},
          {"SDL_AUDIODRIVER", "disk"},
          {"SDL_DISKAUDIOFILE", "/dev/null"}};
}

}  // namespace xserver
