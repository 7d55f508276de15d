// Window skin and wallpaper: the bevelled cream frame every framed window is drawn with, the speech-bubble
// tail, the 128 x 128 wallpaper tile inside, the wallpaper preview window and the text colours.
//
// Positions are back-buffer pixels with both edges included. Everything drawn here is clipped to the draw
// target (the back buffer, 640 x 480), so a window partly off the screen never writes outside it.
//
// The draw target is the locked back buffer or a buffer of the caller's own (SkinDrawTarget), which the tests and
// the inspector use. The tile file is unpacked with the buffer's size as its bound; a loaded entry that is not
// exactly one tile file is a fatal error naming it.
#pragma once
#include <cstdint>

#include "ui/window.h"

// ---- the draw target ----

// Pixels rows pitch apart; the skin draws inside 0..width-1 x 0..height-1.
struct SkinTarget {
  uint16_t* pixels;
  int32_t width, height, pitch;
};
// Where the skin draws; null: the locked back buffer. Tests and the inspector point it at their own buffer.
extern const SkinTarget* SkinDrawTarget;

// ---- colours ----

struct SkinColour {
  uint16_t c555, c565;
};
inline constexpr SkinColour kCream = {0x7F95, 0xFF15};
inline constexpr SkinColour kLightBevel = {0x62B0, 0xC550};
inline constexpr SkinColour kDarkBevel = {0x41EB, 0x83CB};
inline constexpr SkinColour kInnerLightBevel = {0x5E8F, 0xBD0F};
inline constexpr SkinColour kInnerDarkBevel = {0x3DAA, 0x7B4A};
// The message text colours: 5 is normal, 6 highlight.
inline constexpr int kTextColourCount = 7;
extern const SkinColour TextColourTable[kTextColourCount];
// CurrentTextColour = the entry for the display's format (15: 5-5-5, otherwise 5-6-5); an index outside
// 0..6 leaves it as it is (callers check the index themselves).
void SelectTextColour(int32_t index);

// ---- the skin ----

using DrawWindowProc = void (*)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t style);
struct WindowSkinState {
  int32_t slot;               // "tbtn._sp" with "tbtn._pa": the button faces
  DrawWindowProc drawWindow;  // the routine of the display's format; never null
};
extern WindowSkinState WindowSkin;

// Loads the skin sprites and picks DrawWindow for the pixel format: 1, or 0 for a format that is neither
// 15 nor 16 (DrawWindow then stays as it was: the 5-5-5 routine until a format is known).
int32_t InitWindowSkin();
// Styles 2 and 3: the frame, then the wallpaper inside the rectangle inset by 4; other styles: the wallpaper
// inside the rectangle itself.
inline void DrawWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t style) {
  WindowSkin.drawWindow(x0, y0, x1, y1, style);
}
void DrawWindow555(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t style);
void DrawWindow565(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t style);
// The five outlines (black, cream, cream, bevel, inner bevel) and the tail when TailPoint.x is not -1.
void DrawWindowFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Top (x0..x1-1, y0) and right (x1, y0..y1-1) in a; bottom (x0+1..x1, y1) and left (x0, y0+1..y1) in b.
void DrawRectOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t a, uint16_t b);
// Shapes: 1 straight, 2 leaning left, 3 leaning right; 12 rows from y, downward or upward.
void DrawBubbleTail(int32_t x, int32_t y, int32_t shape, int32_t upward);

// Where the next frame's tail points: x -1 means no tail. A message window sets it right before its
// DrawWindow and puts x back to -1 right after.
struct TailPointState {
  int32_t x, y;
};
extern TailPointState TailPoint;

// The tail shapes: per shape 12 rows of (start, end) x offsets, the row filled from start to end - 1.
struct TailRow {
  int8_t start, end;
};
extern const TailRow kTailShapes[3][12];

// ---- the wallpaper ----

inline constexpr int32_t kWallpaperSide = 128;
inline constexpr uint32_t kWallpaperPixels = 128 * 128;
inline constexpr uint32_t kWallpaperHeaderSize = 6;                                          // not read
inline constexpr uint32_t kWallpaperFileSize = kWallpaperHeaderSize + 2 * kWallpaperPixels;  // 32,774
inline constexpr int32_t kWallpaperCount = 4;

// The chosen wallpaper, 1 to 4.
extern int32_t WallpaperNumber;
// 1: the wallpaper is averaged with the picture behind it; 0: drawn opaque.
extern uint8_t WallpaperBlend;
// The loaded tile file (header, then 128 x 128 pixels in the display's format); null before AllocWallpaper.
extern uint8_t* WallpaperBuffer;
// The tile's pixels, rows top to bottom; null before AllocWallpaper.
uint16_t* WallpaperTile();

// Allocates the buffer of one tile file; once at program start.
void AllocWallpaper();
// WallpaperNumber = number, then loads "wall%02d._vi" of data archive 0 into the buffer and converts it to
// 5-6-5 on a 5-6-5 display. An entry that is not one tile file is the fatal error naming it.
void LoadWallpaper(int32_t number);
// "wall%02d._vi" of the number; out must hold 16 bytes.
void WallpaperFileName(int32_t number, char* out);
// True for the unpacked length of a whole tile file (kWallpaperFileSize), what ReadWallpaperTile checks.
bool ValidWallpaperTile(uint32_t length);
// Checks the unpacked length of a loaded tile file and converts its pixels for the display.
void ReadWallpaperTile(uint32_t length, const char* fileName);

// The wallpaper inside (x0, y0)-(x1, y1), edges excluded, the tile anchored at the inner top-left corner.
// The opaque and the averaging forms; both keep the screen's bit 15 (5-5-5) or lowest green bit (5-6-5).
void DrawWallpaper555(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void DrawWallpaper565(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void BlendWallpaper555(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void BlendWallpaper565(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The 80 x 80 preview of the wallpaper in the camp menu. It draws at (the parent's local position plus its
// own) as back-buffer pixels: right while its parent sits directly on the root.
class WallpaperWindow : public Window {
 public:
  WallpaperWindow(Window* parent, int32_t id, int32_t x, int32_t y);
  void Draw() override;
};
