// Realistic sample contents for tests and benchmarks: sprite sheets of 16-bit pixels and script-like text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace writers {

// Sheets of 48 x 64 sprites in 5-6-5 pixels: a transparent surround, flat colour areas, shading and some
// dithering noise.
std::vector<uint8_t> SampleSprites(size_t size, uint32_t seed = 1);
// Lines of Shift-JIS-like dialogue and tables: a small vocabulary of double-byte words, names and numbers.
std::vector<uint8_t> SampleText(size_t size, uint32_t seed = 1);
// Uniformly random bytes.
std::vector<uint8_t> SampleNoise(size_t size, uint32_t seed = 1);

}  // namespace writers
