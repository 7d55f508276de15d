// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "platform/system.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

int32_t WallpaperNumber = 1;
// SEAM(window tree): storage of the screen's callback (no root sets it yet).
WindowCallbackFn WindowCallback = nullptr;

// SEAM(wallpaper): no wallpaper yet.
void AllocWallpaper() { plat::Trace("seam AllocWallpaper"); }
void LoadWallpaper(int32_t) { plat::Trace("seam LoadWallpaper"); }
