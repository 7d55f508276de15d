/*
 * Packs effect rows behind their count as plain 24-byte records (2 + 10 + 3 * 4), in the order
 * given.
 */
#include "tools/writers/effects.h"

#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> WriteFxDefinitionFile(const std::vector<FxRowContent>& rows) {
  Bytes b;
  b.U32(static_cast<uint32_t>(rows.size()));
  for (const FxRowContent& r : rows) {
    b.U16(r.type);
    b.Fixed(r.name, 10);
    b.I32(r.startFrame);
    b.I32(r.dx);
    b.I32(r.dy);
  }
  return b.data();
}

}  // namespace writers
