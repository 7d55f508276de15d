// The display: the screen mode, the primary (screen) surface and system-memory surfaces of 16-bit pixels,
// their locks, blits and fills, the vertical-blank wait, and surfaces that are lost and restored.
//
// Results are the display's result codes (0 = done); the game names them in its fatal reports.
//
// System-memory surfaces' rows are exactly their width apart. The surfaces live in the shared code
// (platform/common/display.cpp): their pixels, lock flags and lost flags, under one mutex; a backend adds only its
// display hooks (platform/backend.h).
#pragma once
#include <cstdint>

namespace plat {

// A surface handle; 0 is no surface.
using Surface = uint32_t;
inline constexpr Surface kNoSurface = 0;

inline constexpr int32_t kDisplayOk = 0;
inline constexpr int32_t kDisplayGeneric = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kDisplayOutOfMemory = static_cast<int32_t>(0x8007000E);
inline constexpr int32_t kDisplayInvalidParams = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kDisplayInvalidObject = static_cast<int32_t>(0x88760082);
inline constexpr int32_t kDisplayInvalidRect = static_cast<int32_t>(0x88760096);
inline constexpr int32_t kDisplaySurfaceBusy = static_cast<int32_t>(0x887601AE);
inline constexpr int32_t kDisplaySurfaceLost = static_cast<int32_t>(0x887601C2);
inline constexpr int32_t kDisplayStillDrawing = static_cast<int32_t>(0x8876021C);

// The screen's pixel layout: bits per pixel and the masks of red, green and blue.
struct PixelMasks {
  int bits = 16;
  uint32_t red = 0xF800, green = 0x07E0, blue = 0x001F;
};
inline constexpr PixelMasks kMasks565{16, 0xF800, 0x07E0, 0x001F};
inline constexpr PixelMasks kMasks555{16, 0x7C00, 0x03E0, 0x001F};

// A rectangle of a surface: left and top inclusive, right and bottom exclusive.
struct SurfaceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Opens the display device (the first call; nothing else works before it).
int32_t OpenDisplay();
// Takes the screen for this program alone (full screen).
int32_t TakeScreen();
// Sets the screen mode; the primary surface takes this size.
int32_t SetDisplayMode(int width, int height, int bits);
// The screen itself, of the mode's size. Writes to it (blits, fills) show at once.
int32_t CreatePrimarySurface(Surface* out);
// A system-memory surface of any size. Its rows are width pixels apart unless the backend pads them (the
// headless PadSurfaceRows); LockSurface reports the pitch.
int32_t CreateSurface(int width, int height, Surface* out);
// The screen's pixel layout (of the primary surface).
int32_t GetPixelMasks(Surface surface, PixelMasks* out);
int32_t GetSurfaceSize(Surface surface, int* width, int* height);
// Locks the whole surface: its pixels and the distance between rows in bytes. Unlocking the primary shows it.
int32_t LockSurface(Surface surface, uint16_t** pixels, int* pitchBytes);
int32_t UnlockSurface(Surface surface);
// Copies a rectangle of src (null: the whole surface) to dst at (x, y); the rectangle is cut to both surfaces.
// A blit to the primary shows on the screen.
int32_t Blit(Surface src, const SurfaceRect* rect, Surface dst, int x, int y);
// Fills the whole surface with the colour.
int32_t FillSurface(Surface surface, uint16_t colour);
// Waits for the start of the next vertical blank.
int32_t WaitVerticalBlank();
// A lost surface keeps its memory but refuses locks and blits until it is restored.
bool SurfaceLost(Surface surface);
int32_t RestoreSurface(Surface surface);
void ReleaseSurface(Surface surface);
// Releases every surface and the device.
void CloseDisplay();

}  // namespace plat
