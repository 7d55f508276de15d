// SEAMS: callees whose own modules are not built yet. Each stands in for the real routine under its real
// name; whoever builds the routine deletes its stand-in here. None of them is behaviour of the game.

// SEAM(archives): no archive is read yet. Every entry "unpacks" to a scrambled header of zeros, so a new
// game's characters start blank.
#include <cstring>

#include "app/archive.h"
#include "app/memory.h"
#include "platform/system.h"

uint32_t LoadedEntrySize = 0;

int LoadArchiveEntry(ArchiveFile*, const char* name, int number) {
  plat::Trace("seam LoadArchiveEntry %d %s", number, name);
  if (!FileBuffer) AllocWorkBlock();
  std::memset(FileBuffer, ScrambleByte(0), 400);
  LoadedEntrySize = 400;
  return 1;
}
