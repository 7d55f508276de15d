#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "platform/image.h"
#include "platform/system.h"
#include "tests/support/golden.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/support.h"
#include "tests/ui/skin_canvas.h"
#include "tools/writers/archive.h"
#include "tools/writers/wallpaper.h"
#include "ui/wallpaper.h"

namespace {

using vyktest::SkinCanvas;

// 5-bit channels of a pixel in the display's format.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb Channels(uint16_t p, int format) {
  if (format == 16) return {p >> 11, (p >> 6) & 31, p & 31};
  return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
}
Rgb Gradient(int c, int r) { return Channels(writers::GradientPixel(c % 128, r % 128), 15); }

class SkinTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    PixelFormat = GetParam();
    WallpaperBlend = 0;
    TailPoint = {-1, 0};
    vyktest::LoadTestTile(writers::GradientTile());
  }
  void TearDown() override {
    PixelFormat = 15;
    WallpaperBlend = 1;
    TailPoint = {-1, 0};
    SkinDrawTarget = nullptr;
  }
  int F() const { return GetParam(); }
  uint16_t C(SkinColour c) const { return F() == 16 ? c.c565 : c.c555; }
  void Draw(int x0, int y0, int x1, int y1, int style) {
    (F() == 16 ? DrawWindow565 : DrawWindow555)(x0, y0, x1, y1, style);
  }
};

TEST_P(SkinTest, FrameOutlinesAndTheTileAtTheInnerCorner) {
  SkinCanvas canvas(320, 160);
  Draw(100, 50, 300, 150, 2);
  for (int y = 50; y <= 150; ++y) {
    EXPECT_EQ(canvas.At(100, y), 0) << y;
    EXPECT_EQ(canvas.At(300, y), 0) << y;
  }
  for (int x = 100; x <= 300; ++x) {
    EXPECT_EQ(canvas.At(x, 50), 0) << x;
    EXPECT_EQ(canvas.At(x, 150), 0) << x;
  }
  EXPECT_EQ(canvas.At(101, 51), C(kCream));
  EXPECT_EQ(canvas.At(102, 148), C(kCream));
  EXPECT_EQ(canvas.At(150, 53), C(kLightBevel));   // inset 3, top
  EXPECT_EQ(canvas.At(297, 100), C(kLightBevel));  // inset 3, right
  EXPECT_EQ(canvas.At(150, 147), C(kDarkBevel));   // inset 3, bottom
  EXPECT_EQ(canvas.At(103, 100), C(kDarkBevel));   // inset 3, left
  EXPECT_EQ(canvas.At(150, 54), C(kInnerLightBevel));
  EXPECT_EQ(canvas.At(296, 100), C(kInnerLightBevel));
  EXPECT_EQ(canvas.At(150, 146), C(kInnerDarkBevel));
  EXPECT_EQ(canvas.At(104, 100), C(kInnerDarkBevel));
  EXPECT_EQ(Channels(canvas.At(105, 55), F()), Gradient(0, 0));
  EXPECT_EQ(Channels(canvas.At(105 + 128, 55), F()), Gradient(0, 0));  // the tile repeats
  EXPECT_EQ(Channels(canvas.At(295, 145), F()), Gradient(190, 90));
  EXPECT_EQ(canvas.At(99, 49), SkinCanvas::kBlank);  // nothing outside the box
  EXPECT_EQ(canvas.At(301, 151), SkinCanvas::kBlank);
}

TEST_P(SkinTest, EachWindowAnchorsTheTileAtItsOwnCorner) {
  SkinCanvas canvas(160, 120);
  Draw(10, 10, 60, 60, 0);
  Draw(77, 23, 150, 110, 1);
  EXPECT_EQ(canvas.At(10, 10), SkinCanvas::kBlank);  // no frame: the edges stay
  EXPECT_EQ(Channels(canvas.At(11, 11), F()), Gradient(0, 0));
  EXPECT_EQ(Channels(canvas.At(59, 40), F()), Gradient(48, 29));
  EXPECT_EQ(Channels(canvas.At(78, 24), F()), Gradient(0, 0));
  EXPECT_EQ(Channels(canvas.At(149, 109), F()), Gradient(71, 85));
  EXPECT_EQ(canvas.At(150, 109), SkinCanvas::kBlank);
}

