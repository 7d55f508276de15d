/*
 * Draws menu pictures, one-shot animations and bar gauges, and supplies the clipped fills beneath
 * the gauges. Image windows look their sprite up at every draw, while an animation's Update picks
 * the sprite index that its Draw then uses. Both gauge classes keep an absolute rectangle beside
 * the window position, which OnLayout must move along, and pass it to DrawBarGauge, which fills
 * through FillBox and FillSpan.
 */
#include "ui/pictures.h"

#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/drawqueue.h"
#include "gfx/input.h"
#include "gfx/objects.h"
#include "ui/slots.h"
#include "ui/uidraw.h"

namespace {

bool PointerIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t px = InputState.fieldX, py = InputState.fieldY;
  return px >= left && px < right && py >= top && py < bottom;
}

}  // namespace

// ---- ImageWindow ----

ImageWindow::ImageWindow(Window* parent, int32_t id, int32_t ix, int32_t iy, int32_t slot, int32_t i)
    : Window(parent, id, ix, iy, WindowState::Shown), bank(slot), index(i) {
  HoldSpriteSlot(bank);
}

void ImageWindow::SetImage(int32_t slot, int32_t i) {
  // Dropping the hold first also works when the new slot is the old one, because the drop does not
  // free the sprites.
  DropSpriteSlotHold(bank);
  bank = slot;
  index = i;
  HoldSpriteSlot(bank);
}

void ImageWindow::Draw() {
  const SpriteRecord* r = UiSpriteRecord(bank, index);
  if (!r) return;
  if (!r->palette) {
    DrawDirectSprite(x + 8, y, bank, index);
  } else {
    DrawSprite(x + 8, y, bank, index);
  }
}

void ImageWindow::Destroy(uint32_t flags) {
  if (!IsDead() && bank >= 0) {
    ReleaseSpriteSlot(bank);
    bank = -1;
  }
  Window::Destroy(flags);
}

// ---- AnimationWindow ----

AnimationWindow::AnimationWindow(Window* parent, int32_t ax, int32_t ay, const char* fileName)
    : Window(parent, -1, ax, ay, WindowState::Shown),
      bank(-1),
      spriteIndex(0),
      frame(0),
      period(1),
      tick(0),
      blendMode(0),
      frameCount(0),
      frameTable(nullptr) {
  // The window takes over the slot and the sequence table read here, and its Destroy frees both.
  // The first sprite is chosen at once so that a draw before the first Update has a valid index.
  ObjectSprites sprites;
  ReadObjectSpriteFile(fileName, &sprites);
  bank = sprites.slot;
  period = static_cast<uint32_t>(sprites.header[1]);
  blendMode = sprites.header[4];
  frameCount = sprites.sequenceLength;
  frameTable = sprites.sequence;
  if (frameCount > 0) spriteIndex = frameTable[0];
}

void AnimationWindow::Update() {
  // An animation of no frames ends at once; a period of 0 counts as 1.
  if (frameCount > 0) {
    // With a period of 3 and two frames, the third update shows frame 1 and the sixth runs past
    // the table, which notifies the parent and then destroys the window.
    if (++tick < (period ? period : 1)) return;
    tick = 0;
    if (++frame < frameCount) {
      spriteIndex = frameTable[frame];
      return;
    }
  }
  if (parent) parent->Notify(this, -1, 0, 0);
  Destroy(1);
}

void AnimationWindow::Draw() {
  // A frame number past the bank's sprites is not drawn.
  if (frameCount == 0 || spriteIndex > 0x7FFFFFFFu) return;
  const SpriteRecord* r = UiSpriteRecord(bank, static_cast<int32_t>(spriteIndex));
  if (r) DrawSpriteRecordByMode(x, y, r, blendMode);
}

void AnimationWindow::Destroy(uint32_t flags) {
  if (!IsDead()) {
    if (bank >= 0) FreeSpriteSlot(bank);
    bank = -1;
    // The block size comes from frameCount, so the count is zeroed only after the free.
    MemFree(frameTable, frameCount * 4);
    frameTable = nullptr;
    frameCount = 0;
  }
  Window::Destroy(flags);
}

// The draw queue's modes, checked before any blitter table is reached. Unlike the queue, a mode it would not
// draw is drawn opaque here: the animation always shows.
void DrawSpriteRecordByMode(int32_t x, int32_t y, const SpriteRecord* record, int32_t mode) {
  if (record && !DrawRecordByMode(x, y, record, mode, false)) DrawSpriteRecord(x, y, record);
}

// ---- fills ----

