/*
 * Draws the small widgets and turns mouse events into reports to their owners. The two button
 * constructors measure a sprite to get the hit rectangle and centre the caption in it; later
 * events change the look or call WindowCallback, and Draw picks sprite and text from that state.
 * CaptionButton changes its look on mouse events, while MenuItemButton leaves it to its owner.
 * Rectangles and caption positions are stored, not worked out while drawing, so writing x and y
 * alone does not move them.
 */
#include "ui/buttons.h"

#include <cstdio>
#include <cstring>

#include "base/sjis.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "ui/uidraw.h"

// The copy is finished before the old text is let go, so the argument may point into the text held
// now. Null drops the text, while an empty string is kept as a copy of one byte and still counts
// as present.
void OwnedText::Set(const char* text) {
  if (!text) {
    text_.reset();
    return;
  }
  const size_t n = std::strlen(text);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  std::memcpy(copy.get(), text, n + 1);
  text_ = std::move(copy);
}

// A double-byte character followed by "AB" gives 15 + 8 + 8 = 31. Null counts as no width.
int32_t CaptionWidth(const char* caption) {
  int32_t width = 0;
  if (!caption) return 0;
  // The bytes are read as unsigned because Shift-JIS lead bytes lie above 127 and would be
  // negative in a signed char.
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(caption); *p;) {
    if (IsSjisLeadByte(*p)) {
      width += 15;
      p += p[1] ? 2 : 1;  // a lead byte right before the terminator ends the walk
    } else {
      width += 8;
      ++p;
    }
  }
  return width;
}

// Green is 8 of 63 in the first value and 4 of 31 in the second, about the same shade.
uint16_t DisabledCaptionColour() { return PixelFormat == 16 ? 0x7907 : 0x3C87; }

namespace {

// The rule both buttons share for SetPosition: the window and its rectangle move, the caption stays.
void MoveWindowAndRect(Window* w, int32_t nx, int32_t ny, int32_t* left, int32_t* top, int32_t* right,
                       int32_t* bottom) {
  // The shift must be taken before x and y are overwritten. The rectangle moves by it and keeps
  // its size, as no sprite is measured here.
  const int32_t dx = nx - w->x, dy = ny - w->y;
  w->x = nx;
  w->y = ny;
  w->localX = w->parent ? nx - w->parent->x : nx;
  w->localY = w->parent ? ny - w->parent->y : ny;
  *left += dx;
  *right += dx;
  *top += dy;
  *bottom += dy;
}

bool PointerIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t px = InputState.fieldX, py = InputState.fieldY;
  // With edges 10 and 20 the pointer hits from 10 to 19, so two buttons that touch never both
  // match.
  return px >= left && px < right && py >= top && py < bottom;
}

}  // namespace

// ---- PictureWindow ----

PictureWindow::PictureWindow(Window* parent, int32_t id, int32_t x, int32_t y, int32_t bank, int32_t index)
    : Window(parent, id, x, y, WindowState::Shown), bank(bank), index(index) {}

void PictureWindow::OnRightClick() {
  if (parent) parent->OnRightClick();
}

void PictureWindow::Draw() { UiDraw.sprite(x + 8, y, bank, index); }

// ---- CaptionButton ----

CaptionButton::CaptionButton(Window* parent, int32_t id, int32_t x, int32_t y, const char* text,
                             uint16_t captionColour, int32_t bank, int32_t normalIndex, int32_t hoverIndex,
                             int32_t pressedIndex)
    : Window(parent, id, x, y, WindowState::Shown),
      captionColour(captionColour),
      bank(bank),
      normalIndex(normalIndex),
      hoverIndex(hoverIndex),
      pressedIndex(pressedIndex) {
  caption.Set(text);
  Layout();
}

// Takes the rectangle from the hover sprite whatever the look, so it does not change size under
// the pointer. With x 50, a sprite 100 wide and a caption of 40, captionX is 30 + 50 + 8 = 88; the
// 8 is the step from play area to screen, which y does not need.
void CaptionButton::Layout() {
  int32_t w, h;
  UiSpriteSize(bank, hoverIndex, &w, &h);
  left = x;
  top = y;
  right = x + w;
  bottom = y + h;
  if (caption) {
    captionWidth = CaptionWidth(caption.get());
    captionX = (right - captionWidth - x) / 2 + x + 8;
    captionY = (bottom - y - kCaptionHeight) / 2 + y;
  }
}

