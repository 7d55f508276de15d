/*
 * Shows some rows of a longer list and keeps a slider in step with them. firstRow and lastRow mark
 * the rows in view and move together; the slider's value stands for firstRow, and its range is the
 * highest firstRow possible. Control runs upward: an arrow or the thumb notifies the Slider, which
 * passes a code to its parent list, and the list scrolls and writes the row it reached back to the
 * slider. ItemList holds the rows, and adding or removing one also updates the slider's range and
 * visibility.
 */
#include "ui/lists.h"

#include <cstring>

#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "ui/uidraw.h"

namespace {

bool PointerIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t px = InputState.fieldX, py = InputState.fieldY;
  return px >= left && px < right && py >= top && py < bottom;
}

// A sprite's box at the window position (x, y): the offsets added, the size from the sprite (empty when the
// sprite does not exist).
void SpriteBox(int32_t bank, int32_t index, int32_t x, int32_t y, int32_t* left, int32_t* top, int32_t* right,
               int32_t* bottom) {
  // Without a record the box has no width or height, so PointerIn never matches it.
  const SpriteRecord* r = UiSpriteRecord(bank, index);
  *left = x + (r ? r->xOffset : 0);
  *top = y + (r ? r->yOffset : 0);
  *right = *left + (r ? r->width : 0);
  *bottom = *top + (r ? r->height : 0);
}

// A sprite's size at the window position (x, y), its offsets not counted (empty when the sprite does not
// exist).
void SpriteSizeBox(int32_t bank, int32_t index, int32_t x, int32_t y, int32_t* left, int32_t* top, int32_t* right,
                   int32_t* bottom) {
  const SpriteRecord* r = UiSpriteRecord(bank, index);
  *left = x;
  *top = y;
  *right = x + (r ? r->width : 0);
  *bottom = y + (r ? r->height : 0);
}

// Row text colours: 5-5-5, 5-6-5.
constexpr uint16_t kRowGrey[2] = {0x3DEF, 0x7BCF};
constexpr uint16_t kRowLightGrey[2] = {0x6F7B, 0xDEDB};
constexpr uint16_t kRowDisabled[2] = {0x3C87, 0x7907};
// A PixelFormat other than 16 picks the 5-5-5 entry.
uint16_t Colour(const uint16_t (&c)[2]) { return c[PixelFormat == 16 ? 1 : 0]; }

// The button states in which a held step button goes on repeating.
bool LeftDown() { return InputState.left == kButtonPressed || InputState.left == kButtonHeld; }

}  // namespace

// ---- ListBox ----

ListBox::ListBox(Window* parent, int32_t id, int32_t x, int32_t y, int32_t visible, int32_t w)
    : Window(parent, id, x, y, WindowState::Shown),
      rowCount(0),
      visibleRows(visible),
      firstRow(0),
      lastRow(visible - 1),
      pressedRow(-1),
      width(w),
      height(kListRowHeight * visible) {
  // The parameters x and y hide the members here; the rectangle needs the members, as set by the
  // Window constructor.
  left = this->x;
  top = this->y;
  right = left + width;
  bottom = top + height;
}

// Moves the end that leads and derives the other from it, so the view keeps its size at both
// limits. With 20 rows, 8 visible and rows 10 to 17 in view, 5 down stops at 12 to 19 instead of
// running past the end.
void ListBox::ScrollBy(int32_t n) {
  if (rowCount <= visibleRows) return;
  if (n > 0) {
    lastRow += n;
    if (lastRow > rowCount - 1) lastRow = rowCount - 1;
    firstRow = lastRow - visibleRows + 1;
  } else {
    firstRow += n;
    if (firstRow < 0) firstRow = 0;
    lastRow = firstRow + visibleRows - 1;
  }
}

void ListBox::StepUp() {
  if (rowCount <= visibleRows || firstRow <= 0) return;
  --firstRow;
  --lastRow;
}

void ListBox::StepDown() {
  if (rowCount <= visibleRows || lastRow == rowCount - 1) return;
  ++firstRow;
  ++lastRow;
}

