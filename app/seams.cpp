// SEAMS: callees whose own modules are not built yet. Each stands in for the real routine under its real
// name; whoever builds the routine deletes its stand-in here. None of them is behaviour of the game.
#include <cstring>

#include "app/archive.h"
#include "platform/system.h"

// SEAM(archives): no archive entries are loaded yet; the destination is filled with zeros.
uint32_t LoadedEntrySize = 0;
int LoadArchiveEntryInto(ArchiveFile*, const char* name, uint8_t* destination, uint32_t capacity, int) {
  plat::Trace("seam LoadArchiveEntryInto %s", name);
  std::memset(destination, 0, capacity);
  LoadedEntrySize = capacity;
  return 1;
}
