// The test programs of the rooms below the menus (the battle's, the field's and the events') stand in for the
// game program, which they do not link: the way out ends the process with its status (0 when the player left,
// 1 after an error), and the message pump takes the window's events as they come, so that a test's script
// never piles them up. The other services keep the stand-ins of base/program.h; the hooks into the battle and
// the menus stay empty (a test that needs one puts its own there), so the battle draws no info line and the
// field builds no camp menu (the menus do both in the game).
#include "base/program.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

[[noreturn]] void EndWithStatus(int status) { plat::ExitProcess(status); }

int TakeEvents() {
  plat::Event e;
  while (plat::TakeEvent(&e)) {
    if (e.type == plat::EventType::Quit) QuitProgram();
    plat::DefaultEventHandling(e);
  }
  return 0;
}

const bool g_installed =
    (InstallProgramHooks({EndWithStatus, nullptr, TakeEvents, nullptr, nullptr, nullptr, nullptr}), true);

}  // namespace
