// The player, people and map-object commands: turning, warping, hiding and walking actors, moving and
// animating people, and playing, moving, hiding, unlocking and refilling map objects.
//
// Before an actor is placed anew its marks (terrain bit 7) are taken back: its own cell and, while it walks,
// the cell it is entering (up while pixel y mod 32 < 16, right while pixel x mod 48 >= 25, down while pixel y
// mod 32 >= 17, left while pixel x mod 48 < 24). Every cell write is bounded by the map.
#include <algorithm>
#include <cstring>

#include "data/master.h"
#include "event/commands.h"
#include "event/scene.h"
#include "field/charbase.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/mapeffect.h"
#include "field/mapobject.h"
#include "field/npc.h"
#include "field/placed.h"
#include "field/player.h"
#include "field/roam.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "platform/system.h"

namespace {

constexpr int32_t kStandingFacings = 4;

TerrainGrid MapGrid() { return {FieldMap.terrain, FieldMap.header.width, FieldMap.header.height}; }

bool InsideMap(int32_t x, int32_t y) { return MapGrid().Inside(x, y); }

// Takes back the actor's marks: its own cell, and the one it walks into (facings 4 up to lastWalking).
void ClearMarks(const FieldObject& o, int32_t facing, int32_t lastWalking) {
  if (o.tileX == kNotPlaced) return;
  const TerrainGrid grid = MapGrid();
  grid.Clear(o.tileX, o.tileY, kTerrainCharacter);
  if (facing < kFacingWalk || facing > lastWalking) return;
  switch (facing % kFacingWalk) {
    case 0:
      if (o.pixelY % kTileHeight < kTileHeight / 2) grid.Clear(o.tileX, o.tileY - 1, kTerrainCharacter);
      break;
    case 1:
      if (o.pixelX % kTileWidth > kTileWidth / 2) grid.Clear(o.tileX + 1, o.tileY, kTerrainCharacter);
      break;
    case 2:
      if (o.pixelY % kTileHeight > kTileHeight / 2) grid.Clear(o.tileX, o.tileY + 1, kTerrainCharacter);
      break;
    default:
      if (o.pixelX % kTileWidth < kTileWidth / 2) grid.Clear(o.tileX - 1, o.tileY, kTerrainCharacter);
      break;
  }
}

void ClearPlayerMarks() {
  ClearMarks(*Player, Player->facing, kPlayerFacings - 1);
  ReservedCell = {-1, -1};
}

void ClearPersonMarks(const FieldNpc& p) { ClearMarks(p, p.facing, 7); }

void PlaceOn(FieldObject& o, int32_t x, int32_t y) {
  o.tileX = x;
  o.tileY = y;
  o.pixelX = TileCentreX(x);
  o.pixelY = TileCentreY(y);
  MapGrid().Set(x, y, kTerrainCharacter);
}

// MPCWALK and MPCWALKBY: the player is sent as by a click on the tile, with the event's long search limit.
void SendPlayer(int32_t x, int32_t y) {
  const int32_t fieldX = InputState.fieldX, fieldY = InputState.fieldY;
  InputState.fieldX = TileLeft(x) - FieldGround.scrollX;
  InputState.fieldY = TileTop(y) - FieldGround.scrollY;
  Player->route.searchLimit = kEventRouteSearchLimit;
  SetPlayerCommand(kPlayerWalkToTile);
  InputState.fieldX = fieldX;
  InputState.fieldY = fieldY;
}

// MPCWALK (to the tile p1, p2) and MPCWALKBY (by p1, p2 from the player's tile).
void WalkPlayer(int32_t slot, FieldPlayer& p, bool by) {
  CommandSlot& s = SlotOf(slot);
  if (s.step == 0) {
    const EventCommand& c = SlotCommand(slot);
    const int32_t p1 = CommandParam(c, 1), p2 = CommandParam(c, 2);
    const int32_t x = by ? p.tileX + p1 : p1, y = by ? p.tileY + p2 : p2;
    if (p.tileX == kNotPlaced || !InsideMap(x, y)) {
      FreeCommandSlot(slot);
      return;
    }
    SendPlayer(x, y);
    s.step = 1;
    return;
  }
  if (p.walkState != kPlayerStanding) return;
  p.route.searchLimit = kRouteSearchLimit;
  FreeCommandSlot(slot);
}

// The player a command acts on; with none, the command ends (null).
FieldPlayer* CommandPlayer(int32_t slot) {
  if (!Player) FreeCommandSlot(slot);
  return Player;
}

FieldNpc* PersonOf(int32_t index) {
  if (index < 0 || index >= MapContents.peopleCount || !MapContents.people) return nullptr;
  FieldObject* o = MapContents.people[index];
  if (!o || o->placedKind != static_cast<int32_t>(PlacedKind::kPerson)) return nullptr;
  return static_cast<FieldNpc*>(o);
}

// NPCANIM: scratch1 the animation row; scratch2 the step of the animation (high half) and the updates within it.
void RunPersonAnimation(int32_t slot, FieldNpc& p) {
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  if (s.step == 0) {
    char name[kAnimationNameBytes + 1];
    EventItemText(&c, kAnimationNameOffset, kAnimationNameBytes, name);
    const int32_t row =
        p.graphicsIndex >= 0 && p.graphicsIndex < CharBase.count ? FindCharAnimation(p.graphicsIndex, name) : -1;
    if (row < 0) {
      plat::Trace("npc-anim %s: no such animation", name);
      FreeCommandSlot(slot);
      return;
    }
    s.scratch1 = row;
    s.scratch2 = 0;
  }
  const CharAnimation& a = CharBase.entries[p.graphicsIndex].animations[s.scratch1];
  int32_t index = s.scratch2 >> 16, timer = s.scratch2 & 0xFFFF;
  if (s.step != 0) {
    const int32_t duration = std::max<int32_t>(static_cast<int32_t>(a.framesPerStep), 1);
    if (++timer >= duration) {
      timer = 0;
      index = (index + 1) % std::max<int32_t>(static_cast<int32_t>(a.stepCount), 1);
    }
  }
  s.scratch2 = index << 16 | timer;
  p.frame = static_cast<int32_t>(a.sprites[index]) + 1;
  if (++s.step < std::max(CommandValueAt(c, kAnimationFramesOffset), 1)) return;
  StopNpc(&p);
  FreeCommandSlot(slot);
}

// The person of the command's p1; with none, the command ends (null).
FieldNpc* CommandPerson(int32_t slot) {
  FieldNpc* person = PersonOf(CommandParam(SlotCommand(slot), 1));
  if (!person) FreeCommandSlot(slot);
  return person;
}

// NPCWARP takes any tile (9999 takes the person off the map) and marks only a cell of the map; NPCSTEP (by p2,
// p3 from the person's tile) keeps a placed person on the map.
void PlacePerson(int32_t slot, FieldNpc& p, bool step) {
  const EventCommand& c = SlotCommand(slot);
  const int32_t p2 = CommandParam(c, 2), p3 = CommandParam(c, 3);
  const int32_t x = step ? p.tileX + p2 : p2, y = step ? p.tileY + p3 : p3;
  if (!step || (p.tileX != kNotPlaced && InsideMap(x, y))) {
    ClearPersonMarks(p);
    PlaceOn(p, x, y);
    StopNpc(&p);
  }
  FreeCommandSlot(slot);
}

// NPCWALK (to the tile p2, p3) and NPCWALKBY (by p2, p3 from the person's tile).
void WalkPerson(int32_t slot, FieldNpc& p, bool by) {
  CommandSlot& s = SlotOf(slot);
  if (s.step == 0) {
    if (!IsTileCentre(p.pixelX, p.pixelY)) return;
    const EventCommand& c = SlotCommand(slot);
    const int32_t p2 = CommandParam(c, 2), p3 = CommandParam(c, 3);
    const int32_t x = by ? p.tileX + p2 : p2, y = by ? p.tileY + p3 : p3;
    if (p.tileX == kNotPlaced || !InsideMap(x, y) || (!by && p.tileX == x && p.tileY == y)) {
      FreeCommandSlot(slot);
      return;
    }
    // A person that does not wander walks while x1 is 0; its own x1 comes back when it stands.
    s.scratch1 = p.rect.x1;
    p.rect.x1 = 0;
    p.route.searchLimit = kEventRouteSearchLimit;
    NpcWalkTo(&p, x, y);
    s.step = 1;
    return;
  }
  if (p.state != kNpcIdle) return;
  p.rect.x1 = s.scratch1;
  p.route.searchLimit = kRouteSearchLimit;
  FreeCommandSlot(slot);
}

FieldObject* ObjectOf(int32_t index) {
  if (index < 0 || index >= MapContents.objectCount || !MapContents.objects) return nullptr;
  return MapContents.objects[index];
}

bool IsKind(const FieldObject& o, PlacedKind kind) { return o.placedKind == static_cast<int32_t>(kind); }

// The map object of the command's p1; with none, the command ends (null).
FieldObject* CommandObject(int32_t slot) {
  FieldObject* object = ObjectOf(CommandParam(SlotCommand(slot), 1));
  if (!object) FreeCommandSlot(slot);
  return object;
}

}  // namespace

