#include "menu/camppanels.h"

#include "field/loop.h"

void CampMenuPanel::Draw() {
  ZoomPanel::Draw();
  MapDrawMode = state == WindowState::Shown ? 2 : 0;
}

void SavePanel::OnRightClick() {
  WindowCallback(id, kWindowClose, 0, 0);
  Close();
  if (FieldPaused) FieldPaused = 0;
}

void LoadPanel::OnRightClick() {
  WindowCallback(id, kWindowClose, 0, 0);
  Close();
  if (FieldPaused) FieldPaused = 0;
}
