#include "field/loop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/files.h"
#include "base/frame.h"
#include "base/names.h"
#include "base/program.h"
#include "data/mapstate.h"
#include "data/placesets.h"
#include "data/roster.h"
#include "event/events.h"
#include "field/fieldsave.h"
#include "field/loading.h"
#include "field/map.h"
#include "field/menus.h"
#include "field/placed.h"
#include "field/player.h"
#include "field/root.h"
#include "field/route.h"
#include "field/zone.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/fade.h"
#include "gfx/fieldmap.h"
#include "gfx/input.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/weather.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

uint32_t FramePeriod = kFieldFramePeriod;
FieldSceneRecord FieldScene{};
MapChipSet FieldGround{};
MapChipSet FieldBackdrop{};
FieldMenuHooks FieldMenus{};

namespace {

// The highest of the mixer's 32 volume levels.
constexpr int32_t kMaxVolumeLevel = 31;
// The mouse stays on the play area while the field runs (right and bottom exclusive).
constexpr int kClipLeft = 8, kClipTop = 0, kClipRight = 631, kClipBottom = 480;
// After a save the mouse lands on the saved slot's row of the reopened save window.
constexpr int kSavedRowX = 192, kSavedRowY = 148, kSavedRowStep = 22;
// The white fade leaves the margins alone.
constexpr SurfaceRect kWhiteFadeRect{kPlayAreaLeft, 0, kPlayAreaRight, kBackBufferHeight};

void EveryPersonStep() {
  for (int32_t i = 0; i < MapContents.peopleCount; ++i) {
    if (MapContents.people[i]) NpcStep(MapContents.people[i]);
  }
}
void EveryWalkerStep() {
  for (int32_t i = 0; i < MapContents.walkerCount; ++i) WalkerStep(i);
}
void EveryWalkerMove() {
  for (int32_t i = 0; i < MapContents.walkerCount; ++i) WalkerMove(i);
}
int KeyboardMouseCall() { return KeyboardMouse(); }

// The entry gave up on a saved game: nothing of it is run, the zone ends and the game goes back to the title.
void LeaveForTitle() {
  std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
  std::memset(MapState.destination, 0, sizeof MapState.destination);
  std::strcpy(MapState.destination, "Title");
  FieldScene.controlMode = 2;
}

// The scene words start from nothing on every map entry, as the map record does: no control, no player step,
// not paused, no music track, the backdrop unscrolled (the fade is the field's own entry, InitField's).
void ResetScene() {
  FieldScene.controlMode = 0;
  FieldScene.playerActive = 0;
  FieldScene.paused = 0;
  FieldScene.musicTrack = 0;
  FieldScene.battleSetupWords[0] = FieldScene.battleSetupWords[1] = 0;
  FieldScene.parallax = {1, 1, 0, 0, 0.0f, 0.0f};
}

// The map's own sounds on entry: its volume while no music plays, its track, its ambient loop.
void StartMapSound() {
  if (CurrentBgmTrack.load() == kBgmSilence) {
    SetVolumeLevel(static_cast<uint32_t>(std::clamp<int32_t>(MapContents.musicLevel, 0, kMaxVolumeLevel)));
  }
  if (FieldScene.musicTrack != 0 && FieldScene.musicTrack != kBgmSilence && FieldScene.musicTrack != -1)
    PlayBgm(FieldScene.musicTrack);
  if (MapContents.ambientSound[0] != 0 && IsPlainNameField(MapContents.ambientSound, kAmbientNameBytes))
    PlayAmbientLoop(MapContents.ambientSound);
}

}  // namespace

const FieldFrameCalls kFieldFrameCalls = {
    .pollInput = PollInput,
    .updatePlayTime = UpdatePlayTime,
    .runEvents = RunEvents,
    .cameraFollow = CameraFollow,
    .dispatchMouse = DispatchWindowMouse,
    .updateWindows = UpdateWindows,
    .playerStep = PlayerStep,
    .peopleSteps = EveryPersonStep,
    .walkerSteps = EveryWalkerStep,
    .walkerMoves = EveryWalkerMove,
    .writeSave = WriteSaveSlot,
    .waitWhileMinimised = WaitWhileMinimised,
    .drawField = DrawField,
    .waitFrame = FieldWaitFrame,
    .keyboardMouse = KeyboardMouseCall,
};
FieldFrameCalls FieldFrame = kFieldFrameCalls;

uint32_t FieldWaitFrame() {
  WaitForVblank = 0;
  uint32_t now = plat::Millis();
  while (now - LastFrameTime < FramePeriod) {
    WaitForVblank = 1;
    plat::Sleep(FramePeriod - (now - LastFrameTime));
    now = plat::Millis();
  }
  LastFrameTime = now;
  return now;
}

void DrawField() {
  if (LockFrame()) {
    if (FieldScene.mapDrawMode == 0 || FieldScene.mapDrawMode == 2) {
      DrawMapBackdrop(&FieldBackdrop);
      DrawMapGround(&FieldGround, FieldScene.mapDrawMode == 2 ? 1 : 0);
    }
    FlushDrawQueue();
    if (FieldMap.header.weather == 1) {
      UpdateRain();
    } else if (FieldMap.header.weather == 2) {
      UpdateSnow();
    }
    DrawWindows();
    FieldMenus.drawCampInfoText();
    FieldMenus.infoLine();
    DrawMouseCursor();
    UnlockFrame();
  }
  const int level = FieldScene.fade.level > 31 ? 31 : FieldScene.fade.level;
  if (FieldScene.fade.kind == 1) {
    SurfaceFadeToBlack(BackBuffer, BackBuffer, nullptr, level);
  } else if (FieldScene.fade.kind == 2) {
    SurfaceFadeToWhite(BackBuffer, BackBuffer, &kWhiteFadeRect, level);
  }
  if (FieldScene.presentSkipCount == 0) {
    UpdatePrimary();
  } else {
    --FieldScene.presentSkipCount;
  }
}

