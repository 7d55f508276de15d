// Mouse and keyboard, sampled once a frame; the keyboard tick; the cursor sprite is drawn where they point.
//
// ResetInput puts the field x at 320 like x, as the game always has, until the next poll.
#pragma once
#include <cstdint>

// The state of a logical button.
enum ButtonState : uint32_t {
  kButtonUp = 0,
  kButtonReleased = 1,  // just released
  kButtonPressed = 2,   // just pressed
  kButtonHeld = 3,
};

// The cursor and the two logical buttons as sampled by the last poll. Left is Space, Enter or the left
// mouse button; right is Escape or the right mouse button.
struct InputRecord {
  int32_t y;           // screen pixels (not clamped)
  int32_t fieldY;      // the same as y
  int32_t fieldX;      // x - 8: relative to the field view
  int32_t prevFieldX;  // field x of the previous poll
  int32_t prevFieldY;  // field y of the previous poll
  int32_t x;           // screen pixels, clamped to 8..632
  uint32_t left;       // ButtonState
  uint32_t right;      // ButtonState
};
extern InputRecord InputState;

// 0..3 from the "_KeyBoard" setting: which arrow keys walk and which move the cursor.
extern uint32_t KeyboardLayout;
// Frames modulo 262,144, and that divided by 4: the animation phase of units, windows and the world map.
extern uint32_t FrameCounter;
extern uint32_t QuarterFrameCounter;
inline constexpr uint32_t kFrameCounterPeriod = 262144;

// What a layout-checked key is used for.
enum KeyUse : int { kUseCursor = 0, kUseWalk = 1 };

// 1 while the info line is shown: PageUp shows it, PageDown hides it (the keyboard tick); 0 at start.
extern uint8_t InfoLineShown;

void PollInput();
// The keyboard tick: frame counters, the arrow keys move the cursor, PageUp/PageDown show and hide the info
// line; returns PumpMessages().
int KeyboardMouse();
// True when the key is down with the modifier that the current layout gives the use.
bool IsLayoutKeyDown(int key, int use);
// 1 when the key is down now, else 0.
int IsKeyDown(int key);
void ResetInput();
// The flag is not used.
void InputStartup(int mode);
void InputShutdown();
// The next logical button state for a button that is down (or up) now.
uint32_t NextButtonState(uint32_t old, bool down);
