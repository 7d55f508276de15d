// Sprite banks: a 768-byte palette of 6-bit red, green, blue, a u32 frame count, then per frame i16 width,
// height, x offset, y offset, u32 data size and the run-length data. Character graphics, door and object
// graphics and the animation windows all carry one.
//
// The readers check the whole bank (the count against the bytes there are, every frame's header and data
// inside them, every frame's runs inside its box) before anything is kept; a bank that breaks them is the
// fatal error "Broken File : NAME". The bank's frames become the records of a new sprite slot, drawn through
// the bank's converted palette (identical palettes share a palette slot).
#pragma once
#include <cstdint>

#include "base/files.h"

inline constexpr uint32_t kSpriteBankPaletteSize = 768;
inline constexpr uint32_t kSpriteBankCountOffset = 768;
inline constexpr uint32_t kSpriteBankFramesOffset = 772;
inline constexpr uint32_t kSpriteBankFrameHeaderSize = 12;

// True when a memory image of length bytes starts with a whole bank: what ReadSpriteBankFromImage checks before
// it takes anything (what follows the bank is not read).
bool ValidSpriteBankImage(const uint8_t* image, uint32_t length);
// The length in bytes of the whole bank at the start of the image, or 0 when the image does not start with one
// (a bank is never shorter than its palette and count).
uint32_t SpriteBankImageLength(const uint8_t* image, uint32_t length);
// The bank at a memory cursor, of which at most available bytes belong to it; the cursor is moved past the
// bank. Returns the new sprite slot.
int ReadSpriteBank(const uint8_t** cursor, uint32_t available, const char* fileName);
// The bank at the start of a memory image of length bytes (what follows the bank is not read); returns the
// new sprite slot. colours: 256 colours of the caller's that the bank's palette is converted into and its
// frames drawn through, instead of a palette slot.
int ReadSpriteBankFromImage(const uint8_t* image, uint32_t length, const char* fileName,
                            uint16_t* colours = nullptr);
// The bank at an open file's position, read field by field; at most available bytes belong to it (the rest
// of its archive entry). The file is left just past the bank. Returns the new sprite slot; colours as above.
int ReadSpriteBankFromFile(FileHandle* file, uint32_t available, const char* fileName,
                           uint16_t* colours = nullptr);
