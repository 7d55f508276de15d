/*
 * Runs pop-up panels frame by frame: the constructor decodes the sprite, Update steps the frame
 * counter and state, and Draw turns both into a scale. Picker panels report clicks through
 * WindowCallback and close together as children of one group. The group's Update counts
 * UseEffectTimer down and answers PickerCloseRequest. Closing a picker only starts its panels'
 * animation; they destroy themselves when it ends, and the group goes once it has no children.
 */
#include "ui/panels.h"

#include "base/memory.h"
#include "gfx/draw.h"
#include "gfx/input.h"
#include "ui/slots.h"
#include "ui/uidraw.h"

int32_t UseEffectTimer = 0;
uint8_t PickerCloseRequest = 0;

namespace {

// Reads nextSibling after Close returns, so it suits only children that stay linked while they
// close, as picker panels do until a later Update destroys them.
void CloseChildren(Window* w) {
  if (!w) return;
  for (Window* c = w->firstChild; c; c = c->nextSibling) c->Close();
}

// The constructor and Destroy both take the block size from here, so the picture's width and
// height must not change while it is held.
uint32_t PictureBytes(int32_t w, int32_t h) { return static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 2; }

}  // namespace

// ---- ZoomPanel ----

ZoomPanel::ZoomPanel(Window* parent, int32_t id, int32_t px, int32_t py, int32_t b, int32_t i)
    : Window(parent, id, px, py, WindowState::Hidden),
      bank(b),
      index(i),
      frame(0),
      picture(nullptr),
      pictureWidth(0),
      pictureHeight(0),
      xOffset(0),
      yOffset(0) {
  HoldSpriteSlot(bank);
  // A missing record or an empty sprite leaves picture null and both sizes 0; the rectangle is
  // then empty and HitTest never matches.
  if (const SpriteRecord* r = UiSpriteRecord(bank, index)) {
    xOffset = r->xOffset;
    yOffset = r->yOffset;
    if (r->width > 0 && r->height > 0) {
      pictureWidth = r->width;
      pictureHeight = r->height;
      // The decode writes every pixel.
      picture = static_cast<uint16_t*>(MemAllocUncleared(PictureBytes(pictureWidth, pictureHeight)));
      DecodeSprite(bank, index, picture);
    }
  }
  PlaceRectangle();
}

void ZoomPanel::PlaceRectangle() {
  left = x + xOffset;
  top = y + yOffset;
  right = left + pictureWidth;
  bottom = top + pictureHeight;
}

int32_t ZoomPanel::HitTest() {
  const int32_t px = InputState.fieldX, py = InputState.fieldY;
  return px >= left && px < right && py >= top && py < bottom ? 1 : 0;
}

void ZoomPanel::OnRightClick() {
  WindowCallback(id, kWindowClose, 0, 0);
  Close();
}

void ZoomPanel::OnRightDragEnd(Window* target) {
  if (target == this) OnRightClick();
}

// Five calls leave frame at 1 to 5; the sixth sets Shown and returns frame to 0, from which
// closing starts at full size.
void ZoomPanel::StepOpening() {
  if (++frame >= kZoomFrames) {
    state = WindowState::Shown;
    frame = 0;
  }
}

void ZoomPanel::Update() {
  if (state == WindowState::Opening) {
    StepOpening();
  } else if (state == WindowState::Closing) {
    if (++frame >= kZoomFrames) {
      state = WindowState::Hidden;
      frame = 0;
    }
  }
}

// Opening at frame 3 gives 0.5, closing at frame 2 gives 4/6. Closing at frame 0 rounds to exactly
// 1.0f, so Draw's equality test takes the plain copy.
float ZoomPanel::Scale() const {
  constexpr float kSixth = 1.0f / 6.0f;
  switch (state) {
    case WindowState::Opening:
      return static_cast<float>(frame) * kSixth;
    case WindowState::Closing:
      return static_cast<float>(kZoomFrames - frame) * kSixth;
    default:
      return 1.0f;
  }
}

void ZoomPanel::Draw() {
  const float scale = Scale();
  // At full size the reduction is the picture itself.
  if (scale == 1.0f) {
    DrawPicture(x, y, pictureWidth, pictureHeight, picture);
    return;
  }
  // A scale of 0 (opened after its own update this frame) draws nothing.
  if (!picture || !(scale > 0.0f && scale < 1.0f)) return;
  DrawScaledPicture(x, y, pictureWidth, pictureHeight, picture, scale);
}

