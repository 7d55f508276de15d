// Window skin and wallpaper.
#include "ui/wallpaper.h"

#include <cstdio>

#include "base/archive.h"
#include "base/errors.h"
#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "gfx/text.h"

const SkinTarget* SkinDrawTarget = nullptr;
WindowSkinState WindowSkin = {-1, DrawWindow555};
TailPointState TailPoint = {-1, 0};
int32_t WallpaperNumber = 1;
uint8_t WallpaperBlend = 1;
uint8_t* WallpaperBuffer = nullptr;

const SkinColour TextColourTable[kTextColourCount] = {
    {0x0000, 0x0000}, {0x714E, 0xE28E}, {0x337C, 0x66DC}, {0x7330, 0xE650},
    {0x078E, 0x0F0E}, {0x7FFF, 0xFFDF}, {0x7E84, 0xFD04},
};

const TailRow kTailShapes[3][12] = {
    {{1, 14}, {2, 13}, {3, 12}, {3, 12}, {4, 11}, {4, 11}, {5, 10}, {5, 10}, {6, 9}, {6, 9}, {7, 8}, {7, 8}},
    {{1, 14}, {1, 13}, {0, 11}, {0, 9}, {-1, 8}, {-1, 6}, {-2, 5}, {-2, 3}, {-3, 2}, {-3, 0}, {-4, -1}, {-4, -3}},
    {{1, 14},
     {3, 14},
     {4, 15},
     {6, 15},
     {7, 16},
     {9, 16},
     {10, 17},
     {12, 17},
     {13, 18},
     {15, 18},
     {16, 19},
     {18, 19}},
};

namespace {

// The target of this draw: the test's or the inspector's buffer, or the locked back buffer.
SkinTarget Target() {
  if (SkinDrawTarget) return *SkinDrawTarget;
  return {BackBufferPixels, kBackBufferWidth, kBackBufferHeight, kBackBufferWidth};
}

// The frame's colours follow the display: 5-6-5 on a 5-6-5 display, 5-5-5 otherwise.
uint16_t FrameColour(SkinColour c) { return PixelFormat == 16 ? c.c565 : c.c555; }

void PutPixel(const SkinTarget& t, int32_t x, int32_t y, uint16_t colour) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  t.pixels[y * t.pitch + x] = colour;
}

// A row of pixels x0..x1 (inclusive), clipped.
void FillRow(const SkinTarget& t, int32_t x0, int32_t x1, int32_t y, uint16_t colour) {
  if (y < 0 || y >= t.height) return;
  // Only the ends are moved; a span wholly off one side ends up with x0 > x1 and the loop draws
  // nothing.
  if (x0 < 0) x0 = 0;
  if (x1 >= t.width) x1 = t.width - 1;
  uint16_t* row = t.pixels + y * t.pitch;
  for (int32_t x = x0; x <= x1; ++x) row[x] = colour;
}

void FillColumn(const SkinTarget& t, int32_t x, int32_t y0, int32_t y1, uint16_t colour) {
  if (x < 0 || x >= t.width) return;
  if (y0 < 0) y0 = 0;
  if (y1 >= t.height) y1 = t.height - 1;
  for (int32_t y = y0; y <= y1; ++y) t.pixels[y * t.pitch + x] = colour;
}

// The tail's colour of row i: the frame's cream at the root, darkening slightly towards the tip.
uint16_t TailColour(int32_t i) {
  // At i = 0 this gives 31, 28 and 21, which packs to exactly kCream (0x7F95 or 0xFF15), so the
  // root matches the frame; at i = 11 it is 25, 23 and 18.
  const uint32_t r = (250 - 4 * i) / 8, g = (230 - 4 * i) / 8, b = (85 - i) / 4;
  if (PixelFormat == 16) return static_cast<uint16_t>(r << 11 | g << 6 | b);
  return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

// Per format: the bits of the screen pixel that every wallpaper form keeps, and the average of two pixels
// channel by channel, rounding down (the masks drop each channel's lowest bit before the halving).
struct Format555 {
  static constexpr uint16_t kKeep = 0x8000;
  static uint16_t Average(uint16_t s, uint16_t t) {
    // The last term gives back the 1 lost when both lowest bits are set: channel values 5 and 3
    // give 2 + 1 + 1 = 4. The largest sum is 15 + 15 + 1 = 31, so no channel carries into the
    // next.
    return static_cast<uint16_t>(((s & 0x7BDE) >> 1) + ((t & 0x7BDE) >> 1) + (s & t & 0x0421));
  }
};
struct Format565 {
  static constexpr uint16_t kKeep = 0x0020;  // the lowest green bit: the green is averaged in its upper five
  static uint16_t Average(uint16_t s, uint16_t t) {
    return static_cast<uint16_t>(((s & 0xF79E) >> 1) + ((t & 0xF79E) >> 1) + (s & t & 0x0841));
  }
};

template <typename F, bool kBlend>
void WallpaperInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const uint16_t* tile = WallpaperTile();
  if (!tile) return;
  const SkinTarget t = Target();
  if (!t.pixels) return;
  // The inner area x0+1..x1-1, y0+1..y1-1; tile pixel (0, 0) at its corner, whatever the clipping.
  const int32_t left = x0 + 1, top = y0 + 1;
  const int32_t cx0 = left < 0 ? 0 : left, cy0 = top < 0 ? 0 : top;
  const int32_t cx1 = x1 - 1 >= t.width ? t.width - 1 : x1 - 1;
  const int32_t cy1 = y1 - 1 >= t.height ? t.height - 1 : y1 - 1;
  for (int32_t y = cy0; y <= cy1; ++y) {
    const uint16_t* tileRow = tile + ((y - top) % kWallpaperSide) * kWallpaperSide;
    uint16_t* row = t.pixels + y * t.pitch;
    // In stretches that do not wrap around the tile, so that the loop runs over two plain arrays.
    int32_t x = cx0;
    // left stays unclipped so that the tile does not shift with the screen edge: with x0 = -11,
    // left is -10 and x starts at 0, so the first column is 10 and the first stretch is at most
    // 118 pixels.
    int32_t column = (x - left) % kWallpaperSide;
    while (x <= cx1) {
      int32_t n = kWallpaperSide - column;
      if (n > cx1 - x + 1) n = cx1 - x + 1;
      uint16_t* out = row + x;
      const uint16_t* in = tileRow + column;
      for (int32_t i = 0; i < n; ++i) {
        const uint16_t s = out[i];
        const uint16_t v = kBlend ? F::Average(s, in[i]) : in[i];
        out[i] = static_cast<uint16_t>((v & ~F::kKeep) | (s & F::kKeep));
      }
      x += n;
      column = 0;
    }
  }
}

