// The SDL backend on a real X server (Xvfb): the game's window, Alt+F4, the message box, the picture as the
// server shows it, and the mouse. Each test starts its own server; without Xvfb (or xdotool, xwd) it is
// skipped with the reason.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/sdl/xserver.h"
#include "tests/support/support.h"

extern char** environ;

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

using namespace xserver;

TEST(SdlGame, AltF4EndsTheGameInOrder) {
  NEED_TOOL("xdotool", "xdotool");
  Xvfb x("1280x960x24");
  NEED_XVFB(x);
  vyktest::Sandbox box("sdl-altf4");
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
  std::string trace = box.root + "/trace.txt";
  int pid = vyktest::StartGame(box, "", trace, {}, SdlEnv(x.Display()));
  ASSERT_GT(pid, 0);
  int found = Retry([&] {
    return RunTool(x.Display(), {"xdotool", "search", "--sync", "--onlyvisible", "--name", "The Saga of Vykran",
                                 "windowfocus", "--sync", "key", "alt+F4"});
  });
  int code = vyktest::WaitGameOrKill(pid);
  std::vector<std::string> lines = vyktest::ReadTrace(trace);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_EQ(found, 0) << "the window was not found";
  EXPECT_EQ(code, 0) << all << vyktest::ReadFile(trace + ".stderr");
  EXPECT_GE(vyktest::FindLine(lines, "sdl-window 1280x960 fullscreen"), 0) << all;
  EXPECT_GE(vyktest::FindLine(lines, "window-created Sorrel The Saga of Vykran"), 0) << all;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 0") << all;
}

// Pixels of the square below and right of (x, y) that are not black.
int LitNear(const Shot& shot, int x, int y) {
  int lit = 0;
  for (int dy = 0; dy < 24; ++dy) {
    for (int dx = 0; dx < 24; ++dx) lit += shot.At(x + dx, y + dy) != 0;
  }
  return lit;
}

