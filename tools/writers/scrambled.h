// The scrambled-file writer: the bytes of every scrambled format (saved games, maps, characters, zones,
// master tables, enemies) as the game stores them. The constant is the game's own (base/files.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

// The stored form of plain bytes.
std::vector<uint8_t> Scramble(const std::vector<uint8_t>& plain);
// Writes the stored form of plain bytes to a host file; false when it cannot.
bool SaveScrambled(const std::string& path, const std::vector<uint8_t>& plain);

}  // namespace writers
