#include "data/saveslot.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <utility>

#include "base/files.h"
#include "base/program.h"
#include "data/master.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

constexpr const char* kSaveFolder = "save";

constexpr const char* kBrokenLine1 = " セーブデータに異常が見られます。 ";
constexpr const char* kBrokenLine2 = "このセーブデータは使用できません。";
constexpr const char* kBackupNumber = "避";

bool ValidSlot(int slot) { return slot >= 1 && slot <= kBackupSlot; }

// The temporary files a save is built in, beside its slot: this name with a unique ending.
void SaveTempPath(char* buffer, size_t size, int slot) {
  std::snprintf(buffer, size, "save\\Vykran%02d.tmp", slot);
}

// The lock a save of the slot holds from start to end.
void SaveLockPath(char* buffer, size_t size, int slot) {
  std::snprintf(buffer, size, "save\\Vykran%02d.lck", slot);
}

// Holds a slot's lock for its scope.
class SlotLock {
 public:
  explicit SlotLock(int slot) {
    char path[kSaveSlotPathSize];
    SaveLockPath(path, sizeof path, slot);
    fd_ = plat::LockFile(path);
  }
  ~SlotLock() { plat::UnlockFile(fd_); }
  SlotLock(const SlotLock&) = delete;
  SlotLock& operator=(const SlotLock&) = delete;
  bool held() const { return fd_ != plat::kNoFile; }

 private:
  int fd_;
};

// Removes what a save of the slot killed half way left behind: its temporary files, and the copies a
// backup into it was writing. Only under the slot's lock, when no other save of it can be running.
void RemoveSaveLitter(int slot) {
  char name[kSaveSlotPathSize];
  std::snprintf(name, sizeof name, "Vykran%02d.tmp", slot);
  plat::RemoveFilesStartingWith(kSaveFolder, name);
  std::snprintf(name, sizeof name, ".Vykran%02d.sav.copy-", slot);
  plat::RemoveFilesStartingWith(kSaveFolder, name);
  // Copies named after no file come from backups of earlier versions: only a backup copies in this folder.
  if (slot == kBackupSlot) plat::RemoveFilesStartingWith(kSaveFolder, ".copy-");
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
  return plat::ExaminePath(path) != plat::PathKind::Missing;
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
  // One save of a slot at a time, whichever program makes it.
  SlotLock lock(slot);
  if (!lock.held()) {
    plat::Trace("save-slot %d failed: lock", slot);
    return false;
  }
  RemoveSaveLitter(slot);

  char made[kSaveSlotPathSize + 16];
  int32_t file = CreateUniqueForWrite(temp, made, sizeof made);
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

  // Only a regular file is kept in the backup: a slot that is a link is replaced, never copied.
  if (ok && slot != kBackupSlot && plat::ExaminePath(path) == plat::PathKind::File) {
    SlotLock backupLock(kBackupSlot);
    if (backupLock.held()) RemoveSaveLitter(kBackupSlot);
    ok = backupLock.held() && plat::BackupFile(path, backup);
    if (!ok) step = "backup";
  }
  if (ok) {
    ok = plat::ReplaceFile(made, path);
    if (!ok) step = "rename";
  }
  if (!ok) {
    plat::RemoveFile(made);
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
    case SlotCheck::kNotAFile:
      return "not-a-file";
    case SlotCheck::kUnreadable:
      return "unreadable";
  }
  return "?";
}

bool IsZoneName(const char* field, size_t n) {
  if (FieldLength(field, n) != 2 || n < 3) return false;
  if (field[0] < '0' || field[0] > '9' || field[1] < '0' || field[1] > '9') return false;
  return (field[0] - '0') * 10 + (field[1] - '0') <= 26;
}

namespace {

SlotCheck Refused(int slot, SlotCheck result) {
  plat::Trace("save-slot %d check %s", slot, SlotCheckName(result));
  return result;
}

}  // namespace

namespace {

// The bytes of the slot the last passed check read (one slot at a time).
struct CheckedImage {
  int slot = 0;
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t length = 0;
};
CheckedImage g_checked;

}  // namespace

SlotCheck VerifySaveSlot(int slot, SaveHeader* header) {
  if (!ValidSlot(slot)) return SlotCheck::kMissing;
  char path[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, slot);
  plat::PathKind kind = plat::ExaminePath(path);
  if (g_checked.slot == slot) g_checked = CheckedImage{};
  if (kind == plat::PathKind::Missing) return SlotCheck::kMissing;
  // A link could make the game read any file of the player's; a slot is only ever a file of its own.
  if (kind != plat::PathKind::File) return Refused(slot, SlotCheck::kNotAFile);
  int32_t file = plat::OpenFile(path, plat::FileMode::Read);
  if (file == kNoHandle) return Refused(slot, SlotCheck::kUnreadable);
  SlotCheck result = SlotCheck::kPassed;
  int64_t length = plat::FileSize(file);
  if (length < static_cast<int64_t>(MinimumSaveBytes()) || length > 0x7FFFFFFF) result = SlotCheck::kShort;

  // The file is read once, whole: the check is made on these bytes, and a restore after it reads them (never the
  // file again, which another program may have replaced in between).
  std::unique_ptr<uint8_t[]> image;
  if (result == SlotCheck::kPassed) {
    image.reset(new (std::nothrow) uint8_t[static_cast<size_t>(length)]);
    if (!image) result = SlotCheck::kUnreadable;
  }
  // A read that comes up short (the file shrank since its size was taken) is a short file.
  uint32_t got = 0;
  if (result == SlotCheck::kPassed &&
      (!plat::ReadFile(file, image.get(), static_cast<uint32_t>(length), &got) || got != length))
    result = SlotCheck::kShort;
  CloseFile(file);
  // Every byte but the last into the sum; the last is the trailer.
  if (result == SlotCheck::kPassed) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i + 1 < got; ++i) sum += image[i];
    if (static_cast<uint8_t>(sum) != image[got - 1]) result = SlotCheck::kBadSum;
  }
  SaveHeader read{};
  if (result == SlotCheck::kPassed) {
    UnscrambleCopy(&read, image.get(), sizeof read);
    if (!IsZoneName(read.zone, sizeof read.zone)) result = SlotCheck::kBadZone;
  }
  if (result == SlotCheck::kPassed) {
    if (header) *header = read;
    g_checked.slot = slot;
    g_checked.bytes = std::move(image);
    g_checked.length = got;
  }
  plat::Trace("save-slot %d check %s", slot, SlotCheckName(result));
  return result;
}

const uint8_t* CheckedSlotImage(int slot, uint32_t* length) {
  if (slot != g_checked.slot || !g_checked.bytes) return nullptr;
  *length = g_checked.length;
  return g_checked.bytes.get();
}

void ForgetCheckedSlotImage() { g_checked = CheckedImage{}; }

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
  if (!ValidSlot(slot)) return;
  char path[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, slot);
  int64_t modified = 0;
  plat::PathKind kind = plat::ExaminePath(path, &modified);
  if (kind == plat::PathKind::Missing) return;
  // A header that is not there whole shows as far as it goes (the rest cleared); a slot that cannot be read
  // or is no file of its own shows with a cleared header. Loading either is refused with the notice.
  SaveHeader header{};
  if (kind == plat::PathKind::File) ReadSaveHeader(slot, &header);
  FormatSlotRow(slot, header, modified, row);
}
