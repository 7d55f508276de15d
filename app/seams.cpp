// SEAMS: callees whose own modules are not built yet. Each stands in for the real routine under its real
// name; whoever builds the routine deletes its stand-in here. None of them is behaviour of the game.
#include <cstring>

#include "app/archive.h"
#include "platform/system.h"

// SEAM(archives): no archive entries are loaded yet; the destination is filled with zeros.
uint32_t LoadArchiveEntryInto(ArchiveFile*, const char* name, void* destination, uint32_t capacity, int32_t) {
  plat::Trace("seam LoadArchiveEntryInto %s", name);
  std::memset(destination, 0, capacity);
  return capacity;
}
