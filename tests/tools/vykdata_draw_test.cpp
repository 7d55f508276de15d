// vykdata draw: scenes of a picture and sprites from a program folder's archives, drawn by the game's own
// loaders and sprite drawing, read back from the PNG.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/program.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "menu/screens.h"
#include "platform/headless/control.h"
#include "platform/image.h"
#include "platform/system.h"
#include "tests/support/golden.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/picture.h"
#include "tools/writers/sprites.h"

namespace {

// The picture: red from the column, green from the row, a little blue, so that a pixel tells where it is.
uint32_t PictureColour(int x, int y) { return (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x60; }

// Sprite 0 of hero._sp: 40 x 30 centred on its origin, a red border two pixels wide round green, with a
// transparent 4 x 4 hole at columns 26..29, rows 4..7. Sprite 1: 24 x 24 of blue, its origin top-left.
writers::SpriteImage Framed() {
  writers::SpriteImage s;
  s.width = 40;
  s.height = 30;
  s.xOffset = -20;
  s.yOffset = -15;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      bool border = x < 2 || y < 2 || x >= 38 || y >= 28;
      s.pixels.push_back(border ? 1 : 2);
      s.covered.push_back(!(x >= 26 && x <= 29 && y >= 4 && y <= 7));
    }
  }
  return s;
}
writers::SpriteImage Square() {
  writers::SpriteImage s;
  s.width = s.height = 24;
  s.pixels.assign(24 * 24, 3);
  return s;
}
// Sprite 0 of face._sp (direct colour): 32 x 20 of orange, holes where column + row is a multiple of 5.
writers::SpriteImage Orange() {
  writers::SpriteImage s;
  s.width = 32;
  s.height = 20;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 32; ++x) {
      s.pixels.push_back(writers::StoredDirectPixel(31, 16, 0));
      s.covered.push_back((x + y) % 5 != 0);
    }
  }
  return s;
}

std::array<writers::Rgb6, 256> Inks() {
  std::array<writers::Rgb6, 256> p{};
  p[1] = {63, 0, 0};
  p[2] = {0, 63, 0};
  p[3] = {0, 0, 63};
  return p;
}

// Archive 0 of a program folder: the picture, the two libraries and the palette.
std::string SceneFolder() {
  std::string dir = vyktest::MakeTempDir("vykdata-draw");
  std::vector<uint32_t> rgb;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) rgb.push_back(PictureColour(x, y));
  EXPECT_TRUE(writers::WriteArchive(dir, 0,
                                    {{"scene._bm", writers::FullScreenPictureFile(rgb)},
                                     {"hero._sp", writers::WriteSpriteFile({Framed(), Square()}, 1)},
                                     {"hero._pa", writers::WritePaletteFile(Inks())},
                                     {"face._sp", writers::WriteSpriteFile({Orange()}, 2)}}));
  return dir;
}

struct Format {
  const char* name;
  plat::PixelMasks masks;
  uint8_t fill[3];  // fill=204080 in the PNG: 5-bit channels widened as c<<3|c>>2, 6-bit as c<<2|c>>4
};
const Format kFormats[] = {{"555", plat::kMasks555, {33, 66, 132}}, {"565", plat::kMasks565, {33, 65, 132}}};

