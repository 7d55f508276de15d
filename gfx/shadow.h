// Shadow and reflection banks, built from sprite slots when they load.
//
// Each sprite is decoded into one work picture sized for the largest sprite of the slot (no fixed 640 x 480
// buffer). The cast shadow's edit of the skips is applied on 32-bit positions while the runs are decoded, so no
// 16-bit skip can overflow; its column tracker adds the run's count at every row start as well as within a row,
// which is what puts the top row of a 32 x 48 foot sprite 24 pixels right of its bottom row. The encoder measures
// first and writes straight into a block of the exact size; it cuts runs at 1,023 pixels and stops at 65,535 runs.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

// Bank n is built from sprite slot n and has its number of records; each record owns its run data and shares
// the slot's palette.
struct ShadowBankTable {
  int32_t count[kSpriteSlots];
  SpriteRecord* records[kSpriteSlots];
};
extern ShadowBankTable ShadowBank;

void ClearShadowBanks();
void FreeShadowBank(int bank);
void FreeAllShadowBanks();
void BuildShadowBank(int slot, int style, int length);

// A decoded picture's value where no pixel is.
inline constexpr uint8_t kNoPixel = 255;

// Fills a width x height picture of palette indices (rows width apart) with kNoPixel, then writes the runs of
// 8-bit run-length data whose skips follow a row pitch of pitch pixels. Pixels that fall outside the picture
// and runs past size bytes are not written.
void DecodeRleToPicture(const uint8_t* data, uint32_t size, int width, int height, int pitch, uint8_t* picture);
// Keeps (height * length) / 10 rows, in place: row r takes row (10 * r) / length; the rows after them become
// kNoPixel. Returns the kept height. length is taken as 1..10.
int SquashPicture(int width, int height, uint8_t* picture, int length);
// Encodes a width x height picture (kNoPixel: no pixel) as 8-bit run-length data with skips along pitch; a
// picture ending in empty pixels ends with a run of no pixels carrying the trailing skip, skips longer than
// 65,535 are carried by runs of no pixels, and a picture of no rows gives no runs. Returns a new block from
// MemAlloc of exactly its size, which *size receives.
uint8_t* EncodeRleFromPicture(const uint8_t* picture, int width, int height, int pitch, int32_t* size);
