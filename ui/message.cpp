#include "ui/message.h"

#include <cstring>

#include "base/errors.h"
#include "base/sjis.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "ui/slots.h"
#include "ui/uidraw.h"
#include "ui/wallpaper.h"

MessageWindow* MessageWindowTable[kMessageWindowSlots] = {};
uint32_t MessageSlotGeneration[kMessageWindowSlots] = {};

namespace {

constexpr int32_t kLineHeight = 24;
constexpr int32_t kTextMargin = 10;
constexpr int32_t kWideAdvance = 17;
constexpr int32_t kNarrowAdvance = 8;
constexpr int32_t kMaxCodeDigits = 9;
constexpr int32_t kShowWholePage = 10000;

// The length of the character at p (a lead byte right before the terminator is a character of its own, which
// draws nothing).
int32_t CharLength(const char* p) { return static_cast<int32_t>(SjisCharBytes(p)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// ---- construction ----

MessageWindow::MessageWindow(int32_t slot, int32_t speakerX, int32_t speakerY, int32_t x, int32_t y, int32_t width,
                             int32_t height, const char* text, int32_t waitForClick, int32_t holdFrames,
                             int32_t faceBank, int32_t faceFromLeft, uint8_t tail, uint16_t colour)
    : Window(WindowRoot, kMessageWindowId, 0, 0, WindowState::Shown),
      tableSlot(slot),
      faceBank(faceBank),
      faceFromLeft(faceFromLeft),
      colourOverride(colour),
      boxX(x + 8),
      boxY(y),
      boxWidth(width),
      boxHeight(height),
      holdFrames(holdFrames),
      speakerX(speakerX + 8),
      speakerY(speakerY),
      waitForClick(waitForClick),
      tail(tail) {
  if (!text) text = "";
  textLength = static_cast<int32_t>(std::strlen(text));
  textCopy.reset(new char[textLength + 1]);
  std::memcpy(textCopy.get(), text, static_cast<size_t>(textLength) + 1);
  pageStart = drawCursor = textCopy.get();
  if (faceBank != -1) SetUpFace();
  timer = growFrames;
}

// The face starts almost outside the play area and comes in by halving steps, resting after exactly
// growFrames frames at the right (or left) edge with its bottom on the bottom of the screen.
void MessageWindow::SetUpFace() {
  const SpriteRecord* r = UiSpriteRecord(faceBank, 0);
  const int32_t w = r ? r->width : 0, h = r ? r->height : 0;
  const int32_t ox = r ? r->xOffset : 0, oy = r ? r->yOffset : 0;
  faceWidth = w;
  faceHeight = h;
  float step = 1.0f;
  int32_t n = 0;
  if (!faceFromLeft) {
    int32_t p = 632 - w;
    while (p + step < 632) {
      p += static_cast<int32_t>(step);
      ++n;
      step *= 2;
    }
    faceVelocity = -(step / 2);
    faceX = p - ox;
  } else {
    int32_t p = w + 8;
    while (p - step >= 8) {
      p -= static_cast<int32_t>(step);
      ++n;
      step *= 2;
    }
    faceVelocity = step / 2;
    faceX = p - ox - w;
  }
  growFrames = n;
  faceY = 480 - oy - h;
}

ChoiceWindow::ChoiceWindow(int32_t slot, int32_t speakerX, int32_t speakerY, int32_t x, int32_t y, int32_t width,
                           int32_t height, const char* text, int32_t waitForClick, int32_t holdFrames,
                           int32_t faceBank, int32_t faceFromLeft, int32_t* resultPointer, uint16_t colour)
    : MessageWindow(slot, speakerX, speakerY, x, y, width, height, text, waitForClick, holdFrames, faceBank,
                    faceFromLeft, 0, colour),
      resultPointer(resultPointer),
      cursorWasShown(MouseCursorShown() ? 1 : 0) {
  ShowMouseCursor();
}

int32_t ChoiceWindow::AddChoice(int32_t x, int32_t y, const char* caption, uint16_t captionColour,
                                int32_t normalIndex, int32_t hoverIndex, int32_t pressedIndex) {
  if (choiceCount >= kMaxChoices) return choiceCount;
  auto* button = new CaptionButton(this, choiceCount + 1, x, y, caption, captionColour, WindowSkin.slot,
                                   normalIndex, hoverIndex, pressedIndex);
  button->state = WindowState::Hidden;
  choices[choiceCount] = button;
  return ++choiceCount;
}

// ---- the table ----

namespace {

int32_t FreeSlot() {
  if (!WindowRoot) return -1;
  for (int32_t i = 0; i < kMessageWindowSlots; ++i) {
    if (!MessageWindowTable[i]) return i;
  }
  return -1;
}

void Enter(int32_t slot, MessageWindow* w) {
  MessageWindowTable[slot] = w;
  ++MessageSlotGeneration[slot];
  WindowRoot->BringToFront(w);
}

}  // namespace

int32_t OpenMessageWindow(int32_t speakerX, int32_t speakerY, int32_t x, int32_t y, int32_t width, int32_t height,
                          const char* text, int32_t waitForClick, int32_t holdFrames, int32_t faceBank,
                          int32_t faceFromLeft, uint8_t tail, uint16_t colour) {
  const int32_t slot = FreeSlot();
  if (slot < 0) return -1;
  Enter(slot, new MessageWindow(slot, speakerX, speakerY, x, y, width, height, text, waitForClick, holdFrames,
                                faceBank, faceFromLeft, tail, colour));
  return slot;
}

int32_t OpenChoiceWindow(int32_t speakerX, int32_t speakerY, int32_t x, int32_t y, int32_t width, int32_t height,
                         const char* text, int32_t waitForClick, int32_t holdFrames, int32_t faceBank,
                         int32_t faceFromLeft, int32_t* resultPointer, uint16_t colour) {
  const int32_t slot = FreeSlot();
  if (slot < 0) return -1;
  Enter(slot, new ChoiceWindow(slot, speakerX, speakerY, x, y, width, height, text, waitForClick, holdFrames,
                               faceBank, faceFromLeft, resultPointer, colour));
  return slot;
}

int32_t CountMessageWindows() {
  int32_t n = 0;
  for (MessageWindow* w : MessageWindowTable) n += w != nullptr;
  return n;
}

// ---- destruction ----

void MessageWindow::KeepFace(const uint8_t* mask, uint32_t length) {
  if (faceBank == -1 || IsDead()) return;
  if (length > kFaceMaskCapacity) length = kFaceMaskCapacity;
  faceMask.reset(new uint8_t[length ? length : 1]);
  if (mask && length) std::memcpy(faceMask.get(), mask, length);
  faceMaskLength = mask ? length : 0;
  if (!ownsFace) HoldSpriteSlot(faceBank);
  ownsFace = true;
}

void MessageWindow::Destroy(uint32_t flags) {
  if (IsDead()) return;
  if (ownsFace) ReleaseSpriteSlot(faceBank);
  ownsFace = false;
  faceMask.reset();
  faceMaskLength = 0;
  textCopy.reset();
  pageStart = drawCursor = nullptr;
  textLength = 0;
  if (tableSlot >= 0 && tableSlot < kMessageWindowSlots && MessageWindowTable[tableSlot] == this) {
    MessageWindowTable[tableSlot] = nullptr;
  }
  Window::Destroy(flags);
}

// The cursor goes back to how it was when the window opened, also when the opener closes it early.
void ChoiceWindow::Destroy(uint32_t flags) {
  if (IsDead()) return;
  if (!cursorWasShown) HideMouseCursor();
  for (CaptionButton*& b : choices) b = nullptr;  // destroyed with the window's children
  MessageWindow::Destroy(flags);
}

void ChoiceWindow::DestroyChoices() {
  for (CaptionButton*& b : choices) {
    if (b) b->Destroy(1);
    b = nullptr;
  }
}

void ChoiceWindow::ShowChoices() {
  for (CaptionButton* b : choices) {
    if (b) b->state = WindowState::Shown;
  }
}

// ---- the mouse ----

int32_t MessageWindow::HitTest() { return waitForClick == 1; }

bool MessageWindow::ClickTypingOrPause() {
  if (msgState == MessageWindowState::kTyping) {
    charsShown = kShowWholePage;
    return true;
  }
  if (msgState == MessageWindowState::kWaiting && waitReason == WaitReason::kPause) {
    charsShown = kShowWholePage;
    timer = 1;
    return true;
  }
  return false;
}

void MessageWindow::OnLeftClick() {
  if (ClickTypingOrPause()) return;
  if (msgState == MessageWindowState::kWaiting) timer = 0;
}

// A click that wandered still counts.
void MessageWindow::OnLeftDragEnd(Window*) { OnLeftClick(); }

// A click on the text never ends the wait at the end (a button does); it may turn a full page, which a
// question that needs two pages could not leave otherwise.
void ChoiceWindow::OnLeftClick() {
  if (ClickTypingOrPause()) return;
  if (msgState == MessageWindowState::kWaiting && waitReason == WaitReason::kPageFull) timer = 0;
}

void ChoiceWindow::OnRightClick() {}

void ChoiceWindow::Notify(Window*, int32_t senderId, int32_t, int32_t) {
  if (resultPointer) *resultPointer = senderId;
  timer = 0;
}

// ---- the state machine ----

// Every timer counts as elapsed once it is at 0 or below (a wait of 0 frames never waits forever); an elapsed
// timer is left at 0, which is what the draw's page check looks for.
void MessageWindow::Update() {
  const bool face = faceBank != -1;
  switch (msgState) {
    case MessageWindowState::kGrowing:
      --timer;
      if (face) {
        faceX += static_cast<int32_t>(faceVelocity);
        faceVelocity *= 0.5f;
        if (static_cast<int32_t>(faceVelocity) == 0) faceVelocity = 0.0f;
      }
      if (timer <= 0) {
        timer = 0;
        charsShown = 0;
        msgState = MessageWindowState::kTyping;
      }
      break;
    case MessageWindowState::kTyping:
      ++charsShown;
      break;
    case MessageWindowState::kWaiting:
      // A click-wait window does not count (its click sets the timer to 0); a pause always counts.
      if (!(waitForClick == 1 && waitReason != WaitReason::kPause)) --timer;
      if (timer > 0) break;
      timer = 0;
      if (waitReason == WaitReason::kPageFull) {
        pageColour = currentColour;
        pageStart = drawCursor;
        charsShown = 0;
        waitReason = WaitReason::kNone;
        msgState = MessageWindowState::kTyping;
      } else if (waitReason == WaitReason::kPause) {
        waitReason = WaitReason::kNone;
        msgState = MessageWindowState::kTyping;
      } else {
        msgState = MessageWindowState::kShrinking;
        timer = growFrames;
        if (face) faceVelocity = faceFromLeft ? -1.0f : 1.0f;
      }
      break;
    case MessageWindowState::kShrinking:
      --timer;
      if (face) {
        faceX += static_cast<int32_t>(faceVelocity);
        faceVelocity *= 2;  // it leaves accelerating
      }
      if (timer <= 0) Destroy(1);
      break;
  }
}

void ChoiceWindow::Update() {
  // From a wait the window never destroys itself in the same update, so it is still there to look at.
  const bool waiting = msgState == MessageWindowState::kWaiting;
  MessageWindow::Update();
  if (waiting && msgState == MessageWindowState::kShrinking) DestroyChoices();
}

// ---- drawing ----

void MessageWindow::Draw() { DrawMessage(false); }
void ChoiceWindow::Draw() { DrawMessage(true); }

void MessageWindow::DrawMessage(bool choice) {
  if (!textCopy) return;
  if (!choice && faceBank != -1) {
    if (faceMask) SelectFaceMask(faceMask.get(), faceMaskLength);
    (PixelFormat == 16 ? UiDraw.maskedSprite565 : UiDraw.maskedSprite555)(faceX, faceY, faceBank, 0);
    if (faceMask) SelectFaceMask(nullptr, 0);
  }
  const int32_t bx0 = boxX, by0 = boxY, bx1 = boxX + boxWidth - 1, by1 = boxY + boxHeight - 1;
  const int32_t n = growFrames, k = timer;
  switch (msgState) {
    case MessageWindowState::kGrowing:
      DrawWindow((bx0 * (n - k + 1) + speakerX * k) / (n + 1), (by0 * (n - k + 1) + speakerY * k) / (n + 1),
                 (bx1 * (n - k + 1) + speakerX * k) / (n + 1), (by1 * (n - k + 1) + speakerY * k) / (n + 1), 0);
      return;
    case MessageWindowState::kShrinking:
      DrawWindow((bx0 * (k + 1) + speakerX * (n - k)) / (n + 1), (by0 * (k + 1) + speakerY * (n - k)) / (n + 1),
                 (bx1 * (k + 1) + speakerX * (n - k)) / (n + 1), (by1 * (k + 1) + speakerY * (n - k)) / (n + 1),
                 1);
      return;
    case MessageWindowState::kTyping:
    case MessageWindowState::kWaiting:
      break;
  }
  // An empty page is drawn too (an empty box): its walk finds the end at once, so it never waits unseen.
  if (!choice && tail) TailPoint = {speakerX - 7, boxY + boxHeight - 1};
  DrawWindow(bx0, by0, bx1, by1, static_cast<int32_t>(msgState));
  TailPoint.x = -1;
  if (!WalkText(choice)) return;
  if (!choice && waitForClick == 1 && msgState == MessageWindowState::kWaiting) {
    UiDraw.sprite(boxX + boxWidth - 24, boxY + boxHeight - 24, SmallNumberFont,
                  10 + static_cast<int32_t>(QuarterFrameCounter % 4));
  }
}

void MessageWindow::NewLine() {
  penX = boxX + kTextMargin;
  penY += kLineHeight;
}

void MessageWindow::TextEnded(bool choice) {
  if (waitReason == WaitReason::kNone) {
    waitReason = WaitReason::kTextEnded;
    timer = holdFrames;
    msgState = MessageWindowState::kWaiting;
  }
  if (choice) static_cast<ChoiceWindow*>(this)->ShowChoices();
}

// The walk is at the character after a "/".
MessageWindow::CodeResult MessageWindow::ControlCode() {
  int32_t number = 0, digits = 0;
  while (IsDigit(*drawCursor)) {
    if (digits == kMaxCodeDigits) FatalError("Invalid Control Sequence");
    number = number * 10 + (*drawCursor - '0');
    ++digits;
    ++drawCursor;
  }
  switch (Lower(*drawCursor)) {
    case 'c':
      if (number >= 7) FatalError("Invalid Text Color");
      currentColour = number;
      SelectTextColour(number);
      ++drawCursor;
      return CodeResult::kContinue;
    case 'd':
      timer = number;
      msgState = MessageWindowState::kWaiting;
      waitReason = WaitReason::kPause;
      *drawCursor++ = '~';  // the pause happens once
      return CodeResult::kStop;
    case 'n':
      NewLine();
      ++drawCursor;
      return CodeResult::kContinue;
    case '~':
      ++drawCursor;
      return CodeResult::kContinue;
    default:
      FatalError("Invalid Control Code");
  }
}

// Every frame from the page start; typing is the growth of charsShown. After every skip the end of the text is
// looked for again, so that no code, bracket or lead byte at the end walks past the terminator.
bool MessageWindow::WalkText(bool choice) {
  SelectTextColour(choice || colourOverride != kNoColourOverride ? colourOverride : pageColour);
  drawCursor = pageStart;
  penX = boxX + kTextMargin;
  penY = boxY + kTextMargin;
  const int32_t lastLineY = boxY + boxHeight - 30;
  const int32_t wideLimit = boxX + boxWidth - 27, narrowLimit = boxX + boxWidth - 18;

  // The codes at the walk; false when a pause ended the walk.
  bool stopped = false;
  auto codes = [&](int32_t step) {
    while (*drawCursor == '/') {
      ++drawCursor;
      if (ControlCode() == CodeResult::kStop) {
        --charsShown;
        if (step >= charsShown) {
          stopped = true;
          return;
        }
      }
    }
  };
  // The end of the text, looked for at the start of each step and after every skip.
  bool ended = false;
  auto atEnd = [&] { return ended = AtEnd(); };
  auto colour = [&](int32_t index) {
    currentColour = index;
    SelectTextColour(index);
  };

  for (int32_t step = 0; step < charsShown; ++step) {
    if (atEnd()) break;
    codes(step);
    if (stopped) return false;
    if (atEnd()) break;
    if (!choice) {
      if (penY <= lastLineY && *drawCursor == '[') {
        // The highlighted span: in one step, unwrapped.
        colour(kHighlightTextColour);
        ++drawCursor;
        while (!AtEnd() && *drawCursor != ']') {
          const int32_t len = CharLength(drawCursor);
          UiDraw.outlinedChar(penX, penY, drawCursor);
          penX += len == 2 ? kWideAdvance : kNarrowAdvance;
          drawCursor += len;
        }
        colour(kNormalTextColour);
        if (!AtEnd()) ++drawCursor;
        if (atEnd()) break;
      }
      if (*drawCursor == '<') {
        colour(kHighlightTextColour);
        ++drawCursor;
      } else if (*drawCursor == ']' || *drawCursor == '>') {
        colour(kNormalTextColour);
        ++drawCursor;
      }
      if (atEnd()) break;
    }
    codes(step);
    if (stopped) return false;
    if (atEnd()) break;
    if (*drawCursor == '\n') {
      NewLine();
      ++drawCursor;
      if (atEnd()) break;
    }
    const int32_t len = CharLength(drawCursor);
    if (penX > (len == 2 ? wideLimit : narrowLimit)) NewLine();
    if (penX == boxX + kTextMargin) {
      while (*drawCursor == ' ') ++drawCursor;
      if (atEnd()) break;
    }
    // A page always shows its first line, however low the box.
    if (penY > lastLineY && penY > boxY + kTextMargin) {
      if (timer == 0) {
        waitReason = WaitReason::kPageFull;
        timer = holdFrames;
        msgState = MessageWindowState::kWaiting;
      }
      return true;
    }
    const int32_t drawn = CharLength(drawCursor);
    UiDraw.outlinedChar(penX, penY, drawCursor);
    penX += drawn == 2 ? kWideAdvance : kNarrowAdvance;
    drawCursor += drawn;
  }
  if (ended) TextEnded(choice);
  return true;
}

// ---- measuring ----

void MeasureMessageText(const char* text, int32_t* width, int32_t* height, int32_t wrapWidth) {
  if (!text) text = "";
  const char* p = text;
  int32_t lines = 0, widest = 0;
  do {
    while (*p == ' ') ++p;
    int32_t w = 0;
    while (*p) {
      bool measure = true;
      if (*p == '/') {
        ++p;
        while (IsDigit(*p)) ++p;
        if (Lower(*p) == 'n') {
          ++p;
          break;
        }
        // The letter goes too, and the character after it is measured at once, whatever it is.
        if (*p) ++p;
        measure = *p != 0;
      } else if (*p == '\n') {
        ++p;
        break;
      }
      if (!measure) break;
      const int32_t len = CharLength(p);
      w += len == 2 ? kWideAdvance : kNarrowAdvance;
      p += len;
      if (w >= wrapWidth) {
        if (p[0] == '/' && Lower(p[1]) == 'n') p += 2;
        break;
      }
    }
    ++lines;
    if (w > widest) widest = w;
  } while (*p);
  *width = widest + 20;
  *height = lines * kLineHeight + 16;
}
