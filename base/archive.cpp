#include "base/archive.h"

#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/memory.h"
#include "base/program.h"
#include "platform/system.h"
#include "platform/text.h"

uint32_t LoadedEntrySize = 0;

namespace {

[[noreturn]] void EntryError(int number, const char* name, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "vyk_dat%d.lib: %.16s: %s", number, name, what);
  FatalError(text);
}

// Reads the found entry's stored bytes into PackedBuffer (the data file is open
// at the entry) and unpacks them into [destination, destination + capacity).
uint32_t ReadAndUnpack(ArchiveFile* archive, const char* name, int number, uint8_t* destination,
                       uint32_t capacity) {
  if (archive->size == 0) return 0;
  if (archive->size > kWorkHalfSize) EntryError(number, name, "stored entry too large");
  uint32_t got = ReadFileData(&archive->file, PackedBuffer, archive->size, kWorkHalfSize);
  CloseFileHandle(&archive->file);
  if (got != archive->size) EntryError(number, name, "entry cut short");
  const uint8_t* src = PackedBuffer;
  uint8_t* dst = destination;
  int32_t n = ArchiveUnpack(&src, PackedBuffer + archive->size, &dst, destination + capacity);
  if (n < 0) EntryError(number, name, "damaged entry");
  return static_cast<uint32_t>(n);
}

// The trace line of a loaded entry (tests read which entries the game asked for).
void TraceLoad(int number, const char* name) {
  plat::Trace("archive-load %d %s %u", number, plat::Cp932ToUtf8(name).c_str(), LoadedEntrySize);
}

}  // namespace

bool SearchArchiveIndex(ArchiveFile* archive, FileHandle* index, const char* name) {
  if (SeekFileHandle(index, static_cast<int32_t>(kArchiveIndexHeaderSize), 0)) {
    // Many records a read; the search ends at the first match or at the last whole record.
    uint8_t records[128 * sizeof(ArchiveEntry)];
    for (;;) {
      const uint32_t got = ReadFileData(index, records, sizeof records, sizeof records);
      const uint32_t whole = got / sizeof(ArchiveEntry);
      for (uint32_t i = 0; i < whole; ++i) {
        if (MatchArchiveRecord(records + i * sizeof(ArchiveEntry), name, &archive->offset, &archive->size))
          return true;
      }
      if (got < sizeof records) break;
    }
  }
  archive->offset = 0;
  archive->size = 0;
  return false;
}

void FindArchiveEntry(ArchiveFile* archive, const char* name, int number) {
  char indexName[32];
  std::snprintf(indexName, sizeof indexName, "vyk_dat%d.hdr", number);
  for (;;) {
    FileHandle index;
    bool opened = OpenFileRetrying(&index, indexName);
    bool found = opened && SearchArchiveIndex(archive, &index, name);
    if (opened) CloseFileHandle(&index);
    if (found) return;
    char line1[kRetryLineMax + 32];
    std::snprintf(line1, sizeof line1, "ファイル[%.16s]の", name);
    if (!RetryScreen(line1, kRetryOpenFailedLine, "", kRetryClickLine)) QuitProgramWithError();
  }
}

void OpenArchiveEntry(ArchiveFile* archive, const char* name, int number) {
  if (archive->file.handle != kNoHandle) CloseFileHandle(&archive->file);
  FindArchiveEntry(archive, name, number);
  if (archive->size == 0) return;
  char dataName[32];
  std::snprintf(dataName, sizeof dataName, "vyk_dat%d.lib", number);
  if (!OpenFileRetrying(&archive->file, dataName)) QuitProgramWithError();
  if (archive->offset > 0x7FFFFFFFu || !SeekFileHandle(&archive->file, static_cast<int32_t>(archive->offset), 0))
    EntryError(number, name, "entry offset outside the data file");
}

int LoadArchiveEntry(ArchiveFile* archive, const char* name, int number) {
  OpenArchiveEntry(archive, name, number);
  LoadedEntrySize = ReadAndUnpack(archive, name, number, FileBuffer, kWorkHalfSize);
  TraceLoad(number, name);
  return 1;
}

int LoadArchiveEntryInto(ArchiveFile* archive, const char* name, uint8_t* destination, uint32_t capacity,
                         int number) {
  OpenArchiveEntry(archive, name, number);
  LoadedEntrySize = ReadAndUnpack(archive, name, number, destination, capacity);
  TraceLoad(number, name);
  return 1;
}