TEST_P(SkinTest, BlendHalvesOverBlackAndKeepsTheScreensSpareBit) {
  const uint16_t white = F() == 16 ? 0xFFDF : 0x7FFF;
  vyktest::LoadTestTile(std::vector<uint16_t>(128 * 128, 0x7FFF));
  const uint16_t spare = F() == 16 ? 0x0020 : 0x8000;
  struct {
    uint8_t blend;
    uint16_t screen, want;
  } cases[] = {
      {1, 0, static_cast<uint16_t>(F() == 16 ? 0x7BCF : 0x3DEF)},  // 31 -> 15 in every channel
      {1, spare, static_cast<uint16_t>((F() == 16 ? 0x7BCF : 0x3DEF) | spare)},
      {0, 0, white},
      {0, spare, static_cast<uint16_t>(white | spare)},
  };
  for (auto c : cases) {
    SkinCanvas canvas(16, 16, c.screen);
    WallpaperBlend = c.blend;
    Draw(0, 0, 15, 15, 0);
    EXPECT_EQ(canvas.At(5, 5), c.want) << int(c.blend) << " " << c.screen;
  }
  // Rounding down, channel by channel: tile (31, 31, 31) over screen (2, 3, 30).
  SkinCanvas canvas(16, 16, F() == 16 ? (2 << 11 | 3 << 6 | 30) : (2 << 10 | 3 << 5 | 30));
  WallpaperBlend = 1;
  Draw(0, 0, 15, 15, 0);
  EXPECT_EQ(Channels(canvas.At(1, 1), F()), (Rgb{16, 17, 30}));
}

// The tail's pixels of one row: 'c' for the row's colour, '#' black, '.' untouched, from x0 to x0+width-1.
std::string RowPicture(const SkinCanvas& canvas, int x0, int width, int y) {
  std::string s;
  for (int x = x0; x < x0 + width; ++x) {
    uint16_t p = canvas.At(x, y);
    s += p == SkinCanvas::kBlank ? '.' : p == 0 ? '#' : 'c';
  }
  return s;
}

TEST_P(SkinTest, TailShapeAndPlaceFromTheTailPoint) {
  // The box (40, 10)-(100, 30); tails below it start at the point's y, above it at the box's top.
  struct {
    const char* what;
    int tx, ty;
    int row;           // the tail row looked at
    int y;             // its screen row
    const char* cols;  // pixels 36..59, or 80..103 for the right-hand cases
    int from;
  } cases[] = {
      {"left by more than 8: leaning left at x0", 31, 40, 2, 42, "...#ccccccccccc#........", 36},
      {"left by 8: straight at x0", 32, 40, 2, 42, "......#ccccccccc#.......", 36},
      {"inside the left edge: straight at the point", 44, 40, 0, 40, "........#ccccccccccccc#.", 36},
      {"below, the tip row closes the tail", 40, 40, 12, 52, "...........##...........", 36},
      {"above: upward from the top edge", 40, 2, 5, 5, ".......#ccccccc#........", 36},
      {"right by more than 8: leaning right at x1-15", 94, 40, 4, 44, "...........#ccccccccc#..", 80},
      {"right by 8: straight at x1-15", 93, 40, 4, 44, "........#ccccccc#.......", 80},
  };
  for (auto c : cases) {
    SkinCanvas canvas(120, 60);
    TailPoint = {c.tx, c.ty};
    DrawWindowFrame(40, 10, 100, 30);
    EXPECT_EQ(RowPicture(canvas, c.from, 24, c.y), c.cols) << c.what;
    if (c.row < 12) {
      // Row i's colour: 5-bit (250 - 4i) / 8, (230 - 4i) / 8, (85 - i) / 4.
      int i = c.row;
      Rgb want{(250 - 4 * i) / 8, (230 - 4 * i) / 8, (85 - i) / 4};
      int x = c.from + static_cast<int>(std::string(c.cols).find('c'));
      EXPECT_EQ(Channels(canvas.At(x, c.y), F()), want) << c.what;
    }
  }
  // A point inside the box's height draws no tail.
  SkinCanvas canvas(120, 60);
  TailPoint = {60, 20};
  DrawWindowFrame(40, 10, 100, 30);
  for (int y = 31; y < 60; ++y) EXPECT_EQ(RowPicture(canvas, 0, 120, y), std::string(120, '.')) << y;
  for (int y = 0; y < 10; ++y) EXPECT_EQ(RowPicture(canvas, 0, 120, y), std::string(120, '.')) << y;
}

