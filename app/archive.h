// Data archives: the index files "vyk_dat%d.hdr", the data files "vyk_dat%d.lib" and loading their entries.
#pragma once
#include <cstdint>

// The reader of one archive entry.
struct ArchiveFile {
  int32_t handle = -1;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Loads the entry of the archive and unpacks it into the destination, writing at most capacity bytes;
// returns the unpacked length. A missing entry goes through the retry screen.
uint32_t LoadArchiveEntryInto(ArchiveFile* file, const char* name, void* destination, uint32_t capacity,
                              int32_t archive);