int32_t CaptionButton::HitTest() { return look != 3 && PointerIn(left, top, right, bottom); }
// These handlers set the look without reading the old one, so a look from ShowPressed lasts only
// until the next of these events.
void CaptionButton::OnLeftPress() { look = 2; }
void CaptionButton::OnLeftRelease() { look = 1; }
void CaptionButton::OnMouseEnter() { look = 1; }
void CaptionButton::OnMouseLeave() { look = 0; }

void CaptionButton::OnLeftClick() {
  WindowCallback(id, kWindowClick, 0, 0);
  // The screen's callback may have closed the parent in the meantime.
  if (parent && !parent->IsDead()) parent->Notify(this, id, 2, 0);
}

void CaptionButton::OnRightClick() {
  if (parent) parent->OnRightClick();
}

void CaptionButton::OnLeftDragEnd(Window* target) {
  if (target == this) {
    // The look goes back to hover before the click is reported, so a look that the callback sets
    // is not overwritten.
    OnLeftRelease();
    OnLeftClick();
  } else {
    OnMouseLeave();
  }
}

void CaptionButton::OnLeftDrop(Window*) { OnMouseEnter(); }

// The pressed look moves the caption 2 pixels right and down along with its sprite. The disabled
// look keeps the normal sprite and only recolours the caption.
void CaptionButton::Draw() {
  int32_t sprite = normalIndex, cx = captionX, cy = captionY;
  uint16_t colour = captionColour;
  switch (look) {
    case 1:
      sprite = hoverIndex;
      break;
    case 2:
      sprite = pressedIndex;
      cx += 2;
      cy += 2;
      break;
    case 3:
      colour = DisabledCaptionColour();
      break;
    default:
      break;
  }
  UiDraw.sprite(x + 8, y, bank, sprite);
  if (caption) {
    SetTextColor(colour);
    UiDraw.outlinedText(cx, cy, caption.get());
  }
}

void CaptionButton::SetPosition(int32_t nx, int32_t ny) {
  MoveWindowAndRect(this, nx, ny, &left, &top, &right, &bottom);
}

// The base goes first so that Layout works from the x and y it leaves. This also centres the
// caption again after a SetPosition.
void CaptionButton::OnLayout() {
  Window::OnLayout();
  Layout();
}

void CaptionButton::Destroy(uint32_t flags) {
  caption.Clear();
  Window::Destroy(flags);
}

// ---- TextLabel ----

TextLabel::TextLabel(Window* parent, int32_t id, const char* label, int32_t x, int32_t y, uint16_t colour,
                     int32_t style)
    : Window(parent, id, x, y, WindowState::Shown), colour(colour), style(style) {
  text.Set(label);
}

void TextLabel::SetText(const char* label) { text.Set(label); }

void TextLabel::Draw() {
  if (!text) return;
  // Only style 2 uses the colour. A style other than 0 or 2 ends up as wide digits.
  if (style == 2) {
    SetTextColor(colour);
    UiDraw.outlinedText(x + 8, y, text.get());
  } else if (style == 0) {
    UiDraw.smallNumber(x + 8, y, text.get());
  } else {
    UiDraw.wideNumber(x + 8, y, text.get());
  }
}

void TextLabel::Destroy(uint32_t flags) {
  text.Clear();
  Window::Destroy(flags);
}

// ---- ValueLabel, InverseValueLabel ----

ValueLabel::ValueLabel(Window* parent, int32_t id, int32_t* valuePointer, int32_t style, const char* text,
                       int32_t x, int32_t y, uint16_t colour, int32_t rightAlign)
    : Window(parent, id, x, y, WindowState::Shown),
      valuePointer(valuePointer),
      colour(colour),
      format{},
      style(style),
      rightAlign(rightAlign) {
  // At most 9 characters are kept, whatever the owner passes.
  if (text) std::strncpy(format, text, kFormatRoom - 1);
  // strncpy adds no terminator when it copies the full 9 characters; the tenth byte holds it. A
  // null text leaves the format empty.
  format[kFormatRoom - 1] = 0;
}

void ValueLabel::Draw() {
  if (valuePointer) DrawValue(*valuePointer);
}

void ValueLabel::DrawValue(int32_t value) {
  char text[kTextRoom];
  // The format is always one of the game's own constants with one integer conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(text, sizeof text, format, value);
#pragma GCC diagnostic pop
  if (n < 0) return;
  // snprintf returns the length the full text would have had, so the text is measured again in
  // case it was cut to the buffer.
  n = static_cast<int>(std::strlen(text));
  if (style == 2) {
    SetTextColor(colour);
    if (rightAlign) {
      UiDraw.outlinedTextRight(x + 8, y, text);
    } else {
      UiDraw.outlinedText(x + 8, y, text);
    }
  } else if (style == 0) {
    // Digits are drawn from their left edge, so right alignment steps back 8 pixels a character:
    // three of them at x 100 start at 84 and end at 108, the screen position of x. The wide digits
    // below take 10 each and start at 78.
    UiDraw.smallNumber(rightAlign ? x - 8 * n + 8 : x + 8, y, text);
  } else {
    UiDraw.wideNumber(rightAlign ? x - 10 * n + 8 : x + 8, y, text);
  }
}

