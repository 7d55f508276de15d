// The SDL backend's pure arithmetic: placing the picture, mapping positions both ways, and the key table.
#include "platform/sdl/mapping.h"

#include <gtest/gtest.h>

#include "platform/input.h"

namespace {

using plat::sdl::FitPicture;
using plat::sdl::OutputToPicture;
using plat::sdl::PictureToOutput;
using plat::sdl::Viewport;

// Windowed mode: twice the picture when it fits the usable desktop with the window manager's frame, else the
// picture's own size; the edges pinned to the pixel (a 25-pixel title bar on a 1280 x 960 desktop among them).
TEST(WindowedScale, TwiceThePictureOnlyWhereItFitsWithTheFrame) {
  struct Case {
    // frameW and frameH are the frame's totals over both sides, added to the doubled 1280 x 960
    // picture before comparing with the usable size. With a 2 x 25 frame that needs 1282 x 985:
    // 1282 x 985 gives 2, and 1281 x 985 gives 1. The result stays within 1 and 2: a desktop of 0
    // x 0 still gives 1, and 3840 x 2100 gives 2 although three times the picture would fit.
    int usableW, usableH, frameW, frameH, scale;
  } cases[] = {
      {1280, 960, 0, 0, 2},  {1280, 960, 0, 25, 1}, {1280, 985, 0, 25, 2},  {1280, 984, 0, 25, 1},
      {1282, 985, 2, 25, 2}, {1281, 985, 2, 25, 1}, {1920, 1050, 2, 27, 2}, {1366, 728, 0, 28, 1},
      {640, 480, 0, 0, 1},   {400, 300, 2, 25, 1},  {0, 0, 0, 0, 1},        {3840, 2100, 4, 30, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::sdl::WindowedScale(c.usableW, c.usableH, c.frameW, c.frameH), c.scale)
        << c.usableW << "x" << c.usableH << " frame " << c.frameW << "x" << c.frameH;
  }
}

// The scale is the smaller of the two whole quotients, and the rest is split into equal bars. For
// 1920 x 1080, 1920 / 640 is 3 and 1080 / 480 is 2, so the picture is 1280 x 960 at ((1920 - 1280)
// / 2, (1080 - 960) / 2) = (320, 60). Below 640 x 480 the tighter side decides and fractions are
// dropped: a height of 400 gives a width of 533, at x = 107 / 2 = 53.
TEST(FitPicture, WholeMultiplesCentredElseLargestFourByThree) {
  struct Case {
    int w, h;
    Viewport want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},
      {1366, 768, {363, 144, 640, 480}},
      {3840, 2160, {640, 120, 2560, 1920}},
      {2560, 1440, {320, 0, 1920, 1440}},
      {1024, 768, {192, 144, 640, 480}},
      {1280, 1024, {0, 32, 1280, 960}},
      // Smaller than the picture: the largest 4:3 rectangle.
      {320, 240, {0, 0, 320, 240}},
      {600, 480, {0, 15, 600, 450}},
      {640, 400, {53, 0, 533, 400}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Viewport v = FitPicture(c.w, c.h);
    EXPECT_EQ(v.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(v.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(v.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(v.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(OutputToPicture, MapsIntoThePictureAndClampsTheBars) {
  Viewport v = FitPicture(1920, 1080);  // twice the picture at (320, 60)
  // Going back takes off the viewport's corner and divides by the scale: (960, 540) becomes (640 /
  // 2, 480 / 2) = (320, 240). Both pixels of a doubled column give the same picture column, so 320
  // and 321 map to 0 and 322 to 1. Each axis is clamped on its own, which is why (-50, 2000) ends
  // at (0, 479).
  struct Case {
    int ox, oy, px, py;
  } cases[] = {
      {320, 60, 0, 0}, {321, 61, 0, 0},        {322, 62, 1, 1},      {1599, 1019, 639, 479}, {0, 0, 0, 0},
      {319, 59, 0, 0}, {1919, 1079, 639, 479}, {960, 540, 320, 240}, {-50, 2000, 0, 479},
  };
  for (const Case& c : cases) {
    // No expected position is negative, so an output that was never written shows up as a failure.
    int x = -1, y = -1;
    OutputToPicture(v, c.ox, c.oy, &x, &y);
    EXPECT_EQ(x, c.px) << c.ox << "," << c.oy;
    EXPECT_EQ(y, c.py) << c.ox << "," << c.oy;
  }
  int x = -1, y = -1;
  // A default viewport must still write both outputs, giving (0, 0) instead of leaving them at -1.
  OutputToPicture(Viewport{}, 10, 10, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(PictureToOutput, EveryPixelComesBackWhereverThePictureIsWholeScaled) {
  // These sizes give the scales 1, 1, 2, 4 and 2. A shrunk picture is left out because it has
  // fewer output pixels than picture pixels, so some could not come back.
  for (auto [w, h] : {std::pair{640, 480}, {1024, 768}, {1920, 1080}, {3840, 2160}, {1280, 1024}}) {
    Viewport v = FitPicture(w, h);
    for (int p = 0; p < 640; ++p) {
      int ox, oy, x, y;
      // The row p * 3 / 4 runs from 0 to 479 as p runs from 0 to 639, so one diagonal pass meets
      // every column and every row.
      PictureToOutput(v, p, p * 3 / 4, &ox, &oy);
      EXPECT_GE(ox, v.x);
      EXPECT_LT(ox, v.x + v.w);
      OutputToPicture(v, ox, oy, &x, &y);
      ASSERT_EQ(x, p) << w << "x" << h;
      ASSERT_EQ(y, p * 3 / 4) << w << "x" << h;
    }
  }
  // Out-of-picture positions are clamped first, as the system clamps its cursor to the screen.
  Viewport v = FitPicture(1280, 960);
  int ox, oy;
  // The position is clamped to (639, 0), and at scale 2 it lands one pixel into its block: 639 * 2
  // + 1 = 1279 and 0 * 2 + 1 = 1.
  PictureToOutput(v, 700, -5, &ox, &oy);
  EXPECT_EQ(ox, 1279);
  EXPECT_EQ(oy, 1);
}

TEST(KeyForScancode, GameKeysFromScancodes) {
  // SDL's scancodes are the USB usage ids.
  struct Case {
    int scancode;
    // This changes the outcome for number pad digits and the decimal key: scancode 96 is the digit
    // 8 with it and the up arrow without, the same key code as the arrow's own scancode 82.
    bool numLock;
    // Letters and top-row digits are their character codes, and 0 means no key. The digit 0
    // follows 9 in scancode order (38 is '9', 39 is '0'), so it needs its own case. Left and right
    // Shift, Control and Alt share one code each.
    int key;
  } cases[] = {
      {4, false, 'A'},
      {29, false, 'Z'},
      {30, false, '1'},
      {38, false, '9'},
      {39, false, '0'},
      {40, false, plat::kKeyReturn},
      {88, false, plat::kKeyReturn},
      {41, false, plat::kKeyEscape},
      {42, false, plat::kKeyBack},
      {43, false, plat::kKeyTab},
      {44, false, plat::kKeySpace},
      {58, false, plat::kKeyF1},
      {61, false, plat::kKeyF4},
      {69, false, plat::kKeyF12},
      {75, false, plat::kKeyPageUp},
      {78, false, plat::kKeyPageDown},
      {74, false, plat::kKeyHome},
      {77, false, plat::kKeyEnd},
      {73, false, plat::kKeyInsert},
      {76, false, plat::kKeyDelete},
      {79, false, plat::kKeyRight},
      {80, false, plat::kKeyLeft},
      {81, false, plat::kKeyDown},
      {82, false, plat::kKeyUp},
      {83, false, plat::kKeyNumLock},
      {225, false, plat::kKeyShift},
      {229, false, plat::kKeyShift},
      {224, false, plat::kKeyControl},
      {228, false, plat::kKeyControl},
      {226, false, plat::kKeyAlt},
      {230, false, plat::kKeyAlt},
      {85, false, plat::kKeyMultiply},
      {87, false, plat::kKeyAdd},
      {86, false, plat::kKeySubtract},
      {84, false, plat::kKeyDivide},
      // The number pad with NumLock on: digits; off: the movement keys.
      {96, true, plat::kKeyNumpad8},
      {96, false, plat::kKeyUp},
      {94, true, plat::kKeyNumpad6},
      {94, false, plat::kKeyRight},
      {92, true, plat::kKeyNumpad4},
      {92, false, plat::kKeyLeft},
      {90, true, plat::kKeyNumpad2},
      {90, false, plat::kKeyDown},
      {98, true, plat::kKeyNumpad0},
      {98, false, plat::kKeyInsert},
      {99, true, plat::kKeyDecimal},
      {99, false, plat::kKeyDelete},
      {95, false, plat::kKeyHome},
      {97, false, plat::kKeyPageUp},
      {89, false, plat::kKeyEnd},
      {91, false, plat::kKeyPageDown},
      {93, true, plat::kKeyNumpad5},
      {93, false, 0x0C},
      // Keys the game has no use for.
      {0, false, 0},
      {51, false, 0},
      {104, false, 0},
      {227, false, 0},
      {511, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::sdl::KeyForScancode(c.scancode, c.numLock), c.key)
        << "scancode " << c.scancode << (c.numLock ? " with NumLock" : "");
  }
}

// For other keys the Alt flag decides: scancode 61 counts with it and not without. The two Alt
// scancodes count even when the flag is false.
TEST(IsSystemKey, AltHeldOrAltItself) {
  EXPECT_TRUE(plat::sdl::IsSystemKey(61, true));    // Alt+F4
  EXPECT_TRUE(plat::sdl::IsSystemKey(226, false));  // left Alt, pressed or released
  EXPECT_TRUE(plat::sdl::IsSystemKey(230, false));
  EXPECT_FALSE(plat::sdl::IsSystemKey(61, false));
  EXPECT_FALSE(plat::sdl::IsSystemKey(43, false));
}

}  // namespace
