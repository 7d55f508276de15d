// vykdata window: the window skin as the game draws it (arguments after the subcommand's name).
#pragma once

#include <cstdint>

int VykdataWindow(int argc, char** argv);
// vykdata message: a message window caught in the middle of its typing (tools/vykdata/message.cpp).
int VykdataMessage(int argc, char** argv);

// What the window pictures share: the scene behind the windows (a pixel in the display's format) and a
// woven wallpaper tile loaded as the game loads one.
uint16_t VykdataScenePixel(int x, int y);
void VykdataLoadWallpaper();
