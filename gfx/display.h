// The display: 640 x 480 in 16-bit colour, the back buffer and its presentation.
#pragma once
#include <cstdint>

void DisplayInit(int width, int height, int bits);
void DisplayShutdown();
// Surface state for minimising and restoring.
bool DisplayHasPrimary();
bool PrimarySurfaceLost();
bool RestorePrimarySurface();
bool BackBufferLost();
bool RestoreBackBuffer();

// The back buffer: 640 x 480 pixels of 16 bits, rows 640 pixels apart; valid for drawing while the frame is
// locked.
extern uint16_t* BackBufferPixels;
// 15 for 5-5-5, 16 for 5-6-5, 0 while not decided.
extern int32_t PixelFormat;
// 1 when the frame is locked for drawing (at once when it already is), 0 when nothing may be drawn (the
// window is minimised).
int LockFrame();
void UnlockFrame();
// Presents the back buffer; 1 when shown.
int UpdatePrimary();
inline constexpr int kBackBufferWidth = 640;  // also the pitch of the back buffer, in pixels
inline constexpr int kBackBufferHeight = 480;
// In place, 5-5-5 to 5-6-5 (the new lowest green bit is 0, bit 15 is dropped).
void Convert555To565(uint16_t* pixels, uint32_t count);
