// What the events need of the menus, which stand above them: the refreshes of the camp menu after a party
// command changed the party (the member tabs and their portraits, the formation buttons' portraits, the status
// screen's lists). The program installs them (app/menus.h); a program without the menus (the field's and the
// events' own tests) keeps the defaults, which do nothing: there is no camp menu to refresh.
#pragma once

struct EventMenuHooks {
  void (*refreshPartyPortraits)() = [] {};
  void (*refreshFormationIcons)() = [] {};
  void (*fillStatusList)() = [] {};
};
extern EventMenuHooks EventMenus;
