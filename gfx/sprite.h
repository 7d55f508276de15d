// Sprite slots and palette slots, the sprite-library and palette files (the mouse cursor reads the same
// files: gfx/cursor.h).
//
// Sprite libraries are validated once when they load: every run lies inside a row of its sprite, no pixel is below
// its last row, the runs fit the record's data, and every sprite header and its data lie inside the file. A file
// that breaks any of these is the fatal error "Broken File : NAME". The unclipped draws then need no test per
// pixel and can never write outside the back buffer; the clipped walk hands each run's visible part over whole.
// The message window's face mask is copied (CopyFaceMask) when the face loads, so later loads into the file buffer
// cannot change the face on screen.
#pragma once
#include <cstddef>
#include <cstdint>

// One run-length sprite (the data layout is in gfx/draw.h).
struct SpriteRecord {
  int32_t size;  // bytes of run-length data
  int32_t width;
  int32_t height;
  int32_t xOffset;  // added to the draw position: the sprite's top-left corner
  int32_t yOffset;
  const uint16_t* palette;  // 256 display colours, or null for a direct-colour sprite
  uint8_t* data;            // owned by the record
};

inline constexpr int kSpriteSlots = 256;
inline constexpr int kSpriteSlotsHandedOut = 254;  // slots 254 and 255 are never handed out
inline constexpr int kPaletteSlots = 63;

// A slot is free while its count is 0 and no loader has marked it taken (a library of 0 sprites keeps its
// slot). Other readers take a slot with AllocSpriteSlot and fill count and records themselves.
struct SpriteSlotTable {
  int32_t count[kSpriteSlots];
  SpriteRecord* records[kSpriteSlots];
  uint8_t taken[kSpriteSlots];
};
extern SpriteSlotTable SpriteSlot;

struct PaletteSlotTable {
  uint16_t colours[kPaletteSlots][256];
  int32_t count;
};
extern PaletteSlotTable PaletteSlot;

// File layout of a sprite library ("._sp") and a cursor set ("._cu").
inline constexpr uint32_t kSpriteFileHeaderSize = 128;
inline constexpr uint32_t kSpriteFileCountOffset = 66;
inline constexpr uint32_t kSpriteHeaderSize = 12;  // u32 size, i16 width, height, x offset, y offset
inline constexpr uint32_t kPaletteFileSize = 768;

int AllocSpriteSlot();
// Loads a palette library and its palette into a new slot; returns the slot. The third argument is unused.
int LoadSpriteLibrary(const char* spriteName, const char* paletteName, int unused = 0);
int LoadDirectSpriteLibrary(const char* name);
int LoadPalLib(const char* name);
int ConvertPalette(const uint8_t* bytes);
// Sprite number 1-based (0: every sprite); palette -1: no palette.
void SetSpritePalette(int slot, int sprite, int palette);
void FreeSpriteSlot(int slot);
void FreeAllSpriteSlots();
void ResetSpriteSlots();

// The readers under the loaders, over the bytes of one file (the name is for the fatal report). Each checks
// every count, size, offset and run, and ends the program naming the file when one breaks.
// Fills slot with the library; direct: 16-bit pixels converted for the display, else 8-bit indices.
void ReadSpriteLibrary(int slot, const uint8_t* bytes, uint32_t length, const char* fileName, bool direct);
// True when the sprite file's count, headers, sizes and runs all hold (what the readers check).
bool ValidSpriteFile(const uint8_t* bytes, uint32_t length, bool signedCount, uint32_t pixelBytes);
// Reads a sprite file's records into a new array; *count gets their number. signedCount: the libraries read
// the count as signed, the cursor set as unsigned.
SpriteRecord* ReadSpriteRecords(const uint8_t* bytes, uint32_t length, const char* fileName, bool signedCount,
                                uint32_t pixelBytes, int32_t* count);
// True when the bytes are a whole palette file (kPaletteFileSize bytes), what ReadPalLib checks.
bool ValidPaletteFile(const uint8_t* bytes, uint32_t length);
int ReadPalLib(const uint8_t* bytes, uint32_t length);
// 768 bytes of 6-bit red, green, blue to 256 display colours.
void ConvertPaletteColours(const uint8_t* bytes, uint16_t* colours);
// A stored direct-colour pixel (red in bits 0..4, blue in 10..14) in the display's layout.
uint16_t ConvertDirectPixel(uint16_t stored);
// Frees an array of records and their data.
void FreeSpriteRecords(SpriteRecord* records, int32_t count);
// Loads the entry of data archive 0 that the name gives, lower-cased (A..Z only, cut to 63 bytes; the
// caller's text is never written); its bytes stay in FileBuffer until the next load. The name as loaded goes
// to loweredName (kLowerCaseEntryNameSize bytes) unless it is null.
inline constexpr size_t kLowerCaseEntryNameSize = 64;
const uint8_t* LoadLowerCaseEntry(const char* name, uint32_t* length, char* loweredName);