void RunMpcFace(int32_t slot) {
  FieldPlayer* p = CommandPlayer(slot);
  if (!p || !IsTileCentre(p->pixelX, p->pixelY)) return;
  const int32_t facing = CommandParam(SlotCommand(slot), 1);
  if (facing >= 0 && facing < kStandingFacings) SetPlayerFacing(facing);
  StopPlayer();
  FreeCommandSlot(slot);
}

// Any tile (9999 takes the player off the map); only a cell of the map is marked.
void RunMpcWarp(int32_t slot) {
  FieldPlayer* p = CommandPlayer(slot);
  if (!p) return;
  const EventCommand& c = SlotCommand(slot);
  ClearPlayerMarks();
  PlaceOn(*p, CommandParam(c, 1), CommandParam(c, 2));
  CameraTargetFor(p->pixelX, p->pixelY, &FieldGround.scrollX, &FieldGround.scrollY);
  StopPlayer();
  FreeCommandSlot(slot);
}

void RunMpcHide(int32_t slot) {
  FieldPlayer* p = CommandPlayer(slot);
  if (!p) return;
  ClearPlayerMarks();
  p->tileX = p->tileY = kNotPlaced;
  StopPlayer();
  FreeCommandSlot(slot);
}

void RunMpcWalk(int32_t slot) {
  if (FieldPlayer* p = CommandPlayer(slot)) WalkPlayer(slot, *p, false);
}

