// vykdata window: the window skin drawn by the game's own routines, as a PNG.
#include "tools/vykdata/window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "platform/image.h"
#include "tools/vykdata/commands.h"
#include "tools/writers/wallpaper.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

// A scene behind the windows: sky fading into a meadow, so that the averaged wallpaper shows through.
uint16_t VykdataScenePixel(int x, int y) {
  int r, g, b;
  if (y < 260) {
    r = 6 + y / 40;
    g = 12 + y / 26;
    b = 28 - y / 60;
  } else {
    r = 4 + ((x / 24 + y / 16) % 3);
    g = 18 + (y - 260) / 40;
    b = 5;
  }
  return static_cast<uint16_t>(PixelFormat == 16 ? (r << 11 | g << 6 | b) : (r << 10 | g << 5 | b));
}

void VykdataLoadWallpaper() {
  AllocWallpaper();
  std::vector<uint8_t> tile = writers::WallpaperTileFile(writers::WeaveTile(4, 6, 14));
  std::memcpy(WallpaperBuffer, tile.data(), tile.size());
  ReadWallpaperTile(static_cast<uint32_t>(tile.size()), "wall01._vi");
}

// vykdata window OUT.png [555|565]: two skinned windows with speech-bubble tails over the wallpaper, and the
// wallpaper preview, on a 640 x 480 picture.
int VykdataWindow(int argc, char** argv) {
  PixelFormat = 16;
  if (argc == 2) {
    if (std::strcmp(argv[1], "555") == 0) {
      PixelFormat = 15;
    } else if (std::strcmp(argv[1], "565") != 0) {
      return VykdataFail(kToolUsageError, "window: the format is 555 or 565");
    }
  }
  static uint16_t pixels[640 * 480];
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = VykdataScenePixel(x, y);
  SkinTarget target{pixels, 640, 480, 640};
  SkinDrawTarget = &target;
  // The skin's routine for the format (the button faces of the skin are not needed here).
  WindowSkin.drawWindow = PixelFormat == 16 ? DrawWindow565 : DrawWindow555;

  VykdataLoadWallpaper();

  // A message box above its speaker, averaged with the scene; the tail hangs from its bottom edge.
  WallpaperBlend = 1;
  TailPoint = {230 - 7, 330};
  DrawWindow(40, 230, 600, 330, 2);
  // An opaque box whose speaker stands up and to the left of it.
  WallpaperBlend = 0;
  TailPoint = {330, 20};
  DrawWindow(360, 40, 600, 150, 2);
  TailPoint = {-1, 0};
  // The preview window of the camp menu, on a panel at (40, 40).
  WallpaperBlend = 1;
  CreateWindowRoot(nullptr);
  Window* panel = new Window(WindowRoot, 100, 40, 40, WindowState::Shown);
  new WallpaperWindow(panel, 1, 0, 0);
  DrawWindows();
  DestroyWindowRoot();
  SkinDrawTarget = nullptr;

  plat::Picture picture =
      plat::PictureFrom16(pixels, 640, 480, 640, PixelFormat == 16 ? plat::kMasks565 : plat::kMasks555);
  if (!plat::WritePng(argv[0], picture))
    return VykdataFail(kToolFailed, std::string("window: cannot write ") + argv[0]);
  return 0;
}
