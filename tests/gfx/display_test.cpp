// The display: pixel formats, the frame protocol, presents, lost surfaces, the mode retry, the frame lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/gfx/fixture.h"

using namespace vyktest;

namespace {

// Drives the display layer on a headless backend, which counts presents, captures the screen and
// injects faults. The usual path is LockFrame, writes through BackBufferPixels, UnlockFrame, then
// UpdatePrimary, after which the present count or a captured picture shows the result. The
// display's state is global (FrameLocked, WindowMinimised, ModeWidth and so on), so the fixture
// starts a fresh 5-6-5 display for a test and shuts it down afterwards. Plain TEST cases that need
// another format or a failing start set the display up themselves.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshDisplay(plat::kMasks565); }
  void TearDown() override { DisplayShutdown(); }
};

TEST(DisplayFormat, MasksDecideThePixelFormat) {
  struct Case {
    plat::PixelMasks masks;
    // 0 stands for masks that are neither 5-6-5 nor 5-5-5, as in the last row with four bits per
    // channel.
    int expected;
  } cases[] = {{plat::kMasks565, 16}, {plat::kMasks555, 15}, {{16, 0x0F00, 0x00F0, 0x000F}, 0}};
  for (const Case& c : cases) {
    FreshDisplay(c.masks);
    EXPECT_EQ(PixelFormat, c.expected) << std::hex << c.masks.red;
    DisplayShutdown();
  }
}

// Red and green move up one bit, blue stays, and bit 15 of the source is dropped. Green gains a
// sixth bit that is left zero, so white 0x7FFF becomes 0xFFDF (green 31 turns into 62, not 63). A
// count of 0 must leave memory untouched.
TEST(DisplayFormat, Convert555To565) {
  uint16_t px[] = {0x7FFF, 0x8000, 0x001F, 0x03E0, 0x7C00};
  Convert555To565(px, 5);
  EXPECT_EQ(px[0], 0xFFDF);
  EXPECT_EQ(px[1], 0x0000);
  EXPECT_EQ(px[2], 0x001F);
  EXPECT_EQ(px[3], 0x07C0);
  EXPECT_EQ(px[4], 0xF800);
  uint16_t untouched = 0x1234;
  Convert555To565(&untouched, 0);
  EXPECT_EQ(untouched, 0x1234);
}

// 8-bit channels into both layouts: the top bits of each, pinned where a bit just enters (8 in red and blue, 8
// in 5-5-5 green, 4 in 5-6-5 green) and just does not (7, 3).
TEST(DisplayFormat, PackedColoursTakeTheTopBitsOfEachChannel) {
  struct Case {
    uint8_t r, g, b;
    uint16_t p555, p565;
  } cases[] = {
      {0xFF, 0xFF, 0xFF, 0x7FFF, 0xFFFF}, {0x00, 0x00, 0x00, 0x0000, 0x0000}, {0x07, 0x03, 0x07, 0x0000, 0x0000},
      {0x08, 0x00, 0x00, 0x0400, 0x0800}, {0x00, 0x04, 0x00, 0x0000, 0x0020}, {0x00, 0x08, 0x00, 0x0020, 0x0040},
      {0x00, 0x07, 0x00, 0x0000, 0x0020}, {0x00, 0x00, 0x08, 0x0001, 0x0001}, {0xFF, 0x00, 0x00, 0x7C00, 0xF800},
  };
  for (const Case& c : cases) {
    // Green 8 shows the difference between the layouts: 8 >> 3 = 1 gives 0x0020 in 5-5-5, while 8
    // >> 2 = 2 gives 0x0040 in 5-6-5. The int casts make a failure print numbers, since a uint8_t
    // would print as a character.
    EXPECT_EQ(PackRgb555(c.r, c.g, c.b), c.p555) << int(c.r) << " " << int(c.g) << " " << int(c.b);
    EXPECT_EQ(PackRgb565(c.r, c.g, c.b), c.p565) << int(c.r) << " " << int(c.g) << " " << int(c.b);
  }
}

