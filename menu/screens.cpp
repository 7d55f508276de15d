// The title (opening movie, background cycle, New Game / Load / Quit), its load screen, the insert-disc
// screen, and the ending and game-over screens.
#include "menu/screens.h"

#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/disc.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/frame.h"
#include "base/memory.h"
#include "base/program.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/saveslot.h"
#include "field/loop.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/fade.h"
#include "gfx/input.h"
#include "gfx/picturerows.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "menu/savegame.h"
#include "menu/worldmap.h"
#include "platform/frametimes.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "sound/movie.h"
#include "sound/music.h"
#include "ui/panels.h"
#include "ui/window.h"

Surface TitlePictures[4] = {plat::kNoSurface, plat::kNoSurface, plat::kNoSurface, plat::kNoSurface};
int32_t TitleMenuSlot = -1;
uint8_t OpeningMoviePlayed = 0;
int32_t RequestedDiscClass = -1;
int32_t FoundDiscDrive = -1;

namespace {

constexpr int32_t kTitleTrack = 36;
constexpr int32_t kEndingTrack = 41;
constexpr uint32_t kTitleFramePeriod = 33;
// The ending and game-over screens present without the title's frame pacing; they still wait this long
// between presents so that their fades take the same time on every display.
constexpr uint32_t kPresentPeriod = 16;

// The end of the last WaitFrame.
uint32_t g_frameEnd = 0;

void FillScreenBlack() {
  FillSurface(PrimarySurface, 0);
  FillSurface(BackBuffer, 0);
}

// A whole picture into a new work surface.
Surface LoadPictureSurface(const char* name) {
  Surface surface = CreateWorkSurface(kPictureWidth, kPictureHeight);
  int pitchBytes = 0;
  uint16_t* pixels = LockSurface(surface, &pitchBytes);
  LoadFullScreenPicture(name, pixels, pitchBytes / 2);
  UnlockSurface(surface);
  return surface;
}

// True when both halves went in.
bool BlitBackground(int s) {
  SurfaceRect left{0, 0, 320, kPictureHeight};
  bool whole = BlitSurface(TitlePictures[0], &left, BackBuffer, 0, 0) != 0;
  TitleHalf half = TitleRightHalf(s);
  SurfaceRect right{half.sourceX, 0, half.sourceX + 320, kPictureHeight};
  return BlitSurface(TitlePictures[half.picture], &right, BackBuffer, 320, 0) != 0 && whole;
}

}  // namespace

// ---- pictures and assets ----

bool ValidFullScreenPicture(uint32_t length) { return length >= kPictureFileSize; }

void LoadFullScreenPicture(const char* name, uint16_t* pixels, int pitch) {
  plat::NoteLoad();
  ArchiveFile file;
  LoadArchiveEntry(&file, name, 0);
  if (!ValidFullScreenPicture(LoadedEntrySize)) {
    char text[128];
    std::snprintf(text, sizeof text, "%s is not a whole picture", name);
    FatalError(text);
  }
  ConvertPictureRows(FileBuffer + kPictureHeaderSize, kPictureWidth, kPictureHeight, pixels, pitch, PixelFormat);
}

void LoadTitleAssets() {
  FreeMasterTables();
  LoadMasterTables();
  NewGameRoster();
  for (Surface& s : TitlePictures) s = CreateWorkSurface(kPictureWidth, kPictureHeight);
  ResetSpriteSlots();
}

void LoadTitlePictures() {
  for (int n = 1; n <= 4; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%d._bm", n);
    int pitchBytes = 0;
    uint16_t* pixels = LockSurface(TitlePictures[n - 1], &pitchBytes);
    LoadFullScreenPicture(name, pixels, pitchBytes / 2);
    UnlockSurface(TitlePictures[n - 1]);
  }
  TitleMenuSlot = LoadSpriteLibrary("tmenu._sp", "tmenu._pa");
}

void FreeTitleAssets(int fadeMusic) {
  if (fadeMusic) ChangeBgm(kBgmSilence, 1000, 0);
  for (Surface& s : TitlePictures) {
    if (s != plat::kNoSurface) ReleaseSurface(s);
    s = plat::kNoSurface;
  }
  FreeAllSpriteSlots();
  TitleMenuSlot = -1;
}

void WaitFrame() {
  WaitForVblank = 0;
  PumpMessages();
  // The frame's remaining time is slept away in steps, pumping messages between them.
  for (;;) {
    int32_t elapsed = static_cast<int32_t>(plat::Millis() - g_frameEnd);
    if (elapsed < 0 || elapsed >= static_cast<int32_t>(kTitleFramePeriod)) break;
    WaitForVblank = 1;
    plat::Sleep(kTitleFramePeriod - static_cast<uint32_t>(elapsed));
    PumpMessages();
  }
  g_frameEnd = plat::Millis();
}

