// The field player: the party leader walking on the field map.
#pragma once
#include <cstdint>

class FieldObject;

// The field player of the running map; null while none runs. A battle starts from its tile, and its character
// graphics (its CharBase entry, graphicsIndex) are the leader's in battle.
extern FieldObject* FieldPlayerObject;

// The player's part of a saved game (1,696 bytes), through the scrambling writer and reader; false unless
// every byte was transferred.
bool SavePlayerState(int32_t file);
bool LoadPlayerState(int32_t file);
// Forgets a turn the player was asked to make (a battle's end leaves the player facing as it stood).
void ClearPlayerTurnRequest();
// The leader's display name: the first 32 bytes of the character sheet of the player's character file.
void LeaderDisplayName(char (&name)[32]);
