// The battle's test program stands in for the game program below the play, which it does not link: the way out
// ends the process with its status (0 when the player left, 1 after an error), and the message pump takes the
// window's events as they come, so that a test's script never piles them up. The other services keep the
// stand-ins of base/program.h, and the battle draws no info line (the menus draw it in the game).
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