// Golden pictures of a skinned frame with its tail over a backdrop, averaged and opaque, and of each tail
// shape upward and downward. VYK_UPDATE_GOLDEN=1 build/asan/tests/test_ui rewrites them (look at them first).
TEST_P(SkinTest, FrameAndTailsGolden) {
  vyktest::LoadTestTile(writers::WeaveTile(4, 6, 14));
  SkinCanvas canvas(160, 96, F() == 16 ? (12 << 11 | 40 << 5 | 8) : (12 << 10 | 20 << 5 | 8));
  WallpaperBlend = 1;
  TailPoint = {30 - 7, 44};
  Draw(6, 6, 90, 44, 2);
  WallpaperBlend = 0;
  TailPoint = {160, 70};  // right of the box by more than 8: leaning right, from the bottom edge
  Draw(100, 50, 150, 70, 2);
  TailPoint = {-1, 0};
  DrawBubbleTail(12, 82, 2, 1);
  DrawBubbleTail(40, 70, 1, 0);
  DrawBubbleTail(64, 82, 3, 1);
  plat::Picture picture = plat::PictureFrom16(canvas.Pixels(), canvas.width(), canvas.height(), canvas.pitch(),
                                              F() == 16 ? plat::kMasks565 : plat::kMasks555);
  std::string path = std::string(VYK_SOURCE_DIR) + "/tests/ui/golden/skin_" + (F() == 16 ? "565" : "555") + ".png";
  EXPECT_TRUE(vyktest::MatchesGolden(path, picture));
}

TEST_P(SkinTest, EverythingClipsToTheTarget) {
  // A window far larger than the target, with tails pointing off every side: nothing outside is written
  // (the canvas keeps a guard band around the target inside its pitch).
  const struct {
    int x0, y0, x1, y1, tx, ty;
  } cases[] = {{-50, -20, 700, 500, -100, 900},
               {-30, -30, 20, 20, -100, -100},
               {40, 30, 90, 60, 200, 70},
               {-5, 40, 200, 47, 190, -40}};
  for (auto c : cases) {
    SkinCanvas canvas(64, 48);
    TailPoint = {c.tx, c.ty};
    WallpaperBlend = 1;
    Draw(c.x0, c.y0, c.x1, c.y1, 2);
    DrawBubbleTail(-10, 46, 2, 0);
    DrawBubbleTail(60, 3, 3, 1);
    EXPECT_TRUE(canvas.GuardIntact()) << c.x0 << "," << c.y0;
  }
}

TEST_P(SkinTest, PreviewWindowDrawsAtTheParentsLocalPosition) {
  SkinCanvas canvas(160, 120);
  CreateWindowRoot(nullptr);
  Window* panel = new Window(WindowRoot, 100, 20, 10, WindowState::Shown);
  new WallpaperWindow(panel, 7, 5, 5);
  DrawWindows();
  EXPECT_EQ(canvas.At(25, 15), 0);
  EXPECT_EQ(canvas.At(105, 95), 0);
  EXPECT_EQ(canvas.At(29, 19), C(kInnerLightBevel));
  EXPECT_EQ(Channels(canvas.At(30, 20), F()), Gradient(0, 0));
  EXPECT_EQ(Channels(canvas.At(100, 90), F()), Gradient(70, 70));
  EXPECT_EQ(canvas.At(101, 90), C(kInnerLightBevel));
  DestroyWindowRoot();
}

TEST_P(SkinTest, TextColours) {
  CurrentTextColour = 0x1234;
  SelectTextColour(5);
  EXPECT_EQ(CurrentTextColour, F() == 16 ? 0xFFDF : 0x7FFF);
  SelectTextColour(6);
  EXPECT_EQ(CurrentTextColour, F() == 16 ? 0xFD04 : 0x7E84);
  SelectTextColour(7);  // outside the table: left as it is
  EXPECT_EQ(CurrentTextColour, F() == 16 ? 0xFD04 : 0x7E84);
  // Every entry is its 5-bit colour in both layouts.
  for (const SkinColour& c : TextColourTable) {
    Rgb a = Channels(c.c555, 15), b = Channels(c.c565, 16);
    EXPECT_EQ(a, b);
    EXPECT_EQ(c.c565 & 0x20, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SkinTest, ::testing::Values(15, 16),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 16 ? "565" : "555"; });

class WallpaperSettingTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    AllocWorkBlock();  // where archive entries are read, as at program start
  }
  // Archive 0 in the program folder with four tiles told apart by their first pixel: number n is (n, 0, 0).
  void WriteTiles(std::vector<writers::ArchiveItem> extra = {}) {
    std::vector<writers::ArchiveItem> items;
    for (int n = 1; n <= 4; ++n) {
      char name[16];
      WallpaperFileName(n, name);
      items.push_back({name, writers::WallpaperTileFile(std::vector<uint16_t>(128 * 128, n << 10))});
    }
    for (auto& e : extra) items.push_back(e);
    ASSERT_TRUE(writers::WriteArchive(folder_, 0, items));
  }
};