namespace {
// The opening movie's file into path; false when the title plays none (no sound, or no movie on the disc).
bool OpeningMoviePath(char (&path)[64]) {
  if (SoundEnabled != 1) return false;
  std::snprintf(path, sizeof path, "%smaps\\sorrel.avi", DiscRoot.c_str());
  return FileExists(path);
}
}  // namespace

void OpeningMovie() {
  char path[64];
  if (!OpeningMoviePath(path)) return;
  PlayMovie(path, 0);
  for (;;) {
    if (IsKeyDown(plat::kKeyEscape) || IsKeyDown(plat::kKeyReturn) || IsKeyDown(plat::kKeyLButton) ||
        IsKeyDown(plat::kKeyRButton)) {
      StopMovie();
    }
    if (UpdateMovieFrame(PrimarySurface, 8, 80) != 2) break;
  }
  CloseMovie();
  FillScreenBlack();
}

int AnySaveExists() {
  for (int slot = 1; slot <= kPlayerSlots; ++slot) {
    if (SaveSlotExists(slot)) return 1;
  }
  return 0;
}

// ---- the title ----

TitleItem TitleItemAt(int x, int y, bool savesExist) {
  if (x >= 153 && x <= 358 && y >= 275 && y <= 303) return kTitleNewGame;
  if (savesExist && x >= 186 && x <= 350 && y >= 344 && y <= 371) return kTitleLoad;
  if (x >= 283 && x <= 355 && y >= 414 && y <= 441) return kTitleQuit;
  return kTitleNone;
}

TitleHalf TitleRightHalf(int s) {
  int v = s < 10 ? s : 16 - s;
  if (v > 6) v = 6;
  if (v <= 0) return {0, 320};
  if (v & 1) return {(v + 1) / 2, 0};
  return {v / 2, 320};
}

TitleFrame TitleFrameAt(int s, bool savesExist) {
  return TitleFrame{TitleRightHalf(s),      TitleItemAt(InputState.fieldX, InputState.fieldY, savesExist),
                    MouseCursor.shown != 0, MouseCursor.shape,
                    InputState.x,           InputState.y};
}

TitleItem TitleButtonStep(TitleArming* arming, uint32_t left, TitleItem under) {
  if (left == kButtonPressed) {
    if (under == kTitleLoad) return kTitleLoad;
    arming->pressed = under == kTitleNewGame || under == kTitleQuit ? under : kTitleNone;
    arming->armed = true;
    return kTitleNone;
  }
  if (left == kButtonReleased && arming->armed) {
    arming->armed = false;
    if (arming->pressed == kTitleNone) return kTitleNone;
    if (under == arming->pressed) return arming->pressed;
    arming->pressed = kTitleNone;
  }
  return kTitleNone;
}

