// Buttons and labels: the small widgets the screens are built from. A picture, a sprite button with a centred
// caption whose look follows the mouse, a text label, labels that print a watched integer every frame, and a
// menu button whose look only its owner sets and which needs a first click to arm.
//
// Windows hold play-area positions; everything here draws at screen x = x + 8. Captions and label texts are
// Shift-JIS copies owned by the widget. Colours are pixels of the display's format, chosen by the owner.
//
// Every walk over Shift-JIS text in the toolkit (caption widths, the message text walk, MeasureMessageText) uses
// the text drawer's lead-byte rule (IsSjisLeadByte: half-width katakana are one byte, 8 pixels wide), and a lead
// byte right before the terminator counts as one byte.
#pragma once
#include <cstdint>
#include <memory>

#include "ui/window.h"

// A heap copy of a text, or none (null is not the same as empty: a menu button with an empty caption still
// reports its clicks).
class OwnedText {
 public:
  void Set(const char* text);
  void Clear() { text_.reset(); }
  const char* get() const { return text_.get(); }
  explicit operator bool() const { return text_ != nullptr; }

 private:
  std::unique_ptr<char[]> text_;
};

// A caption's width in pixels: 15 for each double-byte character, 8 for every other byte. The walk ends at the
// terminator, also when a lead byte stands right before it.
int32_t CaptionWidth(const char* caption);
// The caption colour of a disabled button: red 15, green 4 of 31, blue 7 in the display's format.
uint16_t DisabledCaptionColour();

inline constexpr int32_t kCaptionHeight = 15;
// A menu button's normal index when it has no normal sprite.
inline constexpr int32_t kNoSprite = 0xFFFF;

// One sprite; it never takes the mouse, and passes right clicks on to its parent.
class PictureWindow : public Window {
 public:
  PictureWindow(Window* parent, int32_t id, int32_t x, int32_t y, int32_t bank, int32_t index);
  void OnRightClick() override;
  void Draw() override;

  int32_t bank;
  int32_t index;
};

// A sprite button. Looks: 0 normal, 1 hover, 2 pressed, 3 disabled (never hit). A click reports kWindowClick to
// the screen's callback and then to the parent's Notify; a press that wandered while held still clicks when it is
// released on the button.
class CaptionButton : public Window {
 public:
  // The hit rectangle is the hover sprite's size at (x, y).
  CaptionButton(Window* parent, int32_t id, int32_t x, int32_t y, const char* caption, uint16_t captionColour,
                int32_t bank, int32_t normalIndex, int32_t hoverIndex, int32_t pressedIndex);
  // Look 2: owners show the selected button this way.
  void ShowPressed() { look = 2; }

  int32_t HitTest() override;
  void OnLeftPress() override;
  void OnLeftRelease() override;
  void OnLeftClick() override;
  void OnRightClick() override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLeftDragEnd(Window* target) override;
  void OnLeftDrop(Window* source) override;
  void Draw() override;
  // Moves the window and its rectangle; the caption stays where it was.
  void SetPosition(int32_t x, int32_t y) override;
  void OnLayout() override;
  void Destroy(uint32_t flags) override;

  OwnedText caption;
  uint16_t captionColour;
  int32_t bank;
  int32_t normalIndex, hoverIndex, pressedIndex;
  int32_t left, top, right, bottom;    // hit rectangle, play-area, right and bottom exclusive
  int32_t captionX = 0, captionY = 0;  // screen position of the caption
  int32_t captionWidth = 0;
  int32_t look = 0;

 private:
  void Layout();
};

// A text: style 0 small sprite digits, 1 wide sprite digits, 2 outlined text in the label's colour.
class TextLabel : public Window {
 public:
  TextLabel(Window* parent, int32_t id, const char* text, int32_t x, int32_t y, uint16_t colour, int32_t style);
  void SetText(const char* text);
  void Draw() override;
  void Destroy(uint32_t flags) override;

  OwnedText text;
  uint16_t colour;
  int32_t style;
};

// A watched integer printed every frame through a short format with one integer conversion (such as "%8d";
// at most 9 characters are kept). Styles as TextLabel; rightAlign: the text ends at the label's x.
class ValueLabel : public Window {
 public:
  static constexpr int kFormatRoom = 10;
  static constexpr int kTextRoom = 256;

  ValueLabel(Window* parent, int32_t id, int32_t* valuePointer, int32_t style, const char* format, int32_t x,
             int32_t y, uint16_t colour, int32_t rightAlign);
  void SetValuePointer(int32_t* pointer) { valuePointer = pointer; }
  void Draw() override;

  int32_t* valuePointer;
  uint16_t colour;
  char format[kFormatRoom];
  int32_t style;
  int32_t rightAlign;

 protected:
  // Prints the value by the label's format, style and alignment.
  void DrawValue(int32_t value);
};

// Prints max(100 - v, 10).
class InverseValueLabel : public ValueLabel {
 public:
  using ValueLabel::ValueLabel;
  void Draw() override;
};

// A button whose look only its owner sets: 0 caption only, 1 normal sprite, 2 pressed sprite, 3 third sprite
// without caption. Every press reports kWindowPress; the first click after creation or Reset only arms it,
// later clicks report kWindowClick (when it has a caption, an empty one included). A press that wanders never
// clicks.
class MenuItemButton : public Window {
 public:
  // The hit rectangle is the normal sprite's size (the pressed one's without a normal sprite) at (x, y).
  MenuItemButton(Window* parent, int32_t id, int32_t x, int32_t y, const char* caption, uint16_t captionColour,
                 int32_t bank, int32_t normalIndex, int32_t pressedIndex);
  // Null leaves no caption; a text is copied and centred in the current rectangle.
  void SetCaption(const char* text);
  void Reset();

  int32_t HitTest() override;
  void OnLeftPress() override;
  void OnLeftClick() override;
  void OnRightClick() override;
  void OnLeftDragEnd(Window* target) override;
  void OnLeftDrop(Window* source) override;
  void Draw() override;
  void SetPosition(int32_t x, int32_t y) override;
  void OnLayout() override;
  void Destroy(uint32_t flags) override;

  OwnedText caption;
  uint16_t captionColour;
  int32_t bank;
  int32_t normalIndex;  // or kNoSprite
  int32_t pressedIndex;
  int32_t thirdIndex = kNoSprite;  // the owner writes it before it uses look 3
  int32_t left, top, right, bottom;
  int32_t captionX = 0, captionY = 0;
  int32_t captionWidth = 0;
  int32_t look = 1;
  int32_t armed = 0;

 private:
  void Layout();
};
