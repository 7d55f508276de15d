// Records what the widgets draw (through UiDraw and the skin's DrawWindow) instead of drawing it, and gives
// sprite slots of known sizes without loading a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "tests/support/scoped_swap.h"
#include "ui/uidraw.h"
#include "ui/wallpaper.h"

namespace vyktest {

struct DrawCall {
  std::string op;  // "sprite", "masked", "text", "textRight", "char", "small", "wide", "window"
  int x = 0, y = 0;
  int slot = 0, index = 0;    // sprites; for "window": x1, y1 in slot, index
  int style = 0;              // "window": the style; "masked": the pixel format
  uint16_t colour = 0;        // CurrentTextColour at the call (texts)
  std::string text;           // texts: the bytes drawn ("char": the one character)
  int tailX = -1, tailY = 0;  // "window": TailPoint at the call
};

// While it lives every draw of the widgets is logged here and nothing reaches a picture.
class DrawRecorder {
 public:
  DrawRecorder();
  ~DrawRecorder();
  DrawRecorder(const DrawRecorder&) = delete;
  DrawRecorder& operator=(const DrawRecorder&) = delete;

  std::vector<DrawCall> calls;
  void Clear() { calls.clear(); }
  // The calls of one kind.
  std::vector<DrawCall> Of(const std::string& op) const;
  // The characters drawn, joined.
  std::string Chars() const;

 private:
  ScopedSwap<UiDrawOps> ops_;
  ScopedSwap<DrawWindowProc> window_;
};

// Fake sprites of a slot: only sizes and offsets, no pixels. The slot's old contents come back when it goes.
struct FakeSprite {
  int width, height, xOffset = 0, yOffset = 0;
};
class FakeSpriteSlot {
 public:
  FakeSpriteSlot(int slot, const std::vector<FakeSprite>& sprites);
  FakeSpriteSlot(const FakeSpriteSlot&) = delete;
  FakeSpriteSlot& operator=(const FakeSpriteSlot&) = delete;
  int slot() const { return slot_; }

 private:
  int slot_;
  std::vector<SpriteRecord> records_;
  ScopedSwap<int32_t> count_;
  ScopedSwap<SpriteRecord*> slotRecords_;
};

}  // namespace vyktest
