// The field part of a saved game.
#include "field/fieldsave.h"

#include <cmath>
#include <cstring>

#include "base/bytereader.h"
#include "base/files.h"
#include "base/names.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/placed.h"
#include "gfx/fieldmap.h"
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
