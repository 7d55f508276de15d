// Message and choice windows: every dialogue, narration, notice and question of the game.
//
// A message window grows out of its speaker's point, types its text one step per frame with inline control
// codes, waits at each full page and at the end (for a click, or for a number of frames), then shrinks back
// into the speaker's point and destroys itself. A face picture may slide in from a side of the screen. A
// choice window also ends with up to four buttons and stores the id of the one chosen.
//
// Text control codes ("/", up to 9 digits, a letter in either case): c colour 0..6, d pause for the number of
// frames (once: the letter is overwritten with "~"), n new line, ~ nothing. "[...]" is shown in one step in the
// highlight colour, "<...>" is typed in it; the brackets are not drawn. A line feed starts a new line.
//
// The windows sit on the root at (0, 0) and hold their box and speaker in screen coordinates. Part of the
// state machine runs in the draw: the text walk finds full pages, pauses and the end, so a window advances only
// on frames whose draw pass runs.
//
// At most 20 are open at once, in MessageWindowTable; an opener keeps the slot, waits for it to become null,
// or closes the window early by destroying the one in the slot.
//
// The walk looks for the end of the text after every skip (a code, a bracket, a line feed, spaces), so no text
// ever makes it read past its terminator; every timer counts as elapsed once it is 0 or below and is then left at
// 0; a page always shows at least its first line, however low the box; an empty page draws its (empty) box and
// ends. A choice window turns a full page on a click (a question of two pages could not go on otherwise) and puts
// the mouse cursor back as it was when it is destroyed, whoever destroys it. MessageSlotGeneration counts the
// opens of each table slot for holders of old slot numbers. vykdata message TEXT [FACE.png] OUT.png draws a window
// two thirds through the typing of its first page (the face picture's alpha becomes the face mask); broken control
// codes are its error line instead of the game's fatal error.
#pragma once
#include <cstdint>
#include <memory>

#include "ui/buttons.h"
#include "ui/window.h"

enum class MessageWindowState : int32_t { kGrowing = 0, kShrinking = 1, kTyping = 2, kWaiting = 3 };
enum class WaitReason : int32_t { kNone = 0, kPageFull = 1, kTextEnded = 2, kPause = 3 };

inline constexpr int kMessageWindowSlots = 20;
inline constexpr int32_t kMessageWindowId = 1000;
inline constexpr uint16_t kNoColourOverride = 0xFFFF;
inline constexpr int kMaxChoices = 4;
// The colours of text: 5 normal, 6 highlight.
inline constexpr int32_t kNormalTextColour = 5;
inline constexpr int32_t kHighlightTextColour = 6;

class MessageWindow;
extern MessageWindow* MessageWindowTable[kMessageWindowSlots];
// Counts the opens of each slot, so that a holder of an old slot number can tell that it was reused.
extern uint32_t MessageSlotGeneration[kMessageWindowSlots];

class MessageWindow : public Window {
 public:
  // Positions are play-area coordinates (the window keeps them as screen x). faceBank -1: no face.
  MessageWindow(int32_t slot, int32_t speakerX, int32_t speakerY, int32_t x, int32_t y, int32_t width,
                int32_t height, const char* text, int32_t waitForClick, int32_t holdFrames, int32_t faceBank,
                int32_t faceFromLeft, uint8_t tail, uint16_t colour);

  int32_t HitTest() override;  // a click-wait window takes every position
  void OnLeftClick() override;
  void OnLeftDragEnd(Window* target) override;
  void Update() override;
  void Draw() override;
  void Destroy(uint32_t flags) override;

  // Makes the face the window's own: the window keeps a copy of its mask (8-bit alpha, rows 640 bytes apart)
  // that its face draw reads, and frees the face's sprite slot when it is destroyed. So a face on screen never
  // depends on what a later load leaves in the file buffer, and each window frees its own face, once.
  void KeepFace(const uint8_t* mask, uint32_t length);

