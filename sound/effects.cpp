/*
 * Plays the game's sound effects and one ambient loop from .sef files in the objs folder. An
 * effect name is lower-cased and aliased, then gets a place in a ring of eight voices; an ambient
 * name goes to the loader as given. Both paths read the file into the shared PackedBuffer, find
 * the samples there and copy them into a fresh sound buffer before playing. PlaySoundEffect plays
 * nothing until the device has been opened.
 */
#include "sound/effects.h"

#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "base/memory.h"
#include "base/names.h"
#include "base/program.h"
#include "base/sjis.h"
#include "platform/system.h"
#include "platform/text.h"
#include "sound/wavechunks.h"

EffectVoiceRing EffectVoices;
plat::SoundBuffer* AmbientBuffer = nullptr;
bool SoundDeviceOpen = false;

namespace {

constexpr size_t kMaxEffectName = 63;

// asked is compared with the lower-cased name, so it must be in lower case itself; played is not
// looked up in the table again.
struct Alias {
  const char* asked;
  const char* played;
};
const Alias kAliases[] = {
    {"e_sword13", "e_swor13"}, {"e_sword15", "e_swor15"}, {"e_sword18", "e_swor18"}, {"j_charge2", "j_charg2"}};

void Refuse(const char* name, const char* why) {
  plat::Trace("effect-refused %s: %s", plat::Cp932ToUtf8(name).c_str(), why);
}

// Both tests are needed: a buffer that has just started can still read position 0, and releasing
// it as idle would cut its sound off.
bool PositionZero(plat::SoundBuffer* b) {
  uint32_t play = 0;
  plat::GetSoundBufferPosition(b, &play, nullptr);
  return play == 0 && !plat::SoundBufferPlaying(b);
}

// A fresh buffer in the file's own format holding its samples, or null.
plat::SoundBuffer* MakeBuffer(const plat::WaveFormat& format, const uint8_t* data, uint32_t size) {
  plat::SoundBuffer* b = plat::CreateSoundBuffer(format, size);
  if (!b) return nullptr;
  // A size of 0 fails here too, so a file without samples gives null; nobody else holds the new
  // buffer yet, so it is released here.
  if (!CopyToSoundBuffer(b, data, size)) {
    plat::ReleaseSoundBuffer(b);
    return nullptr;
  }
  return b;
}

}  // namespace

bool OpenSoundDevice() {
  // A repeated call keeps the open device, and a failed open leaves the flag false, so the next
  // call tries again.
  if (!SoundDeviceOpen) SoundDeviceOpen = plat::OpenAudioDevice(22050, 16, 2);
  return SoundDeviceOpen;
}

void CloseSoundDevice() {
  if (!SoundEnabled) return;
  plat::CloseAudioDevice();  // every buffer goes with the device
  SoundDeviceOpen = false;
  ClearEffectVoices();
  AmbientBuffer = nullptr;
}

bool StartDirectSound() {
  if (!SoundEnabled) return false;
  // The device's own output runs at 22,050 Hz, 16 bits, stereo from the moment it opens.
  return OpenSoundDevice();
}

// Forgets the voices without releasing them, which suits buffers that went with the device; live
// ones go through StopAllEffects.
void ClearEffectVoices() {
  for (auto& v : EffectVoices.voices) v = nullptr;
}

int PlaySoundEffect(const char* name) {
  if (!SoundEnabled || !SoundDeviceOpen || !name) return 0;
  if (name[0] == '\n') return 1;
  char lower[kMaxEffectName + 1];
  size_t n = std::strlen(name);
  if (n > kMaxEffectName) {
    Refuse(name, "name too long");
    return 0;
  }
  for (size_t i = 0; i <= n; ++i) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    lower[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // The second byte of a double-byte character can fall in 'A'..'Z' (0x41..0x5A), so it is
    // copied unchanged. The i + 1 < n test keeps a lone lead byte at the end from skipping the
    // terminator.
    if (IsSjisLeadByte(c) && i + 1 < n) {
      lower[i + 1] = name[i + 1];
      ++i;
    }
  }
  const char* file = lower;
  for (const Alias& a : kAliases) {
    if (std::strcmp(lower, a.asked) == 0) file = a.played;
  }
  return PlayEffectVoice(file);
}

