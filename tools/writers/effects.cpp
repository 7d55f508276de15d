#include "tools/writers/effects.h"

#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> WriteEffectDefinition(const std::vector<EffectRow>& rows, int64_t count) {
  Bytes out;
  out.U32(static_cast<uint32_t>(count >= 0 ? count : static_cast<int64_t>(rows.size())));
  for (const EffectRow& r : rows) {
    out.U16(r.type);
    out.Fixed(r.name, 10);
    out.I32(r.startFrame);
    out.I32(r.dx);
    out.I32(r.dy);
  }
  return out.data();
}

}  // namespace writers
