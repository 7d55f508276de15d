// Battles fought from the field: the battle's fixture with the field's player object and character table, as
// the field's battle hooks (app/battles.h) read them.
#pragma once
#include "app/battles.h"
#include "field/charbase.h"
#include "field/map.h"
#include "field/object.h"
#include "tests/battle/fixture.h"

namespace vyktest {

class FieldBattleTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ClearCharBase();
    fieldPlayer_ = new FieldObject(root_);
  }
  void TearDown() override {
    UnloadMap(&FieldMap);
    BattleTest::TearDown();
  }
  // The field's player on the tile given, with the leader's field graphics in the character table.
  void PlaceFieldPlayer(int32_t tileX, int32_t tileY) {
    fieldPlayer_->tileX = tileX;
    fieldPlayer_->tileY = tileY;
    fieldPlayer_->graphicsIndex = LoadCharFile("00CYRA1F");
  }

  FieldObject* fieldPlayer_ = nullptr;  // under the root
};

}  // namespace vyktest