int PlayEffectVoice(const char* fileName) {
  if (!fileName) return 0;
  if (std::strcmp(fileName, "0") == 0) return 1;
  int voice = -1;
  // With the counter at 6 the search tries 7, 0, 1 and so on up to 6. When all eight are busy the
  // counter is back where it began and the effect is dropped.
  for (int tries = 0; tries < 8; ++tries) {
    EffectVoices.counter = (EffectVoices.counter + 1) % 8;
    plat::SoundBuffer* b = EffectVoices.voices[EffectVoices.counter];
    if (!b || PositionZero(b)) {
      voice = static_cast<int>(EffectVoices.counter);
      break;
    }
  }
  if (voice < 0) return 0;
  // An idle voice may still hold its last buffer; the place is emptied first, so a failed load
  // leaves null and no dangling pointer.
  if (EffectVoices.voices[voice]) {
    plat::ReleaseSoundBuffer(EffectVoices.voices[voice]);
    EffectVoices.voices[voice] = nullptr;
  }
  plat::WaveFormat format;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!LoadEffectFile(fileName, &format, &data, &size)) return 0;
  plat::SoundBuffer* b = MakeBuffer(format, data, size);
  if (!b) return 1;
  plat::SetSoundBufferVolume(b, 0);
  plat::SetSoundBufferPosition(b, 0);
  plat::PlaySoundBuffer(b, false);
  EffectVoices.voices[voice] = b;
  return 1;
}

void StopAllEffects() {
  for (auto& v : EffectVoices.voices) {
    if (!v) continue;
    if (!PositionZero(v)) plat::StopSoundBuffer(v);
    plat::ReleaseSoundBuffer(v);
    v = nullptr;
  }
}

// The buffers stay in the ring, and a voice stopped away from position 0 still counts as busy for
// PlayEffectVoice.
void PauseEffects() {
  for (auto* v : EffectVoices.voices) {
    if (v && !PositionZero(v)) plat::StopSoundBuffer(v);
  }
}

int PlayAmbientLoop(const char* name) {
  if (!SoundEnabled || !name || std::strcmp(name, "0") == 0) return 1;
  // The name "0" has returned above and leaves a running loop alone; another name ends it before
  // its file is read, so a failed load leaves silence.
  StopAmbientLoop();
  plat::WaveFormat format;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!LoadEffectFile(name, &format, &data, &size)) return 0;
  plat::SoundBuffer* b = MakeBuffer(format, data, size);
  if (!b) return 1;
  plat::SetSoundBufferVolume(b, 0);
  plat::SetSoundBufferPosition(b, 0);
  plat::PlaySoundBuffer(b, true);
  AmbientBuffer = b;
  return 1;
}

void StopAmbientLoop() {
  if (!AmbientBuffer) return;
  if (!PositionZero(AmbientBuffer)) plat::StopSoundBuffer(AmbientBuffer);
  plat::ReleaseSoundBuffer(AmbientBuffer);
  AmbientBuffer = nullptr;
}

// The samples are found inside PackedBuffer, so the caller must copy them before the next load
// overwrites it.
bool LoadEffectFile(const char* name, plat::WaveFormat* format, const uint8_t** data, uint32_t* size) {
  *data = nullptr;
  *size = 0;
  // An effect name comes from the game's data: it must be a plain file name of the objs folder.
  if (!IsPlainFileName(name, kMaxEffectName)) {
    Refuse(name, "not a plain file name");
    return false;
  }
  char path[kMaxEffectName + 16];
  // The longest name, 63 bytes, makes 5 + 63 + 4 + 1 = 73 bytes with folder, extension and
  // terminator, within the 79 of path.
  std::snprintf(path, sizeof path, "objs\\%s.sef", name);
  FileHandle file;
  if (!OpenFileRetrying(&file, path)) return false;
  uint32_t length = GetFileLength(&file);
  if (!PackedBuffer || length > kWorkHalfSize) {
    CloseFileHandle(&file);
    Refuse(name, "larger than its buffer");
    return false;
  }
  uint32_t got = length ? ReadFileData(&file, PackedBuffer, length, kWorkHalfSize) : 0;
  CloseFileHandle(&file);
  if (got != length || !FindWaveChunks(PackedBuffer, got, format, data, size)) {
    Refuse(name, "not a RIFF WAVE file");
    return false;
  }
  return true;
}

bool CopyToSoundBuffer(plat::SoundBuffer* buffer, const uint8_t* bytes, uint32_t count) {
  if (!buffer || !bytes || count == 0) return false;
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  if (!plat::LockSoundBuffer(buffer, 0, count, &p1, &n1, &p2, &n2)) return false;
  std::memcpy(p1, bytes, n1);
  // The lock may hand out the range in two parts: for 1000 bytes split 600 and 400, the second
  // copy starts at bytes + 600.
  if (p2 && n2) std::memcpy(p2, bytes + n1, n2);
  plat::UnlockSoundBuffer(buffer);
  return true;
}
