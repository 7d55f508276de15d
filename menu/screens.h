// Title, load, insert-disc, ending and game-over screens.
//
// The screens live in menu/title.cpp. The title's rules are functions of their own so that tests read them as
// tables (TitleItemAt, TitleRightHalf, TitleButtonStep, DiscRescanDue). Whole-screen pictures are converted from
// their 24-bit rows straight into the surface's locked pixels through its own pitch. WaitFrame sleeps the
// remaining time (pumping messages) instead of spinning. The ending and game-over screens present every frame
// without that pacing, but wait 16 ms between presents (WaitFramePeriod) so that their fades take the same time on
// every display and the headless clock moves on. The load screen's rows and its slot check are the save-slot
// code's (BuildSlotRow, VerifySaveSlot): a slot is armed for the field (FieldScene.restoreSlot) only after it
// passed, and a refused slot shows the broken-save notice and leaves the player on the load screen.
#pragma once
#include <cstdint>

#include "gfx/display.h"

// The job entries: each chooses the next job before it returns.
void TitleJob();
void EndingJob();
void GameOverJob();

// ---- the screens' helpers ----

// A whole-screen picture ("._bm", archive 0): a 54-byte header (not read), then 480 rows of 640 pixels of
// blue, green, red, the bottom row first, no row padding.
inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;
inline constexpr uint32_t kPictureHeaderSize = 54;
inline constexpr uint32_t kPictureFileSize = kPictureHeaderSize + kPictureWidth * kPictureHeight * 3;

// The four title pictures (work surfaces), the title menu's sprite slot, the once-per-run movie flag, and the
// disc the last DiscRequest asked for and the drive it found.
extern Surface TitlePictures[4];
extern int32_t TitleMenuSlot;
extern uint8_t OpeningMoviePlayed;
extern int32_t RequestedDiscClass;
extern int32_t FoundDiscDrive;

// True for the unpacked length of an entry that holds a whole picture (kPictureFileSize or more: what follows
// the rows is not read), what LoadFullScreenPicture checks.
bool ValidFullScreenPicture(uint32_t length);
// Loads the picture entry into 16-bit pixels of the display's layout, rows pitch pixels apart. An entry
// shorter than a whole picture is the fatal error naming it.
void LoadFullScreenPicture(const char* name, uint16_t* pixels, int pitch = kPictureWidth);
// The conversion under it is ConvertPictureRows (gfx/picturerows.h).
void LoadTitleAssets();
void LoadTitlePictures();
// fadeMusic: fade the music to silence over a second first.
void FreeTitleAssets(int fadeMusic);
// The frame pacing of the title, load and insert-disc screens: 33 ms from the end of the previous call.
void WaitFrame();
void OpeningMovie();
// 1 when any of the slots 1..10 has a file; the backup slot 11 does not count.
int AnySaveExists();
void LoadScreen();
// The load screen's window callback: ids 3001..3011 load that slot.
void LoadSaveSlot(int32_t id, int32_t code, int32_t value, int32_t extra);
// Returns once the disc of the class (0..2, -1 for any) is found.
void DiscRequest(int32_t discClass);

// ---- the title's rules, for the job and its tests ----

enum TitleItem : int32_t { kTitleNone = -1, kTitleNewGame = 0, kTitleLoad = 1, kTitleQuit = 2 };
// The item under field position (x, y) (bounds included); Load only when a save exists.
TitleItem TitleItemAt(int x, int y, bool savesExist);

// The background at cycle step s (0..18): the left half is picture 0's left half; the right half (x 320..639
// of the screen) is picture `picture`'s columns sourceX .. sourceX + 319.
struct TitleHalf {
  int picture;
  int sourceX;
  bool operator==(const TitleHalf&) const = default;
};
TitleHalf TitleRightHalf(int s);

// What a frame of the title draws before its fade, at cycle step s: the background, the item lit under the
// pointer and the cursor (as the input and the cursor state stand now). A frame that draws what the one
// before drew leaves the back buffer as that one left it.
struct TitleFrame {
  TitleHalf half;
  TitleItem hover;
  bool cursorShown;
  int32_t cursorShape, cursorX, cursorY;
  bool operator==(const TitleFrame&) const = default;
};
TitleFrame TitleFrameAt(int s, bool savesExist);

// The press/release arming: a choice needs a press and a release on the same item, except Load, which is
// chosen by the press.
struct TitleArming {
  TitleItem pressed = kTitleNone;
  bool armed = false;
};
// One frame's left button state (ButtonState) with the item under the pointer: kTitleLoad when the load is
// chosen now, kTitleNewGame or kTitleQuit when that item's fade-out starts, else kTitleNone.
TitleItem TitleButtonStep(TitleArming* arming, uint32_t left, TitleItem under);

// The insert-disc screen's rescan rule: a key or button down, or a disc that arrived since the last frame.
// arrivedBefore holds the arrival flag of the last frame.
bool DiscRescanDue(bool keyDown, uint8_t arrivedNow, uint8_t* arrivedBefore);
