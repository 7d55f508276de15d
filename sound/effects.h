// The sound device and sound effects on their voices: eight one-shot voices in a ring and one looping
// ambient sound, each a fresh buffer loaded from "objs\<name>.sef" every time it plays.
//
// Sound effects go through the game's file layer into the packed buffer, and their chunk walk checks every size
// against the bytes read.
#pragma once
#include <cstdint>

#include "platform/audio.h"

struct EffectVoiceRing {
  plat::SoundBuffer* voices[8] = {};
  uint32_t counter = 0;
};
extern EffectVoiceRing EffectVoices;
extern plat::SoundBuffer* AmbientBuffer;
// True while the device runs (the music streamer creates its ring on it).
extern bool SoundDeviceOpen;

bool StartDirectSound();
bool OpenSoundDevice();
void CloseSoundDevice();
void ClearEffectVoices();
// 0 when nothing was played for want of a device, a voice or a file, else 1.
int PlaySoundEffect(const char* name);
// 0 when no voice was free or the file was not read, else 1.
int PlayEffectVoice(const char* fileName);
void StopAllEffects();
void PauseEffects();
int PlayAmbientLoop(const char* name);
void StopAmbientLoop();

// Reads "objs\<name>.sef" into the packed buffer and finds its chunks there.
bool LoadEffectFile(const char* name, plat::WaveFormat* format, const uint8_t** data, uint32_t* size);
bool CopyToSoundBuffer(plat::SoundBuffer* buffer, const uint8_t* bytes, uint32_t count);