void TitleJob() {
  DiscRequest(-1);
  // The movie engine loads while the title's pictures do, and the movie is opened before the screen goes
  // black, so that its first frame neither waits for the engine nor opens the file.
  char moviePath[64];
  const bool movie = !OpeningMoviePlayed && OpeningMoviePath(moviePath);
  if (movie) plat::PrepareMovieEngine();
  {
    // The tables, the characters, the pictures and the menu come from two archives, each opened once.
    ArchiveSession archives;
    LoadTitleAssets();
    LoadTitlePictures();
  }
  BuildFadeTables();
  int fade = CurrentBgmTrack == kTitleTrack ? 0 : 32;
  HideMouseCursor();
  if (movie) PrepareMovie(moviePath);
  FillScreenBlack();
  if (!OpeningMoviePlayed) {
    OpeningMovie();
    OpeningMoviePlayed = 1;
  }
  PlayBgmTrack(kTitleTrack);
  bool saves = AnySaveExists() != 0;
  plat::Trace("title saves %d", saves ? 1 : 0);
  int s = 1, t = 0;
  TitleArming arming;
  TitleItem chosen = kTitleNone, fading = kTitleNone;
  // The back buffer holds `drawn` just as it was drawn (nothing failed, no fade since): a frame that would
  // draw the same again is not drawn, only shown.
  bool held = false;
  TitleFrame drawn{};
  for (;;) {
    const TitleFrame frame = TitleFrameAt(s, saves);
    const bool redraw = !held || !(frame == drawn);
    bool whole = redraw ? BlitBackground(s) : held;
    if (WindowMinimised) whole = false;
    WaitWhileMinimised();
    if (!redraw) {
      CheckLostSurfaces();  // as the frame lock would
      if (WindowMinimised) whole = false;
    } else if (LockFrame()) {
      if (frame.hover == kTitleNewGame) {
        DrawSprite(320, 240, TitleMenuSlot, 0);
      } else if (frame.hover == kTitleQuit) {
        DrawSprite(320, 240, TitleMenuSlot, 2);
      }
      if (frame.hover == kTitleLoad) DrawSprite(320, 240, TitleMenuSlot, 1);
      DrawMouseCursor();
      UnlockFrame();
    } else {
      whole = false;
    }
    held = whole && fade == 0;
    drawn = frame;
    if (fade > 0) {
      SurfaceFadeToBlack(BackBuffer, BackBuffer, nullptr, fade);
      fade -= 4;
    } else if (fade < 0) {
      SurfaceFadeToBlack(BackBuffer, BackBuffer, nullptr, fade + 32);
      fade += 4;
      if (fade == 0) {
        chosen = fading;
        break;
      }
    } else {
      SetMouseCursorShape(0);
      ShowMouseCursor();
    }
    UpdatePrimary();
    WaitFrame();
    if (++t == 8) {
      t = 0;
      if (++s == 19) s = 0;
    }
    PollInput();
    if (fade == 0) {
      TitleItem under = TitleItemAt(InputState.fieldX, InputState.fieldY, saves);
      TitleItem step = TitleButtonStep(&arming, InputState.left, under);
      if (step == kTitleLoad) {
        chosen = kTitleLoad;
        break;
      }
      if (step != kTitleNone) {
        HideMouseCursor();
        fading = step;
        fade = -32;
      }
    }
    KeyboardMouse();
  }
  FillScreenBlack();
  switch (chosen) {
    case kTitleNewGame:
      plat::Trace("title new game");
      ResetPlaceSets();
      std::strcpy(MapState.destination, "00");
      SetNextJob(kJobField);
      ChangeBgm(kTitleTrack, 1000, 1);
      FreeTitleAssets(1);
      break;
    case kTitleLoad:
      plat::Trace("title load");
      LoadScreen();
      FreeTitleAssets(0);
      break;
    default:
      plat::Trace("title quit");
      SetNextJob(kJobQuit);
      StopBgm();
      FreeTitleAssets(1);
      break;
  }
}

// ---- the load screen ----

void LoadSaveSlot(int32_t id, int32_t, int32_t, int32_t) {
  if (id < kLoadPanelId + 1 || id > kLoadPanelId + kSaveSlotCount) return;
  int slot = id - kLoadPanelId;
  plat::Trace("load-slot %d", slot);
  SaveHeader header{};
  // The slot is armed for the field only once it passed its check, so a refused slot is never restored.
  if (VerifySaveSlot(slot, &header) != SlotCheck::kPassed) {
    plat::Trace("load-slot %d refused", slot);
    ShowBrokenSaveNotice();
    plat::SetCursorPosition(120, 112);
    return;
  }
  FieldScene.restoreSlot = slot;
  static_assert(sizeof header.zone == sizeof MapState.destination);
  std::memcpy(MapState.destination, header.zone, sizeof MapState.destination);
  MapState.destination[sizeof MapState.destination - 1] = 0;
  if (WindowRoot) {
    if (Window* panel = WindowRoot->FindChild(kLoadPanelId)) panel->Close();
  }
  SetNextJob(kJobField);
}

void LoadScreen() {
  ShowMouseCursor();
  LoadSmallNumberFont();
  CreateWindowRoot(LoadSaveSlot);
  int bank = LoadSpriteLibrary("ldpn._sp", "ldpn._pa");
  ZoomPanel* panel = new ZoomPanel(WindowRoot, kLoadPanelId, kSlotPanelX, kSlotPanelY, bank, 0);
  for (int n = 1; n <= kSaveSlotCount; ++n) BuildSlotRow(panel, n, SlotRowY(n), true);
  panel->Open();
  WindowRoot->BringToFront(panel);
  SetNextJob(kJobTitle);
  plat::Trace("load-screen");
  for (;;) {
    PollInput();
    if (IsKeyDown(plat::kKeyEscape) || InputState.right == kButtonHeld) {
      plat::Trace("load-screen back");
      DestroyWindowRoot();
      HideMouseCursor();
      FillSurface(PrimarySurface, 0);
      return;
    }
    DispatchWindowMouse();
    UpdateWindows();
    if (LockFrame()) {
      std::memset(BackBufferPixels, 0, sizeof(uint16_t) * kBackBufferWidth * kBackBufferHeight);
      DrawWindows();
      DrawMouseCursor();
      UnlockFrame();
    }
    UpdatePrimary();
    // The panel may be gone: a slot chosen closes it, a right click on it closes it.
    Window* p = WindowRoot ? WindowRoot->FindChild(kLoadPanelId) : nullptr;
    if (!p || p->state == WindowState::Hidden) break;
    WaitFrame();
    KeyboardMouse();
  }
  // A slot chosen goes on to the field, which starts its own music once the title's has faded. A right click
  // on the panel leaves to the title as Escape does: the title's music plays on, for a fade begun now would
  // silence the title, which starts no track that is still the current one.
  if (NextJob != kJobTitle) ChangeBgm(kBgmSilence, 1000, 0);
  DestroyWindowRoot();
  HideMouseCursor();
  FillSurface(PrimarySurface, 0);
}

