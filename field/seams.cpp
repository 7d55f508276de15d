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

// SEAM(walkers): no walker is built yet, so the table stays empty and a defeat changes nothing.
#include "field/enemy.h"
FieldEnemyTable FieldEnemies{nullptr, 0};
void DefeatFieldEnemy(FieldEnemy* walker) { plat::Trace("seam DefeatFieldEnemy %.10s", walker->group); }

// SEAM(field people, walkers): the stand-ins neither decide nor move; their saved blocks are written as zeros
// of the blocks' sizes and read back whole.
#include "base/files.h"
namespace {
bool WriteZeros(uint32_t n, int32_t file) {
  uint8_t zeros[kPersonSaveBytes] = {};
  return n <= sizeof zeros && WriteScrambled(zeros, n, 1, file);
}
bool SkipBytes(uint32_t n, int32_t file) {
  uint8_t bytes[kPersonSaveBytes];
  return n <= sizeof bytes && ReadScrambled(bytes, n, 1, file);
}
}  // namespace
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