TEST_F(DisplayTest, InitClearsAndPresentsOnce) {
  // Initialisation itself counts as one present, which is why later tests compare against a count
  // taken beforehand.
  EXPECT_EQ(plat::headless::Presents(), 1u);
  EXPECT_EQ(ModeWidth, 640);
  EXPECT_EQ(FrameLocked, 0);
  EXPECT_EQ(WaitForVblank, 0);
  plat::Picture shot;
  ASSERT_TRUE(plat::headless::CaptureScreen(&shot));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);
}

TEST_F(DisplayTest, DoubleLockLocksOnceAndStrayUnlockDoesNothing) {
  UnlockFrame();  // nothing locked: nothing happens
  ASSERT_EQ(LockFrame(), 1);
  uint16_t* first = BackBufferPixels;
  // A second lock on the same thread succeeds and hands back the same pointer, but locks do not
  // nest: the single unlock below already clears FrameLocked.
  EXPECT_EQ(LockFrame(), 1);
  EXPECT_EQ(BackBufferPixels, first);
  UnlockFrame();
  EXPECT_EQ(FrameLocked, 0);
  UnlockFrame();
  EXPECT_EQ(FrameLocked, 0);
  // Unlocked for real: the present can read the back buffer again.
  EXPECT_EQ(UpdatePrimary(), 1);
}

TEST_F(DisplayTest, MinimisedFrameIsNotLocked) {
  WindowMinimised = 1;
  EXPECT_EQ(LockFrame(), 0);
  EXPECT_EQ(FrameLocked, 0);
  WindowMinimised = 0;
}

TEST_F(DisplayTest, PresentShowsTheBackBufferAndCountsIt) {
  ASSERT_EQ(LockFrame(), 1);
  BackBufferPixels[0] = 0xF800;                // red
  BackBufferPixels[640 * 479 + 639] = 0x001F;  // blue
  UnlockFrame();
  uint32_t before = plat::headless::Presents();
  EXPECT_EQ(UpdatePrimary(), 1);
  EXPECT_EQ(plat::headless::Presents(), before + 1);
  plat::Picture shot;
  ASSERT_TRUE(plat::headless::CaptureScreen(&shot));
  EXPECT_EQ(shot.rgba[0], 255);
  EXPECT_EQ(shot.rgba[2], 0);
  // Byte offset of the bottom-right pixel at four bytes per pixel: (307,200 - 1) * 4 = 1,228,796,
  // with blue at +2.
  size_t last = (static_cast<size_t>(640) * 480 - 1) * 4;
  EXPECT_EQ(shot.rgba[last + 2], 255);
  EXPECT_EQ(plat::headless::TraceLines().back(), "present " + std::to_string(before + 1));
}

// The failing present restores the surfaces within the same call but returns 0 and is not counted.
// The caller has to present again to show the frame.
TEST_F(DisplayTest, LostPrimaryAtPresentRestoresAndShowsNothing) {
  uint32_t before = plat::headless::Presents();
  plat::headless::InjectFault("surface-lost");
  EXPECT_EQ(UpdatePrimary(), 0);
  EXPECT_EQ(plat::headless::Presents(), before);
  EXPECT_FALSE(PrimarySurfaceLost());
  EXPECT_FALSE(BackBufferLost());
  EXPECT_EQ(UpdatePrimary(), 1);
  EXPECT_EQ(plat::headless::Presents(), before + 1);
}

// The same fault met in LockFrame is handled differently from a present: the lock fails and marks
// the window minimised, and frames can be locked again once RecoverSurfaces has cleared that flag.
TEST_F(DisplayTest, LostSurfacesMinimiseTheNextFrame) {
  plat::headless::InjectFault("surface-lost");
  EXPECT_EQ(LockFrame(), 0);
  EXPECT_EQ(WindowMinimised, 1);
  RecoverSurfaces();
  EXPECT_EQ(WindowMinimised, 0);
  EXPECT_EQ(LockFrame(), 1);
  UnlockFrame();
}