void RunMpcWalkBy(int32_t slot) {
  if (FieldPlayer* p = CommandPlayer(slot)) WalkPlayer(slot, *p, true);
}

void RunNpcFace(int32_t slot) {
  FieldNpc* p = CommandPerson(slot);
  if (!p || !IsTileCentre(p->pixelX, p->pixelY)) return;
  const int32_t facing = CommandParam(SlotCommand(slot), 2);
  if (facing >= 0 && facing < kStandingFacings) SetNpcFacing(p, facing);
  StopNpc(p);
  FreeCommandSlot(slot);
}

void RunNpcWarp(int32_t slot) {
  if (FieldNpc* p = CommandPerson(slot)) PlacePerson(slot, *p, false);
}

void RunNpcStep(int32_t slot) {
  if (FieldNpc* p = CommandPerson(slot)) PlacePerson(slot, *p, true);
}

void RunNpcWalk(int32_t slot) {
  if (FieldNpc* p = CommandPerson(slot)) WalkPerson(slot, *p, false);
}

void RunNpcWalkBy(int32_t slot) {
  if (FieldNpc* p = CommandPerson(slot)) WalkPerson(slot, *p, true);
}

void RunNpcStop(int32_t slot) {
  FieldNpc* p = CommandPerson(slot);
  if (!p || !IsTileCentre(p->pixelX, p->pixelY)) return;
  p->rect.x1 = kNotPlaced;
  StopNpc(p);
  FreeCommandSlot(slot);
}

