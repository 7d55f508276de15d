// The effect definition file reader.
#include "gfx/fxdefinition.h"

#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/memory.h"
#include "gfx/objects.h"

namespace {

char g_why[64];

// A row's name is any text that ends inside its 10 bytes: a part's name is looked up in data archive 5 (the
// retry screen when it is not there), a sound's is tested by the sound player, which plays no name that is not
// a plain file name of the objs folder.
const char* CheckRow(const uint8_t* row, uint32_t index) {
  if (!std::memchr(row + offsetof(FxRow, name), 0, sizeof(FxRow::name))) {
    std::snprintf(g_why, sizeof g_why, "row %u name has no end", index);
    return g_why;
  }
  return nullptr;
}

FxRow* CopyRows(const uint8_t* bytes, uint32_t n) {
  if (n == 0) return nullptr;
  auto* rows = static_cast<FxRow*>(MemAlloc(n * kFxRowSize));
  ByteReader r(bytes, static_cast<size_t>(n) * kFxRowSize);
  for (uint32_t i = 0; i < n; ++i) {
    rows[i].type = r.U16();
    r.Bytes(rows[i].name, sizeof rows[i].name);
    rows[i].startFrame = r.I32();
    rows[i].dx = r.I32();
    rows[i].dy = r.I32();
  }
  return rows;
}

}  // namespace

const char* CheckFxDefinitionFile(const uint8_t* bytes, uint32_t length) {
  ByteReader r(bytes, length);
  const uint32_t n = r.U32();
  if (!r.ok()) return "too short for its row count";
  if (n > r.remaining() / kFxRowSize) return "too short for its rows";
  for (uint32_t i = 0; i < n; ++i) {
    if (const char* why = CheckRow(bytes + 4 + i * kFxRowSize, i)) return why;
  }
  return nullptr;
}

void ReadFxDefinitionFile(const char* effectName, FxDefinitionRows* out) {
  char name[kObjectFileNameSize];
  const bool raw = ResolveObjectFileName(effectName, name, sizeof name);
  *out = FxDefinitionRows{};
  ArchiveFile archive;
  if (!raw) {
    LoadArchiveEntry(&archive, name, kObjectArchive);
    if (const char* why = CheckFxDefinitionFile(FileBuffer, LoadedEntrySize)) FatalBrokenFile(name, why);
    out->count = LoadU32LE(FileBuffer);
    out->rows = CopyRows(FileBuffer + 4, out->count);
    return;
  }
  // A raw entry: the count, then exactly the rows it names, read from the data file at the entry.
  OpenArchiveEntry(&archive, name, kObjectArchive);
  uint8_t head[4];
  if (archive.size < 4 || ReadFileData(&archive.file, head, 4, 4) != 4)
    FatalBrokenFile(name, "too short for its row count");
  // An entry is at most a work-block half, as every archive entry: the rows are taken only from that much.
  if (archive.size > kWorkHalfSize) FatalBrokenFile(name, "larger than an archive entry can be");
  const uint32_t n = LoadU32LE(head);
  if (n > (archive.size - 4) / kFxRowSize) FatalBrokenFile(name, "too short for its rows");
  if (n > 0) {
    const uint32_t bytes = n * kFxRowSize;
    auto* stored = static_cast<uint8_t*>(MemAlloc(bytes));
    if (ReadFileData(&archive.file, stored, bytes, bytes) != bytes)
      FatalBrokenFile(name, "too short for its rows");
    for (uint32_t i = 0; i < n; ++i) {
      if (const char* why = CheckRow(stored + i * kFxRowSize, i)) FatalBrokenFile(name, why);
    }
    out->count = n;
    out->rows = CopyRows(stored, n);
    MemFree(stored, bytes);
  }
  CloseFileHandle(&archive.file);
}

void FreeFxDefinitionRows(FxDefinitionRows* rows) {
  if (!rows) return;
  if (rows->rows) MemFree(rows->rows, rows->count * kFxRowSize);
  *rows = FxDefinitionRows{};
}
