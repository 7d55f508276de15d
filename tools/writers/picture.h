// Whole-screen pictures ("._bm"): a 24-bit bitmap of 640 x 480 whose 54-byte header the game skips, then the
// rows of blue, green, red, bottom row first, 1,920 bytes each.
#pragma once
#include <cstdint>
#include <vector>

namespace writers {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

// The file of a picture given as 0xRRGGBB values, top row first (640 x 480 of them). A picture of another
// size is written as it stands (for broken files); the header then still names 640 x 480.
std::vector<uint8_t> FullScreenPictureFile(const std::vector<uint32_t>& rgbTopDown);
// A picture of one colour.
std::vector<uint8_t> PlainPictureFile(uint32_t rgb);

}  // namespace writers
