// The library-file writer: a loose pack of named members ("objs\Enemy.Enc"): u32 count, then per member a
// 16-byte NUL-padded name and the u32 offset of its data from the start of the file, then the data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct LibraryMember {
  std::string name;  // cut to 16 bytes; a name of 16 bytes has no NUL
  std::vector<uint8_t> data;
};

std::vector<uint8_t> BuildLibrary(const std::vector<LibraryMember>& members);

}  // namespace writers