// The job loop loads the wallpaper of the setting: the setting's number picks "wall%02d._vi".
TEST_F(WallpaperSettingTest, TheSettingChoosesTheTile) {
  WriteTiles();
  PixelFormat = 15;
  struct {
    uint8_t stored;
    int32_t number;
  } cases[] = {{3, 3}, {4, 4}, {2, 2}, {9, 1}};
  for (auto c : cases) {
    OpenSettingsKey();
    plat::RegSetValue(SettingsKey, "_Kabegami", plat::kRegBinary, &c.stored, 1);
    LoadSettings();
    CloseSettingsKey();
    LoadWallpaper(WallpaperNumber);
    EXPECT_EQ(WallpaperNumber, c.number);
    EXPECT_EQ(WallpaperTile()[0], c.number << 10) << int(c.stored);
    EXPECT_EQ(WallpaperTile()[128 * 128 - 1], c.number << 10) << int(c.stored);
  }
  PixelFormat = 16;
  LoadWallpaper(2);
  EXPECT_EQ(WallpaperTile()[0], 2 << 11);  // converted to 5-6-5
}

// A tile entry larger than the buffer is refused by the loader, never written past it; a shorter one is
// refused by the tile's own check. Both are fatal errors naming the entry.
TEST_F(WallpaperSettingTest, AnEntryOfAnotherSizeIsRefused) {
  struct {
    size_t size;
    const char* name;
  } cases[] = {{kWallpaperFileSize + 64, "wall01._vi"}, {kWallpaperFileSize - 2, "wall01._vi"}};
  for (auto c : cases) {
    std::string folder = folder_;
    auto lines = vyktest::TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      ProgramFolder = folder;
      plat::SetCurrentDirectory(folder);
      AllocWorkBlock();
      writers::WriteArchive(folder, 0, {{"wall01._vi", std::vector<uint8_t>(c.size, 0x11)}});
      LoadWallpaper(1);
    });
    ASSERT_GE(lines.size(), 2u);
    int box = vyktest::FindLine(lines, "msgbox ");
    ASSERT_GE(box, 0) << c.size;
    EXPECT_NE(lines[box].find(c.name), std::string::npos) << lines[box];
    EXPECT_EQ(lines.back(), "exit 1");
  }
}

// The skin loads its button faces from archive 0 and picks the routine of the pixel format; an unknown format
// keeps a real routine.
TEST_F(WallpaperSettingTest, InitPicksTheRoutineOfTheFormat) {
  WriteTiles({{"tbtn._sp", std::vector<uint8_t>(768, 0)}, {"tbtn._pa", std::vector<uint8_t>(768, 0)}});
  for (int format : {15, 16}) {
    PixelFormat = format;
    EXPECT_EQ(InitWindowSkin(), 1);
    EXPECT_EQ(WindowSkin.drawWindow, format == 16 ? DrawWindow565 : DrawWindow555);
    EXPECT_GE(WindowSkin.slot, 0);
  }
  PixelFormat = 0;
  EXPECT_EQ(InitWindowSkin(), 0);
  EXPECT_EQ(WindowSkin.drawWindow, DrawWindow565);  // left as it was: still a real routine
  PixelFormat = 16;
}

// The tile's own check, which the loader makes of the unpacked length: exactly one tile file.
TEST(WallpaperTest, TheTileCheckTakesOnlyAWholeFile) {
  EXPECT_EQ(kWallpaperFileSize, 32774u);
  EXPECT_FALSE(ValidWallpaperTile(kWallpaperFileSize - 1));
  EXPECT_TRUE(ValidWallpaperTile(kWallpaperFileSize));
  EXPECT_FALSE(ValidWallpaperTile(kWallpaperFileSize + 1));
  EXPECT_FALSE(ValidWallpaperTile(0));
}

TEST(WallpaperTest, FileNames) {
  char name[16];
  const char* want[] = {"wall01._vi", "wall02._vi", "wall03._vi", "wall04._vi"};
  for (int n = 1; n <= 4; ++n) {
    WallpaperFileName(n, name);
    EXPECT_STREQ(name, want[n - 1]);
  }
}

TEST(WallpaperTest, TheTileConvertsOnA565Display) {
  PixelFormat = 16;
  vyktest::LoadTestTile(std::vector<uint16_t>(128 * 128, 0xFFFF));  // bit 15 set in the file
  EXPECT_EQ(WallpaperTile()[0], 0xFFDF);
  EXPECT_EQ(WallpaperTile()[128 * 128 - 1], 0xFFDF);
  PixelFormat = 15;
  vyktest::LoadTestTile(std::vector<uint16_t>(128 * 128, 0x7C1F));
  EXPECT_EQ(WallpaperTile()[77], 0x7C1F);
}

TEST(WallpaperTest, AnEntryOfTheWrongSizeIsFatal) {
  auto lines = vyktest::TraceOfErrorExit([] {
    plat::StartupWith(plat::BackendKind::Headless);
    AllocWallpaper();
    ReadWallpaperTile(kWallpaperFileSize - 2, "wall02._vi");
  });
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines.front().find("Invalid Wallpaper File wall02._vi"), std::string::npos) << lines.front();
  EXPECT_EQ(lines.back(), "exit 1");
}

}  // namespace
