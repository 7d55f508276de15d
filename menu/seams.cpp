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

// SEAM(status page): the info area is not drawn yet.
#include "menu/campmenu.h"
void DrawCampInfoText() {
  static bool traced = (plat::Trace("seam DrawCampInfoText"), true);
  (void)traced;
}

// SEAM(info line): the box is not drawn yet.
void InfoLine() {
  static bool traced = (plat::Trace("seam InfoLine"), true);
  (void)traced;
}

// SEAM(status page): the status window's values, lists and info area are not filled yet; the shown member
// is found, everything else is a trace line.
#include "data/mapstate.h"
#include "data/roster.h"
#include "menu/statuspage.h"
int32_t SelectedMember = 0;
int32_t InfoSlot = -1;
int32_t CompareKind = -1;
uint8_t StatusListIsMagic = 1;
uint8_t SortCandidates = 0;
const char* WeaponInfoName = nullptr;
const char* CandidateName = nullptr;
const char* AbilityName = nullptr;
const char* AbilityDescription = nullptr;
int32_t CurrentStatusMember() {
  if (SelectedMember < 0 || SelectedMember > 3 || MapState.partySlots[SelectedMember][0] == 0) return -1;
  char id[13] = {};
  for (int i = 0; i < 12; ++i) id[i] = MapState.partySlots[SelectedMember][i];
  return FindRosterIndex(id);
}
void FillStatusList() { plat::Trace("seam FillStatusList"); }
void RefreshStatusPage() { plat::Trace("seam RefreshStatusPage"); }
void ClearInfoValues() { plat::Trace("seam ClearInfoValues"); }
void SelectComparePage(int32_t member, int32_t slot) { plat::Trace("seam SelectComparePage %d %d", member, slot); }
void SelectInfoWeapon(const char*, uint32_t) { plat::Trace("seam SelectInfoWeapon"); }
void SelectInfoItem(const char*, int32_t) { plat::Trace("seam SelectInfoItem"); }
void SelectInfoAbility(const char*) { plat::Trace("seam SelectInfoAbility"); }
int32_t StatusListEntry(int32_t) { return -1; }
void EquipFromList(int32_t row) { plat::Trace("seam EquipFromList %d", row); }
void UnequipSlot(int32_t slot) { plat::Trace("seam UnequipSlot %d", slot); }
void MagicRowText(int32_t, int32_t, int32_t, const char*) {}
void ItemRowText(int32_t, int32_t, int32_t, const char*) {}

// SEAM(field items): the items list stays empty and no picker opens.
#include "menu/fielditems.h"
void FillItemList() { plat::Trace("seam FillItemList"); }
const char* ItemRowDescription(int32_t) { return nullptr; }
void OpenItemTargetPicker(int32_t row) { plat::Trace("seam OpenItemTargetPicker %d", row); }
void OpenMagicTargetPicker(int32_t row) { plat::Trace("seam OpenMagicTargetPicker %d", row); }
void UseFieldItem(int32_t position, int32_t, int32_t) { plat::Trace("seam UseFieldItem %d", position); }
void CastFieldMagic(int32_t position, int32_t, int32_t) { plat::Trace("seam CastFieldMagic %d", position); }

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