void RunFieldFrames() {
  const FieldFrameCalls& f = FieldFrame;
  for (;;) {
    f.pollInput();
    if (EventRunner.inputLock != 0) --EventRunner.inputLock;
    f.updatePlayTime();
    if (!FieldScene.paused) f.runEvents();
    if (FieldScene.controlMode == 2) return;
    if (!FieldScene.paused) f.cameraFollow();
    f.dispatchMouse();
    if (FieldScene.restoreSlot != 0 && FieldMenus.loadWindowHidden()) return;
    f.updateWindows();
    if (!FieldScene.paused) {
      if (FieldScene.playerActive) f.playerStep();
      if (FieldScene.controlMode == 2) return;
      f.peopleSteps();
      f.walkerSteps();
      f.walkerMoves();
    }
    if (FieldScene.saveRequestSlot != 0) {
      const int slot = FieldScene.saveRequestSlot;
      f.writeSave(slot);
      FieldMenus.openSaveScreenModal();
      plat::SetCursorPosition(kSavedRowX, slot * kSavedRowStep + kSavedRowY);
      FieldScene.saveRequestSlot = 0;
    }
    f.waitWhileMinimised();
    f.drawField();
    f.waitFrame();
    f.keyboardMouse();
  }
}

bool EnterField() {
  // The map's files, the people's graphics and the camp menu's pictures come from a few archives, each
  // opened once.
  ArchiveSession archives;
  std::memcpy(MapState.fieldMap, MapState.nextFieldMap, sizeof MapState.fieldMap);
  std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
  ReservedCell = {-1, -1};
  ResetSpriteSlots();
  SetMouseCursorShape(0);
  HideMouseCursor();
  if (LoadingIndicatorWanted(FieldScene.fade.kind, FieldScene.fade.level, ZoneNumber)) StartLoadingIndicator();

  const bool restoring = FieldScene.restoreSlot != 0;
  int32_t file = kNoHandle;
  if (restoring) {
    file = OpenSlotRestore();
    if (file == kNoHandle) {
      StopLoadingIndicator();
      LeaveForTitle();
      return false;
    }
  }

  LoadSmallNumberFont();
  ClearShadowBanks();
  ClearEventTable();
  CreateWindowRoot(FieldMenus.fieldMenuHandler);
  ResetScene();
  InitField(&FieldMap);
  InitMapChipSet(&FieldBackdrop);
  InitMapChipSet(&FieldGround);

  char entry[sizeof MapState.fieldMap + 8];
  std::snprintf(entry, sizeof entry, "%.*s._AC",
                static_cast<int>(strnlen(MapState.fieldMap, sizeof MapState.fieldMap - 1)), MapState.fieldMap);
  for (char* c = entry; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  LoadMap(entry, ZoneDiscClass + 1, &FieldMap, &FieldGround, &FieldBackdrop, FieldRootWindow);
  const int32_t width = FieldMap.header.width, height = FieldMap.header.height;
  AllocPathGrid(width, height, FieldMap.terrain);
  new FieldPlayer(MapState.partySlots[0], FieldMap.terrain, width, height, FieldRootWindow);
  ClearDrawQueue();
  // The map reader has checked the cell against the world's cells.
  const int32_t cell = FieldMap.header.worldCell;
  if (cell >= 0 && cell < kWorldCells) {
    MarkCellVisited(cell);
    MarkPlaceKnown(WorldCellTable[cell].place);
  }
  plat::ClipCursor(kClipLeft, kClipTop, kClipRight, kClipBottom);
  InitWindowSkin();
  BuildFadeTables();
  BuildWhiteTables();
  SelectBlendRoutines();
  SelectStartEvent();
  MapState.startEvent = -1;
  bool restored = true;
  if (restoring) restored = FinishSlotRestore(file);
  FieldMenus.buildCampMenu();
  StopLoadingIndicator();
  if (!restored) {
    // The notice has been shown; the map is left at once for the title.
    LeaveForTitle();
    return true;
  }
  StartMapSound();
  if (restoring) {
    CameraOnPlayer();
    FieldScene.restoreSlot = 0;
    ShowMouseCursor();
  }
  MapCompletion();
  return true;
}

void LeaveField() {
  if (InstallKind == 2) ChangeBgm(kBgmSilence, 500, 0);
  StopAmbientLoop();
  ClearDrawQueue();
  FreePathGrid();
  FreeMapChipSet(&FieldGround);
  FreeMapChipSet(&FieldBackdrop);
  FreeField(&FieldMap);
  // What the map placed goes before the tree that holds it.
  UnloadMap(&FieldMap);
  DestroyWindowRoot();
  FreeEventCommands();
  FreeAllShadowBanks();
  FreeAllSpriteSlots();
}

void FieldMain() {
  if (!EnterField()) return;
  if (FieldScene.controlMode != 2) RunFieldFrames();
  HideMouseCursor();
  FillSurface(PrimarySurface, 0);
  FillSurface(BackBuffer, 0);
  FieldScene.fade = {1, 31};
  LeaveField();
}
