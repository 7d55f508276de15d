// The data archives: entries found by name in an index and unpacked into the work block.
#pragma once
#include <cstdint>

struct ArchiveFile {
  int32_t handle = -1;
  uint32_t offset = 0;
  uint32_t storedSize = 0;
};

// Unpacks the named entry of archive number into FileBuffer; returns 1. The length is in ArchiveEntryLength.
int LoadArchiveEntry(ArchiveFile* file, const char* name, int archive);
extern uint32_t ArchiveEntryLength;

// As LoadArchiveEntry, but unpacks into the caller's buffer of capacity bytes (LoadedEntrySize holds the
// size). An entry that does not fit is a fatal error naming it.
int LoadArchiveEntryInto(ArchiveFile* archive, const char* name, uint8_t* destination, uint32_t capacity,
                         int number);
extern uint32_t LoadedEntrySize;
