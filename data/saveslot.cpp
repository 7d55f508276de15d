#include "data/saveslot.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/files.h"
#include "base/program.h"
#include "data/master.h"
#include "data/roster.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

constexpr const char* kSaveFolder = "save";

constexpr const char* kBrokenLine1 = " セーブデータに異常が見られます。 ";
constexpr const char* kBrokenLine2 = "このセーブデータは使用できません。";
constexpr const char* kBackupNumber = "避";

bool ValidSlot(int slot) { return slot >= 1 && slot <= kBackupSlot; }

// The temporary file a save is built in, beside its slot.
void SaveTempPath(char* buffer, size_t size, int slot) {
  std::snprintf(buffer, size, "save\\Vykran%02d.tmp", slot);
}

bool IsPlainChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

uint32_t MinimumSaveBytes() {
  uint32_t boxes = TreasureTable.count > 0 ? static_cast<uint32_t>(TreasureTable.count) : 0;
  return kMinSaveBytes + boxes * static_cast<uint32_t>(sizeof(TreasureRecord));
}

void SaveSlotPath(char* buffer, size_t size, int slot) {
  std::snprintf(buffer, size, "save\\Vykran%02d.sav", slot);
}

bool SaveSlotExists(int slot) {
  if (!ValidSlot(slot)) return false;
  char path[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, slot);
  return FileExists(path);
}

// ---- writing ----

bool WriteSlotFile(int slot, const SaveHeader& header, const SaveBlockWriter& blocks) {
  if (!ValidSlot(slot) || !blocks.write) return false;
  char path[kSaveSlotPathSize], temp[kSaveSlotPathSize], backup[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, slot);
  SaveTempPath(temp, sizeof temp, slot);
  SaveSlotPath(backup, sizeof backup, kBackupSlot);
  // A missing folder would only bring up the retry screen again and again.
  if (!plat::MakeFolder(kSaveFolder)) {
    plat::Trace("save-slot %d failed: no save folder", slot);
    return false;
  }

  int32_t file = CreateForWrite(temp);
  StartWriteSum(file);
  bool ok = WriteScrambled(&header, sizeof header, 1, file);
  for (int b = 0; ok && b < kSaveBlocks; ++b) ok = blocks.write(file, b, blocks.context);
  uint64_t summed = 0;
  uint8_t trailer = StopWriteSum(&summed);
  // Every byte in the file went through the sum: the trailer covers exactly what is stored before it.
  ok = ok && SeekFile(file, 0, 1) == static_cast<int64_t>(summed);
  ok = ok && WriteToFile(&trailer, 1, 1, file);
  ok = ok && plat::SyncFile(file);
  CloseFile(file);
  const char* step = ok ? nullptr : "write";

  if (ok && slot != kBackupSlot && SaveSlotExists(slot)) {
    ok = plat::CopyFile(path, backup);
    if (!ok) step = "backup";
  }
  if (ok) {
    ok = plat::ReplaceFile(temp, path);
    if (!ok) step = "rename";
  }
  if (!ok) {
    plat::RemoveFile(temp);
    plat::Trace("save-slot %d failed: %s", slot, step);
    return false;
  }
  plat::Trace("save-slot %d written %llu bytes", slot, static_cast<unsigned long long>(summed + 1));
  return true;
}

// ---- checking and loading ----

const char* SlotCheckName(SlotCheck result) {
  switch (result) {
    case SlotCheck::kPassed:
      return "passed";
    case SlotCheck::kMissing:
      return "missing";
    case SlotCheck::kShort:
      return "short";
    case SlotCheck::kBadSum:
      return "bad-sum";
    case SlotCheck::kBadZone:
      return "bad-zone";
  }
  return "?";
}

bool IsZoneName(const char* field, size_t n) {
  if (FieldLength(field, n) != 2 || n < 3) return false;
  if (field[0] < '0' || field[0] > '9' || field[1] < '0' || field[1] > '9') return false;
  return (field[0] - '0') * 10 + (field[1] - '0') <= 26;
}

bool IsPlainName(const char* field, size_t n) {
  size_t len = FieldLength(field, n);
  if (len == n) return false;
  for (size_t i = 0; i < len; ++i) {
    if (!IsPlainChar(field[i])) return false;
  }
  return true;
}