// A row too far down is pulled back to the last full view: row 15 of 20 with 8 visible becomes 12.
// When all rows fit, the call does nothing.
void ListBox::SetTopRow(int32_t v) {
  if (rowCount <= visibleRows) return;
  firstRow = v > 0 ? v : 0;
  lastRow = firstRow + visibleRows - 1;
  if (lastRow >= rowCount) {
    lastRow = rowCount - 1;
    firstRow = lastRow - visibleRows + 1;
  }
}

int32_t ListBox::HitTest() { return PointerIn(left, top, right, bottom) ? 1 : 0; }

// The rows start 5 pixels below the top edge. The result is not held to rowCount, so a pointer
// below the last row gives a row that is not filled.
int32_t ListBox::RowAtPointer() const { return (InputState.fieldY - top - 5) / kListRowHeight + firstRow; }

void ListBox::OnLeftPress() { pressedRow = RowAtPointer(); }

void ListBox::OnRightClick() {
  if (parent) parent->OnRightClick();
}

// A right press that wandered still counts as a click when it is let go on this list.
void ListBox::OnRightDragEnd(Window* target) {
  if (target == this) OnRightClick();
}

void ListBox::Notify(Window* sender, int32_t, int32_t code, int32_t value) {
  // Only the list's own slider notifies it (ItemList checks the sender).
  auto* s = static_cast<Slider*>(sender);
  // When all rows fit there is nothing to scroll, and the slider is left as it is.
  if (!s || rowCount <= visibleRows) return;
  switch (code) {
    case 0:
    case 2:
      ScrollBy(-5);
      break;
    case 1:
    case 3:
      ScrollBy(5);
      break;
    case 4:
    case 6:
      StepUp();
      break;
    case 5:
    case 7:
      StepDown();
      break;
    case 8:
      // The thumb stays where the drag put it.
      SetTopRow(value);
      // Written directly because SetValue would also move the thumb. With a track of 100 and a
      // range of 12, a thumb dragged to 41 gives row 4, and SetValue(4) would pull it back to 33
      // under the pointer.
      s->value = firstRow;
      return;
    default:
      break;
  }
  // After a page or a step the thumb does have to follow, so this goes through SetValue, with the
  // row actually reached.
  s->SetValue(firstRow);
}

// ---- ItemList ----

ItemList::ItemList(Window* parent, int32_t id, int32_t x, int32_t y, int32_t visible, int32_t w, int32_t icons,
                   int32_t bar, int32_t barSprite, RowFormatter formatter)
    : ListBox(parent, id, x, y, visible, w),
      iconBank(icons),
      barBank(bar),
      barIndex(barSprite),
      rows{},
      slider(nullptr),
      selectedRow(-1),
      drawRowText(formatter) {}

void ItemList::AttachSlider(int32_t sliderId, int32_t sx, int32_t sy, int32_t orientation, int32_t trackLength,
                            int32_t range, int32_t bank, int32_t upIndex, int32_t thumbIndex, int32_t downIndex) {
  // An earlier slider is destroyed first, so the list has at most one.
  if (slider) slider->Destroy(1);
  slider =
      new Slider(this, sliderId, sx, sy, orientation, trackLength, range, bank, upIndex, thumbIndex, downIndex);
  SyncSlider();
}

void ItemList::SyncSlider() {
  if (!slider) return;
  // The state must be set before SetRange, which moves the thumb only on a slider that is shown.
  slider->state = rowCount <= visibleRows ? WindowState::Hidden : WindowState::Shown;
  // With 20 rows and 8 visible the range is 12, the firstRow that puts the last row at the bottom.
  slider->SetRange(rowCount - visibleRows);
}

int32_t ItemList::AddRow(int32_t value, int32_t icon, const char* text, int32_t disabled) {
  // A full list drops the row and returns the unchanged count, which is how a caller can tell.
  if (rowCount >= kListRowCapacity) return rowCount;
  rows[rowCount] = ListRow{value, icon, disabled, text};
  ++rowCount;
  SyncSlider();
  return rowCount;
}

