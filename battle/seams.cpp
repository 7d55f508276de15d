// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"
#include "battle/commands.h"
#include "battle/enemy.h"
#include "battle/grid.h"
#include "battle/loop.h"
#include "battle/view.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "platform/system.h"

// SEAM(enemy actions): no AI yet; every enemy turn ends in its first frame without an action.
void RunEnemyTurn(int32_t slot) {
  plat::Trace("seam RunEnemyTurn %d", slot);
  RunEnemyTurnFrames(slot, [](int32_t actor) {
    if (BattleParams.ActionPhase != 0) return;
    StartEnemyTurn(actor);
    BattleParams.ActionPhase = kPhaseDone;
    BattleParams.ActionFrame = 0;
  });
}
// SEAM(enemy actions): no enemy id table, so no flying kinds.
void SetFlyingOffset(BattleUnit*) {}
// SEAM(status effects): poison does no harm yet.
void ApplyPoisonTick(int32_t) {}
// SEAM(battle view): the ground and the queued sprites, presented and paced; no panel, overlays or flash.
void DrawBattleFrame() {
  if (LockFrame()) {
    DrawGroundFromPicture(false);
    FlushBattleDrawQueue();
    UnlockFrame();
    UpdatePrimary();
  } else {
    ClearDrawQueue();
  }
  WaitBattleFrame();
}

// SEAM(enemy actions): no enemy id table; every enemy is of kind 999 and has no patterns counted.
void LookUpEnemyId(BattleUnit* unit) {
  plat::Trace("seam LookUpEnemyId");
  unit->Kind = 999;
}
void CountActionPatterns() { plat::Trace("seam CountActionPatterns"); }


// SEAM(battle view): the log is not drawn and counts as dismissed at once; no panel.
int32_t ShowBattleLog() {
  plat::Trace("seam ShowBattleLog");
  return -1;
}
void DrawBattlePanel() {}
int32_t OverlayWaveCounter = 0;
