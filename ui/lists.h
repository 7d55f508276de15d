// Scrolling lists and their scroll bars: the item lists of the camp menu and the shop.
//
// ListBox is the row model and hit area (rows 20 pixels high); ItemList adds up to 1000 rows drawn through the
// owner's row formatter and reports presses (kWindowClick) and second clicks (kWindowChoose) through
// WindowCallback; a Slider is a vertical scroll bar of two StepButtons and a SliderThumb that reports to the list
// by Notify.
//
// Slider codes sent to the parent by Notify (sender the slider, value 0 unless said): 0 page up, 1 page down,
// 4 one step up, 5 one step down, 8 thumb dragged (value = range * thumb position / track length). Codes 2, 3,
// 6 and 7 are the horizontal forms of 0, 1, 4 and 5; no slider sends them, the lists take them alike.
//
// A further row past the 1000 is refused. A removed row leaves a cleared slot past the end, the state Clear
// leaves, so a press below the last row reports an empty row. A held step button repeats from the ninth frame
// after its press and stops as soon as the left button is up, also when its release never reached it (its window
// was hidden while it was held). A slider with a range of 0 or less keeps its thumb at the start of the track.
#pragma once
#include <cstdint>

#include "ui/window.h"

inline constexpr int32_t kListRowHeight = 20;
inline constexpr int32_t kListRowCapacity = 1000;

class ListBox : public Window {
 public:
  // Shown, no rows, the top row 0. Only made as the base of ItemList.
  ListBox(Window* parent, int32_t id, int32_t x, int32_t y, int32_t visibleRows, int32_t width);

  // Pages or steps by n rows (n > 0 down, else up), kept inside the rows; nothing while all rows fit.
  void ScrollBy(int32_t n);
  void StepUp();
  void StepDown();
  // The top row becomes v, kept inside the rows; nothing while all rows fit.
  void SetTopRow(int32_t v);

  int32_t HitTest() override;
  void OnLeftPress() override;
  void OnRightClick() override;
  void OnRightDragEnd(Window* target) override;
  // From the list's slider: scrolls by the code, then brings the slider to the new top row.
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;

  int32_t rowCount;
  int32_t visibleRows;
  int32_t firstRow;
  int32_t lastRow;                   // firstRow + visibleRows - 1 after every scroll
  int32_t left, top, right, bottom;  // the hit rectangle, right and bottom exclusive
  int32_t pressedRow;                // the highlighted row, -1 for none
  int32_t width, height;

 protected:
  // The row under the pointer (may lie past the last row).
  int32_t RowAtPointer() const;
};

// A row of an ItemList; the text is the owner's and must outlive the row.
struct ListRow {
  int32_t value;  // passed back in the callbacks
  int32_t icon;   // sprite of the icon bank, -1 for none
  int32_t disabled;
  const char* text;
};

// The owner's row formatter: draws the row's text (and whatever columns it derives from it) at back-buffer
// (x, y), up to rightLimit, in the current text colour.
using RowFormatter = void (*)(int32_t x, int32_t y, int32_t rightLimit, const char* text);

class Slider;

class ItemList : public ListBox {
 public:
  ItemList(Window* parent, int32_t id, int32_t x, int32_t y, int32_t visibleRows, int32_t width, int32_t iconBank,
           int32_t barBank, int32_t barIndex, RowFormatter drawRowText);

  // Creates the list's scroll bar (a child of the list; a slider attached before is destroyed).
  void AttachSlider(int32_t id, int32_t x, int32_t y, int32_t orientation, int32_t trackLength, int32_t range,
                    int32_t bank, int32_t upIndex, int32_t thumbIndex, int32_t downIndex);
  // Appends a row; returns the new count. A full list (1000 rows) refuses the row and keeps its count.
  int32_t AddRow(int32_t value, int32_t icon, const char* text, int32_t disabled);
  // Removes the row, moving the later ones up (the slot past the new end is cleared); returns the new count.
  // A row that does not exist changes nothing.
  int32_t RemoveRow(int32_t row);
  void Clear();

  void OnLeftPress() override;
  void OnLeftClick() override;
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;
  void Draw() override;
  void Destroy(uint32_t flags) override;

  int32_t iconBank;
  int32_t barBank, barIndex;
  ListRow rows[kListRowCapacity];
  Slider* slider;
  int32_t selectedRow;  // the row of the last click, -1 for none
  RowFormatter drawRowText;

 private:
  // After every change of the rows: the slider is hidden while all rows fit, and its range follows the rows.
  void SyncSlider();
  const ListRow* RowAt(int32_t row) const;
};

// One arrow of a slider: pressed, it notifies its parent with its code, and again every frame from the ninth
// frame after the press while the button stays down.
class StepButton : public Window {
 public:
  StepButton(Window* parent, int32_t x, int32_t y, int32_t bank, int32_t index, int32_t code);

  int32_t HitTest() override;
  void OnLeftPress() override;
  void OnLeftRelease() override;
  void OnLeftClick() override;
  void OnLeftDragEnd(Window* target) override;
  void Update() override;
  void Draw() override;

  int32_t bank, index;  // the pressed picture
  int32_t code;
  int32_t left, top, right, bottom;
  int32_t pressed;
  int32_t holdCount;
};

// The slider's thumb: dragged along its track, put back when the pointer strays more than 10 pixels sideways.
class SliderThumb : public Window {
 public:
  SliderThumb(Window* parent, int32_t x, int32_t y, int32_t orientation, int32_t trackLength, int32_t bank,
              int32_t index);

  int32_t HitTest() override;
  void OnLeftPress() override;
  void OnLeftRelease() override;
  void OnLeftDrag() override;
  void OnLeftDragEnd(Window* target) override;
  void SetPosition(int32_t x, int32_t y) override;
  void Draw() override;

  int32_t orientation;
  int32_t bank, index;
  int32_t trackStart, trackEnd;  // absolute y range of the thumb's position
  int32_t left, top, right, bottom;
  int32_t position;  // from trackStart
  int32_t grabStart;
  int32_t grabOffset;

 private:
  void PlaceRectangle();
};

class Slider : public Window {
 public:
  Slider(Window* parent, int32_t id, int32_t x, int32_t y, int32_t orientation, int32_t trackLength, int32_t range,
         int32_t bank, int32_t upIndex, int32_t thumbIndex, int32_t downIndex);

  // Nothing while Hidden; else the value clamped to 0..range and the thumb moved to it.
  void SetValue(int32_t v);
  // The value is kept at most r; while Shown the thumb follows.
  void SetRange(int32_t r);

  int32_t HitTest() override;
  void OnLeftPress() override;
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;
  void Destroy(uint32_t flags) override;

  StepButton* upButton;
  StepButton* downButton;
  SliderThumb* thumb;
  int32_t range;
  int32_t trackLength;
  int32_t value;
  int32_t left, top, right, bottom;
  int32_t orientation;

 private:
  void MoveThumb();
};