template <typename F>
void DrawWindowIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t style) {
  if (style == 2 || style == 3) {
    DrawWindowFrame(x0, y0, x1, y1);
    // The frame's five outlines lie at insets 0 to 4 and the wallpaper leaves out its own edges,
    // so an inset of 4 makes them meet exactly: for 0..99 the innermost outline is at 4 and 95,
    // and the wallpaper fills 5..94.
    x0 += 4;
    y0 += 4;
    x1 -= 4;
    y1 -= 4;
  }
  if (WallpaperBlend == 1) {
    WallpaperInside<F, true>(x0, y0, x1, y1);
  } else {
    WallpaperInside<F, false>(x0, y0, x1, y1);
  }
}

}  // namespace

void SelectTextColour(int32_t index) {
  if (index < 0 || index >= kTextColourCount) return;
  CurrentTextColour = PixelFormat == 15 ? TextColourTable[index].c555 : TextColourTable[index].c565;
}

// ---- the skin and the frame ----

int32_t InitWindowSkin() {
  WindowSkin.slot = LoadSpriteLibrary("tbtn._sp", "tbtn._pa");
  if (PixelFormat == 15) {
    WindowSkin.drawWindow = DrawWindow555;
  } else if (PixelFormat == 16) {
    WindowSkin.drawWindow = DrawWindow565;
  } else {
    return 0;
  }
  return 1;
}

void DrawWindow555(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t style) {
  DrawWindowIn<Format555>(x0, y0, x1, y1, style);
}

void DrawWindow565(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t style) {
  DrawWindowIn<Format565>(x0, y0, x1, y1, style);
}

// Each side stops one pixel short of the next side's start, so every corner is drawn once: both
// top corners in a, both bottom ones in b.
void DrawRectOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t a, uint16_t b) {
  const SkinTarget t = Target();
  if (!t.pixels) return;
  FillRow(t, x0, x1 - 1, y0, a);
  FillColumn(t, x1, y0, y1 - 1, a);
  FillRow(t, x0 + 1, x1, y1, b);
  FillColumn(t, x0, y0 + 1, y1, b);
}

void DrawWindowFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  DrawRectOutline(x0, y0, x1, y1, 0, 0);
  const uint16_t cream = FrameColour(kCream);
  DrawRectOutline(x0 + 1, y0 + 1, x1 - 1, y1 - 1, cream, cream);
  DrawRectOutline(x0 + 2, y0 + 2, x1 - 2, y1 - 2, cream, cream);
  DrawRectOutline(x0 + 3, y0 + 3, x1 - 3, y1 - 3, FrameColour(kLightBevel), FrameColour(kDarkBevel));
  DrawRectOutline(x0 + 4, y0 + 4, x1 - 4, y1 - 4, FrameColour(kInnerLightBevel), FrameColour(kInnerDarkBevel));

  // The tail comes after the outlines so that its first row, when it lies on the border,
  // overwrites the black line and opens the frame towards the tail.
  if (TailPoint.x == -1) return;
  // The tail's root is kept within the frame, and a target more than 8 pixels past the limit makes
  // it lean. With x0 = 100 and x1 = 200, x = 95 gives a straight tail at 100 and x = 90 one
  // leaning left; on the other side the limit is 185, so 190 stays straight and 200 leans right.
  int32_t tx = TailPoint.x, shape = 1;
  if (tx < x0) {
    if (tx + 8 < x0) shape = 2;
    tx = x0;
  }
  if (tx > x1 - 15) {
    if (tx - 8 > x1 - 15) shape = 3;
    tx = x1 - 15;
  }
  // A y above the frame points the tail up from the top edge; y0 itself draws it downward from
  // there, and a y of y1 or more downward from that y. A y strictly between the edges draws none.
  const int32_t ty = TailPoint.y;
  if (ty < y0) {
    DrawBubbleTail(tx, y0, shape, 1);
  } else if (ty == y0) {
    DrawBubbleTail(tx, y0, shape, 0);
  } else if (ty >= y1) {
    DrawBubbleTail(tx, ty, shape, 0);
  }
}

