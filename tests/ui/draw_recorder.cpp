/*
 * Stands in for the drawing functions with ones that append a DrawCall to the live recorder's
 * list. The constructor swaps them in and registers the recorder in g_recorder, through which the
 * free functions find it. FakeSpriteSlot swaps one slot's sprite count and records in the same
 * way.
 */
#include "tests/ui/draw_recorder.h"

#include "base/sjis.h"
#include "gfx/display.h"
#include "gfx/text.h"

namespace vyktest {

namespace {

// One recorder can be live at a time: a second would take the calls over, and its destructor would
// leave the first with none.
DrawRecorder* g_recorder = nullptr;

void Add(DrawCall c) {
  if (g_recorder) g_recorder->calls.push_back(std::move(c));
}
DrawCall Call(const char* op, int x, int y) {
  DrawCall c;
  c.op = op;
  c.x = x;
  c.y = y;
  c.colour = CurrentTextColour;
  return c;
}
void Sprite(int x, int y, int slot, int index) {
  DrawCall c = Call("sprite", x, y);
  c.slot = slot;
  c.index = index;
  Add(c);
}
void Masked(int x, int y, int slot, int index, int format) {
  DrawCall c = Call("masked", x, y);
  c.slot = slot;
  c.index = index;
  c.style = format;
  Add(c);
}
void Masked555(int x, int y, int slot, int index) { Masked(x, y, slot, index, 15); }
void Masked565(int x, int y, int slot, int index) { Masked(x, y, slot, index, 16); }
const char* Text(int x, int y, const char* s) {
  DrawCall c = Call("text", x, y);
  c.text = s;
  Add(c);
  return s;
}
const char* TextRight(int x, int y, const char* s) {
  DrawCall c = Call("textRight", x, y);
  c.text = s;
  Add(c);
  return s;
}
void Char(int x, int y, const char* s) {
  DrawCall c = Call("char", x, y);
  // A two-byte character is kept whole: 82 A0 gives both bytes. A lead byte with the terminator
  // behind it counts as one byte, so the copy stays inside the string.
  c.text = IsSjisLeadByte(static_cast<uint8_t>(s[0])) && s[1] ? std::string(s, 2) : std::string(s, 1);
  Add(c);
}
void Small(int x, int y, const char* s) {
  DrawCall c = Call("small", x, y);
  c.text = s;
  Add(c);
}
void Wide(int x, int y, const char* s) {
  DrawCall c = Call("wide", x, y);
  c.text = s;
  Add(c);
}
void Frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t style) {
  DrawCall c = Call("window", x0, y0);
  c.slot = x1;
  c.index = y1;
  c.style = style;
  c.tailX = TailPoint.x;
  c.tailY = TailPoint.y;
  Add(c);
}

}  // namespace

DrawRecorder::DrawRecorder()
    : ops_(UiDraw, UiDrawOps{Sprite, Masked555, Masked565, Text, TextRight, Char, Small, Wide}),
      window_(WindowSkin.drawWindow, Frame) {
  g_recorder = this;
}

DrawRecorder::~DrawRecorder() { g_recorder = nullptr; }

std::vector<DrawCall> DrawRecorder::Of(const std::string& op) const {
  std::vector<DrawCall> out;
  for (const DrawCall& c : calls) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

std::string DrawRecorder::Chars() const {
  std::string out;
  for (const DrawCall& c : calls) {
    if (c.op == "char") out += c.text;
  }
  return out;
}

FakeSpriteSlot::FakeSpriteSlot(int slot, const std::vector<FakeSprite>& sprites)
    : slot_(slot), count_(SpriteSlot.count[slot]), slotRecords_(SpriteSlot.records[slot]) {
  for (const FakeSprite& s : sprites) {
    SpriteRecord r{};
    r.width = s.width;
    r.height = s.height;
    r.xOffset = s.xOffset;
    r.yOffset = s.yOffset;
    records_.push_back(r);
  }
  // Set after the loop, because push_back can move the records. The swaps are declared after
  // records_, so they are destroyed first and the slot lets go of the pointer before the vector
  // frees it.
  count_.Set(static_cast<int32_t>(records_.size()));
  slotRecords_.Set(records_.data());
}

}  // namespace vyktest
