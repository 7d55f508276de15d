/*
 * Gathers what a battle needs from the field into one BattleCaller and passes it to RunBattleWith.
 * The field's and the events' entries differ only in the last argument. InstallProgram sets the
 * hooks before the platform starts.
 */
#include "app/battles.h"

#include "battle/view.h"
#include "event/scene.h"
#include "field/charbase.h"
#include "field/loop.h"
#include "field/object.h"
#include "field/player.h"
#include "menu/infoline.h"

BattleCaller FieldBattleCaller(const FieldObject* player) {
  BattleCaller caller{};
  // An unplaced player still has its tile and graphics copied below; hasPlayer is what marks the
  // tile as unusable.
  caller.hasPlayer = player && player->tileX != kNotPlaced;
  if (player) {
    caller.playerTileX = player->tileX;
    caller.playerTileY = player->tileY;
    const int32_t g = player->graphicsIndex;
    // With a count of 10, index 10 or -1 leaves the leader fields as caller{} set them.
    if (g >= 0 && g < CharBase.count) {
      const CharBaseEntry& e = CharBase.entries[g];
      caller.leaderAnimations = e.animations;
      caller.leaderBattleBlock = e.battle;
      caller.leaderSpriteSlot = e.spriteSlot;
    }
  }
  caller.musicTrack = FieldScene.musicTrack;
  caller.presentSkipCount = &FieldScene.presentSkipCount;
  caller.clearTurnRequest = ClearPlayerTurnRequest;
  return caller;
}

int32_t BattleFromField(int32_t direction, const char* encounterName) {
  return RunBattleWith(FieldBattleCaller(FieldPlayerObject), direction, encounterName, 1);
}

int32_t BattleFromEvent(int32_t direction, const char* encounterName) {
  return RunBattleWith(FieldBattleCaller(FieldPlayerObject), direction, encounterName, 0);
}

void InstallBattleHooks() {
  FieldBattle = BattleFromField;
  EventBattle = BattleFromEvent;
  BattleInfoLine = InfoLine;
}
