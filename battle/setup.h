// A battle's whole run from the field's contact or an event command through the set-up, the battle loop and
// the results back to the field, the set-up itself and its unit loaders.
#pragma once
#include <cstdint>

#include "battle/state.h"

// What the field lends a battle (the field's battle hooks fill it, app/battles.h): the player's tile (none
// when hasPlayer is false), the leader's field graphics (null animations: none), the ground set, the music
// track played again after a field encounter, the count of presents held back after an event battle or a
// defeat, and the reset of the player's turn request after a field encounter.
struct BattleCaller {
  bool hasPlayer;
  int32_t playerTileX, playerTileY;
  const CharAnimation* leaderAnimations;  // kCharAnimations rows
  const uint8_t* leaderBattleBlock;       // kCharBattleSize bytes
  int32_t leaderSpriteSlot;
  int32_t musicTrack;
  int32_t* presentSkipCount;
  void (*clearTurnRequest)();
};
// Runs a battle to its end: 0 when it could not be set up (the field goes on as if nothing happened), 1
// after a victory or an escape, 2 when the party was wiped out (the caller goes to "GameOver"). An encounter
// name that is no plain file name of 1 to 11 bytes (base/names.h) sets up nothing and answers 0,
// and so does a caller without a player or a field without a current ground set.
int32_t RunBattleWith(const BattleCaller& caller, int32_t direction, const char* encounterName,
                      int32_t fieldEncounter);

// 1 built, 0 not possible (everything undone before the screen changed).
int32_t SetupBattle();
void SelectBattleKind();
void PlayBattleBgm();
int32_t BattleTrack(int32_t kind);
void PlaceBossFormation();
void SetBattleColours();

// The unit loaders of the set-up.
void LoadEnemyGroup();
void LoadBattleParty();
void ScaleEnemyStats(BattleUnit* unit);
void CopyUnitEquipmentRows();
void LoadEquipmentRow(WeaponRecord* buffer, const char* code);
// A character file of data archive 1 (its lower-case entry name) into the unit: a new sprite slot (with
// shadows when the map casts them), the animations and the battle block, and the sheet when asked. A broken
// file is the fatal error "Broken File : NAME (WHY)".
void LoadUnitCharFile(BattleUnit* unit, const char* entry, bool withSheet);
// The first of the 12 CharacterRecords whose id equals id in its first 6 characters, -1 when none does.
int32_t FindPartyRoster(const char* id);

// The party's facings by approach direction and formation position.
extern const int32_t PartyFacingTable[8][5];