void FillSpan(int32_t x0, int32_t x1, int32_t y, uint16_t colour) {
  // The row must be checked before its pointer is formed. Columns are only clamped: a span wholly
  // off one side ends with x0 above x1, and the loop does not run.
  if (!BackBufferPixels || y < 0 || y >= kBackBufferHeight) return;
  if (x0 < 0) x0 = 0;
  if (x1 > kBackBufferWidth - 1) x1 = kBackBufferWidth - 1;
  uint16_t* row = BackBufferPixels + static_cast<ptrdiff_t>(y) * kBackBufferWidth;
  for (int32_t x = x0; x <= x1; ++x) row[x] = colour;
}

void FillBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
  // FillSpan would refuse these rows anyway; clamping here avoids looping over them.
  if (y0 < 0) y0 = 0;
  if (y1 > kBackBufferHeight - 1) y1 = kBackBufferHeight - 1;
  for (int32_t y = y0; y <= y1; ++y) FillSpan(x0, x1, y, colour);
}

void DrawBarGauge(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t value, int32_t max) {
  if (max == 0) return;
  const int64_t span = static_cast<int64_t>(right) - left - 1;
  // Adding max / 2 rounds to nearest: with a span of 100 and a max of 3, a value of 1 gives 101 /
  // 3 = 33 and a value of 2 gives 201 / 3 = 67. The 64-bit span keeps the product from
  // overflowing.
  int64_t w = (span * value + max / 2) / max;
  // A value above its maximum (or below 0) never fills past the gauge.
  if (w > span) w = span;
  // Tested after the upper limit, so a gauge too narrow to have a positive span also ends at 0.
  if (w < 0) w = 0;
  if (w == 0) return;
  const uint16_t colour = PixelFormat == 16 ? kGaugeColour565 : kGaugeColour555;
  FillBox(left + 8, top, left + 8 + static_cast<int32_t>(w) - 1, bottom, colour);
}

// ---- BarGauge ----

BarGauge::BarGauge(Window* parent, int32_t id, int32_t l, int32_t t, int32_t r, int32_t b, int32_t m, int32_t v,
                   int32_t e)
    : Window(parent, id, l, t, WindowState::Shown), value(v), max(m), enabled(e) {
  // The base constructor has already turned l and t into the screen position x, y, so right and
  // bottom are rebuilt from the size: l 10, r 112 at x 50 gives 50 + 102 - 1 = 151.
  left = x;
  top = y;
  right = x + (r - l) - 1;
  bottom = y + (b - t) - 1;
}

int32_t BarGauge::HitTest() { return enabled && PointerIn(left, top, right, bottom) ? 1 : 0; }

void BarGauge::OnLeftPress() {
  if (!enabled) return;
  // PointerIn leaves out the right column, so a hit lies at most span pixels from left and the
  // last one gives exactly max. With left 0, right 101 and max 8, a press at 50 sets 50 * 8 / 100
  // = 4.
  const int64_t span = static_cast<int64_t>(right) - left - 1;
  value = span > 0 ? static_cast<int32_t>((static_cast<int64_t>(InputState.fieldX) - left) * max / span) : 0;
  WindowCallback(id, kWindowPress, value, 0);
}

void BarGauge::OnRightClick() {
  if (parent) parent->OnRightClick();
}

void BarGauge::Draw() { DrawBarGauge(left, top, right, bottom, value, max); }

void BarGauge::OnLayout() {
  Window::OnLayout();
  // x - left is the distance moved, so right and bottom must shift before left and top are
  // overwritten: left going from 50 to 70 takes right from 151 to 171.
  right += x - left;
  bottom += y - top;
  left = x;
  top = y;
}

// ---- WatchBarGauge ----

WatchBarGauge::WatchBarGauge(Window* parent, int32_t id, int32_t l, int32_t t, int32_t r, int32_t b,
                             const int32_t* maxP, const int32_t* valueP, int32_t e)
    : Window(parent, id, l, t, WindowState::Shown), valuePointer(valueP), maxPointer(maxP), enabled(e) {
  left = x;
  top = y;
  right = x + (r - l) - 1;
  bottom = y + (b - t) - 1;
}

int32_t WatchBarGauge::HitTest() { return enabled && PointerIn(left, top, right, bottom) ? 1 : 0; }

// An enabled gauge still takes the mouse, but a press changes nothing, since the watched integers
// are read-only here.
void WatchBarGauge::OnLeftPress() {}

void WatchBarGauge::Draw() {
  // Either pointer may be null, and then nothing is drawn; otherwise both integers must outlive
  // the window.
  if (!valuePointer || !maxPointer) return;
  DrawBarGauge(left, top, right, bottom, *valuePointer, *maxPointer);
}

void WatchBarGauge::OnLayout() {
  Window::OnLayout();
  // As in BarGauge, the far edges move first, while left and top still hold the old position.
  right += x - left;
  bottom += y - top;
  left = x;
  top = y;
}
