// Battle effect objects and number pop-ups, and the effect definition files they (and the field's map effects)
// read.
//
// Effect definition files: the timeline of an effect, entries of data archive 5 named after the effect
// (gfx/objects.h's naming rule: "%s.OBC" raw for the listed objects, read piece by piece, "%s._OB" packed for
// every other, loaded whole). The battle's effects and the field's map effects read them through this one
// reader.
//
// Layout (little-endian): u32 row count n, then n rows of 24 bytes (FxRow). Nothing after the rows is read.
#pragma once
#include <cstddef>
#include <cstdint>

// One row of a timeline. The type's meaning is the reader's: the battle plays a row of type 0 as a sprite part
// and any other as a sound; the field plays type 1 as a sound and any other as a part (the data uses 0 and 1).
struct FxRow {
  uint16_t type;
  char name[10];  // the part's object name or the sound effect's name, NUL-terminated inside the field
  int32_t startFrame;  // the timeline frame at which the row starts, from 0
  int32_t dx, dy;      // the part's offset from the effect's position (unused by a sound)
};
static_assert(sizeof(FxRow) == 24);
static_assert(offsetof(FxRow, name) == 2 && offsetof(FxRow, startFrame) == 12 && offsetof(FxRow, dy) == 20);

inline constexpr uint32_t kFxRowSize = 24;

// The rows of one definition file, as read.
struct FxDefinitionRows {
  uint32_t count = 0;
  FxRow* rows = nullptr;  // owned; null when count is 0
};

// True for a name a row may carry: 1 to 9 bytes, no path separator ('\\', '/', ':'), no "..", no control
// character (the second byte of a double-byte character is never taken for a separator). Sound names become
// "objs\NAME.sef", so this is what keeps an effect file inside the game's folders.
bool PlainEffectName(const char* name);

// Null when the bytes are a whole definition file, else what is wrong: a short count, rows past the end, or a
// row whose name has no NUL inside its 10 bytes or is no plain name.
const char* CheckFxDefinitionFile(const uint8_t* bytes, uint32_t length);

// Reads the named effect's definition file from data archive 5. A file that breaks the check is the fatal error
// "Broken File : ENTRY (WHY)"; a missing entry shows the archive's retry screen.
void ReadFxDefinitionFile(const char* effectName, FxDefinitionRows* out);
void FreeFxDefinitionRows(FxDefinitionRows* rows);

// ---- the battle's effect objects ----

void InitEffects();
void ShutdownEffects();
void UpdateEffects();
// The level-up mark over a party slot.
void ShowLevelUpMark(int32_t slot);
