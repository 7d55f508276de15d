// Scene, camera and screen commands: map and scene words, the staged entries and the walk off the map, the
// camera and the backdrop, fades, weather, blocked tiles and the event battle.
#include "event/scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/mapstate.h"
#include "data/roster.h"
#include "event/commands.h"
#include "event/party.h"
#include "field/enemy.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/root.h"
#include "gfx/cursor.h"
#include "gfx/fieldmap.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/weather.h"
#include "platform/system.h"
#include "sound/mixer.h"
#include "sound/music.h"

FieldBattleFn EventBattle = nullptr;

namespace {

constexpr int32_t kFadeEnd = 32;
constexpr int32_t kFadeStep = 4;
constexpr int32_t kScrollX = 6, kScrollY = 4;
constexpr int32_t kStartEventLimit = 200;
constexpr int32_t kFullLevel = 31;

// The camera's scroll towards its target and the fade counter of SCENEEND, MAPIN and MAPINWALK, one per slot
// (no saved game is taken while one runs: the player is not in control).
struct SceneScroll {
  int32_t tx, ty;   // the target
  int32_t s;        // the horizontal step: +6, 0 or -6
  int32_t frames;   // F: |dx| / 6
  int32_t quarter;  // Q: dy / 4, towards zero
  int32_t y0;
  int32_t fade;
};
SceneScroll g_scroll[kCommandSlots];

int32_t& CameraX() { return FieldGround.scrollX; }
int32_t& CameraY() { return FieldGround.scrollY; }

void NameInto(char (&field)[12], const EventCommand& c) {
  char name[kCommandNameBytes + 1];
  EventItemText(&c, 4, kCommandNameBytes, name);
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name, std::strlen(name));
}

int32_t StartEventOf(int32_t number) { return number < kStartEventLimit ? number : -1; }

void StartScroll(SceneScroll& k) {
  const int32_t px = Player ? Player->pixelX : CameraX() + 312, py = Player ? Player->pixelY : CameraY() + 272;
  CameraTargetFor(px, py, &k.tx, &k.ty);
  const int32_t dx = k.tx - CameraX();
  k.s = dx > 0 ? kScrollX : dx < 0 ? -kScrollX : 0;
  k.frames = std::abs(dx) / kScrollX;
  k.quarter = (k.ty - CameraY()) / kScrollY;
  k.y0 = CameraY();
}

int32_t Towards(int32_t from, int32_t to, int32_t step) {
  if (from < to) return std::min(from + step, to);
  return std::max(from - step, to);
}

// One frame of the scroll at frame count t; true once the camera stands on the target. The vertical move
// follows the horizontal one in proportion; with no whole frame or quarter to divide (a distance under 6 across
// or under 4 down) it moves 4 pixels a frame, as with no horizontal distance.
bool StepScroll(const SceneScroll& k, int32_t t) {
  int32_t& cx = CameraX();
  int32_t& cy = CameraY();
  if (cx != k.tx) cx = Towards(cx, k.tx, kScrollX);
  if (cy != k.ty) {
    if (k.s != 0 && k.frames != 0 && k.quarter != 0) {
      const int32_t y = k.y0 + kScrollY * ((t * k.quarter) / k.frames);
      cy = k.quarter > 0 ? std::min(y, k.ty) : std::max(y, k.ty);
    } else {
      cy = Towards(cy, k.ty, kScrollY);
    }
  }
  return cx == k.tx && cy == k.ty;
}

// MAPIN's and MAPINWALK's music, each frame: a map whose music was not chosen fades to silence; a volume not
// applied yet becomes the stored level (31 before any was stored).
void MapEntryMusic() {
  if (MapMusicBytes[0]) {
    ChangeBgm(kBgmSilence, 1000, 0);
    MapMusicBytes[0] = 0;
  }
  if (MapMusicBytes[1]) {
    if (StoredVolumeLevel == -1) StoredVolumeLevel = kFullLevel;
    const int32_t level = std::clamp(StoredVolumeLevel, 0, kFullLevel);
    MapContents.musicLevel = level;
    SetVolumeLevel(static_cast<uint32_t>(level));
    MapMusicBytes[1] = 0;
  }
}