// With a picture 200 wide and xOffset -10, an nx of 500 would end at 690, so it becomes 619 - 200
// + 10 = 429. The right and bottom limits are applied last and win when the picture is larger than
// the area.
void ZoomPanel::SetPosition(int32_t nx, int32_t ny) {
  if (nx + xOffset < 0) nx = -xOffset;
  if (nx + xOffset + pictureWidth > kPanelAreaRight) nx = kPanelAreaRight - pictureWidth - xOffset;
  if (ny + yOffset < 0) ny = -yOffset;
  if (ny + yOffset + pictureHeight > kPanelAreaBottom) ny = kPanelAreaBottom - pictureHeight - yOffset;
  x = nx;
  y = ny;
  localX = parent ? x - parent->x : x;
  localY = parent ? y - parent->y : y;
  PlaceRectangle();
}

void ZoomPanel::Destroy(uint32_t flags) {
  if (!IsDead()) {
    MemFree(picture, PictureBytes(pictureWidth, pictureHeight));
    picture = nullptr;
    if (bank >= 0) ReleaseSpriteSlot(bank);
    bank = -1;
  }
  Window::Destroy(flags);
}

// ---- TransientPanel ----

int32_t TransientPanel::HitTest() { return 1; }

void TransientPanel::Notify(Window*, int32_t, int32_t, int32_t) { Close(); }

void TransientPanel::Update() {
  if (state == WindowState::Opening) {
    StepOpening();
  } else if (state == WindowState::Closing) {
    if (++frame >= 1) Destroy(1);  // the update after the close
  }
}

// ---- PickerPanel ----

PickerPanel::PickerPanel(Window* parent, int32_t id, int32_t px, int32_t py, int32_t b, int32_t i, int32_t v)
    : ZoomPanel(parent, id, px, py, b, i), value(v) {}

void PickerPanel::OnLeftClick() { WindowCallback(id, kWindowClick, value, 0); }

void PickerPanel::OnRightClick() {
  // The first panel's state stands for the whole picker. Once the panels are closing it is no
  // longer Shown, so a second right click does not report the end again.
  if (UseEffectTimer != 0 || !parent || !parent->firstChild || parent->firstChild->state != WindowState::Shown) {
    return;
  }
  WindowCallback(id < kFirstMagicPanelId ? kItemPickerGroup : kMagicPickerGroup, kPickerEnded, 0, 0);
  CloseChildren(parent);
}

void PickerPanel::Notify(Window*, int32_t, int32_t, int32_t) {
  WindowCallback(id, kWindowClick, value, 1);
  // IsDead is tested after the callback, so a panel that the callback destroyed does not report to
  // its parent.
  if (parent && !IsDead()) parent->Notify(this, id, 0, 0);
}

void PickerPanel::OnLeftDragEnd(Window* target) {
  if (target == this) OnLeftClick();
}

void PickerPanel::OnRightDragEnd(Window* target) {
  if (target == this) OnRightClick();
}

void PickerPanel::Update() {
  if (state == WindowState::Opening) {
    StepOpening();
  } else if (state == WindowState::Closing) {
    if (++frame >= kZoomFrames) Destroy(1);
  }
}

// ---- PickerGroup ----

PickerGroup::PickerGroup(Window* parent, int32_t id) : Window(parent, id, 0, 0, WindowState::Shown) {}

int32_t PickerGroup::HitTest() { return 1; }
void PickerGroup::OnLeftClick() {}
void PickerGroup::Notify(Window*, int32_t, int32_t, int32_t) {}

void PickerGroup::OnRightClick() {
  if (!firstChild || firstChild->state != WindowState::Shown) return;
  WindowCallback(id, kPickerEnded, 0, 0);
  CloseChildren(this);
}

void PickerGroup::OnLeftDragEnd(Window* target) {
  if (target == this) OnLeftClick();
}

void PickerGroup::OnRightDragEnd(Window* target) {
  if (target == this) OnRightClick();
}

void PickerGroup::Update() {
  if (UseEffectTimer > 0) --UseEffectTimer;
  if (PickerCloseRequest) {
    // The request is cleared only after the callback and the closing, so one raised during them is
    // dropped with it.
    WindowCallback(id, kPickerEnded, 0, 0);
    CloseChildren(this);
    PickerCloseRequest = 0;
  }
  // A new group needs a panel before its first Update, or it destroys itself here.
  if (childCount == 0) Destroy(1);
}
