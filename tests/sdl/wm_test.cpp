// The game's window under a real window manager (openbox on the test's own Xvfb): the windowed window fits on
// the screen together with the frame the window manager gives it, the pointer follows the cursor the keys
// move, and the trace says when the window manager minimises the window and when it gives it back. Every wait
// is for what the server shows (a window's geometry and properties, the pointer's place) or for a trace line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/sdl/xserver.h"
#include "tests/support/support.h"

namespace {

using xserver::RunTool;

constexpr const char* kTitle = "The Saga of Vykran";

// The game in a sandbox on a server managed by openbox, standing at its title; its window's id once shown.
class GameUnderWm {
 public:
  explicit GameUnderWm(const char* screen) : x_(screen) {
    if (!x_.Up()) return;
    wm_ = std::make_unique<xserver::WindowManager>(x_.Display());
  }
  ~GameUnderWm() {
    if (pid_ > 0) vyktest::WaitGameOrKill(pid_, 1);
  }
  const xserver::Xvfb& X() const { return x_; }
  const xserver::WindowManager& Wm() const { return *wm_; }
  const std::string& Display() const { return x_.Display(); }
  const std::string& Trace() const { return trace_; }
  const std::string& Window() const { return id_; }

  // Starts the game (on a copy of the demo data set when asked, which has a town to enter) and waits for its
  // title and its window; false (with the reason in *why) when either never came.
  bool Start(bool windowed, std::string* why, bool demo = false) {
    vyktest::WriteFile(box_.disc + "/vyk_win.cd1", "");
    trace_ = box_.root + "/trace.txt";
    std::map<std::string, std::string> env = xserver::SdlEnv(Display());
    if (windowed) env["VYKRAN_WINDOWED"] = "1";
    if (demo) {
      const std::string set = box_.root + "/demo";
      vyktest::ToolResult copied = vyktest::CopyDemoDataSet(set);
      if (copied.exitCode != 0) return *why = "the demo data set is missing: " + copied.err, false;
      env["VYKRAN_HOME"] = set + "/install";
      env["VYKRAN_DRIVES"] = "Q=" + set + "/disc:cdrom";
    }
    pid_ = vyktest::StartGame(box_, "", trace_, {}, env);
    if (pid_ <= 0) return *why = "the game did not start", false;
    if (!vyktest::WaitForTraceLine(trace_, "title saves")) return *why = "the title did not come up", false;
    std::string found;
    if (xserver::Retry([&] {
          return RunTool(Display(), {"xdotool", "search", "--sync", "--onlyvisible", "--name", kTitle}, &found);
        }) != 0) {
      return *why = "the window was never shown", false;
    }
    id_ = found.substr(0, found.find('\n'));
    return true;
  }

  // Ends the game with Alt+F4 and gives its exit code (-1 when it had to be killed).
  int End() {
    xserver::Retry([&] {
      return RunTool(Display(), {"xdotool", "windowactivate", "--sync", id_, "key", "alt+F4"});
    });
    int code = vyktest::WaitGameOrKill(pid_);
    pid_ = -1;
    return code;
  }

  std::string TraceText() const {
    std::string all;
    for (const auto& l : vyktest::ReadTrace(trace_)) all += l + "\n";
    return all + vyktest::ReadFile(trace_ + ".stderr");
  }

 private:
  xserver::Xvfb x_;
  std::unique_ptr<xserver::WindowManager> wm_;
  vyktest::Sandbox box_{"sdl-wm"};
  std::string trace_, id_;
  int pid_ = -1;
};

#define START_UNDER_WM(game, windowed, ...)                                                                    \
  NEED_XVFB((game).X());                                                                                       \
  NEED_WM((game).Wm());                                                                                        \
  {                                                                                                            \
    std::string why;                                                                                           \
    ASSERT_TRUE((game).Start(windowed, &why __VA_OPT__(, ) __VA_ARGS__)) << why << "\n" << (game).TraceText(); \
  }

#define NEED_WM_TOOLS()            \
  NEED_TOOL("xdotool", "xdotool"); \
  NEED_TOOL("xprop", "x11-utils"); \
  NEED_TOOL("xwininfo", "x11-utils")

// The frame the window manager put around a window (_NET_FRAME_EXTENTS: left, right, top, bottom); false
// while it has said nothing.
struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};
bool FrameOf(const std::string& display, const std::string& id, Frame* frame) {
  std::string said;
  if (RunTool(display, {"xprop", "-id", id, "_NET_FRAME_EXTENTS"}, &said) != 0) return false;
  size_t at = said.find(" = ");
  return at != std::string::npos && std::sscanf(said.c_str() + at, " = %d, %d, %d, %d", &frame->left,
                                                &frame->right, &frame->top, &frame->bottom) == 4;
}