// The operations, and what the game's own calls give for them into the back buffer of a display of the masks,
// in this process: the picture the PNG must equal.
struct Step {
  std::string op;
  void (*draw)();
};
const Step kScene[] = {
    {"picture=scene._bm", [] { LoadFullScreenPicture("scene._bm", BackBufferPixels); }},
    // Sprite 0 across the left, right, top and bottom edges.
    {"sprite=hero._sp,hero._pa,0,10,100",
     [] { DrawSprite(10, 100, LoadSpriteLibrary("hero._sp", "hero._pa"), 0); }},
    {"sprite=hero._sp,hero._pa,0,630,200",
     [] { DrawSprite(630, 200, LoadSpriteLibrary("hero._sp", "hero._pa"), 0); }},
    {"sprite=hero._sp,hero._pa,0,320,5", [] { DrawSprite(320, 5, LoadSpriteLibrary("hero._sp", "hero._pa"), 0); }},
    {"sprite=hero._sp,hero._pa,0,320,470",
     [] { DrawSprite(320, 470, LoadSpriteLibrary("hero._sp", "hero._pa"), 0); }},
    // Sprite 1's record over the top-left and bottom-right corners.
    {"record=hero._sp,hero._pa,1,-8,-8",
     [] { DrawSpriteRecord(-8, -8, &SpriteSlot.records[LoadSpriteLibrary("hero._sp", "hero._pa")][1]); }},
    {"record=hero._sp,hero._pa,1,628,468",
     [] { DrawSpriteRecord(628, 468, &SpriteSlot.records[LoadSpriteLibrary("hero._sp", "hero._pa")][1]); }},
    // The direct-colour sprite across the right and left edges.
    {"sprite=face._sp,-,0,620,300", [] { DrawDirectSprite(620, 300, LoadDirectSpriteLibrary("face._sp"), 0); }},
    {"sprite=face._sp,-,0,-16,400", [] { DrawDirectSprite(-16, 400, LoadDirectSpriteLibrary("face._sp"), 0); }},
    // An index past the count, by both forms, and a direct-colour record (no palette): nothing.
    {"sprite=hero._sp,hero._pa,2,300,240", [] {}},
    {"record=hero._sp,hero._pa,2,300,240", [] {}},
    {"record=face._sp,-,0,300,240", [] {}},
};

plat::Picture GameScene(const std::string& folder, const plat::PixelMasks& masks) {
  plat::StartupWith(plat::BackendKind::Headless);
  plat::headless::ChooseScreenMasks(masks);
  plat::SetCurrentDirectory(folder);
  ProgramFolder = folder;
  WindowMinimised = 0;
  DisplayInit(640, 480, 16);
  ResetSpriteSlots();
  AllocWorkBlock();
  for (const Step& s : kScene) {
    LockFrame();
    s.draw();
    UnlockFrame();
    FreeAllSpriteSlots();
  }
  LockFrame();
  plat::Picture p = plat::PictureFrom16(BackBufferPixels, 640, 480, 640, masks);
  UnlockFrame();
  DisplayShutdown();
  plat::SetCurrentDirectory(VYK_BINARY_DIR);
  return p;
}

std::string Channels(uint32_t rgb) {
  return std::to_string((rgb >> 19) & 31) + "," + std::to_string((rgb >> 11) & 31) + "," +
         std::to_string((rgb >> 3) & 31);
}
std::string Picture(int x, int y) { return Channels(PictureColour(x, y)); }

TEST(VykdataDraw, DrawsAPictureAndSpritesClippedAtTheScreensEdges) {
  const std::string folder = SceneFolder();
  const std::string red = "31,0,0", green = "0,31,0", blue = "0,0,31", orange = "31,16,0";
  // Pixels on either side of each clip edge, each from the drawing the scene's operations give.
  // clang-format off
  struct Spot {
    int x, y;
    std::string want;
  } spots[] = {
      {0, 0, Picture(0, 0)},  // the picture's top-left (the file's last row)
      {639, 479, Picture(639, 479)},
      {400, 300, Picture(400, 300)},
      // Left edge: sprite 0 from column -10; the play area starts at column 8.
      {7, 100, Picture(7, 100)}, {8, 100, green}, {8, 85, red},
      // Right edge: from column 610; the play area ends before 632.
      {610, 200, red}, {631, 200, green}, {632, 200, Picture(632, 200)},
      // Top edge: rows -10..19.
      {320, 0, green}, {320, 19, red}, {320, 20, Picture(320, 20)},
      // Bottom edge: rows 455..484, with the hole at columns 326..329, rows 459..462.
      {320, 455, red}, {320, 479, green}, {326, 460, Picture(326, 460)}, {325, 460, green},
      // The record forms at the corners: clipped to the same play area.
      {7, 0, Picture(7, 0)}, {8, 0, blue}, {15, 15, blue}, {15, 16, Picture(15, 16)},
      {628, 468, blue}, {631, 479, blue}, {632, 479, Picture(632, 479)},
      // Direct colour: holes where column + row is a multiple of 5.
      {620, 300, Picture(620, 300)}, {621, 300, orange}, {631, 301, orange}, {632, 301, Picture(632, 301)},
      {7, 401, Picture(7, 401)}, {8, 401, Picture(8, 401)}, {9, 401, orange},
      // Where the index past the count and the direct record would have drawn.
      {300, 240, Picture(300, 240)}, {310, 250, Picture(310, 250)},
  };
  // clang-format on
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    std::vector<std::string> args = {"draw", folder, f.name, folder + "/scene" + f.name + ".png"};
    for (const Step& s : kScene) args.push_back(s.op);
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    plat::Picture png;
    ASSERT_TRUE(plat::ReadPng(args[3], &png));
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    for (const Spot& s : spots) EXPECT_EQ(vyktest::Channels5(png, s.x, s.y), s.want) << s.x << ", " << s.y;
    const plat::Picture game = GameScene(folder, f.masks);
    for (size_t i = 0; i < png.rgba.size(); i += 4) {
      if (png.rgba[i] != game.rgba[i] || png.rgba[i + 1] != game.rgba[i + 1] ||
          png.rgba[i + 2] != game.rgba[i + 2]) {
        ADD_FAILURE() << "first difference from the game's drawing at (" << i / 4 % 640 << ", " << i / 4 / 640
                      << ")";
        break;
      }
    }
  }
}

