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
