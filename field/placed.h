// The one factory through which a map creates what it places: people and the six map object classes, and the
// map's light effect.
//
// Every thing a map places is created here (CreatePlacedObject), so each placed object keeps its PlacedKind.
#pragma once
#include <cstdint>

#include "field/map.h"
#include "field/object.h"

enum class PlacedKind : int32_t {
  kPerson,
  kSignboard,
  kMapDoor,
  kMapEffect,
  kLightPost,
  kMapGObj,
  kTreasureBox,
  kNamedEffect,  // a map effect by name (the light posts' "ELIGHT1")
};

struct Placement {
  PlacedKind kind;
  const NpcRecord* person = nullptr;        // kPerson
  const MapObjectRecord* object = nullptr;  // the map object classes
  const char* effectName = nullptr;         // kNamedEffect
  uint8_t* terrain = nullptr;               // the map's terrain grid and its size
  int32_t width = 0, height = 0;
  Window* parent = nullptr;
};

// Creates the object the placement names, as a child of its parent.
FieldObject* CreatePlacedObject(const Placement& placement);
PlacedKind PlacedKindOf(MapObjectClass c);

// The kinds' constructors, each in its own module.
FieldObject* NewFieldNpc(const NpcRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);
FieldObject* NewSignboard(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height,
                          Window* parent);
FieldObject* NewMapDoor(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height,
                        Window* parent);
FieldObject* NewMapEffect(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height,
                          Window* parent);
FieldObject* NewLightPost(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height,
                          Window* parent);
FieldObject* NewMapGObj(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height,
                        Window* parent);
FieldObject* NewTreasureBox(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height,
                            Window* parent);
FieldObject* NewNamedMapEffect(const char* name, uint8_t* terrain, int32_t width, int32_t height, Window* parent);
// Builds the area's walkers as walkers first .. first + area.walkers - 1 of the map; returns their count.
int32_t BuildAreaWalkers(const EnemyArea& area, uint8_t* terrain, int32_t width, int32_t height, int32_t first);

// The people's and the walkers' parts of the field loop: a person's per-frame decision step, a walker's
// decision and movement steps, and their blocks of the field part of a saved game (348 and 320 bytes), through
// the scrambling writer and reader; false unless every byte was transferred.
void NpcStep(FieldObject* person);
bool SaveNpc(const FieldObject* person, int32_t file);
bool LoadNpc(FieldObject* person, int32_t file);
void WalkerStep(int32_t walker);
void WalkerMove(int32_t walker);
bool SaveWalker(int32_t walker, int32_t file);
bool LoadWalker(int32_t walker, int32_t file);