// One operation over a plain fill: the sprite is drawn, or the game's rules draw nothing.
TEST(VykdataDraw, DrawsNothingWhereTheGameDrawsNothing) {
  const std::string folder = SceneFolder();
  struct Case {
    std::string op;
    bool draws;
  } cases[] = {
      {"sprite=hero._sp,hero._pa,1,300,240", true},   // the last index
      {"sprite=hero._sp,hero._pa,2,300,240", false},  // the count
      {"sprite=hero._sp,hero._pa,-1,300,240", false},
      {"record=hero._sp,hero._pa,1,300,240", true},
      {"record=hero._sp,hero._pa,2,300,240", false},
      {"sprite=face._sp,-,0,300,240", true},
      {"sprite=face._sp,-,1,300,240", false},
      {"record=face._sp,-,0,300,240", false},           // a record without a palette
      {"sprite=hero._sp,hero._pa,1,65535,240", false},  // the numbers' limits
      {"sprite=hero._sp,hero._pa,1,-65535,-65535", false},
  };
  const std::string fill = "fill=204080";
  for (const Format& f : kFormats) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.name) + " " + c.op);
      const std::string out = folder + "/one.png";
      vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"draw", folder, f.name, out, fill, c.op});
      ASSERT_EQ(r.exitCode, 0) << r.err;
      plat::Picture png;
      ASSERT_TRUE(plat::ReadPng(out, &png));
      ASSERT_EQ(png.rgba.size(), 640u * 480 * 4);
      EXPECT_EQ(png.rgba[0], f.fill[0]);
      EXPECT_EQ(png.rgba[1], f.fill[1]);
      EXPECT_EQ(png.rgba[2], f.fill[2]);
      int other = 0;
      for (size_t i = 0; i < png.rgba.size(); i += 4) other += std::memcmp(&png.rgba[i], &png.rgba[0], 4) != 0;
      if (c.draws) {
        EXPECT_GT(other, 0);
      } else {
        EXPECT_EQ(other, 0);
      }
    }
  }
}

// A relative output path names the caller's folder, also for the commands that move into a program folder.
TEST(VykdataDraw, WritesToARelativePath) {
  const std::string folder = SceneFolder();
  const std::string caller = vyktest::MakeTempDir("vykdata-relative");
  const std::vector<std::string> commands[] = {
      {"draw", folder, "565", "out/draw.png", "fill=ff0000"},
      {"draw", "../" + folder.substr(folder.rfind('/') + 1), "555", "draw555.png", "picture=scene._bm"},
      {"widgets", "out/widgets.png"},
  };
  vyktest::MakeDirs(caller + "/out");
  ASSERT_TRUE(plat::SetCurrentDirectory(caller));
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[args[0] == "draw" ? 3 : 1]);
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    plat::Picture png;
    EXPECT_TRUE(plat::ReadPng(caller + "/" + args[args[0] == "draw" ? 3 : 1], &png));
    EXPECT_EQ(png.width, 640);
  }
  plat::SetCurrentDirectory(VYK_BINARY_DIR);
}

}  // namespace