int32_t ItemList::RemoveRow(int32_t row) {
  if (row < 0 || row >= rowCount) return rowCount;
  // The count of rows behind the removed one is 0 for the last row, and nothing is moved then.
  std::memmove(&rows[row], &rows[row + 1], sizeof(ListRow) * static_cast<size_t>(rowCount - row - 1));
  --rowCount;
  rows[rowCount] = ListRow{};  // no stale row past the end
  // Pulls the view up when it would show a gap at the end: with 8 visible and firstRow 2, going
  // from 10 rows to 9 leaves only 7 below, so firstRow becomes 1. With fewer rows than fit it
  // becomes 0.
  if (rowCount - firstRow < visibleRows) {
    firstRow = rowCount - visibleRows > 0 ? rowCount - visibleRows : 0;
    lastRow = firstRow + visibleRows - 1;
  }
  if (pressedRow == row) pressedRow = -1;
  if (selectedRow == row) selectedRow = -1;
  SyncSlider();
  return rowCount;
}

void ItemList::Clear() {
  for (ListRow& r : rows) r = ListRow{};
  pressedRow = selectedRow = -1;
  rowCount = 0;
  firstRow = 0;
  lastRow = visibleRows - 1;
  SyncSlider();
}

const ListRow* ItemList::RowAt(int32_t row) const {
  // Checks against the capacity, not rowCount, so a row past the last filled one gives a cleared
  // entry and not null.
  return row >= 0 && row < kListRowCapacity ? &rows[row] : nullptr;
}

void ItemList::OnLeftPress() {
  ListBox::OnLeftPress();
  const ListRow* r = RowAt(pressedRow);
  // A press reports at once, before any release, also on a row that is disabled. Outside the table
  // the value is 0.
  WindowCallback(id, kWindowClick, r ? r->value : 0, pressedRow);
}

void ItemList::OnLeftClick() {
  const int32_t r = RowAtPointer();
  // The first click on a row only selects it; a click on the row already selected chooses it. A
  // disabled row can be selected but is never reported as chosen.
  if (r == selectedRow) {
    const ListRow* row = RowAt(r);
    if (row && !row->disabled) WindowCallback(id, kWindowChoose, row->value, r);
  } else {
    selectedRow = r;
  }
}

void ItemList::Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) {
  // Lets through only the list's own slider, since ListBox::Notify casts the sender to Slider
  // without checking it.
  if (sender && sender == slider) ListBox::Notify(sender, senderId, code, value);
}

void ItemList::Draw() {
  const int32_t n = rowCount < visibleRows ? rowCount : visibleRows;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = firstRow + i;
    const ListRow* row = RowAt(r);
    if (!row) break;
    const int32_t t = top + kListRowHeight * i;
    if (r == pressedRow) DrawSpriteTranslucent(left + 8, t + 5, barBank, barIndex, 3);
    if (row->icon >= 0) DrawSprite(left + 18, t + 5, iconBank, row->icon);
    // A disabled value other than 0 or 1 is drawn in the ordinary grey, though OnLeftClick still
    // refuses the row.
    if (r == pressedRow && !row->disabled) {
      SetTextColor(Colour(kRowLightGrey));
    } else if (row->disabled == 1) {
      SetTextColor(Colour(kRowDisabled));
    } else {
      SetTextColor(Colour(kRowGrey));
    }
    if (drawRowText) drawRowText(left + 38, t + 8, right - 2, row->text);
  }
}

void ItemList::Destroy(uint32_t flags) {
  if (slider) {
    Slider* s = slider;
    // The pointer is cleared before the call, so nothing that reaches the list while the slider is
    // being destroyed can use it.
    slider = nullptr;
    s->Destroy(1);
  }
  Window::Destroy(flags);
}

// ---- StepButton ----

