// The field player: the party leader walking on the field map.
#pragma once
#include <cstdint>

#include "field/object.h"
#include "gfx/fieldmap.h"

// The field player of the running map; null while none runs.
extern FieldObject* FieldPlayerObject;

// The player's part of a saved game (1,696 bytes), through the scrambling writer and reader; false unless
// every byte was transferred.
bool SavePlayerState(int32_t file);
bool LoadPlayerState(int32_t file);
// The leader's display name: the first 32 bytes of the character sheet of the player's character file.
void LeaderDisplayName(char (&name)[32]);

// The field's part of a map entry and exit: InitField creates the field root and clears the field's tables
// (the map then enters black: fade kind 1, level 32); FreeField destroys the player and frees what the field
// allocated for the map.
void InitField(FieldMapRecord* map);
void FreeField(FieldMapRecord* map);
// Creates the field player (party slot 0's character) on the map's terrain grid, as a child of the parent.
FieldObject* NewFieldPlayer(const char* characterId, uint8_t* terrain, int32_t width, int32_t height,
                            Window* parent);
// The player's per-frame decision step (while PlayerActive), and the camera that follows it.
void PlayerStep();
void CameraFollow();
