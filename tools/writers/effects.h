// Effect definition files ("%s._OB" or one of the raw ".OBC" names of data archive 5): u32 row count, then per
// row u16 type (0 sprite part, else sound), 10 bytes of name, i32 start frame, dx, dy.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct FxRowContent {
  uint16_t type = 0;
  std::string name;  // 10 bytes kept; a name of 10 bytes has no NUL (a broken row)
  int32_t startFrame = 0;
  int32_t dx = 0, dy = 0;
};

std::vector<uint8_t> WriteFxDefinitionFile(const std::vector<FxRowContent>& rows);

}  // namespace writers