StepButton::StepButton(Window* parent, int32_t bx, int32_t by, int32_t b, int32_t i, int32_t c)
    : Window(parent, -1, bx, by, WindowState::Shown), bank(b), index(i), code(c), pressed(0), holdCount(0) {
  // The arrow's hit box (and so the slider's layout) is the sprite's size at the button's position.
  SpriteSizeBox(bank, index, x, y, &left, &top, &right, &bottom);
}

int32_t StepButton::HitTest() { return PointerIn(left, top, right, bottom) ? 1 : 0; }

// The first step is sent right away; holdCount then starts the wait that Update runs before it
// repeats.
void StepButton::OnLeftPress() {
  pressed = 1;
  holdCount = 1;
  if (parent) parent->Notify(this, -1, code, 0);
}

void StepButton::OnLeftRelease() {
  pressed = 0;
  holdCount = 0;
}

void StepButton::OnLeftClick() {}

void StepButton::OnLeftDragEnd(Window*) {
  pressed = 0;
  holdCount = 0;
}

void StepButton::Update() {
  if (holdCount <= 0) return;
  // The release may never reach the button (its window was hidden or closed while it was held): the repeat
  // ends as soon as the button is up, wherever it was released.
  if (!LeftDown()) {
    pressed = 0;
    holdCount = 0;
    return;
  }
  // The press frame's update counts 2; the first repeat comes on the ninth frame after the press.
  ++holdCount;
  if (holdCount > 10 && parent) parent->Notify(this, -1, code, 0);
}

void StepButton::Draw() {
  // Only the pressed arrow is drawn here; at rest the button draws nothing.
  if (pressed) DrawSprite(x + 8, y, bank, index);
}

// ---- SliderThumb ----

SliderThumb::SliderThumb(Window* parent, int32_t tx, int32_t ty, int32_t o, int32_t trackLength, int32_t b,
                         int32_t i)
    : Window(parent, -1, tx, ty, WindowState::Shown),
      orientation(o),
      bank(b),
      index(i),
      trackStart(y),
      trackEnd(y + trackLength),
      position(0),
      grabStart(0),
      grabOffset(0) {
  // Must come before grabStart is set, because it is what fills in top.
  PlaceRectangle();
  grabStart = top;
}

void SliderThumb::PlaceRectangle() { SpriteBox(bank, index, x, y, &left, &top, &right, &bottom); }

int32_t SliderThumb::HitTest() { return PointerIn(left, top, right, bottom) ? 1 : 0; }

void SliderThumb::OnLeftPress() {
  grabStart = top;
  // Remembers where on the thumb it was grabbed: pressed at 105 with top 100, the offset is 5, and
  // a pointer at 125 later asks for 120. Without it the thumb would jump to the pointer.
  grabOffset = InputState.fieldY - top;
}

void SliderThumb::OnLeftRelease() {}

void SliderThumb::OnLeftDrag() {
  const int32_t px = InputState.fieldX;
  // The pointer may stray up to 10 pixels to either side before the drag is undone.
  if (px >= left - 10 && px < right + 10) {
    MoveTo(x, InputState.fieldY - grabOffset);
  } else {
    MoveTo(x, grabStart);  // dragged far sideways: back where the drag began
  }
  // Tested after the move, because the thumb may have stopped at an end of its track or gone back
  // while the pointer went on.
  MouseTaken = HitTest() ? 1 : 0;
  // Sent on each drag event. The Slider goes by the sender and reads position from the thumb, not
  // from this argument.
  if (parent) parent->Notify(this, -1, position, 0);
}

void SliderThumb::OnLeftDragEnd(Window*) {}

// Holds the thumb to its track before anything is derived from y, so position stays between 0 and
// the track length.
void SliderThumb::SetPosition(int32_t nx, int32_t ny) {
  if (ny < trackStart) ny = trackStart;
  if (ny > trackEnd) ny = trackEnd;
  x = nx;
  y = ny;
  position = y - trackStart;
  localX = parent ? x - parent->x : x;
  localY = parent ? y - parent->y : y;
  PlaceRectangle();
}

