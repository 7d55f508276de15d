// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include <cstring>

#include "base/program.h"
#include "field/loop.h"
#include "field/placed.h"
#include "field/zone.h"
#include "platform/system.h"

// SEAM(field loop): no field loop yet; the map is taken as entered and left at once for the title.
void FieldMain() {
  plat::Trace("seam FieldMain %s", MapState.nextFieldMap);
  std::memcpy(MapState.fieldMap, MapState.nextFieldMap, sizeof MapState.fieldMap);
  std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
  MapState.startEvent = -1;
  std::strcpy(MapState.destination, "Title");
}

// SEAM(doors, boxes, signs, light posts, map objects, map effects): the kinds are not built yet; each stands in
// as a bare field object at the record's place, showing nothing.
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

// SEAM(field loop): storage of the field loop's switches and scene words until the loop exists.
#include "field/loop.h"
int32_t FieldPaused = 0;
int32_t MapDrawMode = 0;
int32_t RestoreSlot = 0;
int32_t FieldControlMode = 0;
int32_t PlayerActive = 0;
MapChipSet FieldGround{};
MapChipSet FieldBackdrop{};
BackdropParallaxRecord BackdropParallax{1, 1, 0, 0, 0.0f, 0.0f};
FieldFadeRecord FieldFade{};
int32_t PresentSkipCount = 0;
int32_t MapMusicTrack = 0;

// SEAM(field loop): with no field map yet there are no people, walkers, objects or terrain, so the field part
// is only its scene words (22 words and the 10-byte ambient name, all 0 here).

#include "base/files.h"
namespace {
constexpr uint32_t kSeamFieldBytes = 22 * 4 + 10;
}  // namespace
bool SaveFieldState(int32_t file) {
  plat::Trace("seam SaveFieldState");
  uint8_t zeros[kSeamFieldBytes] = {};
  return WriteScrambled(zeros, sizeof zeros, 1, file);
}
bool LoadFieldState(int32_t file) {
  plat::Trace("seam LoadFieldState");
  uint8_t bytes[kSeamFieldBytes];
  return ReadScrambled(bytes, sizeof bytes, 1, file);
}
