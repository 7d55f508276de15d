#include "menu/savegame.h"

#include <cstring>

#include "base/files.h"
#include "base/names.h"
#include "base/program.h"
#include "data/master.h"
#include "data/roster.h"
#include "event/events.h"
#include "field/fieldsave.h"
#include "field/loop.h"
#include "field/player.h"
#include "field/zone.h"
#include "menu/worldmap.h"
#include "platform/files.h"
#include "platform/system.h"
#include "sound/music.h"

namespace {

constexpr const char* kFailedLine1 = " セーブデータを保存できませんでした。 ";
constexpr const char* kFailedLine2 = "以前のセーブデータはそのまま残っています。";

bool WriteGameBlock(int32_t file, int block, void*) {
  switch (block) {
    case kBlockMapState:
      return SaveMapState(file);
    case kBlockGameState:
      return SaveGameState(file);
    case kBlockField:
      return SaveFieldState(file);
    case kBlockPlaceSets:
      return WritePlaceSets(file);
    case kBlockPlayer:
      return SavePlayerState(file);
    case kBlockEvents:
      return SaveEventState(file);
    default:
      return false;
  }
}

// Closes the restore's file and sends the game back to the title after the notice.
void AbandonRestore(int32_t file, const char* why) {
  CloseFile(file);
  ForgetCheckedSlotImage();
  plat::Trace("save-slot %d restore-broken %s", FieldScene.restoreSlot, why);
  ShowBrokenSaveNotice();
  FieldScene.restoreSlot = 0;
  SetNextJob(kJobTitle);
}

}  // namespace

const SaveBlockWriter kGameSaveBlocks = {WriteGameBlock, nullptr};

bool WriteSaveSlot(int slot) {
  if (slot < 1 || slot > kPlayerSlots) return false;
  // The field part stores the field as running, whatever the camp menu did to it.
  int32_t paused = FieldScene.paused;
  FieldScene.paused = 0;
  SaveHeader header{};
  std::memcpy(header.zone, MapState.zone, sizeof header.zone - 1);
  LeaderDisplayName(header.leaderName);
  header.level = static_cast<uint32_t>(GameState.records[FindRosterIndex(MapState.partySlots[0])].level);
  header.hours = GameState.playTime.hours;
  header.minutes = GameState.playTime.minutes;
  bool ok = WriteSlotFile(slot, header, kGameSaveBlocks);
  FieldScene.paused = paused;
  if (!ok) RetryScreen(kFailedLine1, kFailedLine2, "", kSaveNoticeLastLine);
  return ok;
}

bool CheckSaveSlot(int slot) {
  SaveHeader header{};
  if (VerifySaveSlot(slot, &header) != SlotCheck::kPassed) {
    ShowBrokenSaveNotice();
    return false;
  }
  std::memset(MapState.destination, 0, sizeof MapState.destination);
  std::memcpy(MapState.destination, header.zone, strnlen(header.zone, sizeof header.zone));
  FieldScene.restoreSlot = slot;
  std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
  FieldScene.paused = 0;
  MapCompletion();
  StopBgm();
  return true;
}

int32_t OpenSlotRestore() {
  if (FieldScene.restoreSlot < 1 || FieldScene.restoreSlot > kBackupSlot) return kNoHandle;
  // The bytes the slot's check passed, read once: never the file again, which another program (a second game
  // saving into the slot) may have replaced since. A slot armed without its check is checked now.
  uint32_t length = 0;
  const uint8_t* image = CheckedSlotImage(FieldScene.restoreSlot, &length);
  if (!image) {
    if (VerifySaveSlot(FieldScene.restoreSlot, nullptr) != SlotCheck::kPassed) {
      AbandonRestore(kNoHandle, "check");
      return kNoHandle;
    }
    image = CheckedSlotImage(FieldScene.restoreSlot, &length);
  }
  int32_t file = image ? plat::OpenMemoryFile(image, length) : kNoHandle;
  if (file == kNoHandle) {
    AbandonRestore(file, "open");
    return kNoHandle;
  }
  // The header is read plain and skipped: the map state holds the same names.
  uint8_t header[sizeof(SaveHeader)];
  if (!ReadFromFile(header, sizeof header, 1, file) || SeekFile(file, 0, 1) != sizeof header) {
    AbandonRestore(file, "header");
    return kNoHandle;
  }
  if (!LoadMapState(file)) {
    AbandonRestore(file, "map-state");
    return kNoHandle;
  }
  // The names become file names and job words: each must be NUL-terminated and plain.
  bool named = IsZoneName(MapState.zone, sizeof MapState.zone) &&
               IsPlainNameField(MapState.destination, sizeof MapState.destination) &&
               IsPlainNameField(MapState.fieldMap, sizeof MapState.fieldMap) &&
               IsPlainNameField(MapState.nextFieldMap, sizeof MapState.nextFieldMap);
  for (const char(&id)[12] : MapState.partySlots) named = named && IsPlainNameField(id, sizeof id);
  if (!named) {
    AbandonRestore(file, "names");
    return kNoHandle;
  }
  if (!LoadGameState(file)) {
    AbandonRestore(file, "game-state");
    return kNoHandle;
  }
  return file;
}

bool FinishSlotRestore(int32_t file) {
  if (file == kNoHandle) return false;
  const char* broken = nullptr;
  if (!LoadFieldState(file)) {
    broken = "field";
  } else if (!ReadPlaceSets(file)) {
    broken = "place-sets";
  } else if (!LoadPlayerState(file)) {
    broken = "player";
  } else if (!LoadEventState(file)) {
    broken = "events";
  } else if (SeekFile(file, 0, 1) != plat::FileSize(file) - 1) {
    // The blocks did not line up with the map that was loaded: the trailer is not where they ended.
    broken = "length";
  }
  if (broken) {
    AbandonRestore(file, broken);
    return false;
  }
  CloseFile(file);
  ForgetCheckedSlotImage();
  return true;
}
