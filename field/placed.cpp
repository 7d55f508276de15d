/*
 * Turns a placement into the matching map object by calling that kind's constructor function, then
 * stamps the kind on the result. The record pointer that belongs to the kind must be set, since it
 * is dereferenced without a test.
 */
#include "field/placed.h"

PlacedKind PlacedKindOf(MapObjectClass c) {
  switch (c) {
    case MapObjectClass::kSignboard:
      return PlacedKind::kSignboard;
    case MapObjectClass::kMapDoor:
      return PlacedKind::kMapDoor;
    case MapObjectClass::kMapEffect:
      return PlacedKind::kMapEffect;
    case MapObjectClass::kLightPost:
      return PlacedKind::kLightPost;
    case MapObjectClass::kMapGObj:
      return PlacedKind::kMapGObj;
    case MapObjectClass::kTreasureBox:
      return PlacedKind::kTreasureBox;
  }
  // A class value outside the six cases is treated as a plain map object.
  return PlacedKind::kMapGObj;
}

namespace {

FieldObject* Create(const Placement& p) {
  switch (p.kind) {
    case PlacedKind::kPerson:
      return NewFieldNpc(*p.person, p.terrain, p.width, p.height, p.parent);
    case PlacedKind::kSignboard:
      return NewSignboard(*p.object, p.terrain, p.width, p.height, p.parent);
    case PlacedKind::kMapDoor:
      return NewMapDoor(*p.object, p.terrain, p.width, p.height, p.parent);
    case PlacedKind::kMapEffect:
      return NewMapEffect(*p.object, p.terrain, p.width, p.height, p.parent);
    case PlacedKind::kLightPost:
      return NewLightPost(*p.object, p.terrain, p.width, p.height, p.parent);
    case PlacedKind::kMapGObj:
      return NewMapGObj(*p.object, p.terrain, p.width, p.height, p.parent);
    case PlacedKind::kTreasureBox:
      return NewTreasureBox(*p.object, p.terrain, p.width, p.height, p.parent);
    case PlacedKind::kNamedEffect:
      return NewNamedMapEffect(p.effectName, p.terrain, p.width, p.height, p.parent);
  }
  // Reached only for a kind value outside the enum; CreatePlacedObject passes the null on.
  return nullptr;
}

}  // namespace

FieldObject* CreatePlacedObject(const Placement& p) {
  FieldObject* object = Create(p);
  // The stamp comes after construction, so a constructor cannot rely on placedKind naming its
  // kind.
  if (object) object->placedKind = static_cast<int32_t>(p.kind);
  return object;
}
