// What the tests on a real X server share: a private Xvfb, a window manager on it, the X tools run against it,
// the screen read back through xwd, and the game's windows found by name. A test without a server or tool it
// needs is skipped with the reason.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace xserver {

// True when the program is on PATH.
bool OnPath(const char* program);

// Runs a program to its end with DISPLAY set; returns its exit code (or -1), its output in *out.
int RunTool(const std::string& display, std::vector<std::string> args, std::string* out = nullptr,
            int timeoutSeconds = 20);

// A private X server for one test.
class Xvfb {
 public:
  explicit Xvfb(const char* screen);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool Up() const { return !display_.empty(); }
  const std::string& Why() const { return why_; }
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::string why_;
};

// A window manager (openbox, with its stock settings) on a server: up once it has named itself on the root
// window, so that every window mapped from then on is framed and managed by it.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool Up() const { return up_; }
  const std::string& Why() const { return why_; }

 private:
  int pid_ = -1;
  bool up_ = false;
  std::string why_;
};

#define NEED_XVFB(server) \
  if (!(server).Up()) GTEST_SKIP() << "skipped: " << (server).Why()
#define NEED_WM(manager) \
  if (!(manager).Up()) GTEST_SKIP() << "skipped: " << (manager).Why()
#define NEED_TOOL(name, package) \
  if (!xserver::OnPath(name)) GTEST_SKIP() << "skipped: " name " is not installed (Debian package " package ")"

// The root window's picture through xwd: a 24-bit image, read pixel by pixel.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
bool TakeShot(const std::string& display, Shot* shot);
// Takes shots until the pixel shows the colour (the platform thread draws in its own time).
bool WaitForPixel(const std::string& display, int x, int y, uint32_t rgb, Shot* shot);

// A window is found as soon as it exists but takes the focus only once it is mapped: tries again a while.
template <class F>
int Retry(F attempt) {
  int code = -1;
  for (int i = 0; i < 25 && code != 0; ++i) {
    if (i) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    code = attempt();
  }
  return code;
}

// The id of the top-level window with exactly this name (its UTF-8 title), waiting for it to appear.
std::string FindWindowNamed(const std::string& display, const std::string& name);
// The geometry of a window from xwininfo: its place on the screen and its size; false when it is not shown.
bool WindowArea(const std::string& display, const std::string& id, int* x, int* y, int* w, int* h);

// The environment of the game on the server: SDL's X11 video, and SDL's disk driver, which plays at a device's
// pace into nothing (a sound device, without a sound card).
std::map<std::string, std::string> SdlEnv(const std::string& display);

}  // namespace xserver
