// ArchiveUnpack on any bytes: the first two choose the destination's capacity (allocated to the byte, so
// that a write past it is caught), the rest is the stored entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bytereader.h"
#include "base/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  const size_t capacity = in.U16() * 4u;
  if (!in.ok()) return 0;
  std::vector<uint8_t> stored(data + in.position(), data + size);
  uint8_t* out = static_cast<uint8_t*>(std::malloc(capacity ? capacity : 1));
  const uint8_t* src = stored.data();
  uint8_t* dst = out;
  int32_t n = ArchiveUnpack(&src, stored.data() + stored.size(), &dst, out + capacity);
  if (n != kUnpackCorrupt && (n < 0 || static_cast<size_t>(n) > capacity || dst != out + n)) std::abort();
  if (src < stored.data() || src > stored.data() + stored.size()) std::abort();
  std::free(out);
  return 0;
}
