// The field player: the party leader walking on the field map.
#pragma once
#include <cstdint>

#include "field/object.h"

class FieldPlayer : public FieldObject {
 public:
  using FieldObject::FieldObject;
};

// The player of the current field map, null while there is none.
extern FieldPlayer* Player;
// The player as the event conditions see it: a placed object; null while none runs.
extern FieldObject* FieldPlayerObject;

// The player's part of a saved game (1,696 bytes), through the scrambling writer and reader; false unless
// every byte was transferred.
bool SavePlayerState(int32_t file);
bool LoadPlayerState(int32_t file);
// The leader's display name: the first 32 bytes of the character sheet of the player's character file.
void LeaderDisplayName(char (&name)[32]);
