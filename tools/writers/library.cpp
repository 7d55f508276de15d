/*
 * Writes the count and directory first, then the members' data in the same order, which the
 * offsets rely on.
 */
#include "tools/writers/library.h"

#include "base/files.h"
#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> BuildLibrary(const std::vector<LibraryMember>& members) {
  Bytes out;
  out.U32(static_cast<uint32_t>(members.size()));
  // The first data follows the directory; each member's size then moves the offset on.
  uint32_t offset = 4 + kLibraryEntrySize * static_cast<uint32_t>(members.size());
  for (const LibraryMember& m : members) {
    out.Fixed(m.name, kLibraryNameSize);
    out.U32(offset);
    offset += static_cast<uint32_t>(m.data.size());
  }
  for (const LibraryMember& m : members) out.Raw(m.data.data(), m.data.size());
  return out.data();
}

}  // namespace writers
