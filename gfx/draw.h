// Sprite drawing into the locked back buffer, clipped to x 8..631, y 0..479.
//
// Run-length data of a sprite (little-endian): u16 run count, then per run u16 skip (pixels to advance along a
// 640-pixel row pitch; the first counts from the top-left pixel), u8 count / 4, u8 count % 4, then count
// pixels (u8 palette indices, or u16 pixels for direct-colour sprites). A run never passes the end of a sprite
// row; pixels no run covers are transparent; every covered pixel is drawn.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

inline constexpr int kTintWhite = 0, kTintRed = 1, kTintGreen = 2, kTintBlue = 3;

// Checks run-length data against its sprite box: every run inside a row of the sprite, no pixel below its
// last row, and the runs within size bytes. pixelBytes is 1 or 2.
bool ValidRleSprite(const uint8_t* data, uint32_t size, int32_t width, int32_t height, uint32_t pixelBytes);

void DrawSpriteRecord(int x, int y, const SpriteRecord* record);
void DrawSprite(int x, int y, int slot, int index);
void DrawDirectSprite(int x, int y, int slot, int index);
void DrawSpriteRecordTranslucent(int x, int y, const SpriteRecord* record, int level);
void DrawSpriteTranslucent(int x, int y, int slot, int index, int level);
void DrawSpriteRecordBlended(int x, int y, const SpriteRecord* record, int mode);
void DrawSpriteRecordWhiteTint(int x, int y, const SpriteRecord* record, int level);
void DrawSpriteRecordRedTint(int x, int y, const SpriteRecord* record, int level);
void DrawSpriteRecordGreenTint(int x, int y, const SpriteRecord* record, int level);
void DrawSpriteRecordBlueTint(int x, int y, const SpriteRecord* record, int level);

// The palette of the last tinted draw.
extern uint16_t TintPalette[256];
// Builds TintPalette from a palette in the display's format, toward the colour by level / 8.
void BuildTintPalette(const uint16_t* palette, int colour, int level);
// The tint blitters (the blitter tables hold them): unclipped at the top-left destination pixel, and clipped.
template <bool k565, int kColour>
void BlitTinted(const uint8_t* data, uint16_t* dest, const uint16_t* palette, int level);
template <bool k565, int kColour>
void BlitTintedClipped(int left, int top, const SpriteRecord* record, int level);

// The opaque palette copy, unclipped and clipped (also the translucency blitters' level 8).
void BlitOpaque(const uint8_t* data, uint16_t* dest, const uint16_t* palette);
void BlitOpaqueClipped(int left, int top, const SpriteRecord* record);

// The message-window face mask: 8-bit alpha, rows 640 bytes apart, relative to the face's top-left. A copy is
// kept, so later loads cannot change the face on screen; bytes past the copied length read as 0.
inline constexpr uint32_t kFaceMaskCapacity = 640 * 480;
extern uint8_t FaceMask[kFaceMaskCapacity];
extern uint32_t FaceMaskLength;
void CopyFaceMask(const uint8_t* bytes, uint32_t length);
// The mask the masked draws read: a mask its owner keeps (a message window's own copy), or with null the copy
// above. The owner selects its mask for its draw and gives the selection back (null) after it.
void SelectFaceMask(const uint8_t* mask, uint32_t length);
void DrawMaskedSprite555(int x, int y, int slot, int index);
void DrawMaskedSprite565(int x, int y, int slot, int index);

// The sprite through its palette into a picture whose rows are the sprite's width apart, every pixel written:
// uncovered ones (and all of them for a sprite without pixels or palette) 0. The picture holds width x height
// pixels; an index the slot does not hold writes nothing.
void DecodeSprite(int slot, int index, uint16_t* picture);
// Nearest-neighbour reduction of a picture (rows width apart) at back-buffer (x + 8, y); 0 < scale <= 1.
// Nothing is drawn when the reduced picture does not fit the play area or the scale is refused.
void DrawScaledPicture(int x, int y, int width, int height, const uint16_t* picture, float scale);
// A picture (rows width apart) copied row by row at back-buffer (x + 8, y): the scaled draw at scale 1, with
// the same refusal when it does not fit the play area.
void DrawPicture(int x, int y, int width, int height, const uint16_t* picture);