void SliderThumb::Draw() { DrawSprite(x + 8, y, bank, index); }

// ---- Slider ----

Slider::Slider(Window* parent, int32_t id, int32_t sx, int32_t sy, int32_t o, int32_t track, int32_t r,
               int32_t bank, int32_t upIndex, int32_t thumbIndex, int32_t downIndex)
    : Window(parent, id, sx, sy, WindowState::Shown), range(r), trackLength(track), value(0), orientation(o) {
  // The parts must be made in this order, as each is placed from the bottom of the one before.
  // With an up arrow 16 high, a thumb of 20, no sprite offsets and a track of 100, the thumb
  // starts at 16 and the down arrow at 136, just where the thumb ends at the far end. y is
  // subtracted because bottom is a window position and the parts are placed relative to the
  // slider.
  upButton = new StepButton(this, 0, 0, bank, upIndex, 0);
  thumb = new SliderThumb(this, 0, upButton->bottom - y, 1, trackLength, bank, thumbIndex);
  downButton = new StepButton(this, 0, thumb->bottom - y + trackLength, bank, downIndex, 1);
  left = x;
  top = y;
  right = downButton->right;
  bottom = downButton->bottom;
}

void Slider::MoveThumb() {
  if (!thumb) return;
  // A range of 0 or less (all rows fit) leaves the thumb at the start of its track.
  const int32_t offset = range > 0 ? static_cast<int32_t>(static_cast<int64_t>(trackLength) * value / range) : 0;
  thumb->MoveTo(thumb->x, thumb->trackStart + offset);
}

void Slider::SetValue(int32_t v) {
  // A hidden slider ignores new values; SetRange brings value and thumb up to date once it is
  // shown.
  if (state == WindowState::Hidden) return;
  if (v > range) v = range;
  if (v < 0) v = 0;
  value = v;
  MoveThumb();
}

void Slider::SetRange(int32_t r) {
  range = r;
  // A negative range, as when fewer rows exist than fit, can make value negative while hidden;
  // SetValue lifts it back to 0 when the slider shows again.
  if (value > r) value = r;
  if (state == WindowState::Shown) SetValue(value);
}

int32_t Slider::HitTest() { return PointerIn(left, top, right, bottom) ? 1 : 0; }

void Slider::OnLeftPress() {
  if (!parent || !thumb) return;
  // A press above the thumb asks for a page up and one below it for a page down; on the thumb
  // itself nothing is sent.
  if (InputState.fieldY < thumb->top) {
    parent->Notify(this, id, 0, 0);
  } else if (InputState.fieldY >= thumb->bottom) {
    parent->Notify(this, id, 1, 0);
  }
}

// Tells the parts apart by their address and ignores the codes they send. The parent gets 4 or 5
// for the arrows and 8 with a row for the thumb.
void Slider::Notify(Window* sender, int32_t, int32_t, int32_t) {
  if (!parent || !sender) return;
  if (sender == upButton) {
    parent->Notify(this, id, 4, 0);
  } else if (sender == downButton) {
    parent->Notify(this, id, 5, 0);
  } else if (sender == thumb) {
    // The reverse of MoveThumb, rounded down: position 50 on a track of 100 with range 12 gives
    // row 6.
    const uint32_t v = trackLength > 0 ? static_cast<uint32_t>(range) * static_cast<uint32_t>(thumb->position) /
                                             static_cast<uint32_t>(trackLength)
                                       : 0;
    parent->Notify(this, id, 8, static_cast<int32_t>(v));
  }
}

void Slider::Destroy(uint32_t flags) {
  // The members are cleared before any part is destroyed, so a call that comes back in the
  // meantime finds no parts; MoveThumb and OnLeftPress check for that.
  Window* parts[3] = {upButton, downButton, thumb};
  upButton = downButton = nullptr;
  thumb = nullptr;
  for (Window* w : parts) {
    if (w) w->Destroy(1);
  }
  Window::Destroy(flags);
}