// On the centre of its own tile (while the player is not active its tile stays where the command put it).
bool PlayerOnTileCentre() {
  return Player && Player->pixelX == TileCentreX(Player->tileX) && Player->pixelY == TileCentreY(Player->tileY);
}

void PlacePlayer(int32_t x, int32_t y) {
  if (!Player) return;
  Player->tileX = x;
  Player->tileY = y;
  Player->pixelX = TileCentreX(x);
  Player->pixelY = TileCentreY(y);
}

// The tile corners of a command cut to the map: false when the map has no cell of them.
bool MapRectangle(const EventCommand& c, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  const int32_t w = FieldMap.header.width, h = FieldMap.header.height;
  *x1 = std::max(std::min(CommandParam(c, 1), CommandParam(c, 3)), 0);
  *y1 = std::max(std::min(CommandParam(c, 2), CommandParam(c, 4)), 0);
  *x2 = std::min(std::max(CommandParam(c, 1), CommandParam(c, 3)), w - 1);
  *y2 = std::min(std::max(CommandParam(c, 2), CommandParam(c, 4)), h - 1);
  return FieldMap.terrain && *x1 <= *x2 && *y1 <= *y2;
}

// The walk off the map's edge, once the player is out of sight: the fade to black, then the next map. True
// when the slot is done.
bool FadeOutToNextMap(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  if (s.scratch1 == 0) FieldScene.fade.kind = 1;
  s.scratch1 += kFadeStep;
  FieldScene.fade.level = std::min(s.scratch1 - 1, kFullLevel);
  if (s.scratch1 <= kFadeEnd) return false;
  NameInto(MapState.nextFieldMap, c);
  MapState.startEvent = StartEventOf(CommandValueAt(c, 14));
  FieldScene.controlMode = 2;
  return true;
}

// The edge the player's tile and facing lead off the map: the standing facing that runs off it, or -1.
int32_t EdgeDirection() {
  const FieldPlayer& p = *Player;
  const int32_t d = p.facing % kFacingWalk;
  if (p.tileX == TileOfX(FieldMap.cameraLeft) && d == 3) return 3;
  if (p.tileX == TileOfX(FieldMap.cameraRight) - 1 && d == 1) return 1;
  if (p.tileY == TileOfY(FieldMap.cameraTop) && d == 0) return 0;
  if (p.tileY == TileOfY(FieldMap.cameraBottom) - 1 && d == 2) return 2;
  return -1;
}

bool OnAnyEdge() {
  const FieldPlayer& p = *Player;
  return p.tileX == TileOfX(FieldMap.cameraLeft) || p.tileX == TileOfX(FieldMap.cameraRight) - 1 ||
         p.tileY == TileOfY(FieldMap.cameraTop) || p.tileY == TileOfY(FieldMap.cameraBottom) - 1;
}

}  // namespace

void CameraTargetFor(int32_t pixelX, int32_t pixelY, int32_t* x, int32_t* y) {
  int32_t tx = pixelX - 312, ty = pixelY - 272;
  tx = std::max(tx, FieldMap.cameraLeft);
  ty = std::max(ty, FieldMap.cameraTop);
  tx = std::min(tx, FieldMap.cameraRight - 624);
  ty = std::min(ty, FieldMap.cameraBottom - 480);
  *x = tx;
  *y = ty;
}

void RunMapEnd(int32_t slot) {
  FieldScene.controlMode = 2;
  FreeCommandSlot(slot);
}

void RunMapNext(int32_t slot) {
  NameInto(MapState.nextFieldMap, SlotCommand(slot));
  FreeCommandSlot(slot);
}

