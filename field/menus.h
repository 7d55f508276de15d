// What the field needs of the menus, which stand above it: the camp menu built on every map entry, the
// callback of the field's window tree (the field root's reports and the camp menu's controls), the status
// window's info texts and the info line drawn over each frame, the save window reopened after a save, whether
// the load window has closed, and the insert-disc screen of a zone on another disc. The program installs them
// (app/menus.h); a program without the menus (the field's and the events' own tests) keeps the defaults, and the
// field runs without a camp menu: no window callback, nothing drawn over the frame, no load window to wait for,
// no disc asked for (the zone keeps the drive it has).
#pragma once
#include <cstdint>

#include "ui/window.h"

struct FieldMenuHooks {
  void (*buildCampMenu)() = [] {};
  WindowCallbackFn fieldMenuHandler = nullptr;
  void (*drawCampInfoText)() = [] {};
  void (*infoLine)() = [] {};
  void (*openSaveScreenModal)() = [] {};
  // The camp menu's load window is hidden (or was never built): a saved game it chose may now be entered.
  bool (*loadWindowHidden)() = [] { return true; };
  // Returns once the disc of the class (0..2, -1 for any) is found; answers the drive it was found in (null: the
  // zone keeps its drive).
  int32_t (*discRequest)(int32_t discClass) = nullptr;
};
extern FieldMenuHooks FieldMenus;