TEST_F(DisplayTest, BusyBlitterIsAskedAgain) {
  plat::headless::InjectFault("still-drawing");
  EXPECT_EQ(LockFrame(), 1);
  UnlockFrame();
  // Injected a second time so that the present meets the busy answer too, not just the lock.
  plat::headless::InjectFault("still-drawing");
  uint32_t before = plat::headless::Presents();
  EXPECT_EQ(UpdatePrimary(), 1);
  EXPECT_EQ(plat::headless::Presents(), before + 1);
}

TEST_F(DisplayTest, UnsupportedVerticalBlankDoesNotHang) {
  plat::headless::InjectFault("vblank");
  WaitForVblank = 1;
  EXPECT_EQ(UpdatePrimary(), 1);
  WaitForVblank = 0;
}

TEST(DisplayMode, RefusedModeRetriesAtTwiceTheSize) {
  DisplayShutdown();
  plat::StartupWith(plat::BackendKind::Headless);
  // The fault has to be set between starting the backend and DisplayInit, because it concerns the
  // mode request made during initialisation.
  plat::headless::InjectFault("display-mode-640");
  DisplayInit(640, 480, 16);
  EXPECT_EQ(ModeWidth, 1280);
  EXPECT_EQ(ModeHeight, 960);
  ASSERT_EQ(LockFrame(), 1);
  // The back buffer is still written as 640 x 480 although the mode is 1280 x 960, so the picture
  // fills only the top-left quarter of the screen.
  for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = 0xFFFF;
  UnlockFrame();
  EXPECT_EQ(UpdatePrimary(), 1);
  plat::Picture shot;
  ASSERT_TRUE(plat::headless::CaptureScreen(&shot));
  ASSERT_EQ(shot.width, 1280);
  // The capture's rows are 1280 pixels long. (639, 479) is the last pixel inside the picture, and
  // (640, 480) is the first one diagonally outside it.
  EXPECT_EQ(shot.rgba[(static_cast<size_t>(479) * 1280 + 639) * 4], 255);  // the top-left quarter
  EXPECT_EQ(shot.rgba[(static_cast<size_t>(480) * 1280 + 640) * 4], 0);
  DisplayShutdown();
}

TEST(DisplayFatal, FailuresNameTheirStep) {
  struct Case {
    const char* fault;
    const char* text;
  } cases[] = {
      {"display-open", "GENERIC - DirectDrawCreate"},
      {"display-exclusive", "GENERIC - SetCooperativeLevel"},
      {"display-mode", "GENERIC - SetDisplayMode"},
      {"display-primary", "GENERIC - Create Priamry"},
      {"display-surface", "OUT OF MEMORY - Create Offscreen"},
      {"depth-24", "DD OK - Current Color Depth : 16bit"},
      {"display-lock", "GENERIC - Locking Offscreen"},
  };
  for (const Case& c : cases) {
    // The block runs in a child process, so the exit does not end the test run. The text is
    // matched against the child's stderr, and the exit code must be 1 even in the depth row, whose
    // message reports an OK result.
    EXPECT_EXIT(
        {
          DisplayShutdown();
          plat::StartupWith(plat::BackendKind::Headless);
          plat::headless::EchoTrace(true);
          plat::headless::InjectFault(c.fault);
          DisplayInit(640, 480, 16);
        },
        ::testing::ExitedWithCode(1), c.text)
        << c.fault;
  }
}

