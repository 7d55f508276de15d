// Data archives: entries found by exact name in the index "vyk_dat%d.hdr" and
// read from the data file "vyk_dat%d.lib" (both in the program folder),
// unpacked into the work block.
//
// The stored bytes go to PackedBuffer and the unpacked ones to FileBuffer (1,200,000 bytes each);
// LoadArchiveEntryInto takes the caller's capacity.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/files.h"

inline constexpr int kArchiveCount = 7;

// The index records of the data archives: 32 bytes each after a 16-byte header. A record's name is 16
// bytes, NUL-terminated unless it fills them all, and is compared byte for byte (case matters); then come
// the u32 offset of the stored entry in the data file and its u32 stored size.
inline constexpr uint32_t kArchiveIndexHeaderSize = 16;
inline constexpr uint32_t kArchiveRecordSize = 32;
inline constexpr uint32_t kArchiveNameSize = 16;
// True when the record is the named entry; its offset and stored size are then kept.
bool MatchArchiveRecord(const uint8_t* record, const char* name, uint32_t* offset, uint32_t* size);
// The search over an index held in memory, record by record from byte 16: offset and size 0 and false when
// no record matches (a last record cut short is not read).
bool SearchArchiveRecords(const uint8_t* index, size_t indexSize, const char* name, uint32_t* offset,
                          uint32_t* size);

// One record of the index, as stored (little-endian): the name (NUL-terminated
// unless it fills all 16 bytes), the entry's offset in the data file, its
// stored size, 8 unused bytes.
struct ArchiveEntry {
  char name[kArchiveNameSize];
  uint32_t offset;
  uint32_t size;
  uint8_t unused[8];
};
static_assert(sizeof(ArchiveEntry) == kArchiveRecordSize);

// The reader of one archive: the data file and the entry found in its index.
struct ArchiveFile {
  FileHandle file;
  uint32_t offset = 0;
  uint32_t size = 0;  // stored
};

// The unpacked size of the entry LoadArchiveEntry last loaded into FileBuffer.
extern uint32_t LoadedEntrySize;

// Looks the entry up in archive number's index and keeps its offset and stored
// size; the retry screen (naming the entry) until it is found, and giving up
// there ends the program.
void FindArchiveEntry(ArchiveFile* archive, const char* name, int number);
// Reads the records of an open index from byte 16 and keeps the first whose
// name equals name byte for byte (case matters). At the end of the index:
// offset and size 0, false.
bool SearchArchiveIndex(ArchiveFile* archive, FileHandle* index, const char* name);
// Closes the archive's data file if open, finds the entry and, when its stored
// size is not 0, opens the data file at the entry so that the caller can read
// the stored bytes itself.
void OpenArchiveEntry(ArchiveFile* archive, const char* name, int number);
// Reads the entry into PackedBuffer and unpacks it into FileBuffer;
// LoadedEntrySize holds its size (0 for a stored size of 0). Returns 1. A short
// read or a damaged entry is a fatal error naming it.
int LoadArchiveEntry(ArchiveFile* archive, const char* name, int number);
// As LoadArchiveEntry, but unpacks into the caller's buffer of capacity bytes
// (LoadedEntrySize holds the size). An entry that does not fit is a fatal error
// naming it.
int LoadArchiveEntryInto(ArchiveFile* archive, const char* name, uint8_t* destination, uint32_t capacity,
                         int number);

// While a session lives (they nest; the outermost one counts), each archive's index is read once and searched
// in memory, and the data file that LoadArchiveEntry and LoadArchiveEntryInto read stays open from the first
// entry loaded from it: a map's set-up loads dozens of entries, each of which would otherwise open and read the
// index and open the data file again. What is loaded is the same, and the trace names each entry as before.
// An entry the kept index lacks reads the index again after the retry screen. The files are closed and the
// indexes freed when the outermost session ends; nothing may write an archive while one lives.
class ArchiveSession {
 public:
  ArchiveSession();
  ~ArchiveSession();
  ArchiveSession(const ArchiveSession&) = delete;
  ArchiveSession& operator=(const ArchiveSession&) = delete;
};