void InverseValueLabel::Draw() {
  if (!valuePointer) return;
  // A value of 30 prints 70, while 95 would give 5 and prints 10. The upper end has no limit: -20
  // prints 120.
  const int32_t v = 100 - *valuePointer;
  DrawValue(v > 10 ? v : 10);
}

// ---- MenuItemButton ----

MenuItemButton::MenuItemButton(Window* parent, int32_t id, int32_t x, int32_t y, const char* text,
                               uint16_t captionColour, int32_t bank, int32_t normalIndex, int32_t pressedIndex)
    : Window(parent, id, x, y, WindowState::Shown),
      captionColour(captionColour),
      bank(bank),
      normalIndex(normalIndex),
      pressedIndex(pressedIndex) {
  caption.Set(text);
  Layout();
}

void MenuItemButton::Layout() {
  int32_t w, h;
  // The pressed sprite stands in for a missing normal one, as the button needs a size to be hit at
  // all.
  UiSpriteSize(bank, normalIndex == kNoSprite ? pressedIndex : normalIndex, &w, &h);
  left = x;
  top = y;
  right = x + w;
  bottom = y + h;
  if (caption) {
    captionWidth = CaptionWidth(caption.get());
    captionX = (right - captionWidth - x) / 2 + x + 8;
    // The extra 1 is the height of the pressed caption. Draw takes it off again for looks 0 and 1,
    // so the text drops one pixel when the button goes down.
    captionY = (bottom - y - kCaptionHeight) / 2 + y + 1;
  }
}

// Centres in the stored rectangle without measuring the sprite again, so after a SetPosition it
// also brings the caption to where the button now is. With null the old position stays behind,
// unused while there is no caption.
void MenuItemButton::SetCaption(const char* text) {
  caption.Set(text);
  if (!caption) return;
  captionWidth = CaptionWidth(caption.get());
  captionX = (right - left - captionWidth) / 2 + x + 8;
  captionY = (bottom - top - kCaptionHeight) / 2 + y + 1;
}

void MenuItemButton::Reset() {
  look = 1;
  armed = 0;
}

int32_t MenuItemButton::HitTest() { return PointerIn(left, top, right, bottom); }

void MenuItemButton::OnLeftPress() { WindowCallback(id, kWindowPress, 0, 0); }

void MenuItemButton::OnLeftClick() {
  // This comes before the caption test, so a button without a caption is armed by its first click
  // too.
  if (!armed) {
    armed = 1;
    return;
  }
  if (caption) WindowCallback(id, kWindowClick, 0, 0);
}

void MenuItemButton::OnRightClick() {
  if (parent) parent->OnRightClick();
}

// The look changes only by the owner: a wandering press ends as a leave, a drop as an enter, and both do
// nothing here.
void MenuItemButton::OnLeftDragEnd(Window*) { OnMouseLeave(); }
void MenuItemButton::OnLeftDrop(Window*) { OnMouseEnter(); }

void MenuItemButton::Draw() {
  switch (look) {
    case 0:
      break;
    case 1:
      if (normalIndex != kNoSprite) UiDraw.sprite(x + 8, y, bank, normalIndex);
      break;
    case 2:
      UiDraw.sprite(x + 8, y, bank, pressedIndex);
      break;
    case 3:
      if (thirdIndex != kNoSprite) UiDraw.sprite(x + 8, y, bank, thirdIndex);
      // Returning here, and not breaking, is what keeps the caption off look 3.
      return;
    default:
      return;
  }
  if (!caption) return;
  SetTextColor(captionColour);
  if (look == 2) {
    UiDraw.outlinedText(captionX + 1, captionY, caption.get());
  } else {
    UiDraw.outlinedText(captionX, captionY - 1, caption.get());
  }
}

void MenuItemButton::SetPosition(int32_t nx, int32_t ny) {
  MoveWindowAndRect(this, nx, ny, &left, &top, &right, &bottom);
}

void MenuItemButton::OnLayout() {
  Window::OnLayout();
  Layout();
}

void MenuItemButton::Destroy(uint32_t flags) {
  caption.Clear();
  Window::Destroy(flags);
}