  int32_t tableSlot;
  MessageWindowState msgState = MessageWindowState::kGrowing;
  std::unique_ptr<char[]> textCopy;  // control codes are rewritten in it
  char* pageStart;
  char* drawCursor;
  int32_t textLength;
  int32_t faceBank;
  int32_t faceWidth = 0, faceHeight = 0;
  int32_t faceX = 0, faceY = 0;
  float faceVelocity = 0.0f;
  int32_t faceFromLeft;
  std::unique_ptr<uint8_t[]> faceMask;  // the window's own mask, or null (the shared copy)
  uint32_t faceMaskLength = 0;
  bool ownsFace = false;
  int32_t growFrames = 8;
  uint16_t colourOverride;
  int32_t boxX, boxY;  // screen
  int32_t boxWidth, boxHeight;
  WaitReason waitReason = WaitReason::kNone;
  int32_t holdFrames;
  int32_t speakerX, speakerY;  // screen
  int32_t penX = 0, penY = 0;
  int32_t pageColour = kNormalTextColour;
  int32_t currentColour = kNormalTextColour;
  int32_t charsShown = 0;
  int32_t timer;
  int32_t waitForClick;
  uint8_t tail;

 protected:
  // Draws the box, the text and (for a message window) the face, the tail and the click prompt.
  void DrawMessage(bool choice);
  // What a click does while typing or in a pause; true when it acted.
  bool ClickTypingOrPause();

 private:
  void SetUpFace();
  // The text walk; false when a pause stopped it at the step it undid (no prompt this frame).
  bool WalkText(bool choice);
  // At the end of the text: the wait for the end starts (once) and, in a choice window, the buttons show.
  void TextEnded(bool choice);
  bool AtEnd() const { return drawCursor >= textCopy.get() + textLength; }
  enum class CodeResult { kContinue, kStop };
  CodeResult ControlCode();
  void NewLine();
};

class ChoiceWindow : public MessageWindow {
 public:
  ChoiceWindow(int32_t slot, int32_t speakerX, int32_t speakerY, int32_t x, int32_t y, int32_t width,
               int32_t height, const char* text, int32_t waitForClick, int32_t holdFrames, int32_t faceBank,
               int32_t faceFromLeft, int32_t* resultPointer, uint16_t colour);

  // A hidden caption button with the next id (1..4) in the skin's button sprites; returns the new count.
  // Beyond four nothing is added.
  int32_t AddChoice(int32_t x, int32_t y, const char* caption, uint16_t captionColour, int32_t normalIndex,
                    int32_t hoverIndex, int32_t pressedIndex);

  void OnLeftClick() override;
  void OnRightClick() override;
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;
  void Update() override;
  void Draw() override;
  void Destroy(uint32_t flags) override;

  CaptionButton* choices[kMaxChoices] = {};
  int32_t choiceCount = 0;
  int32_t* resultPointer;
  int32_t cursorWasShown;

  // Shows every button (the text has ended).
  void ShowChoices();

 private:
  void DestroyChoices();
};

// Opens a message window on the root, in the first free slot, in front of every other window; returns the
// slot, or -1 (and opens nothing) when all 20 are in use or no screen has a tree. Positions are play-area.
int32_t OpenMessageWindow(int32_t speakerX, int32_t speakerY, int32_t x, int32_t y, int32_t width, int32_t height,
                          const char* text, int32_t waitForClick, int32_t holdFrames, int32_t faceBank,
                          int32_t faceFromLeft, uint8_t tail, uint16_t colour);
// The same with a choice window; the chosen id goes to *resultPointer.
int32_t OpenChoiceWindow(int32_t speakerX, int32_t speakerY, int32_t x, int32_t y, int32_t width, int32_t height,
                         const char* text, int32_t waitForClick, int32_t holdFrames, int32_t faceBank,
                         int32_t faceFromLeft, int32_t* resultPointer, uint16_t colour);
int32_t CountMessageWindows();
// The box a text needs: the widest line + 20 by lines x 24 + 16; lines break at line feeds, "/n" and when a
// line's width reaches wrapWidth.
void MeasureMessageText(const char* text, int32_t* width, int32_t* height, int32_t wrapWidth);
