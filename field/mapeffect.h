// Animated map objects and map effects.
//
// A MapGObj (object letter O) plays its frame sequence in place for ever, and a solid one blocks its cell. A
// MapEffect (letter E, or made by name such as the light posts' "ELIGHT1") runs a timeline once started
// (PlayMapEffect): at a row's start frame it plays a sound or spawns a one-shot MapGObj part as its child, and
// it stops in the frame after every part has ended. The effect runs while the field is paused; its parts wait.
//
// Graphics come from the object sprite files of data archive 5 (gfx/objects.h; the field shows a sequence's
// values as the slot's 1-based sprites) and the effect definition files (gfx/fxdefinition.h; a row of type 1 is a
// sound, any other a part), one table entry per name and map.
//
// Terrain: a solid object sets bit 0 of its cell and, when it goes, gives that one bit back as it found it;
// the other bits (a person's mark 7, an enemy's 6) are never written. A part is never solid.
//
// The definition file's names must end inside their 10 bytes, else the file is the fatal error naming it. A part's
// name is an entry name of data archive 5 (the retry screen when it is not there); a sound's is tested by the
// sound player, which plays no name that is no plain file name. An object period of 0 counts as 1, and an empty
// sequence is never drawn.
#pragma once
#include <cstdint>

#include "field/map.h"
#include "field/object.h"
#include "gfx/fxdefinition.h"
#include "gfx/objects.h"

inline constexpr int kMapGObjBaseSize = 32;
inline constexpr int kMapEffectBaseSize = 16;
// The frame of a map effect: above every slot's sprites, so it never enters the display list.
inline constexpr int32_t kMapEffectFrame = 65535;
// The pixel position of an effect made by name, until something places it.
inline constexpr int32_t kUnplacedPixelX = 479976, kUnplacedPixelY = 319984;

struct MapGObjEntry {
  ObjectSprites sprites;  // the 16 header words (1 updates per step, 2 layer, 3 solid, 4 draw mode), the
                          // sequence and the sprite slot
  char name[12];
};
struct MapGObjBaseTable {
  int32_t count;
  MapGObjEntry entries[kMapGObjBaseSize];
};
extern MapGObjBaseTable MapGObjBase;

struct MapEffectEntry {
  FxDefinitionRows rows;
  char name[12];
};
struct MapEffectBaseTable {
  int32_t count;
  MapEffectEntry entries[kMapEffectBaseSize];
};
extern MapEffectBaseTable MapEffectBase;

// The entry of the name (exact compare), loaded at its first use; a 33rd name on one map is the fatal error
// "Not Enough MapGObjBase".
int32_t LoadGObjGraphics(const char* name);
// Forgets every entry (map entry); FreeGObjBase frees the sequences and sprite slots first (leaving the field).
void ClearGObjBase();
void FreeGObjBase();
// The same for effect definitions ("Not Enough MapEffectBase" for a 17th).
int32_t LoadEffectDefinition(const char* name);
void ClearEffectBase();
void FreeEffectBase();

class MapGObj : public FieldObject {
 public:
  // From a map record: placed, looping, solid by its file.
  MapGObj(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);
  // An effect's part by graphics name: not placed until the effect places it, one pass, never solid.
  MapGObj(const char* name, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  // Queues its sprite, then (unless the field is paused) advances the sequence; a part that has shown its
  // last step reports to its parent (Notify) and destroys itself.
  void Update() override;
  void Draw() override;
  void OnLayout() override;
  // A solid object gives back bit 0 of its cell as it found it.
  void Destroy(uint32_t flags) override;

  int32_t tick = 0, step = 0;
  int32_t looping;
  uint8_t* terrain;
  int32_t width, height;
  int32_t blocking = 0;  // 1 while it holds bit 0 of its cell
  uint8_t cellBit0 = 0;  // bit 0 of the cell before it was set
};

class MapEffect : public FieldObject {
 public:
  MapEffect(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);
  // By name, not placed (tile 9999, pixel (479976, 319984)).
  MapEffect(const char* name, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  int32_t HitTest() override { return 0; }
  // A part has ended.
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;
  // The timeline, also while the field is paused.
  void Update() override;

  int32_t running = 0;
  int32_t frameCounter = 0;
  int32_t finishedParts = 0;
  uint8_t* terrain;
  int32_t width, height;
};

// (Re)starts the effect: running, frame 0, no part finished. Parts still running from before still report.
void PlayMapEffect(MapEffect* effect);