// Where the pointer is on the screen.
bool PointerAt(const std::string& display, int* x, int* y) {
  std::string where;
  if (RunTool(display, {"xdotool", "getmouselocation", "--shell"}, &where) != 0) return false;
  size_t ax = where.find("X="), ay = where.find("Y=");
  if (ax == std::string::npos || ay == std::string::npos) return false;
  *x = std::atoi(where.c_str() + ax + 2);
  *y = std::atoi(where.c_str() + ay + 2);
  return true;
}

// The window manager frames the window a while after the game shows it: the windowed window then takes the
// largest whole multiple of the picture that fits on the screen together with that frame, centred there.
// 1280 x 960 has no room for twice the picture and a frame; 1600 x 1200 has.
TEST(SdlUnderWindowManager, AWindowedWindowFitsOnTheScreenTogetherWithItsFrame) {
  NEED_WM_TOOLS();
  struct Case {
    const char* screen;
    int screenW, screenH, wantW, wantH;
    bool fitted;  // made smaller once the frame was known
  };
  for (const Case& c :
       {Case{"1280x960x24", 1280, 960, 640, 480, true}, Case{"1600x1200x24", 1600, 1200, 1280, 960, false}}) {
    SCOPED_TRACE(c.screen);
    GameUnderWm game(c.screen);
    START_UNDER_WM(game, true);
    int x = 0, y = 0, w = 0, h = 0;
    Frame frame;
    // The fit resizes the window first and centres it after: a fitted window has settled once it is centred.
    auto centred = [&] {
      return x == frame.left + (c.screenW - frame.left - frame.right - w) / 2 &&
             y == frame.top + (c.screenH - frame.top - frame.bottom - h) / 2;
    };
    bool settled = vyktest::WaitUntil([&] {
      return xserver::WindowArea(game.Display(), game.Window(), &x, &y, &w, &h) && w == c.wantW && h == c.wantH &&
             FrameOf(game.Display(), game.Window(), &frame) &&
             frame.left + frame.right + frame.top + frame.bottom > 0 && (!c.fitted || centred());
    });
    EXPECT_TRUE(settled) << "the window stands at " << x << "," << y << " " << w << "x" << h << ", frame "
                         << frame.left << " " << frame.right << " " << frame.top << " " << frame.bottom;
    // The frame, and the window inside it, are on the screen.
    EXPECT_GE(x - frame.left, 0);
    EXPECT_GE(y - frame.top, 0);
    EXPECT_LE(x + w + frame.right, c.screenW);
    EXPECT_LE(y + h + frame.bottom, c.screenH);
    if (c.fitted) {
      EXPECT_TRUE(centred()) << "the window stands at " << x << "," << y;
    }
    EXPECT_EQ(game.End(), 0) << game.TraceText();
    std::vector<std::string> lines = vyktest::ReadTrace(game.Trace());
    EXPECT_GE(vyktest::FindLine(lines, "sdl-window 1280x960 windowed"), 0) << game.TraceText();
    const std::string fit = "sdl-window-fitted " + std::to_string(c.wantW) + "x" + std::to_string(c.wantH) +
                            " frame " + std::to_string(frame.top) + " " + std::to_string(frame.left) + " " +
                            std::to_string(frame.bottom) + " " + std::to_string(frame.right);
    EXPECT_EQ(vyktest::FindLine(lines, fit) >= 0, c.fitted) << game.TraceText();
    EXPECT_EQ(vyktest::FindLine(lines, "sdl-window-fitted") >= 0, c.fitted) << game.TraceText();
  }
}

