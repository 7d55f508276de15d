// The archive index search on any bytes: the first byte gives the length of the wanted name (taken from the
// bytes that follow), the rest is the index image. A found entry is unpacked from the image as its data file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  const size_t len = in.U8() % 24;
  const char* wanted = reinterpret_cast<const char*>(in.Take(len));
  if (!in.ok()) return 0;
  std::string name(wanted, len);
  name = name.c_str();  // up to its first NUL, as a C name
  std::vector<uint8_t> index(data + in.position(), data + size);
  uint32_t offset = 1, stored = 1;
  bool found = SearchArchiveRecords(index.data(), index.size(), name.c_str(), &offset, &stored);
  if (!found && (offset || stored)) std::abort();
  if (found && offset <= index.size() && stored <= index.size() - offset) {
    std::vector<uint8_t> out(4096);
    const uint8_t* src = index.data() + offset;
    uint8_t* dst = out.data();
    ArchiveUnpack(&src, src + stored, &dst, out.data() + out.size());
  }
  return 0;
}
