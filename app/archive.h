// Data archives: entries found by exact name in the index "vyk_dat%d.hdr" and
// read from the data file "vyk_dat%d.lib" (both in the program folder),
// unpacked into the work block.
#pragma once
#include <cstdint>

#include "app/files.h"

// The reader of one archive: the data file and the entry found in its index.
struct ArchiveFile {
  FileHandle file;
  uint32_t offset = 0;
  uint32_t size = 0; // stored
};

// The unpacked size of the entry LoadArchiveEntry last loaded into FileBuffer.
extern uint32_t LoadedEntrySize;

// As LoadArchiveEntry, but unpacks into the caller's buffer of capacity bytes
// (LoadedEntrySize holds the size). An entry that does not fit is a fatal error
// naming it.
int LoadArchiveEntryInto(ArchiveFile *archive, const char *name,
                         uint8_t *destination, uint32_t capacity, int number);