void RunStartEv(int32_t slot) {
  MapState.startEvent = StartEventOf(CommandParam(SlotCommand(slot), 1));
  FreeCommandSlot(slot);
}

void RunDestSet(int32_t slot) {
  NameInto(MapState.destination, SlotCommand(slot));
  FreeCommandSlot(slot);
}

// Leaves the zone with everyone healed.
void RunZoneEnd(int32_t slot) {
  FieldScene.controlMode = 2;
  std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
  for (CharacterRecord& r : GameState.records) {
    r.hp = r.maxHp;
    r.mp = r.maxMp;
    r.gauge = 0;
  }
  FreeCommandSlot(slot);
}

void RunScene(int32_t slot) {
  if (FieldRootWindow) FieldRootWindow->OnLeftRelease();
  FieldScene.controlMode = 0;
  HideMouseCursor();
  SetPlayerCommand(kPlayerNoCommand);
  FreeCommandSlot(slot);
}

void RunMpcPos(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  PlacePlayer(CommandParam(c, 1), CommandParam(c, 2));
  FieldScene.playerActive = 1;
  FreeCommandSlot(slot);
}

void RunSceneEnd(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  SceneScroll& k = g_scroll[slot];
  if (s.step == 0) StartScroll(k);
  ++s.step;
  if (!StepScroll(k, s.step)) return;
  FieldScene.controlMode = 1;
  ShowMouseCursor();
  FreeCommandSlot(slot);
}

void RunMapIn(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  SceneScroll& k = g_scroll[slot];
  if (s.step == 0) {
    CameraX() = TileLeft(CommandParam(c, 1));
    CameraY() = TileTop(CommandParam(c, 2));
    PlacePlayer(CommandParam(c, 3), CommandParam(c, 4));
    StartScroll(k);
    FieldScene.fade.kind = 1;
    k.fade = 0;
  }
  ++s.step;
  const bool there = StepScroll(k, s.step);
  k.fade += kFadeStep;
  FieldScene.fade.level = kFadeEnd - k.fade;
  if (k.fade > kFadeEnd) FieldScene.fade.kind = 0;
  if (there && k.fade > kFadeEnd) {
    FieldScene.controlMode = 1;
    FieldScene.playerActive = 1;
    ShowMouseCursor();
    FreeCommandSlot(slot);
  }
  MapEntryMusic();
}

void RunMapInWalk(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  SceneScroll& k = g_scroll[slot];
  if (s.step == 0 && Player) {
    const int32_t x = CommandParam(c, 1), y = CommandParam(c, 2), facing = CommandParam(c, 3) & 3;
    PlacePlayer(x, y);
    SetPlayerFacing(facing);
    // Off the edge it walks in over: a tile outside across, two tiles down.
    if (x == TileOfX(FieldMap.cameraLeft) && facing == 1) {
      SetPlayerFacing(5);
      Player->pixelX = TileCentreX(x) - kTileWidth;
    } else if (x == TileOfX(FieldMap.cameraRight) - 1 && facing == 3) {
      SetPlayerFacing(7);
      Player->pixelX = TileCentreX(x) + kTileWidth;
    } else if (y == TileOfY(FieldMap.cameraTop) + 1 && facing == 2) {
      SetPlayerFacing(6);
      Player->pixelY = TileCentreY(y) - 2 * kTileHeight;
    } else if (y == TileOfY(FieldMap.cameraBottom) - 1 && facing == 0) {
      SetPlayerFacing(4);
      Player->pixelY = TileCentreY(y) + 2 * kTileHeight;
    }
    CameraTargetFor(Player->pixelX, Player->pixelY, &CameraX(), &CameraY());
    FieldScene.fade.kind = 1;
    k.fade = 0;
  }
  ++s.step;
  if (k.fade <= kFadeEnd) {
    k.fade += kFadeStep;
    FieldScene.fade.level = kFadeEnd - k.fade;
    if (k.fade > kFadeEnd) {
      FieldScene.fade.kind = 0;
      if (Player && !PlayerOnTileCentre()) Player->walkState = kPlayerMoving;
    }
  } else if (!Player || PlayerOnTileCentre()) {
    FieldScene.controlMode = 1;
    ShowMouseCursor();
    StopPlayer();
    FieldScene.playerActive = 1;
    FreeCommandSlot(slot);
  }
  MapEntryMusic();
}

