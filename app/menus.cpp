/*
 * Connects the menus to the field and the events through two hook tables, and adds the shop and
 * inn commands.
 */
#include "app/menus.h"

#include "event/menus.h"
#include "field/menus.h"
#include "menu/campmenu.h"
#include "menu/infoline.h"
#include "menu/savegame.h"
#include "menu/screens.h"
#include "menu/shop.h"

namespace {

// The insert-disc screen, answering the drive it found the disc in.
int32_t RequestDisc(int32_t discClass) {
  // The screen leaves its answer in FoundDiscDrive, so that is read only after the call.
  DiscRequest(discClass);
  return FoundDiscDrive;
}

}  // namespace

void InstallMenuHooks() {
  // The whole table is assigned: a member not named here goes back to its default.
  FieldMenus = {
      .buildCampMenu = BuildCampMenu,
      .fieldMenuHandler = FieldMenuHandler,
      .drawCampInfoText = DrawCampInfoText,
      .infoLine = InfoLine,
      .openSaveScreenModal = OpenSaveScreenModal,
      .loadWindowHidden = LoadWindowHidden,
      .discRequest = RequestDisc,
  };
  EventMenus = {
      .refreshPartyPortraits = RefreshPartyPortraits,
      .refreshFormationIcons = RefreshFormationIcons,
      .fillStatusList = FillStatusList,
  };
  RegisterShopCommands();
  RegisterInnCommands();
}
