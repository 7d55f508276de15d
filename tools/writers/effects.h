// Effect definition files (entries "%s._OB" packed or "%s.OBC" raw of data archive 5): u32 row count, then
// rows of 24 bytes: u16 type, char[10] name, i32 start frame, i32 dx, i32 dy.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct EffectRow {
  uint16_t type = 0;   // the field plays 1 as a sound, the battle plays 0 as a part: write only 0 and 1
  std::string name{};  // cut to the 10-byte field (a name of 10 bytes has no NUL, to break a file on purpose)
  int32_t startFrame = 0;
  int32_t dx = 0, dy = 0;
};

// The file; count, when given (>= 0), is written in place of the number of rows (to break a file).
std::vector<uint8_t> WriteEffectDefinition(const std::vector<EffectRow>& rows, int64_t count = -1);

}  // namespace writers
