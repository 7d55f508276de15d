// Effect definition files: the timelines of sprite parts and sounds that the battle's effects and the field's
// map effects play.
//
// An effect definition file (data archive 5, the entry ResolveObjectFileName gives its name, little-endian):
// u32 row count n, then n 24-byte rows: u16 type (0 a sprite part, any other a sound effect), 10 bytes of
// name ending in a NUL within them (the part's object sprite file or the sound), i32 start frame (the
// timeline frame at which the row starts, from 0), i32 dx and i32 dy (the part's offset from the effect's
// position; unused by sounds). A file whose rows do not fit it or a name without its end is the fatal error
// "Broken File : NAME (WHY)"; any number of rows and any name that ends are read (a part's name is an entry
// name, a sound's is tested when it plays).
#pragma once
#include <cstddef>
#include <cstdint>

struct FxRow {
  uint16_t type;  // 0 sprite part, else sound
  char name[10];
  int32_t startFrame;
  int32_t dx, dy;
};
static_assert(sizeof(FxRow) == 24 && offsetof(FxRow, startFrame) == 12);
inline constexpr uint32_t kFxRowSize = 24;

struct FxDefinitionRows {
  uint32_t count;
  FxRow* rows;  // owned
};

// Null when the bytes are a whole definition file, else what is wrong with them.
const char* CheckFxDefinitionFile(const uint8_t* bytes, uint32_t length);
// Reads the effect's definition file: a packed entry loaded whole, one of the raw names piece by piece.
void ReadFxDefinitionFile(const char* effectName, FxDefinitionRows* out);
void FreeFxDefinitionRows(FxDefinitionRows* rows);
