// The display: 640 x 480 in 16-bit colour, the back buffer and its presentation.
#pragma once
#include <cstdint>

inline constexpr int kBackBufferWidth = 640;   // also the pitch of the back buffer, in pixels
inline constexpr int kBackBufferHeight = 480;

// The locked back buffer's pixels: pixel (x, y) is BackBufferPixels[640 * y + x]. Valid while FrameLocked.
extern uint16_t* BackBufferPixels;
// 16 for 5-6-5, 15 for 5-5-5, 0 while undecided (or for a screen of neither layout).
extern int32_t PixelFormat;

void DisplayInit(int width, int height, int bits);
void DisplayShutdown();
// Surface state for minimising and restoring.
bool DisplayHasPrimary();
bool PrimarySurfaceLost();
bool RestorePrimarySurface();
bool BackBufferLost();
bool RestoreBackBuffer();
// In place, 5-5-5 to 5-6-5 (the new lowest green bit is 0, bit 15 is dropped).
void Convert555To565(uint16_t* pixels, uint32_t count);