void DrawBubbleTail(int32_t x, int32_t y, int32_t shape, int32_t upward) {
  if (shape < 1 || shape > 3) return;
  const SkinTarget t = Target();
  if (!t.pixels) return;
  const TailRow* rows = kTailShapes[shape - 1];
  const int32_t step = upward ? -1 : 1;
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t row = y + step * i;
    const int32_t s = rows[i].start, e = rows[i].end;
    // Row 0 of the straight shape is (1, 14): x + 1 to x + 13 are filled and the black outline
    // goes to x and x + 14. Offsets of shape 2 run below zero, so that tail reaches left of x.
    if (s < e) FillRow(t, x + s, x + e - 1, row, TailColour(i));
    PutPixel(t, x + s - 1, row, 0);
    PutPixel(t, x + e, row, 0);
  }
  // The tip, one row further.
  PutPixel(t, x + rows[11].start, y + step * 12, 0);
  PutPixel(t, x + rows[11].end, y + step * 12, 0);
}

// ---- the wallpaper ----

uint16_t* WallpaperTile() {
  return WallpaperBuffer ? reinterpret_cast<uint16_t*>(WallpaperBuffer + kWallpaperHeaderSize) : nullptr;
}

void AllocWallpaper() {
  // A buffer already there is kept, so LoadWallpaper can call this on each load and the new tile
  // overwrites the old one in place.
  if (!WallpaperBuffer) WallpaperBuffer = static_cast<uint8_t*>(MemAlloc(kWallpaperFileSize));
}

void WallpaperFileName(int32_t number, char* out) { std::snprintf(out, 16, "wall%02d._vi", number); }

bool ValidWallpaperTile(uint32_t length) { return length == kWallpaperFileSize; }

void ReadWallpaperTile(uint32_t length, const char* fileName) {
  // Checked before the conversion, which runs over all 16,384 pixels whatever the length.
  if (!ValidWallpaperTile(length)) {
    char text[64];
    std::snprintf(text, sizeof text, "Invalid Wallpaper File %s", fileName);
    FatalError(text);
  }
  // Converts in place, so it may run only once per load: a second run would treat 5-6-5 pixels as
  // 5-5-5.
  if (PixelFormat == 16) Convert555To565(WallpaperTile(), kWallpaperPixels);
}

void LoadWallpaper(int32_t number) {
  WallpaperNumber = number;
  AllocWallpaper();
  char name[16];
  WallpaperFileName(number, name);
  ArchiveFile file;
  // Unpacked with the buffer's size as its bound: a larger entry never writes past it.
  LoadArchiveEntryInto(&file, name, WallpaperBuffer, kWallpaperFileSize, 0);
  ReadWallpaperTile(LoadedEntrySize, name);
}

// These four forms fix the format and the blending at compile time; none of them reads
// WallpaperBlend or checks PixelFormat, so the caller must pick the matching one.
void DrawWallpaper555(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  WallpaperInside<Format555, false>(x0, y0, x1, y1);
}
void DrawWallpaper565(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  WallpaperInside<Format565, false>(x0, y0, x1, y1);
}
void BlendWallpaper555(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  WallpaperInside<Format555, true>(x0, y0, x1, y1);
}
void BlendWallpaper565(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  WallpaperInside<Format565, true>(x0, y0, x1, y1);
}

// ---- the preview window ----

WallpaperWindow::WallpaperWindow(Window* parent, int32_t id, int32_t x, int32_t y)
    : Window(parent, id, x, y, WindowState::Shown) {}

void WallpaperWindow::Draw() {
  const int32_t px = (parent ? parent->localX : 0) + localX;
  const int32_t py = (parent ? parent->localY : 0) + localY;
  // Frame and wallpaper fit together as in DrawWindowIn: with px = 100 the outlines take 100..104
  // and 176..180 and the wallpaper 105..175. A TailPoint still set would add a tail here as well.
  DrawWindowFrame(px, py, px + 80, py + 80);
  const bool blend = WallpaperBlend == 1;
  if (PixelFormat == 15) {
    blend ? BlendWallpaper555(px + 4, py + 4, px + 76, py + 76)
          : DrawWallpaper555(px + 4, py + 4, px + 76, py + 76);
  } else {
    blend ? BlendWallpaper565(px + 4, py + 4, px + 76, py + 76)
          : DrawWallpaper565(px + 4, py + 4, px + 76, py + 76);
  }
}
