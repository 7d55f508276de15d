// The display: 640 x 480 in 16-bit colour, the back buffer every routine draws into, the frame protocol
// (lock, draw, unlock, present), work surfaces and their blits, and the pixel format.
//
// The back buffer is 640 x 480 with a pitch of 640 pixels. The frame lock is a real, recursive lock: held from
// LockFrame to UnlockFrame, from LockSurface to UnlockSurface, and through every present, blit and fill. Two
// threads (the game and the loading indicator) therefore never draw or present at once; the thread that holds the
// frame may lock again. A thread that holds the frame must not wait for another thread that draws (stop the
// indicator outside a locked frame). The present's restore of lost surfaces and the vertical-blank wait are tried
// once and never hang; a blitter that keeps reporting "still drawing" is asked again at most 1,000 times.
#pragma once
#include <cstdint>

#include "platform/display.h"

using Surface = plat::Surface;
using SurfaceRect = plat::SurfaceRect;

inline constexpr int kBackBufferWidth = 640;  // also the pitch of the back buffer, in pixels
inline constexpr int kBackBufferHeight = 480;
// The play area: columns 8..631 of the back buffer.
inline constexpr int kPlayAreaLeft = 8;
inline constexpr int kPlayAreaRight = 632;  // first column past the play area
inline constexpr int kPlayAreaWidth = 624;

// The locked back buffer's pixels: pixel (x, y) is BackBufferPixels[640 * y + x]. Valid while FrameLocked.
extern uint16_t* BackBufferPixels;
extern uint8_t FrameLocked;
// 1: the next present waits for the start of vertical blank (the frame pacers set it).
extern uint8_t WaitForVblank;
// 16 for 5-6-5, 15 for 5-5-5, 0 while undecided (or for a screen of neither layout).
extern int32_t PixelFormat;
extern int32_t RequestedWidth, RequestedHeight, RequestedBits;
extern int32_t ModeWidth, ModeHeight;
extern Surface PrimarySurface;
extern Surface BackBuffer;

// Sets up the display; every failure is fatal. Returns 1.
int DisplayInit(int width, int height, int bits);
void DisplayShutdown();
// 1 when BackBufferPixels may be drawn this frame, 0 while minimised. Holds the frame lock until UnlockFrame.
int LockFrame();
// LockFrame for a frame that may be left out (the loading indicator's): 0, with nothing locked, also when the
// back buffer cannot be locked; never fatal.
int TryLockFrame();
void UnlockFrame();
// Presents the whole back buffer at (0, 0); 1 when shown, 0 when not.
int UpdatePrimary();
// Holds the frame lock across a whole lock, draw, unlock and present (the loading indicator's step, the retry
// screen's notice), so that another thread's frame cannot come between its draw and its present. The thread
// that holds it may lock the frame again; it must not wait for another thread that draws.
class DisplayHold {
 public:
  DisplayHold();
  // Waits at most waitMs (real time) for the hold; held() tells whether it was taken.
  explicit DisplayHold(uint32_t waitMs);
  ~DisplayHold();
  bool held() const { return held_; }
  DisplayHold(const DisplayHold&) = delete;
  DisplayHold& operator=(const DisplayHold&) = delete;

 private:
  bool held_;
};
Surface CreateWorkSurface(int width, int height);
void ReleaseSurface(Surface surface);
// The surface's pixels; holds the frame lock until UnlockSurface. pitchBytes may be null.
uint16_t* LockSurface(Surface surface, int* pitchBytes = nullptr);
// Locks the whole surface without waiting for the window to come back: null (nothing locked) while the
// surface is lost; any other failure is fatal "Locking Surface". UnlockSurface ends it.
uint16_t* LockSurfaceUnlessLost(Surface surface, int* pitchBytes);
void UnlockSurface(Surface surface);
void FillSurface(Surface surface, uint16_t colour);
// Restores the primary, then the back buffer: 0 when both are restored, else the failing result.
int32_t RestoreSurfaces();
// rect null: the whole surface. 1 when shown, 0 when not.
int BlitSurfaceToScreen(Surface surface, const SurfaceRect* rect, int x, int y);
int BlitSurface(Surface source, const SurfaceRect* rect, Surface destination, int x, int y);
// In place, 5-5-5 to 5-6-5 (the new lowest green bit is 0, bit 15 is dropped).
void Convert555To565(uint16_t* pixels, uint32_t count);
// A colour of 8-bit channels (movie frames, full-screen pictures) as a display pixel: the top bits of each
// channel, 5 of red and blue, and 5 of green in 5-5-5 or 6 in 5-6-5; the low bits are dropped.
constexpr uint16_t PackRgb555(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}
constexpr uint16_t PackRgb565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// For minimising and restoring (the main window's recovery).
bool DisplayHasPrimary();
bool PrimarySurfaceLost();
bool RestorePrimarySurface();
bool BackBufferLost();
bool RestoreBackBuffer();
