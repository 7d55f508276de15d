// Data archives "vyk_dat%d.hdr" / "vyk_dat%d.lib" and the archive unpacker.
#pragma once
#include <cstdint>

#include "app/files.h"

// The reader of one archive entry.
struct ArchiveFile {
  int32_t file = kNoHandle;
  uint32_t offset = 0;
  uint32_t size = 0;  // stored
};

// Loads the named entry of archive number into FileBuffer, unpacked; its length is left in LoadedEntrySize.
// Returns 1. A missing archive or entry shows the retry screen until it is found or the player gives up.
int LoadArchiveEntry(ArchiveFile* archive, const char* name, int number);
extern uint32_t LoadedEntrySize;
