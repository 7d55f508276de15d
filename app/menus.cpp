#include "app/menus.h"

#include "event/commands.h"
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
  DiscRequest(discClass);
  return FoundDiscDrive;
}

constexpr int32_t kFirstShopCommand = 301, kOpenShopCommand = 308;
constexpr int32_t kFirstInnCommand = 351, kRunInnCommand = 358;

}  // namespace

void InstallMenuHooks() {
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
  for (int32_t op = kFirstShopCommand; op < kOpenShopCommand; ++op) RegisterEventCommand(op, RunShopCommand);
  RegisterEventCommand(kOpenShopCommand, RunOpenShop);
  for (int32_t op = kFirstInnCommand; op < kRunInnCommand; ++op) RegisterEventCommand(op, RunInnCommand);
  RegisterEventCommand(kRunInnCommand, RunInn);
}