TEST_F(DisplayTest, WorkSurfacesBlitAndFill) {
  Surface work = CreateWorkSurface(4, 3);
  uint16_t* px = LockSurface(work);
  for (int i = 0; i < 12; ++i) px[i] = static_cast<uint16_t>(i + 1);
  UnlockSurface(work);
  // Right and bottom are exclusive, so this copies 2 x 2 pixels. Source (1, 1) holds 1 * 4 + 1 + 1
  // = 6 and lands at (100, 50); source (2, 2) holds 11 and lands at (101, 51).
  SurfaceRect rect{1, 1, 3, 3};
  EXPECT_EQ(BlitSurface(work, &rect, BackBuffer, 100, 50), 1);
  EXPECT_EQ(BlitSurface(work, nullptr, BackBuffer, 0, 0), 1);
  ASSERT_EQ(LockFrame(), 1);
  EXPECT_EQ(BackBufferPixels[50 * 640 + 100], 6);
  EXPECT_EQ(BackBufferPixels[51 * 640 + 101], 11);
  EXPECT_EQ(BackBufferPixels[2 * 640 + 3], 12);
  UnlockFrame();
  uint32_t before = plat::headless::Presents();
  EXPECT_EQ(BlitSurfaceToScreen(work, nullptr, 10, 10), 1);
  FillSurface(PrimarySurface, 0);
  // Drawing straight to the primary surface counts as presenting: one for the blit and one for the
  // fill.
  EXPECT_EQ(plat::headless::Presents(), before + 2);
  FillSurface(work, 0x1234);
  px = LockSurface(work);
  EXPECT_EQ(px[11], 0x1234);
  UnlockSurface(work);
  ReleaseSurface(work);
}

// Where LockFrame returns 0 for a minimised window, LockSurface must still deliver a pointer, with
// the flag cleared by the time it returns.
TEST_F(DisplayTest, SurfaceLockWaitsOutTheMinimisedWindow) {
  Surface work = CreateWorkSurface(2, 2);
  WindowMinimised = 1;
  plat::headless::Apply("focus gained", nullptr);  // the window comes back: a repaint recovers the surfaces
  uint16_t* px = LockSurface(work);
  EXPECT_NE(px, nullptr);
  EXPECT_EQ(WindowMinimised, 0);
  UnlockSurface(work);
  ReleaseSurface(work);
}

TEST_F(DisplayTest, OnlyOneThreadHoldsTheFrame) {
  ASSERT_EQ(LockFrame(), 1);
  std::atomic<bool> drew{false};
  std::thread indicator([&] {
    if (LockFrame()) {
      drew = true;
      UnlockFrame();
    }
    UpdatePrimary();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // An EXPECT, not an ASSERT: returning early here would destroy a thread that has not been
  // joined, which terminates the program. The frame must also be unlocked before the join, or both
  // threads would wait for each other.
  EXPECT_FALSE(drew.load());  // waits for this thread's frame
  UnlockFrame();
  indicator.join();
  EXPECT_TRUE(drew.load());
}

}  // namespace

// Surfaces whose rows are longer than their width: locks report the pitch, fills and blits go row by row and
// leave the padding alone.
TEST_F(DisplayTest, PaddedSurfacesKeepTheirRowsApart) {
  plat::headless::PadSurfaceRows(3);
  Surface a = CreateWorkSurface(5, 4);
  // Padding applies to surfaces created after the call, so only the first surface has long rows
  // and the blit below runs between different row lengths.
  plat::headless::PadSurfaceRows(0);
  Surface b = CreateWorkSurface(5, 4);
  int pitch = 0;
  uint16_t* p = LockSurface(a, &pitch);
  // The pitch is in bytes: (5 + 3) pixels * 2 = 16.
  EXPECT_EQ(pitch, 16);
  for (int i = 0; i < 8 * 4; ++i) p[i] = 0xAAAA;
  UnlockSurface(a);
  FillSurface(a, 0x1111);
  FillSurface(b, 0x2222);
  // At offset (1, 1) the 5 x 4 source overhangs the target by one column and one row. The blit is
  // cut to 4 x 3 and still reports success, leaving row 0 and column 0 at 0x1111.
  ASSERT_EQ(BlitSurface(b, nullptr, a, 1, 1), 1);
  p = LockSurface(a, &pitch);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint16_t expected = x >= 5 ? 0xAAAA : (x >= 1 && y >= 1) ? 0x2222 : 0x1111;
      EXPECT_EQ(p[y * 8 + x], expected) << x << "," << y;
    }
  }
  UnlockSurface(a);
  ReleaseSurface(a);
  ReleaseSurface(b);
}
