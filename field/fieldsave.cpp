// The field part of a saved game.
#include "field/fieldsave.h"

#include <cmath>
#include <cstring>

#include "base/bytereader.h"
#include "base/files.h"
#include "base/names.h"
#include "base/program.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/placesets.h"
#include "data/roster.h"
#include "event/events.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/placed.h"
#include "field/player.h"
#include "field/zone.h"
#include "gfx/fieldmap.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

void PutWord(uint8_t* at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t FloatBits(float f) {
  int32_t v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}
float BitsFloat(uint32_t v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

// The scene words as they are stored, the ambient name between the sixteenth word and the sound words.
struct SceneWords {
  int32_t controlMode, fadeKind, fadeLevel;
  int32_t cameraLeft, cameraTop, cameraRight, cameraBottom;
  int32_t playerActive, paused;
  BackdropParallaxRecord parallax;
  int32_t musicTrack;
  char ambient[kAmbientNameBytes];
  int32_t musicLevel, soundLevel;
  int32_t battle[2];
  int32_t backdropX, backdropY;
};

SceneWords CurrentScene() {
  SceneWords s{};
  s.controlMode = FieldScene.controlMode;
  s.fadeKind = FieldScene.fade.kind;
  s.fadeLevel = FieldScene.fade.level;
  s.cameraLeft = FieldMap.cameraLeft;
  s.cameraTop = FieldMap.cameraTop;
  s.cameraRight = FieldMap.cameraRight;
  s.cameraBottom = FieldMap.cameraBottom;
  s.playerActive = FieldScene.playerActive;
  s.paused = FieldScene.paused;
  s.parallax = FieldScene.parallax;
  s.musicTrack = FieldScene.musicTrack;
  std::memcpy(s.ambient, MapContents.ambientSound, kAmbientNameBytes);
  s.musicLevel = MapContents.musicLevel;
  s.soundLevel = MapContents.soundLevel;
  s.battle[0] = FieldScene.battleSetupWords[0];
  s.battle[1] = FieldScene.battleSetupWords[1];
  s.backdropX = FieldBackdrop.scrollX;
  s.backdropY = FieldBackdrop.scrollY;
  return s;
}

void EncodeScene(const SceneWords& s, uint8_t* out) {
  const int32_t head[kSceneWords] = {s.controlMode,
                                     s.fadeKind,
                                     s.fadeLevel,
                                     s.cameraLeft,
                                     s.cameraTop,
                                     s.cameraRight,
                                     s.cameraBottom,
                                     s.playerActive,
                                     s.paused,
                                     s.parallax.divisorX,
                                     s.parallax.divisorY,
                                     s.parallax.baseX,
                                     s.parallax.baseY,
                                     FloatBits(s.parallax.accumulatorX),
                                     FloatBits(s.parallax.accumulatorY),
                                     s.musicTrack};
  for (uint32_t i = 0; i < kSceneWords; ++i) PutWord(out + 4 * i, head[i]);
  std::memcpy(out + 4 * kSceneWords, s.ambient, kAmbientNameBytes);
  const int32_t tail[kSoundWords] = {s.musicLevel, s.soundLevel, s.battle[0],
                                     s.battle[1],  s.backdropX,  s.backdropY};
  for (uint32_t i = 0; i < kSoundWords; ++i) PutWord(out + 4 * kSceneWords + kAmbientNameBytes + 4 * i, tail[i]);
}

SceneWords DecodeScene(const uint8_t* in) {
  ByteReader r(in, kSceneBytes);
  SceneWords s{};
  s.controlMode = r.I32();
  s.fadeKind = r.I32();
  s.fadeLevel = r.I32();
  s.cameraLeft = r.I32();
  s.cameraTop = r.I32();
  s.cameraRight = r.I32();
  s.cameraBottom = r.I32();
  s.playerActive = r.I32();
  s.paused = r.I32();
  s.parallax.divisorX = r.I32();
  s.parallax.divisorY = r.I32();
  s.parallax.baseX = r.I32();
  s.parallax.baseY = r.I32();
  s.parallax.accumulatorX = BitsFloat(r.U32());
  s.parallax.accumulatorY = BitsFloat(r.U32());
  s.musicTrack = r.I32();
  r.Bytes(s.ambient, kAmbientNameBytes);
  s.musicLevel = r.I32();
  s.soundLevel = r.I32();
  s.battle[0] = r.I32();
  s.battle[1] = r.I32();
  s.backdropX = r.I32();
  s.backdropY = r.I32();
  return s;
}

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Null when the field can use the words as they are, else the first that it cannot. Every other word is taken
// as the game wrote it: the fade level runs below 0 and past 31 during the fades (the fade clamps it), a
// parallax divisor of 0 holds the backdrop still, and the camera bounds, the control mode and the flags are
// only compared.
const char* CheckScene(const SceneWords& s) {
  // Each frame turns the accumulators into whole pixels: a value that is no finite number has none.
  if (!std::isfinite(s.parallax.accumulatorX) || !std::isfinite(s.parallax.accumulatorY)) return "accumulator";
  // The track names its file and its loop entry.
  if (!InRange(s.musicTrack, -1, 255)) return "music track";
  return nullptr;
}

void ApplyScene(const SceneWords& s) {
  FieldScene.controlMode = s.controlMode;
  FieldScene.fade = {s.fadeKind, s.fadeLevel};
  FieldMap.cameraLeft = s.cameraLeft;
  FieldMap.cameraTop = s.cameraTop;
  FieldMap.cameraRight = s.cameraRight;
  FieldMap.cameraBottom = s.cameraBottom;
  FieldScene.playerActive = s.playerActive;
  FieldScene.paused = s.paused;
  FieldScene.parallax = s.parallax;
  FieldScene.musicTrack = s.musicTrack;
  std::memset(MapContents.ambientSound, 0, sizeof MapContents.ambientSound);
  if (IsPlainNameField(s.ambient, kAmbientNameBytes))
    std::memcpy(MapContents.ambientSound, s.ambient, kAmbientNameBytes);
  MapContents.musicLevel = s.musicLevel;
  MapContents.soundLevel = s.soundLevel;
  FieldScene.battleSetupWords[0] = s.battle[0];
  FieldScene.battleSetupWords[1] = s.battle[1];
  FieldBackdrop.scrollX = s.backdropX;
  FieldBackdrop.scrollY = s.backdropY;
}

int32_t MapCells() {
  if (!FieldMap.terrain) return 0;
  return FieldMap.header.width * FieldMap.header.height;
}

bool Refused(const char* what) {
  plat::Trace("field-state refused %s", what);
  return false;
}

}  // namespace

uint32_t FieldStateBytes(int32_t people, int32_t walkers, int32_t objects, int32_t cells) {
  return static_cast<uint32_t>(people) * kPersonSaveBytes + static_cast<uint32_t>(walkers) * kWalkerSaveBytes +
         static_cast<uint32_t>(objects) * kFieldObjectSaveBytes + static_cast<uint32_t>(cells) + kSceneBytes;
}

bool SaveFieldState(int32_t file) {
  const MapContentsRecord& c = MapContents;
  for (int32_t i = 0; i < c.peopleCount; ++i) {
    if (!SaveNpc(c.people[i], file)) return false;
  }
  for (int32_t i = 0; i < c.walkerCount; ++i) {
    if (!SaveWalker(i, file)) return false;
  }
  for (int32_t i = 0; i < c.objectCount; ++i) {
    if (!c.objects[i]->SaveFieldObject(file)) return false;
  }
  const int32_t cells = MapCells();
  if (cells > 0 && !WriteScrambled(FieldMap.terrain, static_cast<uint32_t>(cells), 1, file)) return false;
  uint8_t scene[kSceneBytes];
  EncodeScene(CurrentScene(), scene);
  return WriteScrambled(scene, sizeof scene, 1, file);
}

bool LoadFieldState(int32_t file) {
  const MapContentsRecord& c = MapContents;
  for (int32_t i = 0; i < c.peopleCount; ++i) {
    if (!LoadNpc(c.people[i], file)) return false;
  }
  for (int32_t i = 0; i < c.walkerCount; ++i) {
    if (!LoadWalker(i, file)) return false;
  }
  for (int32_t i = 0; i < c.objectCount; ++i) {
    if (!c.objects[i]->LoadFieldObject(file)) return false;
  }
  const int32_t cells = MapCells();
  if (cells > 0 && !ReadScrambled(FieldMap.terrain, static_cast<uint32_t>(cells), 1, file)) return false;
  uint8_t bytes[kSceneBytes];
  if (!ReadScrambled(bytes, sizeof bytes, 1, file)) return false;
  const SceneWords scene = DecodeScene(bytes);
  if (const char* why = CheckScene(scene)) return Refused(why);
  ApplyScene(scene);
  return true;
}

// ---- the saved game ----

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
