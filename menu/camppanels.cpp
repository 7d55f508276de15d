/*
 * Camp panels that write their state into the shared field scene: its map draw mode and its pause
 * flag.
 */
#include "menu/camppanels.h"

#include "field/loop.h"

void CampMenuPanel::Draw() {
  ZoomPanel::Draw();
  // Any state but Shown, opening or closing included, gives 0.
  FieldScene.mapDrawMode = state == WindowState::Shown ? 2 : 0;
}

void SavePanel::OnRightClick() {
  WindowCallback(id, kWindowClose, 0, 0);
  Close();
  // Ends the pause even when no route answers this id.
  if (FieldScene.paused) FieldScene.paused = 0;
}

void LoadPanel::OnRightClick() {
  WindowCallback(id, kWindowClose, 0, 0);
  Close();
  if (FieldScene.paused) FieldScene.paused = 0;
}