// Ctrl with an arrow moves the game's cursor, and the pointer goes with it whenever the window has the focus,
// also from outside a windowed window. Held, the keys take the cursor to the picture's last column the keys reach
// (632) and its last row (479): the pointer stands on the middle of that picture pixel. In the town the cursor is
// confined to the columns 8 to 630, and the pointer with it: it stops on column 630.
TEST(SdlUnderWindowManager, ThePointerFollowsTheCursorTheKeysMove) {
  NEED_WM_TOOLS();
  struct Case {
    bool windowed;
    int scale;  // of the picture in the window on a 1280 x 960 screen
    bool town;  // New Game chosen first
    int lastColumn;
  };
  for (const Case& c : {Case{true, 1, false, 632}, Case{false, 2, false, 632}, Case{true, 1, true, 630},
                        Case{false, 2, true, 630}}) {
    SCOPED_TRACE(std::string(c.windowed ? "windowed" : "full screen") + (c.town ? ", in the town" : ""));
    GameUnderWm game("1280x960x24");
    START_UNDER_WM(game, c.windowed, c.town);
    int x = 0, y = 0, w = 0, h = 0;
    // The window manager gives the window the focus, and a windowed one its final size and place: the fit
    // resizes it first and centres it after, so a window of the final size may still stand where it opened.
    std::string focus;
    Frame frame;
    ASSERT_TRUE(vyktest::WaitUntil([&] {
      if (!xserver::WindowArea(game.Display(), game.Window(), &x, &y, &w, &h) || w != 640 * c.scale) return false;
      if (c.windowed && !(FrameOf(game.Display(), game.Window(), &frame) &&
                          x == frame.left + (1280 - frame.left - frame.right - w) / 2 &&
                          y == frame.top + (960 - frame.top - frame.bottom - h) / 2))
        return false;
      return RunTool(game.Display(), {"xdotool", "getwindowfocus"}, &focus) == 0 &&
             focus.substr(0, focus.find('\n')) == game.Window();
    })) << "focus "
        << focus << ", window " << game.Window() << " " << w << "x" << h << " at " << x << "," << y;
    if (c.town) {
      // New Game, clicked on the title; the town confines the cursor once its map is loaded. The title takes
      // no click while it fades in: the click is made again until the title has taken one.
      const std::string atX = std::to_string(x + 250 * c.scale), atY = std::to_string(y + 290 * c.scale);
      ASSERT_TRUE(vyktest::WaitUntil([&] {
        RunTool(game.Display(), {"xdotool", "mousemove", atX, atY, "click", "1"});
        return vyktest::WaitForTraceLine(game.Trace(), "title new game", 1);
      })) << game.TraceText();
      ASSERT_TRUE(vyktest::WaitForTraceLine(game.Trace(), "map-load FL00_S01")) << game.TraceText();
    }
    // The pointer stands in the screen's corner: outside a windowed window, inside a full-screen one.
    ASSERT_EQ(RunTool(game.Display(), {"xdotool", "mousemove", "5", "5"}), 0);
    const int wantX = x + c.lastColumn * c.scale + c.scale / 2, wantY = y + 479 * c.scale + c.scale / 2;
    int px = -1, py = -1;
    auto holdUntil = [&](const char* keys, auto reached) {
      RunTool(game.Display(), {"xdotool", "keydown", keys});
      bool ok = vyktest::WaitUntil([&] { return PointerAt(game.Display(), &px, &py) && reached(); });
      RunTool(game.Display(), {"xdotool", "keyup", keys});
      return ok;
    };
    EXPECT_TRUE(holdUntil("ctrl+Right", [&] { return px == wantX; })) << px << "," << py;
    EXPECT_TRUE(holdUntil("ctrl+Down", [&] { return py == wantY; })) << px << "," << py;
    ASSERT_TRUE(PointerAt(game.Display(), &px, &py));
    EXPECT_EQ(px, wantX);
    EXPECT_EQ(py, wantY);
    EXPECT_EQ(game.End(), 0) << game.TraceText();
  }
}

// The window manager minimises the window (its iconify) and gives it back (activating it again): the window
// leaves the screen and comes back, and the trace says minimise, then restore, once each.
TEST(SdlUnderWindowManager, TheTraceSaysRestoreWhenTheWindowManagerGivesTheWindowBack) {
  NEED_WM_TOOLS();
  for (bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    GameUnderWm game("1280x960x24");
    START_UNDER_WM(game, windowed);
    std::string info;
    auto mapState = [&](const char* state) {
      return vyktest::WaitUntil([&] {
        return RunTool(game.Display(), {"xwininfo", "-id", game.Window()}, &info) == 0 &&
               info.find(std::string("Map State: ") + state) != std::string::npos;
      });
    };
    ASSERT_TRUE(mapState("IsViewable")) << info;
    ASSERT_EQ(RunTool(game.Display(), {"xdotool", "windowminimize", game.Window()}), 0);
    EXPECT_TRUE(mapState("IsUnMapped")) << info;
    EXPECT_TRUE(vyktest::WaitForTraceLine(game.Trace(), "minimise")) << game.TraceText();
    ASSERT_EQ(RunTool(game.Display(), {"xdotool", "windowactivate", game.Window()}), 0);
    EXPECT_TRUE(mapState("IsViewable")) << info;
    EXPECT_TRUE(vyktest::WaitForTraceLine(game.Trace(), "restore")) << game.TraceText();
    EXPECT_EQ(game.End(), 0) << game.TraceText();
    std::vector<std::string> lines = vyktest::ReadTrace(game.Trace());
    const int minimised = vyktest::FindLine(lines, "minimise");
    const int restored = vyktest::FindLine(lines, "restore");
    EXPECT_GE(minimised, 0) << game.TraceText();
    EXPECT_GT(restored, minimised) << game.TraceText();
    EXPECT_EQ(vyktest::FindLine(lines, "minimise", minimised + 1), -1) << game.TraceText();
    EXPECT_EQ(vyktest::FindLine(lines, "restore", restored + 1), -1) << game.TraceText();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "exit 0") << game.TraceText();
  }
}

}  // namespace
