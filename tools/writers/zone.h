// Zone files "%s._zr" of data archive 6: u32 A, A 10-byte records, u32 B, B records, the first field map name
// (10 bytes), 8 character ids of 10 bytes, 256 u32 flag values; every byte scrambled.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/bytes.h"

namespace writers {

struct ZoneFileContent {
  std::vector<std::array<uint8_t, 10>> tableA{}, tableB{};
  std::string firstMap{};     // cut to 10 bytes
  std::string party[8] = {};  // cut to 10 bytes each
  std::array<uint32_t, 256> flags{};
};

// The plain bytes, and the file as stored.
Bytes ZoneFilePlain(const ZoneFileContent& zone);
std::vector<uint8_t> ZoneFile(const ZoneFileContent& zone);

}  // namespace writers
