// SEAMS: callees whose own modules are not built yet. Each stands in for the real routine under its real
// name; whoever builds the routine deletes its stand-in here. None of them is behaviour of the game.
#include "app/archive.h"
#include "app/memory.h"
#include "platform/system.h"

#include <cstring>

// SEAM(archives): no archives yet. Every entry loads as 768 zero bytes: an empty sprite library or cursor
// set, or a black palette.
uint32_t ArchiveEntryLength = 0;
int LoadArchiveEntry(ArchiveFile*, const char* name, int archive) {
  plat::Trace("seam LoadArchiveEntry %d %s", archive, name);
  if (!FileBuffer) AllocWorkBlock();
  std::memset(FileBuffer, 0, 768);
  ArchiveEntryLength = 768;
  return 1;
}
// SEAM(archives): the wallpaper's entry loads as zeros filling the buffer.
uint32_t LoadedEntrySize = 0;
int LoadArchiveEntryInto(ArchiveFile*, const char* name, uint8_t* destination, uint32_t capacity, int archive) {
  plat::Trace("seam LoadArchiveEntryInto %d %s", archive, name);
  std::memset(destination, 0, capacity);
  LoadedEntrySize = capacity;
  return 1;
}