// The wander rectangle, cut to the map.
void RunNpcArea(int32_t slot) {
  FieldNpc* p = CommandPerson(slot);
  if (!p) return;
  const EventCommand& c = SlotCommand(slot);
  WanderRect r = NormalisedRect(CommandParam(c, 2), CommandParam(c, 3), CommandParam(c, 4), CommandParam(c, 5));
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, FieldMap.header.width - 1);
  r.y2 = std::min(r.y2, FieldMap.header.height - 1);
  if (r.x1 <= r.x2 && r.y1 <= r.y2) p->rect = r;
  FreeCommandSlot(slot);
}

void RunNpcAnim(int32_t slot) {
  if (FieldNpc* p = CommandPerson(slot)) RunPersonAnimation(slot, *p);
}

void RunNpcMove(int32_t slot) {
  FieldNpc* p = CommandPerson(slot);
  if (!p) return;
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  p->pixelX += CommandParam(c, 2);
  p->pixelY += CommandParam(c, 3);
  if (++s.step < std::max(CommandParam(c, 4), 1)) return;
  StopNpc(p);
  FreeCommandSlot(slot);
}

// Word p2 of the graphics' animation sprite words (row p2 / 10, step p2 % 10), plus p3.
void RunNpcFrame(int32_t slot) {
  FieldNpc* p = CommandPerson(slot);
  if (!p) return;
  const EventCommand& c = SlotCommand(slot);
  const int32_t p2 = CommandParam(c, 2);
  constexpr int32_t kWords = kCharAnimations * static_cast<int32_t>(kCharAnimationSteps);
  if (p2 >= 0 && p2 < kWords && p->graphicsIndex >= 0 && p->graphicsIndex < CharBase.count) {
    const CharAnimation& a = CharBase.entries[p->graphicsIndex].animations[p2 / kCharAnimationSteps];
    p->frame = static_cast<int32_t>(a.sprites[p2 % kCharAnimationSteps]) + CommandParam(c, 3);
  }
  FreeCommandSlot(slot);
}

// A nonzero step means the effect was started.
void RunObjEffect(int32_t slot) {
  FieldObject* o = CommandObject(slot);
  if (!o) return;
  if (!IsKind(*o, PlacedKind::kMapEffect) && !IsKind(*o, PlacedKind::kNamedEffect)) {
    FreeCommandSlot(slot);
    return;
  }
  CommandSlot& s = SlotOf(slot);
  auto& effect = static_cast<MapEffect&>(*o);
  if (s.step == 0) {
    // Any tile: the effect marks only cells of the map.
    const EventCommand& c = SlotCommand(slot);
    const int32_t p2 = CommandParam(c, 2), p3 = CommandParam(c, 3);
    effect.tileX = p2;
    effect.tileY = p3;
    effect.pixelX = TileCentreX(p2) + CommandParam(c, 4);
    effect.pixelY = TileCentreY(p3) + CommandParam(c, 5);
    PlayMapEffect(&effect);
    s.step = 1;
    return;
  }
  if (effect.running != 0) return;
  FreeCommandSlot(slot);
}

void RunObjMove(int32_t slot) {
  FieldObject* o = CommandObject(slot);
  if (!o) return;
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  o->MoveTo(CommandParam(c, 2), CommandParam(c, 3));
  if (++s.step < std::max(CommandParam(c, 4), 1)) return;
  FreeCommandSlot(slot);
}

void RunObjHide(int32_t slot) {
  FieldObject* o = CommandObject(slot);
  if (!o) return;
  o->state = WindowState::Hidden;
  FreeCommandSlot(slot);
}

// The door's graphics entry opens freely from now on.
void RunDoorSet(int32_t slot) {
  FieldObject* o = CommandObject(slot);
  if (!o) return;
  if (IsKind(*o, PlacedKind::kMapDoor) && o->graphicsIndex >= 0 && o->graphicsIndex < MapDoorBase.count) {
    MapDoorBase.entries[o->graphicsIndex].kind = 1;
  }
  FreeCommandSlot(slot);
}

// The box closed again, its item there to be taken anew.
void RunBoxReset(int32_t slot) {
  FieldObject* o = CommandObject(slot);
  if (!o) return;
  if (IsKind(*o, PlacedKind::kTreasureBox)) {
    if (TreasureRecord* r = static_cast<TreasureBox&>(*o).Record()) r->state = 0;
  }
  FreeCommandSlot(slot);
}