// On the title (black pictures in the sandbox) the only thing drawn where the mouse is, is the game's own
// cursor: it follows the pointer, the picture twice the size on a 1280 x 960 screen.
TEST(SdlGame, TheTitleDrawsTheGameCursorWhereTheMouseIs) {
  NEED_TOOL("xdotool", "xdotool");
  NEED_TOOL("xwd", "x11-apps");
  Xvfb x("1280x960x24");
  NEED_XVFB(x);
  vyktest::Sandbox box("sdl-cursor");
  box.UseVisibleCursor();
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
  std::string trace = box.root + "/trace.txt";
  int pid = vyktest::StartGame(box, "", trace, {}, SdlEnv(x.Display()));
  ASSERT_GT(pid, 0);
  bool title = vyktest::WaitForTraceLine(trace, "title saves");
  // The game learns where the mouse is from its motion events: the window is on the screen before the
  // pointer moves.
  int shown = Retry([&] {
    return RunTool(x.Display(), {"xdotool", "search", "--sync", "--onlyvisible", "--name", "The Saga of Vykran"});
  });
  // The pointer at a place; true once a shot shows the cursor there and nothing at the other place. A busy
  // machine may map the window late, so every second the pointer steps aside and back again.
  std::string seen;
  auto cursorAt = [&](int wx, int wy, int otherX, int otherY) {
    Shot shot;
    for (int i = 0; i < 50; ++i) {
      if (i % 10 == 0) {
        RunTool(x.Display(), {"xdotool", "mousemove", std::to_string(wx + 2), std::to_string(wy + 2)});
        RunTool(x.Display(), {"xdotool", "mousemove", std::to_string(wx), std::to_string(wy)});
      }
      if (TakeShot(x.Display(), &shot)) {
        int here = LitNear(shot, wx, wy), there = LitNear(shot, otherX, otherY);
        if (here > 20 && there == 0) return true;
        seen = "lit pixels at the pointer " + std::to_string(here) + ", elsewhere " + std::to_string(there);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  bool first = title && cursorAt(400, 300, 900, 700);
  bool second = title && cursorAt(900, 700, 400, 300);
  int ended = Retry([&] {
    return RunTool(x.Display(), {"xdotool", "search", "--sync", "--onlyvisible", "--name", "The Saga of Vykran",
                                 "windowfocus", "--sync", "key", "alt+F4"});
  });
  int code = vyktest::WaitGameOrKill(pid);
  EXPECT_TRUE(title) << "the title did not come up";
  EXPECT_EQ(shown, 0) << "the window did not come up";
  EXPECT_TRUE(first) << "no cursor at the first place: " << seen;
  EXPECT_TRUE(second) << "the cursor did not follow the mouse: " << seen;
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(code, 0);
}

TEST(SdlGame, InsertDiscBoxShowsBeforeTheWindowAndCancelEnds) {
  NEED_TOOL("xdotool", "xdotool");
  NEED_TOOL("xwininfo", "x11-utils");
  Xvfb x("1024x768x24");
  NEED_XVFB(x);
  vyktest::Sandbox box("sdl-nodisc");  // no disc marker: the game asks for its disc
  std::string trace = box.root + "/trace.txt";
  int pid = vyktest::StartGame(box, "", trace, {}, SdlEnv(x.Display()));
  ASSERT_GT(pid, 0);
  // The caption arrives in UTF-8 at the window system, converted from the game's own code page.
  std::string id = FindWindowNamed(x.Display(), U8(u8"ラノヴァからのお知らせ"));
  int found = id.empty() ? -1 : Retry([&] {
    return RunTool(x.Display(), {"xdotool", "windowfocus", "--sync", id, "key", "Escape"});
  });
  int code = vyktest::WaitGameOrKill(pid);
  std::vector<std::string> lines = vyktest::ReadTrace(trace);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_EQ(found, 0) << "the message box was not found";
  EXPECT_EQ(code, 0) << all;
  EXPECT_GE(
      vyktest::FindLine(lines, U8(u8"msgbox ラノヴァからのお知らせ | ラノヴァのＣＤを入れてください。 -> cancel")),
      0)
      << all;
  EXPECT_EQ(vyktest::FindLine(lines, "window-created"), -1) << all;
}

// Whether a top-level window of exactly this name exists on the server now.
bool WindowNamedExists(const std::string& display, const std::string& name) {
  std::string tree;
  RunTool(display, {"xwininfo", "-root", "-tree"}, &tree);
  return tree.find("\"" + name + "\"") != std::string::npos;
}

// A game killed while it asks whether to go on without sound (SDL's dummy sound driver makes no sound, so the
// question comes) leaves nothing behind: the question goes from the screen with it, and the next start takes
// the single-instance socket and reaches its title.
TEST(SdlGame, AGameKilledDuringTheNoSoundQuestionLeavesTheNextStartFree) {
  NEED_TOOL("xdotool", "xdotool");
  NEED_TOOL("xwininfo", "x11-utils");
  Xvfb x("1024x768x24");
  NEED_XVFB(x);
  vyktest::Sandbox box("sdl-killed-box");
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
  const std::string caption = U8(u8"ヴォルネからのお知らせ");
  std::map<std::string, std::string> silent = SdlEnv(x.Display());
  silent["SDL_AUDIODRIVER"] = "dummy";
  std::string firstTrace = box.root + "/first.txt";
  int first = vyktest::StartGame(box, "", firstTrace, {}, silent);
  ASSERT_GT(first, 0);
  std::string id = FindWindowNamed(x.Display(), caption);
  if (id.empty()) vyktest::WaitGameOrKill(first, 1);
  ASSERT_FALSE(id.empty()) << "the question never came\n" << vyktest::ReadFile(firstTrace + ".stderr");
  kill(first, SIGKILL);
  EXPECT_EQ(vyktest::WaitGameOrKill(first), 128 + SIGKILL);
  const bool gone = vyktest::WaitUntil([&] { return !WindowNamedExists(x.Display(), caption); });
  EXPECT_TRUE(gone) << "the question outlived the game";
  if (!gone) RunTool(x.Display(), {"xdotool", "windowkill", id});  // its process goes with its connection
  std::string trace = box.root + "/second.txt";
  int second = vyktest::StartGame(box, "", trace, {}, SdlEnv(x.Display()));
  ASSERT_GT(second, 0);
  bool title = vyktest::WaitForTraceLine(trace, "title saves");
  int ended = title ? Retry([&] {
    return RunTool(x.Display(), {"xdotool", "search", "--sync", "--onlyvisible", "--name", "The Saga of Vykran",
                                 "windowfocus", "--sync", "key", "alt+F4"});
  })
                    : -1;
  int code = vyktest::WaitGameOrKill(second);
  std::vector<std::string> lines = vyktest::ReadTrace(trace);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  all += vyktest::ReadFile(trace + ".stderr");
  EXPECT_TRUE(title) << all;
  EXPECT_EQ(vyktest::FindLine(lines, "instance-held"), -1) << all;
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(code, 0) << all;
}

// The colours inside an area of a shot, counted apart.
size_t ColoursIn(const Shot& shot, int x, int y, int w, int h) {
  std::vector<uint32_t> seen;
  for (int yy = y; yy < y + h && yy < shot.height; ++yy) {
    for (int xx = x; xx < x + w && xx < shot.width; ++xx) {
      uint32_t c = shot.At(xx, yy);
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
  }
  return seen.size();
}

// The fix-up program's one box on a real display: the update's files beside it but no install record, so it
// says the game is not installed. The box is drawn (its text and button on its background, so more than one
// colour inside it), Return answers it, and setup ends with its failure status.
TEST(SdlSetup, TheNotInstalledBoxIsDrawnAndReturnEndsSetupWithItsStatus) {
  NEED_TOOL("xdotool", "xdotool");
  NEED_TOOL("xwininfo", "x11-utils");
  NEED_TOOL("xwd", "x11-apps");
  Xvfb x("1024x768x24");
  NEED_XVFB(x);
  vyktest::Sandbox box("sdl-setup");
  std::string update = box.root + "/update";
  for (const char* name :
       {"Vykran", "VYK_DAT3.HDR", "VYK_DAT3.LIB", "VYK_DAT2.HDR", "VYKRAN.ATC", "VYK_DAT2.LIB"}) {
    vyktest::WriteFile(update + "/" + name, "new");
  }
  std::string setup = update + "/setup";
  vyktest::WriteFile(setup, vyktest::ReadFile(VYK_SETUP_BINARY));
  chmod(setup.c_str(), 0755);
  std::string trace = box.root + "/trace.txt";
  int pid = vyktest::StartProgram(setup, box, "", trace, {}, SdlEnv(x.Display()));
  ASSERT_GT(pid, 0);
  std::string id = FindWindowNamed(x.Display(), U8(u8"ラノヴァ SETUP"));
  int bx = 0, by = 0, bw = 0, bh = 0;
  bool shown = false;
  for (int i = 0; i < 50 && !id.empty() && !shown; ++i) {
    shown = WindowArea(x.Display(), id, &bx, &by, &bw, &bh);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The box draws itself once the server has shown it: shots are taken until it has.
  size_t colours = 0;
  for (int i = 0; i < 50 && shown && colours < 3; ++i) {
    Shot shot;
    if (TakeShot(x.Display(), &shot)) colours = ColoursIn(shot, bx, by, bw, bh);
    if (colours < 3) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  int answered = id.empty() ? -1 : Retry([&] {
    return RunTool(x.Display(), {"xdotool", "windowfocus", "--sync", id, "key", "Return"});
  });
  int code = vyktest::WaitGameOrKill(pid);
  std::vector<std::string> lines = vyktest::ReadTrace(trace);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  all += vyktest::ReadFile(trace + ".stderr");
  ASSERT_FALSE(id.empty()) << "the box was not found\n" << all;
  EXPECT_TRUE(shown) << "the box was never shown";
  EXPECT_GT(bw, 0);
  EXPECT_GT(bh, 0);
  EXPECT_GE(colours, 3u) << "the box at " << bx << "," << by << " " << bw << "x" << bh << " was not drawn";
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(code, 1) << all;
  EXPECT_GE(vyktest::FindLine(lines,
                              U8(u8"msgbox ラノヴァ SETUP | ラノヴァがインストールされていません。 -> ok [stop]")),
            0)
      << all;
  ASSERT_FALSE(lines.empty()) << all;
  EXPECT_EQ(lines.back(), "exit 1") << all;
}

// The backend in a child of this process (forked, so it shares the server; it leaves by _Exit, as what the
// window-system libraries keep for the life of a process is not this test's to free).
template <class F>
[[noreturn]] void InChild(F checks) {
  dup2(2, 1);  // what the checks report reaches the parent's death-test message, which shows only stderr
  checks();
  // A death test's child reports nothing of its own: its failures go to the parent's message here.
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    const ::testing::TestResult* result = test->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result->GetTestPartResult(i);
      if (part.failed()) {
        std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                     part.summary());
      }
    }
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

bool OpenSdlWindow(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  plat::StartupWith(plat::BackendKind::Sdl);
  if (plat::CurrentBackend() != plat::BackendKind::Sdl) return false;
  plat::WindowDesc desc{"SorrelTest", "The Saga of Vykran", true, true};
  if (!plat::CreateMainWindow(desc)) return false;
  plat::ShowMainWindow();
  return true;
}

void ShowHalves(uint16_t left, uint16_t right, bool is565) {
  std::vector<uint16_t> picture(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) picture[y * 640 + x] = x < 320 ? left : right;
  }
  plat::detail::Current().ShowScreen(picture.data(), 640, 480, is565 ? plat::kMasks565 : plat::kMasks555);
}

void ScreenChecks(const std::string& display, const char* path) {
  setenv("VYKRAN_PRESENT", path, 1);
  ASSERT_TRUE(OpenSdlWindow(display));
  Shot shot;
  ShowHalves(0xF800, 0x001F, true);  // 5-6-5 red | blue
  ASSERT_TRUE(WaitForPixel(display, 160, 120, 0xFF0000, &shot)) << "the picture never showed";
  EXPECT_EQ(shot.At(159, 119), 0x000000u);   // the bar just outside the picture's corner
  EXPECT_EQ(shot.At(50, 600), 0x000000u);    // left bar
  EXPECT_EQ(shot.At(1500, 600), 0x000000u);  // right bar
  EXPECT_EQ(shot.At(800, 60), 0x000000u);    // top bar
  EXPECT_EQ(shot.At(799, 600), 0xFF0000u);   // the second copy of picture column 319
  EXPECT_EQ(shot.At(800, 600), 0x0000FFu);   // picture column 320
  EXPECT_EQ(shot.At(1439, 1079), 0x0000FFu);
  EXPECT_EQ(shot.At(1440, 1079), 0x000000u);
  EXPECT_EQ(shot.At(1439, 1080), 0x000000u);
  // A picture that differs in a band of rows (magenta): the band changes on the screen, the rest stays.
  std::vector<uint16_t> banded(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) banded[y * 640 + x] = y >= 200 && y < 210 ? 0xF81F : x < 320 ? 0xF800 : 0x001F;
  }
  plat::detail::Current().ShowScreen(banded.data(), 640, 480, plat::kMasks565);
  ASSERT_TRUE(WaitForPixel(display, 400, 120 + 2 * 205, 0xFF00FF, &shot)) << "the changed rows never showed";
  EXPECT_EQ(shot.At(1439, 120 + 2 * 200), 0xFF00FFu);
  EXPECT_EQ(shot.At(160, 120 + 2 * 210), 0xFF0000u);
  EXPECT_EQ(shot.At(1439, 120 + 2 * 199 + 1), 0x0000FFu);
  EXPECT_EQ(shot.At(50, 120 + 2 * 205), 0x000000u);  // the bar beside the band
  // Two bands far apart in one picture (black): both change, the rows between them stay as they were.
  for (int y : {30, 31, 450}) std::fill_n(banded.begin() + y * 640, 640, uint16_t{0});
  plat::detail::Current().ShowScreen(banded.data(), 640, 480, plat::kMasks565);
  ASSERT_TRUE(WaitForPixel(display, 400, 120 + 2 * 450, 0x000000, &shot)) << "the lower band never showed";
  EXPECT_EQ(shot.At(1439, 120 + 2 * 30), 0x000000u);
  EXPECT_EQ(shot.At(160, 120 + 2 * 31 + 1), 0x000000u);
  EXPECT_EQ(shot.At(400, 120 + 2 * 32), 0xFF0000u);
  EXPECT_EQ(shot.At(1439, 120 + 2 * 449 + 1), 0x0000FFu);
  EXPECT_EQ(shot.At(400, 120 + 2 * 205), 0xFF00FFu);
  // The 5-5-5 layout: green | white.
  ShowHalves(0x03E0, 0x7FFF, false);
  ASSERT_TRUE(WaitForPixel(display, 161, 121, 0x00FF00, &shot));
  EXPECT_EQ(shot.At(1000, 1000), 0xFFFFFFu);
}

void MouseChecks(const std::string& display) {
  ASSERT_TRUE(OpenSdlWindow(display));
  ShowHalves(0, 0, true);
  // Moves the pointer; true once the game's cursor reads the expected picture position. A loaded server may
  // take the window's mapping after the first move, which then reaches no window: each later try moves a pixel
  // off and back, since a move to where the pointer already is makes no event.
  auto moveAndSee = [&](int wx, int wy, int wantX, int wantY) {
    int px = -1, py = -1, tries = 0;
    const bool seen = vyktest::WaitUntil([&] {
      if (tries++ % 25 == 0) {
        if (tries > 1) RunTool(display, {"xdotool", "mousemove", std::to_string(wx + 1), std::to_string(wy)});
        RunTool(display, {"xdotool", "mousemove", std::to_string(wx), std::to_string(wy)});
      }
      plat::GetCursorPosition(&px, &py);
      return px == wantX && py == wantY;
    });
    if (!seen) ADD_FAILURE() << "pointer at " << wx << "," << wy << " reads " << px << "," << py;
    return seen;
  };
  EXPECT_TRUE(moveAndSee(160 + 2 * 100 + 1, 120 + 2 * 50, 100, 50));
  EXPECT_TRUE(moveAndSee(20, 1190, 0, 479));  // in the bars: the picture's nearest edge
  // The game moves the cursor: the pointer goes to the middle of that picture pixel.
  plat::SetCursorPosition(300, 200);
  std::string where;
  EXPECT_TRUE(vyktest::WaitUntil([&] {
    RunTool(display, {"xdotool", "getmouselocation", "--shell"}, &where);
    return where.find("X=761\n") != std::string::npos && where.find("Y=521\n") != std::string::npos;
  })) << where;
  int px = -1, py = -1;
  plat::GetCursorPosition(&px, &py);
  EXPECT_EQ(px, 300);
  EXPECT_EQ(py, 200);
}

// The backend shows a screen image scaled whole and centred: twice the picture fits 1600 x 1200, at (160, 120).
// Both ways to the window (SDL's renderer, the window's own surface) show the same picture.
TEST(SdlInProcess, ScreenImageIsScaledWholeAndCentredWithBlackBars) {
  NEED_TOOL("xwd", "x11-apps");
  for (const char* path : {"renderer", "surface"}) {
    Xvfb x("1600x1200x24");
    NEED_XVFB(x);
    EXPECT_EXIT(InChild([&] { ScreenChecks(x.Display(), path); }), ::testing::ExitedWithCode(0), "") << path;
  }
}

TEST(SdlInProcess, MouseMapsOntoThePictureAndWarpsBack) {
  NEED_TOOL("xdotool", "xdotool");
  Xvfb x("1600x1200x24");
  NEED_XVFB(x);
  EXPECT_EXIT(InChild([&] { MouseChecks(x.Display()); }), ::testing::ExitedWithCode(0), "");
}

// A message box SDL cannot show (no window system for it: SDL's dummy video driver, no display) still tells
// the player: its text on stderr, with SDL's own reason beside it, and the answer that goes no further.
TEST(SdlInProcess, AMessageBoxThatCannotBeShownPrintsSdlsReason) {
  EXPECT_EXIT(InChild([] {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                plat::StartupWith(plat::BackendKind::Sdl);
                ASSERT_EQ(plat::CurrentBackend(), plat::BackendKind::Sdl);
                std::string errPath = vyktest::MakeTempDir("sdlbox") + "/stderr";
                std::fflush(stderr);
                int saved = dup(2);
                int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(fd, 2);
                close(fd);
                plat::BoxAnswer answer = plat::MessageBox("Go on?", "Caption", plat::BoxButtons::YesNo,
                                                          plat::BoxIcon::None, plat::BoxOwner::None);
                std::fflush(stderr);
                dup2(saved, 2);
                close(saved);
                EXPECT_EQ(answer, plat::BoxAnswer::No);
                std::string err = vyktest::ReadFile(errPath);
                const std::string head = "Vykran: Caption: Go on?\n(the message box could not be shown: ";
                ASSERT_EQ(err.compare(0, head.size(), head), 0) << err;
                ASSERT_GT(err.size(), head.size() + 3) << err;
                EXPECT_EQ(err.substr(err.size() - 2), ")\n") << err;
                EXPECT_EQ(err.find("the window system is gone"), std::string::npos) << err;
                EXPECT_EQ(err.find('\n', head.size()), err.size() - 1) << err;
              }),
              ::testing::ExitedWithCode(0), "");
}

// A click whose press and release come together (xdotool click) is seen by the game's next read. Its halves
// leave xdotool 12 ms apart, but a loaded machine can stretch one click past a frame, which the game rightly
// takes for a press released unread: so a few clicks are tried, and the first one seen must be seen once.
void ClickChecks(const std::string& display) {
  ASSERT_TRUE(OpenSdlWindow(display));
  ShowHalves(0, 0, true);
  RunTool(display, {"xdotool", "mousemove", "800", "600"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(plat::KeyIsDown(plat::kKeyLButton));
  bool seen = false;
  for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
    ASSERT_EQ(RunTool(display, {"xdotool", "click", "1"}), 0);
    for (int i = 0; i < 100 && !seen; ++i) {
      seen = plat::KeyIsDown(plat::kKeyLButton);
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_TRUE(seen) << "no click was ever seen";
  // On a loaded machine the release may reach the window a moment after the press: once it is there, the
  // click does not read down again.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(plat::KeyIsDown(plat::kKeyLButton)) << "a click reads down once";
}

TEST(SdlInProcess, AClickWhoseHalvesComeTogetherIsSeen) {
  NEED_TOOL("xdotool", "xdotool");
  Xvfb x("1600x1200x24");
  NEED_XVFB(x);
  EXPECT_EXIT(InChild([&] { ClickChecks(x.Display()); }), ::testing::ExitedWithCode(0), "");
}

// A click made while the program reads no buttons (a screen that waits for none) is gone once the screen has
// been shown twice since: a later screen's wait for a click does not take it for one of its own.
void UnreadClickChecks(const std::string& display) {
  ASSERT_TRUE(OpenSdlWindow(display));
  ASSERT_EQ(plat::OpenDisplay(), plat::kDisplayOk);
  ASSERT_EQ(plat::SetDisplayMode(640, 480, 16), plat::kDisplayOk);
  plat::Surface primary = plat::kNoSurface;
  ASSERT_EQ(plat::CreatePrimarySurface(&primary), plat::kDisplayOk);
  RunTool(display, {"xdotool", "mousemove", "800", "600"});
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(RunTool(display, {"xdotool", "click", "1"}), 0);
    // Time for the click to reach the window; nothing reads the button meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(plat::FillSurface(primary, 0), plat::kDisplayOk);
    ASSERT_EQ(plat::FillSurface(primary, 0), plat::kDisplayOk);
    EXPECT_FALSE(plat::KeyIsDown(plat::kKeyLButton)) << "click " << i << ", two shows of the screen later";
  }
  plat::CloseDisplay();
}

TEST(SdlInProcess, AClickNothingReadIsGoneTwoShowsOfTheScreenLater) {
  NEED_TOOL("xdotool", "xdotool");
  Xvfb x("1600x1200x24");
  NEED_XVFB(x);
  EXPECT_EXIT(InChild([&] { UnreadClickChecks(x.Display()); }), ::testing::ExitedWithCode(0), "");
}

// A client message to a window from a connection of this process's own (Xlib's, loaded as the backend loads
// it; its types written out here, as Xlib's header defines names the platform's headers use), and the wait
// for the server's answer, whose error goes to the process's error handler.
void SendToWindowAndWait(const std::string& display, unsigned long window) {
  union Event {
    struct {
      int type;  // ClientMessage
      unsigned long serial;
      int sendEvent;
      void* display;
      unsigned long window, messageType;
      int format;
      long data[5];
    } message;
    long pad[24];
  };
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(x11, nullptr);
  auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto send = reinterpret_cast<int (*)(void*, unsigned long, int, long, Event*)>(dlsym(x11, "XSendEvent"));
  auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
  ASSERT_TRUE(open && send && sync);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();  // the connection lives as long as the process, which may end inside Xlib's handler
#endif
  void* d = open(display.c_str());
  ASSERT_NE(d, nullptr);
  Event e{};
  e.message.type = 33;
  e.message.window = window;
  e.message.format = 8;
  send(d, window, 0, 0, &e);
  sync(d, 0);
}

// A message to the game's window that reaches the server after the window is gone (another thread's, sent
// just before the window went) gets an error back; the game leaving in order still ends with its own status.
// An error about any other window is the window system's to handle: Xlib ends the process with status 1.
void LateMessageChecks(const std::string& display, bool toTheGamesWindow) {
  ASSERT_TRUE(OpenSdlWindow(display));
  ShowHalves(0, 0, true);
  std::string id;
  ASSERT_EQ(RunTool(display, {"xdotool", "search", "--sync", "--name", "The Saga of Vykran"}, &id), 0);
  const unsigned long window = toTheGamesWindow ? std::stoul(id.substr(0, id.find('\n'))) : 0x7fffff0ul;
  plat::DestroyMainWindow();
  SendToWindowAndWait(display, window);
  std::fflush(stderr);
  plat::ExitProcess(0);
}

TEST(SdlInProcess, AMessageThatReachesTheGamesWindowAfterItWentDoesNotEndTheGame) {
  NEED_TOOL("xdotool", "xdotool");
  struct Case {
    bool toTheGamesWindow;
    int status;
  };
  for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
    Xvfb x("1280x960x24");
    NEED_XVFB(x);
    EXPECT_EXIT(InChild([&] { LateMessageChecks(x.Display(), c.toTheGamesWindow); }),
                ::testing::ExitedWithCode(c.status), c.status ? "BadWindow" : "")
        << (c.toTheGamesWindow ? "the game's window" : "another window");
  }
}

// The root window's substructure as xev reports it, into a file, for as long as the watch lives.
class RootWatch {
 public:
  explicit RootWatch(const std::string& display) : path_(vyktest::MakeTempDir("xev") + "/seen") {
    std::string show = "DISPLAY=" + display;
    std::vector<std::string> args{"stdbuf", "-oL", "xev", "-root", "-event", "substructure"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) envp.push_back(*e);
    }
    envp.push_back(show.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RootWatch() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The requests to iconify the window (WM_CHANGE_STATE client messages) seen so far.
  int Iconifies(unsigned long window) const {
    const std::string seen = vyktest::ReadFile(path_);
    char name[32];
    std::snprintf(name, sizeof name, "window 0x%lx,", window);
    int n = 0;
    for (size_t at = seen.find("ClientMessage event"); at != std::string::npos;) {
      const size_t next = seen.find("ClientMessage event", at + 1);
      const std::string event = seen.substr(at, next == std::string::npos ? std::string::npos : next - at);
      n += event.find(name) != std::string::npos && event.find("(WM_CHANGE_STATE)") != std::string::npos;
      at = next;
    }
    return n;
  }
  std::string Seen() const { return vyktest::ReadFile(path_); }

 private:
  std::string path_;
  pid_t pid_ = -1;
};

// What reaches the window manager when the game gives up the screen: a full-screen window asks to be iconified
// (WM_CHANGE_STATE to the root window); a window in windowed mode stays where it is. In windowed mode the window
// tells the window manager its minimum size, half the picture. The watch is known to listen once it has seen a
// request of the test's own (to iconify the root window, which nothing acts on); a full-screen game's request is
// then waited for, and a windowed game's absence is taken once the watch has seen the test's next request.
void GiveUpChecks(const std::string& display, bool windowed) {
  if (windowed) setenv("VYKRAN_WINDOWED", "1", 1);
  ASSERT_TRUE(OpenSdlWindow(display));
  ShowHalves(0, 0, true);
  std::string id, root;
  ASSERT_EQ(RunTool(display, {"xdotool", "search", "--sync", "--name", "The Saga of Vykran"}, &id), 0);
  id = id.substr(0, id.find('\n'));
  std::string hints;
  RunTool(display, {"xprop", "-id", id, "WM_NORMAL_HINTS"}, &hints);
  EXPECT_EQ(hints.find("program specified minimum size: 320 by 240") != std::string::npos, windowed) << hints;
  ASSERT_EQ(RunTool(display, {"xwininfo", "-root"}, &root), 0);
  const size_t at = root.find("Window id: ");
  ASSERT_NE(at, std::string::npos) << root;
  const unsigned long rootId = std::stoul(root.substr(at + 11), nullptr, 16);
  const unsigned long gameId = std::stoul(id);
  RootWatch watch(display);
  auto mark = [&] {
    const int before = watch.Iconifies(rootId);
    return vyktest::WaitUntil([&] {
      RunTool(display, {"xdotool", "windowminimize", std::to_string(rootId)});
      return vyktest::WaitUntil([&] { return watch.Iconifies(rootId) > before; }, 2);
    });
  };
  ASSERT_TRUE(mark()) << "xev never listened: " << watch.Seen();
  plat::MinimiseMainWindow();
  if (windowed) {
    // Nothing is to come: the test's next request, sent after the game's call, bounds the wait.
    ASSERT_TRUE(mark()) << watch.Seen();
    EXPECT_EQ(watch.Iconifies(gameId), 0) << watch.Seen();
  } else {
    // The game's request leaves with its connection's next flush, which may come after a request of the test's.
    EXPECT_TRUE(vyktest::WaitUntil([&] { return watch.Iconifies(gameId) > 0; })) << watch.Seen();
  }
  EXPECT_TRUE(plat::MainWindowMinimised());  // the game stops all the same
}

TEST(SdlInProcess, OnlyAFullScreenWindowIconifiesToGiveUpTheScreen) {
  NEED_TOOL("xdotool", "xdotool");
  NEED_TOOL("xprop", "x11-utils");
  NEED_TOOL("xev", "x11-utils");
  NEED_TOOL("xwininfo", "x11-utils");
  for (bool windowed : {false, true}) {
    Xvfb x("1280x960x24");
    NEED_XVFB(x);
    EXPECT_EXIT(InChild([&] { GiveUpChecks(x.Display(), windowed); }), ::testing::ExitedWithCode(0), "")
        << (windowed ? "windowed" : "full screen");
  }
}

}  // namespace
