// What the window pictures (window, message, widgets) share: the scene behind the windows (a pixel in the
// display's format) and a woven wallpaper tile loaded as the game loads one.
#pragma once

#include <cstdint>

uint16_t VykdataScenePixel(int x, int y);
void VykdataLoadWallpaper();
