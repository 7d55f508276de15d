// The field part of a saved game, and the saved game itself: its writer and the two halves of its restore
// around the field map's load.
#pragma once
#include <cstdint>

#include "data/saveslot.h"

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

// ---- the saved game ----

// The owners of the blocks: SaveMapState, SaveGameState, SaveFieldState, WritePlaceSets, SavePlayerState,
// SaveEventState.
extern const SaveBlockWriter kGameSaveBlocks;

// Saves the running game into slot 1 to 10 (the field part stores the field unpaused); a failure tells the
// player and answers false.
bool WriteSaveSlot(int slot);

// The restore, in two halves around the map load. OpenSlotRestore: open the bytes FieldScene.restoreSlot's check
// read (CheckedSlotImage; a slot armed without a check is checked first, and one that fails it is not restored),
// skip the header and read the map state (its names checked) and the game state; answers the open file.
// FinishSlotRestore: the field part, the place sets, the player and the event state, which must end exactly at
// the trailer; closes the file and forgets the image. Data that comes up short or does not line up shows the
// notice, sets FieldScene.restoreSlot = 0 and the next job to the title, and answers kNoHandle / false: the field
// must then leave for the title.
int32_t OpenSlotRestore();
bool FinishSlotRestore(int32_t file);
