// Window skin and wallpaper.
#pragma once
#include <cstdint>

// The wallpaper chosen in the settings, 1 to 4.
extern int32_t WallpaperNumber;
void AllocWallpaper();
void LoadWallpaper(int32_t number);
