// The battles the field and the events start: the program installs these as the field's contact battle
// (FieldBattle, field/player.h) and the event command's (EventBattle, event/scene.h), and the menus' info
// line as the one the battle draws (BattleInfoLine, battle/view.h).
#pragma once
#include <cstdint>

#include "battle/setup.h"

class FieldObject;

// What the field lends a battle fought by the player: its tile (none for no player or one not placed), the
// leader's graphics (the player's CharBase entry, none when it has no valid one), the current map's music
// track, the field's present-skip count and its turn-request reset.
BattleCaller FieldBattleCaller(const FieldObject* player);

// A battle of the field player (FieldPlayerObject) to its end, as RunBattleWith answers: from a contact on
// the field (fieldEncounter 1) or from an event command (0).
int32_t BattleFromField(int32_t direction, const char* encounterName);
int32_t BattleFromEvent(int32_t direction, const char* encounterName);

// Installs the three hooks.
void InstallBattleHooks();