// ---- the insert-disc screen ----

bool DiscRescanDue(bool keyDown, uint8_t arrivedNow, uint8_t* arrivedBefore) {
  bool arrived = arrivedNow == 1 && *arrivedBefore != 1;
  *arrivedBefore = arrivedNow;
  return keyDown || arrived;
}

void DiscRequest(int32_t discClass) {
  RequestedDiscClass = discClass;
  FoundDiscDrive = DiscLocator(&Drives, discClass);
  if (discClass == -1 || FoundDiscDrive >= 0) return;
  plat::Trace("insert-disc %d", discClass + 1);
  StopBgm();
  char name[16];
  std::snprintf(name, sizeof name, "disk%d._bm", discClass + 1);
  Surface picture = LoadPictureSurface(name);
  BlitSurfaceToScreen(picture, nullptr, 0, 0);
  uint8_t arrivedBefore = DiscArrived;
  for (;;) {
    bool key = IsKeyDown(plat::kKeySpace) || IsKeyDown(plat::kKeyReturn) || IsKeyDown(plat::kKeyLButton) ||
               IsKeyDown(plat::kKeyRButton);
    if (DiscRescanDue(key, DiscArrived, &arrivedBefore)) {
      FoundDiscDrive = DiscLocator(&Drives, discClass);
      plat::Trace("insert-disc rescan %s", FoundDiscDrive >= 0 ? "found" : "missing");
      if (FoundDiscDrive >= 0) break;
    }
    PumpMessages();
    BlitSurfaceToScreen(picture, nullptr, 0, 0);
    WaitFrame();
  }
  FillSurface(PrimarySurface, 0);
  ReleaseSurface(picture);
}

// ---- the ending and game-over screens ----

namespace {

// The common loop: fade in (white to the picture, or black to it), wait for a key, fade out to black.
void ClosingScreen(const char* pictureName, bool ending) {
  Surface picture = LoadPictureSurface(pictureName);
  TitlePictures[0] = picture;
  if (ending) {
    BuildWhiteTables();
    BuildFadeTables();
    PlayBgm(kEndingTrack);
  } else {
    BuildFadeTables();
    StopBgm();
    PlaySoundEffect("Z101");
  }
  HideMouseCursor();
  plat::Trace("%s", ending ? "ending" : "game-over");
  int phase = 0, k = 0;
  uint32_t last = plat::Millis();
  for (;;) {
    BlitSurface(picture, nullptr, BackBuffer, 0, 0);
    bool done = false;
    if (phase == 1 &&
        (IsKeyDown(plat::kKeyEscape) || IsKeyDown(plat::kKeyReturn) || IsKeyDown(plat::kKeyLButton))) {
      if (ending) {
        ChangeBgm(kBgmSilence, 1000, 0);
      } else {
        PauseEffects();
      }
      k = 0;
      phase = 2;
    }
    if (phase != 1 && LockFrame()) {
      if (phase == 0) {
        if (ending) {
          FadeToWhite(31 - k);
        } else {
          FadeToBlack(31 - k);
        }
        if (++k > 31) phase = 1;
      } else {
        FadeToBlack(k);
        done = k == 31;
        ++k;
      }
      UnlockFrame();
    }
    if (done) break;
    UpdatePrimary();
    PumpMessages();
    WaitFramePeriod(&last, kPresentPeriod);
  }
  if (ending) StopBgm();
  SetNextJob(kJobTitle);
  ReleaseSurface(picture);
  TitlePictures[0] = plat::kNoSurface;
}

}  // namespace

void EndingJob() { ClosingScreen("ending._bm", true); }

void GameOverJob() { ClosingScreen("gover._bm", false); }
