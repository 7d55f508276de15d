// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include <cstring>

#include "base/program.h"
#include "field/loop.h"
#include "field/placed.h"
#include "field/zone.h"
#include "platform/system.h"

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
