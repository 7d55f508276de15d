// Effect objects: effects loaded by name from their definition files and played as timelines of sprite parts
// and sounds, the after-images of sliding units, number pop-ups, marks and the hit flash.
//
// The definition files are read by gfx/fxdefinition.h.
//
// Definitions and instances live in fixed tables: a definition is freed when its timeline has started every row
// and its count of live parts is back at 0, and at once when no instance was free for its timeline; SpawnEffectNow
// answers kNoFxPart, never an instance, when no part started. Each part is drawn through colours of its own,
// converted into its part entry when it loads (no palette slot taken, and a later part can never recolour one
// still running). The field reads a row of type 1 as a sound and a sequence value as the 1-based sprite it shows;
// the battle's reading of the same files is its own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gfx/fxdefinition.h"

struct BattleUnit;

// ---- the tables ----

inline constexpr int32_t kFxDefinitions = 100;
inline constexpr int32_t kFxInstances = 200;
// SpawnEffect's answer when every definition slot is busy (or no timeline could start).
inline constexpr int32_t kNoFxDefinition = kFxDefinitions;
// AllocFxInstance's answer (and the pop-ups') when every instance is busy.
inline constexpr int32_t kNoFxInstance = kFxInstances;
// SpawnEffectNow's answer when no part started at once.
inline constexpr int32_t kNoFxPart = -1;

enum FxKind : int32_t {
  kFxFree = 0,
  kFxAfterImage = 1,
  kFxTimeline = 2,
  kFxPart = 3,
  kFxNumber = 4,
  kFxItemNumber = 6,
  kFxLevelUp = 8,
  kFxHitFlash = 9,
  kFxMiss = 10,
  kFxBreak = 11,
};

// One row's loaded part: a sprite row's header words 0 to 4, sequence and sprite slot, drawn through its own
// colours; a sound row's sound name.
struct FxPartEntry {
  int32_t header[5];
  uint32_t sequenceLength;
  uint32_t* sequence;  // owned
  int32_t slot;        // owned; -1 for a sound row
  uint16_t colours[256];
  char sound[16];
};

struct FxDefinition {
  int32_t inUse;
  int32_t rowCount;
  FxRow* rows;         // owned
  FxPartEntry* parts;  // owned, one per row
  int32_t liveParts;   // part instances started from it and still running
};
extern FxDefinition FxDefinitions[kFxDefinitions];

// Ten words: kind (0 free), age (frames since start), x, y, sprite slot, frame (1-based), draw mode (numbers:
// the first digit's x offset), layer (pop-ups: the delay), reference (a part's row, a timeline's definition),
// value (a number's value, a part's definition slot).
struct FxInstance {
  int32_t kind, age, x, y, slot, frame, mode, layer, ref, value;
};
extern FxInstance FxInstances[kFxInstances];

void InitEffects();
void ShutdownEffects();

// Loads the effect into the first free definition slot and starts its timeline at (x, y) (battle-map pixels);
// the slot, or kNoFxDefinition when no slot (or no instance for the timeline) was free.
int32_t SpawnEffect(const char* name, int32_t x, int32_t y);
// The same, with the rows of frame 0 started at once: the last part instance so started, kNoFxPart for none.
int32_t SpawnEffectNow(const char* name, int32_t x, int32_t y);
// Reads a sprite row's object sprite file into its part entry.
void LoadEffectPart(int32_t definition, int32_t row);
void FreeFxDefinition(int32_t definition);
// The first free instance with its kind set and age 0, or kNoFxInstance.
int32_t AllocFxInstance(int32_t kind);
void FreeFxInstance(int32_t instance);

// One frame of every instance, in table order (an instance started during the walk at a higher index is
// stepped in the same walk).
void UpdateEffects();

// An after-image of a sliding unit: its sprite, fading from the draw mode down to translucency level 1.
int32_t StartAfterImage(int32_t x, int32_t y, int32_t slot, int32_t frame, int32_t mode);

// The pop-ups over a unit (its pixel position, 10 pixels up); each answers its instance or kNoFxInstance.
int32_t ShowNumber(const BattleUnit* unit, int32_t value);
int32_t ShowNumberDelayed(const BattleUnit* unit, int32_t value, int32_t delay);
int32_t ShowItemNumber(const BattleUnit* unit, int32_t value);
// The level-up mark over a unit slot.
int32_t ShowLevelUpMark(int32_t slot);
int32_t ShowHitFlash(const BattleUnit* unit);
int32_t ShowMissMark(const BattleUnit* unit, int32_t delay);
int32_t ShowBreakMark(const BattleUnit* unit, int32_t delay);
