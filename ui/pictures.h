// Pictures and gauges of the menus: one sprite of a slot, a one-shot animation read from an object sprite
// file, and horizontal bar gauges.
//
// An animation draws by its file's draw mode through the draw queue's ranges (0 opaque, 1..9 blend, 10..18
// translucency), checked before a blitter table is reached; any other value is drawn opaque. A file with no frames
// ends at the first update, a period of 0 counts as 1, and a frame number past the bank's sprites is not drawn. A
// gauge's fill is kept inside the gauge (a value above its maximum, or below 0, never fills past its ends), and
// the fills clip to the back buffer. An image of a sprite without a palette is drawn as direct colour, never
// through a palette; an image's SetImage gives its old slot back without freeing it.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"
#include "ui/window.h"

// One sprite of a slot the window owns (shared slots: ui/slots.h).
class ImageWindow : public Window {
 public:
  ImageWindow(Window* parent, int32_t id, int32_t x, int32_t y, int32_t slot, int32_t index);

  // Shows another picture; the old slot is given back to its owner, not freed.
  void SetImage(int32_t slot, int32_t index);

  // A sprite without a palette is drawn as direct colour, any other through its palette.
  void Draw() override;
  void Destroy(uint32_t flags) override;

  int32_t bank, index;
};

// A one-shot animation from the object sprite file of an object name: each of its frames stays for the
// file's period of updates; after the last the window notifies its parent (code 0) and destroys itself. It
// draws at the screen position (x, y), without the 8 other widgets add, by the file's draw mode.
class AnimationWindow : public Window {
 public:
  AnimationWindow(Window* parent, int32_t x, int32_t y, const char* fileName);

  void Update() override;
  void Draw() override;
  void Destroy(uint32_t flags) override;

  int32_t bank;
  uint32_t spriteIndex;  // the sprite shown now
  uint32_t frame;        // 0-based animation frame
  uint32_t period;       // updates per frame (0 counts as 1)
  uint32_t tick;
  int32_t blendMode;  // a DrawMode
  uint32_t frameCount;
  uint32_t* frameTable;  // frameCount sprite indices (owned)
};

// A sprite record drawn by its DrawMode: 0 opaque, 1..9 the blend modes, 10..18 translucency levels 0..8;
// any other mode (the tints only the battle draws, or a value no mode has) is drawn opaque.
void DrawSpriteRecordByMode(int32_t x, int32_t y, const SpriteRecord* record, int32_t mode);

// Fills x0..x1 (both included) of row y with the colour, clipped to the back buffer.
void FillSpan(int32_t x0, int32_t x1, int32_t y, uint16_t colour);
// Fills (x0, y0)-(x1, y1), corners included, row by row, clipped to the back buffer.
void FillBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour);

// The gauges' fill colour: red 24, green 0, blue 10.
inline constexpr uint16_t kGaugeColour555 = 0x600A;
inline constexpr uint16_t kGaugeColour565 = 0xC00A;
// Draws a gauge at (left, top)-(right, bottom) (inclusive) filled for value of max, the fill rounded to the
// nearest pixel and kept inside the gauge; nothing when max is 0.
void DrawBarGauge(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t value, int32_t max);

// A gauge the player sets by clicking: a press at left + n sets n * max / (right - left - 1) and reports
// (id, kWindowPress, value, 0).
class BarGauge : public Window {
 public:
  // left, top, right, bottom local to the parent, right and bottom exclusive.
  BarGauge(Window* parent, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t max,
           int32_t value, int32_t enabled);

  void SetValue(int32_t v) { value = v; }
  void SetRange(int32_t newMax, int32_t v) {
    max = newMax;
    value = v;
  }

  int32_t HitTest() override;
  void OnLeftPress() override;
  void OnRightClick() override;
  void Draw() override;
  void OnLayout() override;

  int32_t left, top;      // absolute
  int32_t right, bottom;  // absolute, inclusive
  int32_t value, max;
  int32_t enabled;
};

// A gauge that shows two integers it watches (read every frame): the value and its maximum.
class WatchBarGauge : public Window {
 public:
  WatchBarGauge(Window* parent, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom,
                const int32_t* maxPointer, const int32_t* valuePointer, int32_t enabled);

  int32_t HitTest() override;
  void OnLeftPress() override;
  void Draw() override;
  void OnLayout() override;

  int32_t left, top, right, bottom;
  const int32_t* valuePointer;
  const int32_t* maxPointer;
  int32_t enabled;
};
