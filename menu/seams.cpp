// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "base/frame.h"
#include "base/program.h"
#include "menu/infoline.h"
#include "menu/screens.h"
#include "menu/staffroll.h"
#include "menu/worldmap.h"
#include "platform/system.h"

// SEAM(staff roll): straight back to the ending.
void StaffRollJob(int) { SetNextJob(kJobEnding); }

// SEAM(info line): storage of the info line's settings.
uint32_t InfoLineModes[2] = {0, 0};
uint32_t InfoLinePlacement = 0;

// SEAM(world map): nothing is darkened; the window is never open, so WorldMapShown stays 0.
uint8_t WorldMapShown = 0;
void DarkenRect555(int, int, int, int) { plat::Trace("seam DarkenRect555"); }
void DarkenRect565(int, int, int, int) { plat::Trace("seam DarkenRect565"); }

// SEAM(info line): the box is not drawn yet.
void InfoLine() {
  static bool traced = (plat::Trace("seam InfoLine"), true);
  (void)traced;
}

// SEAM(shop): no shop panel is ever open; the confirm panel answers yes at once, so that the title and quit
// buttons and the overwrite of a saved game go on as the player asked.
#include "menu/shop.h"
#include "ui/window.h"
void ShopHandler(int32_t id, int32_t, int32_t, int32_t) { plat::Trace("seam ShopHandler %d", id); }
bool ShopPanelOpen() { return false; }
void ShowConfirmPanel(const char*, const char*, int32_t yesId, int32_t) {
  plat::Trace("seam ShowConfirmPanel %d", yesId);
  if (yesId >= 0) WindowCallback(yesId, 2, 0, 0);
}

// SEAM(world map): the window shows nothing and chooses no place; a right click closes it.
#include "field/loop.h"
WorldMapWindow::WorldMapWindow(Window* parent, int32_t windowId, int32_t wx, int32_t wy, int32_t map, int32_t icons)
    : Window(parent, windowId, wx, wy, WindowState::Hidden), mapBank(map), iconBank(icons) {}
void WorldMapWindow::ChoosePlace() { plat::Trace("seam WorldMapWindow::ChoosePlace"); }
void WorldMapWindow::OnRightClick() {
  state = WindowState::Hidden;
  WorldMapShown = 0;
  FieldPaused = 0;
}
