// The one teardown of a test that entered a field map by hand (the map loaded, the player made, the field root
// on its window tree): what the game's own way off a map frees, in its order, and the field loop's state back
// to where the program starts it. Safe to call when nothing was entered.
#pragma once
#include "event/events.h"
#include "field/loop.h"
#include "field/player.h"
#include "field/root.h"
#include "field/route.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "ui/message.h"
#include "ui/window.h"

namespace vyktest {

inline void TearDownField() {
  Player = nullptr;
  if (WindowRoot) {
    for (MessageWindow*& w : MessageWindowTable) {
      if (w) w->Destroy(1);
    }
    FreeField(&FieldMap);
    DestroyWindowRoot();
  }
  FieldRootWindow = nullptr;
  FreePathGrid();
  FreeMapChipSet(&FieldGround);
  SetCurrentMapChipSet(nullptr);
  ClearEventTable();
  FieldScene.Reset();
  FreeAllShadowBanks();
}

}  // namespace vyktest
