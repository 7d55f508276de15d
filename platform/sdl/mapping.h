// The SDL backend's pure arithmetic: where the 640 x 480 picture sits in the window, how window positions map
// onto the picture and back, and which game key an SDL scancode is. No SDL types here, so tests run anywhere.
#pragma once
#include <cstdint>

namespace plat::sdl {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

// A rectangle of the window's drawable area, in its pixels.
struct Viewport {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where the picture goes in an output of the given size: the largest whole multiple of 640 x 480 that fits,
// centred; when not even one fits, the largest 4:3 rectangle that does. The rest stays black.
Viewport FitPicture(int outputWidth, int outputHeight);

// A position in output pixels to the picture pixel under it, clamped to the picture (the bars around the
// picture read as its nearest edge, as the edges of a 640 x 480 screen would).
void OutputToPicture(const Viewport& view, int ox, int oy, int* px, int* py);
// A picture pixel to the output pixel at its centre (clamped to the picture first).
void PictureToOutput(const Viewport& view, int px, int py, int* ox, int* oy);

// The scale of a window in windowed mode: twice the picture, or the largest whole multiple (at least 1) that
// fits the usable desktop together with the window manager's frame (its left + right and top + bottom).
int WindowedScale(int usableWidth, int usableHeight, int frameWidth, int frameHeight);

// The game's key code for an SDL scancode (SDL's numbering, which is the USB usage id); 0 when the game has
// no use for the key. The number pad follows NumLock: digits when it is on, the movement keys when off.
int KeyForScancode(int scancode, bool numLock);
// True when the key event is a system key for the game: Alt is held, or the key is Alt itself.
bool IsSystemKey(int scancode, bool altHeld);

}  // namespace plat::sdl
