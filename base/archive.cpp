#include "base/archive.h"

#include <cstdio>
#include <cstring>

#include "base/bytereader.h"
#include "base/errors.h"
#include "base/memory.h"
#include "base/program.h"
#include "base/unpack.h"
#include "platform/system.h"
#include "platform/text.h"

uint32_t LoadedEntrySize = 0;

namespace {

[[noreturn]] void EntryError(int number, const char* name, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "vyk_dat%d.lib: %.16s: %s", number, name, what);
  FatalError(text);
}

// What a session keeps of each archive: its whole index as read, and the data file, open once an entry has
// been loaded from it.
struct KeptArchive {
  MemBlock index;
  uint32_t indexBytes = 0;
  bool indexKept = false;
  FileHandle data;
};
KeptArchive g_kept[kArchiveCount];
int g_sessions = 0;

KeptArchive* Kept(int number) {
  return g_sessions > 0 && number >= 0 && number < kArchiveCount ? &g_kept[number] : nullptr;
}

void DropKeptIndex(KeptArchive* kept) {
  if (!kept) return;
  if (kept->indexKept) FreeMemBlock(&kept->index);
  kept->indexKept = false;
  kept->indexBytes = 0;
}

// An index larger than this is searched from its file as outside a session, never held whole.
constexpr uint32_t kMaxKeptIndexBytes = 16u << 20;

// Reads the whole open index into the session's copy; false (nothing kept) when it is too large or cannot be
// measured.
bool KeepIndex(KeptArchive* kept, FileHandle* index) {
  const uint32_t length = GetFileLength(index);
  if (length > kMaxKeptIndexBytes || !SeekFileHandle(index, 0, 0)) return false;
  uint8_t* bytes = AllocMemBlock(&kept->index, length ? length : 1);
  const uint32_t got = length ? ReadFileData(index, bytes, length, length) : 0;
  kept->indexBytes = got;
  kept->indexKept = true;
  return true;
}

// Reads the found entry's stored bytes from the data file (open at the entry)
// into PackedBuffer and unpacks them into [destination, destination + capacity).
uint32_t ReadAndUnpack(ArchiveFile* archive, FileHandle* data, const char* name, int number, uint8_t* destination,
                       uint32_t capacity) {
  if (archive->size == 0) return 0;
  if (archive->size > kWorkHalfSize) EntryError(number, name, "stored entry too large");
  uint32_t got = ReadFileData(data, PackedBuffer, archive->size, kWorkHalfSize);
  // A session's data file stays open for its next entry.
  if (data == &archive->file) CloseFileHandle(&archive->file);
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

bool MatchArchiveRecord(const uint8_t* record, const char* name, uint32_t* offset, uint32_t* size) {
  size_t len = std::strlen(name);
  if (len > kArchiveNameSize || std::memcmp(record, name, len) != 0) return false;
  if (len < kArchiveNameSize && record[len] != 0) return false;
  ByteReader r(record, kArchiveRecordSize);
  r.Skip(kArchiveNameSize);
  *offset = r.U32();
  *size = r.U32();
  return true;
}

bool SearchArchiveRecords(const uint8_t* index, size_t indexSize, const char* name, uint32_t* offset,
                          uint32_t* size) {
  for (size_t pos = kArchiveIndexHeaderSize; indexSize >= pos && indexSize - pos >= kArchiveRecordSize;
       pos += kArchiveRecordSize) {
    if (MatchArchiveRecord(index + pos, name, offset, size)) return true;
  }
  *offset = 0;
  *size = 0;
  return false;
}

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
  KeptArchive* kept = Kept(number);
  if (kept && kept->indexKept) {
    if (SearchArchiveRecords(kept->index.pointer, kept->indexBytes, name, &archive->offset, &archive->size))
      return;
    // An entry the kept index lacks is looked up in the index as it is now, as outside a session.
    DropKeptIndex(kept);
  }
  for (;;) {
    FileHandle index;
    const bool opened = OpenFileRetrying(&index, indexName);
    bool found = false;
    if (opened && kept && KeepIndex(kept, &index)) {
      found = SearchArchiveRecords(kept->index.pointer, kept->indexBytes, name, &archive->offset, &archive->size);
    } else {
      found = opened && SearchArchiveIndex(archive, &index, name);
    }
    if (opened) CloseFileHandle(&index);
    if (found) return;
    DropKeptIndex(kept);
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

namespace {

// OpenArchiveEntry for a load that reads the whole entry: in a session the data file opened for the archive's
// first entry is moved to the entry. Returns the file the entry is read from.
FileHandle* OpenEntryToLoad(ArchiveFile* archive, const char* name, int number) {
  KeptArchive* kept = Kept(number);
  if (!kept) {
    OpenArchiveEntry(archive, name, number);
    return &archive->file;
  }
  if (archive->file.handle != kNoHandle) CloseFileHandle(&archive->file);
  FindArchiveEntry(archive, name, number);
  if (archive->size == 0) return &kept->data;
  if (kept->data.handle == kNoHandle) {
    char dataName[32];
    std::snprintf(dataName, sizeof dataName, "vyk_dat%d.lib", number);
    if (!OpenFileRetrying(&kept->data, dataName)) QuitProgramWithError();
  }
  if (archive->offset > 0x7FFFFFFFu || !SeekFileHandle(&kept->data, static_cast<int32_t>(archive->offset), 0))
    EntryError(number, name, "entry offset outside the data file");
  return &kept->data;
}

}  // namespace

int LoadArchiveEntry(ArchiveFile* archive, const char* name, int number) {
  FileHandle* data = OpenEntryToLoad(archive, name, number);
  LoadedEntrySize = ReadAndUnpack(archive, data, name, number, FileBuffer, kWorkHalfSize);
  TraceLoad(number, name);
  return 1;
}

int LoadArchiveEntryInto(ArchiveFile* archive, const char* name, uint8_t* destination, uint32_t capacity,
                         int number) {
  FileHandle* data = OpenEntryToLoad(archive, name, number);
  LoadedEntrySize = ReadAndUnpack(archive, data, name, number, destination, capacity);
  TraceLoad(number, name);
  return 1;
}

ArchiveSession::ArchiveSession() { ++g_sessions; }

ArchiveSession::~ArchiveSession() {
  if (--g_sessions > 0) return;
  for (KeptArchive& kept : g_kept) {
    DropKeptIndex(&kept);
    CloseFileHandle(&kept.data);
  }
}
