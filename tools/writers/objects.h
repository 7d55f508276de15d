// Sprite banks (a palette, a frame count and the frames) and the object sprite files built on them
// ("%s._OB" and "%s.OBC" of data archive 5).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/writers/sprites.h"

namespace writers {

// 768 palette bytes, u32 frame count, then per frame i16 width, height, x offset, y offset, u32 data size and
// the frame's run-length data (palette indices).
std::vector<uint8_t> WriteSpriteBank(const std::array<Rgb6, 256>& palette, const std::vector<SpriteImage>& frames);

// An object sprite file with a sequence: the 16 header words (word 1 frames per step, word 4 the draw mode),
// the sequence length and frame numbers, then the bank.
std::vector<uint8_t> WriteObjectSpriteFile(const std::array<int32_t, 16>& header,
                                           const std::vector<uint32_t>& sequence,
                                           const std::vector<uint8_t>& bank);
// The common case: period in word 1, draw mode in word 4, every other word 0.
std::vector<uint8_t> WriteObjectSpriteFile(int32_t period, int32_t drawMode, const std::vector<uint32_t>& sequence,
                                           const std::vector<uint8_t>& bank);

// The layout without a sequence (doors): the 16 header words (word 0 the door kind, word 1 frames per step),
// then the bank at once.
std::vector<uint8_t> WriteObjectSpriteFileNoSequence(const std::array<int32_t, 16>& header,
                                                     const std::vector<uint8_t>& bank);

}  // namespace writers
