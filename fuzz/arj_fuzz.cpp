// The ARJ reader on any bytes: odd first byte, the methods 1..3 decoder on a raw stream (the next two bytes
// choose the size asked for); even, a whole archive image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/arj.h"
#include "base/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  if (data[0] & 1) {
    uint32_t want = (data[1] | (data[2] << 8)) * 8u;
    uint8_t* out = static_cast<uint8_t*>(std::malloc(want ? want : 1));
    ArjDecode(data + 3, size - 3, out, want);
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
