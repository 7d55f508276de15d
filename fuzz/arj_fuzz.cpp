// The ARJ reader on any bytes: odd first byte, the methods 1..3 decoder on a raw stream (the next two bytes
// choose the size asked for); even, a whole archive image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/arj.h"
#include "base/bytereader.h"
#include "base/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  const bool raw = in.U8() & 1;
  const uint32_t want = in.U16() * 8u;
  if (!in.ok()) return 0;
  if (raw) {
    uint8_t* out = static_cast<uint8_t*>(std::malloc(want ? want : 1));
    ArjDecode(data + in.position(), in.remaining(), out, want);
    std::free(out);
    return 0;
  }
  // Sizes up to the reader's cap are allowed, but huge ones only slow the search down.
  ArjMember m;
  if (ArjFindMember(data + 1, size - 1, &m) == kArjOk && m.size > (1u << 20)) return 0;
  uint8_t* out = nullptr;
  uint32_t n = 0;
  if (ArjUnpack(data + 1, size - 1, &out, &n) == kArjOk) MemFree(out, n);
  return 0;
}