void RunEdgeOut(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  if (!Player) {
    FreeCommandSlot(slot);
    return;
  }
  // scratch1 the fade counter; scratch2 1 once an edge matched, 2 once the player stood on no edge.
  Player->walkState = kPlayerMoving;
  if (s.scratch2 == 0) {
    const int32_t d = EdgeDirection();
    if (d >= 0) {
      if (Player->facing < kFacingWalk) SetPlayerFacing(d + kFacingRun);
      FieldScene.controlMode = 0;
      HideMouseCursor();
      FieldScene.playerActive = 0;
      s.scratch2 = 1;
    } else if (OnAnyEdge()) {
      // On an edge, facing along it: this run does not count towards the event's max runs.
      --EventTable.events[s.eventIndex].runs;
      FreeCommandSlot(slot);
      return;
    } else {
      FieldScene.controlMode = 0;
      HideMouseCursor();
      SetPlayerCommand(kPlayerNoCommand);
      s.scratch2 = 2;
    }
  }
  if (s.scratch2 == 1 && s.scratch1 == 0) {
    const FieldPlayer& p = *Player;
    const bool inside = p.pixelX >= FieldMap.cameraLeft - 24 && p.pixelX < FieldMap.cameraRight + 24 &&
                        p.pixelY >= FieldMap.cameraTop - 16 && p.pixelY < FieldMap.cameraBottom + 64;
    if (inside) return;
  }
  if (FadeOutToNextMap(slot)) FreeCommandSlot(slot);
}

void RunCamSet(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  CameraX() = TileLeft(CommandParam(c, 1));
  CameraY() = TileTop(CommandParam(c, 2));
  FreeCommandSlot(slot);
}

void RunCamMove(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  CameraX() += CommandParam(c, 1);
  CameraY() += CommandParam(c, 2);
  if (++s.step < CommandParam(c, 3)) return;
  FreeCommandSlot(slot);
}

void RunBackPos(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  BackdropParallaxRecord& b = FieldScene.parallax;
  b.baseX = FieldBackdrop.scrollX = CommandParam(c, 1);
  b.baseY = FieldBackdrop.scrollY = CommandParam(c, 2);
  b.accumulatorX = b.accumulatorY = 0;
  FreeCommandSlot(slot);
}

void RunBackMove(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  BackdropParallaxRecord& b = FieldScene.parallax;
  b.baseX = FieldBackdrop.scrollX + CommandParam(c, 1);
  b.baseY = FieldBackdrop.scrollY + CommandParam(c, 2);
  FieldBackdrop.scrollX = b.baseX;
  FieldBackdrop.scrollY = b.baseY;
  b.accumulatorX = b.accumulatorY = 0;
  if (++s.step < CommandParam(c, 3)) return;
  FreeCommandSlot(slot);
}

// A divisor below 1 holds the backdrop still.
void RunBackRate(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  FieldScene.parallax.divisorX = CommandParam(c, 1);
  FieldScene.parallax.divisorY = CommandParam(c, 2);
  FreeCommandSlot(slot);
}

// The camera's bounds, cut to the map.
void RunCamArea(int32_t slot) {
  int32_t x1, y1, x2, y2;
  if (MapRectangle(SlotCommand(slot), &x1, &y1, &x2, &y2)) {
    FieldMap.cameraLeft = TileLeft(x1);
    FieldMap.cameraTop = TileTop(y1);
    FieldMap.cameraRight = TileLeft(x2 + 1);
    FieldMap.cameraBottom = TileTop(y2 + 1);
  }
  FreeCommandSlot(slot);
}

