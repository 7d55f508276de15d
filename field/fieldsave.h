// The field part of a saved game.
#pragma once
#include <cstdint>

// The field part: each person's block, each walker's block, each map object's six words, the terrain grid
// (run-time bits included), then the scene words: control mode, fade kind and level, the four camera bounds,
// FieldScene.playerActive, FieldScene.paused, the parallax divisors and bases, the two accumulators (floats), the
// music track, the 10-byte ambient sound name, the music volume level, the sound level word, the two battle set-up
// words, the backdrop's scroll x and y. Every byte through the scrambling writer and reader; its length follows
// from the map that LoadMap built.
inline constexpr uint32_t kPersonSaveBytes = 348;
inline constexpr uint32_t kWalkerSaveBytes = 320;
inline constexpr uint32_t kSceneWords = 16;
inline constexpr uint32_t kSoundWords = 6;
inline constexpr uint32_t kAmbientNameBytes = 10;
inline constexpr uint32_t kSceneBytes = (kSceneWords + kSoundWords) * 4 + kAmbientNameBytes;
// The bytes of the field part for a map of that many people, walkers, objects and cells.
uint32_t FieldStateBytes(int32_t people, int32_t walkers, int32_t objects, int32_t cells);

// False unless every byte was transferred. The loader takes back whatever the game wrote and refuses (false)
// only what the field cannot use: a scroll accumulator that is no finite number (it becomes whole pixels) or a
// music track outside -1..255 (it names a file and a loop entry); the scene words are taken only when both
// pass. An ambient sound name that is no plain file name ending inside its 10 bytes becomes empty.
bool SaveFieldState(int32_t file);
bool LoadFieldState(int32_t file);
