// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include <cstring>

#include "base/program.h"
#include "field/loop.h"
#include "field/npc.h"
#include "field/placed.h"
#include "field/zone.h"
#include "platform/system.h"

// SEAM(field people, doors, boxes, signs, light posts, map objects, map effects, walkers): the kinds are not
// built yet; each stands in as a bare field object at the record's place, showing nothing, and walkers are
// counted only.
namespace {
FieldObject* StandIn(const char* kind, int32_t tileX, int32_t tileY, int32_t dx, int32_t dy, uint16_t number,
                     Window* parent) {
  plat::Trace("seam %s", kind);
  FieldObject* o = new FieldObject(parent);
  o->tileX = tileX;
  o->tileY = tileY;
  o->pixelX = tileX * 48 + 24 + dx;
  o->pixelY = tileY * 32 + 16 + dy;
  o->recordNumber = number;
  return o;
}
FieldObject* StandIn(const char* kind, const MapObjectRecord& r, Window* parent) {
  return StandIn(kind, r.tileX, r.tileY, r.dx, r.dy, r.recordNumber, parent);
}
}  // namespace
// A person stands in as a FieldNpc that never walks or talks by itself.
FieldObject* NewFieldNpc(const NpcRecord& r, uint8_t*, int32_t, int32_t, Window* parent) {
  plat::Trace("seam NewFieldNpc");
  FieldNpc* o = new FieldNpc(parent);
  o->tileX = r.tileX;
  o->tileY = r.tileY;
  o->pixelX = r.tileX * 48 + 24;
  o->pixelY = r.tileY * 32 + 16;
  o->recordNumber = r.recordNumber;
  return o;
}
FieldObject* NewSignboard(const MapObjectRecord& r, Window* parent) { return StandIn("NewSignboard", r, parent); }
FieldObject* NewMapDoor(const MapObjectRecord& r, Window* parent) { return StandIn("NewMapDoor", r, parent); }
FieldObject* NewMapEffect(const MapObjectRecord& r, Window* parent) { return StandIn("NewMapEffect", r, parent); }
FieldObject* NewLightPost(const MapObjectRecord& r, Window* parent) { return StandIn("NewLightPost", r, parent); }
FieldObject* NewMapGObj(const MapObjectRecord& r, Window* parent) { return StandIn("NewMapGObj", r, parent); }
FieldObject* NewTreasureBox(const MapObjectRecord& r, Window* parent) {
  return StandIn("NewTreasureBox", r, parent);
}
FieldObject* NewNamedMapEffect(const char* name, Window* parent) {
  plat::Trace("seam NewNamedMapEffect %s", name);
  return new FieldObject(parent);
}
int32_t BuildAreaWalkers(const EnemyArea& area, uint8_t*, int32_t, int32_t, int32_t) {
  plat::Trace("seam BuildAreaWalkers");
  return static_cast<int32_t>(area.walkers);
}

// SEAM(field player): storage of the player pointer; no player is created until the player exists, so
// conditions read the player as not placed.
#include "field/player.h"
FieldObject* FieldPlayerObject = nullptr;

// SEAM(field player): the player's block of a saved game is written as a fixed block and read back whole.

#include "base/files.h"
#include "data/roster.h"
#include "field/player.h"
namespace {
constexpr uint32_t kSeamPlayerBytes = 1696;
bool WriteZeros(uint32_t n, int32_t file) {
  uint8_t zeros[kSeamPlayerBytes] = {};
  return WriteScrambled(zeros, n, 1, file);
}
bool SkipBytes(uint32_t n, int32_t file) {
  uint8_t bytes[kSeamPlayerBytes];
  return ReadScrambled(bytes, n, 1, file);
}
}  // namespace
bool SavePlayerState(int32_t file) {
  plat::Trace("seam SavePlayerState");
  return WriteZeros(kSeamPlayerBytes, file);
}
bool LoadPlayerState(int32_t file) {
  plat::Trace("seam LoadPlayerState");
  return SkipBytes(kSeamPlayerBytes, file);
}
// The stand-in takes the name from the leader's roster record (the same sheet bytes a new game read).
void LeaderDisplayName(char (&name)[32]) {
  plat::Trace("seam LeaderDisplayName");
  std::memcpy(name, GameState.records[FindRosterIndex(MapState.partySlots[0])].shortName, sizeof name);
}

// SEAM(field root, field player): the field root stands in as a bare full-screen window under the window root;
// no player is created, so nothing walks and the camera stays where the map put it. The fade is left as it
// was (the map entered black waits for the events that fade it in).
#include "field/root.h"
Window* FieldRootWindow = nullptr;
void InitField(FieldMapRecord*) {
  plat::Trace("seam InitField");
  FieldRootWindow = new Window(WindowRoot, 0, 0, 0, WindowState::Shown);
}
void FreeField(FieldMapRecord*) {
  plat::Trace("seam FreeField");
  FieldRootWindow = nullptr;  // destroyed with the window root
}
FieldObject* NewFieldPlayer(const char*, uint8_t*, int32_t, int32_t, Window*) {
  plat::Trace("seam NewFieldPlayer");
  return nullptr;
}
void PlayerStep() {}
void CameraFollow() {
  static bool traced = (plat::Trace("seam CameraFollow"), true);
  (void)traced;
}

// SEAM(field objects): the six saved words of an object, written and read without a check.
bool FieldObject::SaveFieldObject(int32_t file) const {
  const int32_t words[6] = {tileX, tileY, pixelX, pixelY, frame, static_cast<int32_t>(state)};
  return WriteScrambled(words, sizeof words, 1, file);
}
bool FieldObject::LoadFieldObject(int32_t file) {
  int32_t words[6];
  if (!ReadScrambled(words, sizeof words, 1, file)) return false;
  tileX = words[0];
  tileY = words[1];
  pixelX = words[2];
  pixelY = words[3];
  frame = words[4];
  state = static_cast<WindowState>(words[5]);
  return true;
}

// SEAM(field people, walkers): the stand-ins neither decide nor move; their saved blocks are written as zeros
// of the blocks' sizes and read back whole.
void NpcStep(FieldObject*) {
  static bool traced = (plat::Trace("seam NpcStep"), true);
  (void)traced;
}
void WalkerStep(int32_t) {
  static bool traced = (plat::Trace("seam WalkerStep"), true);
  (void)traced;
}
void WalkerMove(int32_t) {
  static bool traced = (plat::Trace("seam WalkerMove"), true);
  (void)traced;
}
bool SaveNpc(const FieldObject*, int32_t file) { return WriteZeros(kPersonSaveBytes, file); }
bool LoadNpc(FieldObject*, int32_t file) { return SkipBytes(kPersonSaveBytes, file); }
bool SaveWalker(int32_t, int32_t file) { return WriteZeros(kWalkerSaveBytes, file); }
bool LoadWalker(int32_t, int32_t file) { return SkipBytes(kWalkerSaveBytes, file); }