namespace {

// The fades: kind 1 to and from black, 2 to and from white; in: from the colour to the picture.
void Fade(int32_t slot, int32_t kind, bool in) {
  CommandSlot& s = SlotOf(slot);
  const int32_t rate = std::max(CommandParam(SlotCommand(slot), 1), 1);
  if (s.step == 0) FieldScene.fade.kind = kind;
  s.step = std::min(s.step + rate, kFadeEnd + 1);
  FieldScene.fade.level = in ? std::max(kFadeEnd - s.step, 0) : std::min(s.step - 1, kFullLevel);
  if (s.step < kFadeEnd + 1) return;
  if (in) FieldScene.fade.kind = 0;
  FreeCommandSlot(slot);
}

// SNOW and RAIN: weather 2 or 1 with up to p1 records, or none for a p1 of 0.
void SetWeather(int32_t slot, int32_t weather, int32_t& limit) {
  const int32_t p1 = CommandParam(SlotCommand(slot), 1);
  FieldMap.header.weather = p1 != 0 ? weather : 0;
  if (p1 != 0) limit = std::clamp(p1, 0, kWeatherRecords);
  FreeCommandSlot(slot);
}

// BLOCK and UNBLOCK: the rectangle's terrain bit 0 set or cleared.
void SetBlocked(int32_t slot, bool block) {
  int32_t x1, y1, x2, y2;
  if (MapRectangle(SlotCommand(slot), &x1, &y1, &x2, &y2)) {
    for (int32_t y = y1; y <= y2; ++y) {
      for (int32_t x = x1; x <= x2; ++x) {
        uint8_t& cell = FieldMap.terrain[y * FieldMap.header.width + x];
        cell = block ? static_cast<uint8_t>(cell | 1) : static_cast<uint8_t>(cell & 0xFE);
      }
    }
  }
  FreeCommandSlot(slot);
}

}  // namespace

void RunFadeIn(int32_t slot) { Fade(slot, 1, true); }
void RunFadeOut(int32_t slot) { Fade(slot, 1, false); }
void RunWFadeIn(int32_t slot) { Fade(slot, 2, true); }
void RunWFadeOut(int32_t slot) { Fade(slot, 2, false); }

void RunSnow(int32_t slot) { SetWeather(slot, 2, SnowLimit); }
void RunRain(int32_t slot) { SetWeather(slot, 1, RainLimit); }

void RunSnowSet(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  SnowWind = CommandParam(c, 1);
  SnowExtraFall = CommandParam(c, 2);
  FreeCommandSlot(slot);
}

void RunBlock(int32_t slot) { SetBlocked(slot, true); }
void RunUnblock(int32_t slot) { SetBlocked(slot, false); }

void RunBattle(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  const int32_t walker = CommandParam(c, 1);
  if (walker < 0 || walker >= FieldEnemies.count || !FieldEnemies.walkers) {
    plat::Trace("event-battle walker %d: none", walker);
    FreeCommandSlot(slot);
    return;
  }
  const uint32_t left = InputState.left, right = InputState.right;
  const bool shown = MouseCursorShown();
  FieldEnemy& w = FieldEnemies.walkers[walker];
  char name[kMapRecordNameSize + 1] = {};
  std::memcpy(name, w.group, kMapRecordNameSize);
  const int32_t result = EventBattle ? EventBattle(CommandParam(c, 2), name) : 0;
  plat::Trace("event-battle %s: %d", name, result);
  if (result == 1) {
    DefeatFieldEnemy(&w);
    StopPlayer();
    if (Player) PlacePlayer(Player->tileX, Player->tileY);
  } else if (result == 2) {
    std::memset(MapState.destination, 0, sizeof MapState.destination);
    std::strcpy(MapState.destination, "GameOver");
    FieldScene.controlMode = 2;
    std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
  }
  InputState.left = left;
  InputState.right = right;
  if (!shown) HideMouseCursor();
  FreeCommandSlot(slot);
}