SlotCheck VerifySaveSlot(int slot, SaveHeader* header) {
  if (!ValidSlot(slot)) return SlotCheck::kMissing;
  char path[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, slot);
  int32_t file = plat::OpenFile(path, plat::FileMode::Read);
  if (file == kNoHandle) return SlotCheck::kMissing;
  SlotCheck result = SlotCheck::kPassed;
  int64_t length = plat::FileSize(file);
  if (length < static_cast<int64_t>(MinimumSaveBytes()) || length > 0x7FFFFFFF) result = SlotCheck::kShort;

  // Every byte but the last into the sum, then the last; a read that comes up short is a short file.
  uint32_t sum = 0;
  uint8_t chunk[16384];
  int64_t left = length - 1;
  while (result == SlotCheck::kPassed && left > 0) {
    uint32_t want = left < static_cast<int64_t>(sizeof chunk) ? static_cast<uint32_t>(left) : sizeof chunk;
    uint32_t got = 0;
    if (!plat::ReadFile(file, chunk, want, &got) || got != want) {
      result = SlotCheck::kShort;
      break;
    }
    for (uint32_t i = 0; i < got; ++i) sum += chunk[i];
    left -= got;
  }
  uint8_t last = 0;
  uint32_t got = 0;
  if (result == SlotCheck::kPassed && (!plat::ReadFile(file, &last, 1, &got) || got != 1))
    result = SlotCheck::kShort;
  if (result == SlotCheck::kPassed && static_cast<uint8_t>(sum) != last) result = SlotCheck::kBadSum;

  SaveHeader read{};
  if (result == SlotCheck::kPassed) {
    if (SeekFile(file, 0, 0) != 0 || !ReadScrambled(&read, sizeof read, 1, file)) {
      result = SlotCheck::kShort;
    } else if (!IsZoneName(read.zone, sizeof read.zone)) {
      result = SlotCheck::kBadZone;
    }
  }
  CloseFile(file);
  if (result == SlotCheck::kPassed && header) *header = read;
  plat::Trace("save-slot %d check %s", slot, SlotCheckName(result));
  return result;
}

void ShowBrokenSaveNotice() { RetryScreen(kBrokenLine1, kBrokenLine2, "", kSaveNoticeLastLine); }

// ---- rows ----

bool ReadSaveHeader(int slot, SaveHeader* header) {
  std::memset(header, 0, sizeof *header);
  if (!ValidSlot(slot)) return false;
  char path[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, slot);
  int32_t file = plat::OpenFile(path, plat::FileMode::Read);
  if (file == kNoHandle) return false;
  bool ok = ReadScrambled(header, sizeof *header, 1, file);
  CloseFile(file);
  header->zone[sizeof header->zone - 1] = 0;
  return ok;
}

void FormatSlotRow(int slot, const SaveHeader& header, int64_t modified, SaveSlotRow* row) {
  *row = SaveSlotRow{};
  row->present = true;
  if (slot == kBackupSlot) {
    std::snprintf(row->number, sizeof row->number, "%s", kBackupNumber);
  } else {
    std::snprintf(row->number, sizeof row->number, "%2d", slot);
  }
  // The 32-byte name may fill its field: the row keeps it in 33 bytes.
  std::memcpy(row->name, header.leaderName, sizeof header.leaderName);
  row->name[sizeof row->name - 1] = 0;
  std::snprintf(row->level, sizeof row->level, "%3d", static_cast<int32_t>(header.level));
  std::snprintf(row->playTime, sizeof row->playTime, "%03d:%02d", static_cast<int32_t>(header.hours),
                static_cast<int32_t>(header.minutes));
  time_t when = static_cast<time_t>(modified);
  struct tm local;
  if (!localtime_r(&when, &local)) std::memset(&local, 0, sizeof local);
  std::strftime(row->date, sizeof row->date, "%Y/%m/%d", &local);
  std::strftime(row->clock, sizeof row->clock, "%I:%M", &local);
  std::strftime(row->halfDay, sizeof row->halfDay, "%p", &local);
}

void ReadSlotRow(int slot, SaveSlotRow* row) {
  *row = SaveSlotRow{};
  if (!SaveSlotExists(slot)) return;
  // A header that is not there whole shows as far as it goes (the rest cleared); loading it is refused.
  SaveHeader header;
  ReadSaveHeader(slot, &header);
  char path[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, slot);
  int64_t modified = 0;
  plat::FileModifiedTime(path, &modified);
  FormatSlotRow(slot, header, modified, row);
}
