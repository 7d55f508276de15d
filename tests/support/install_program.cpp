// Every test program that links the whole game stands in for the game program: the lower layers reach the way
// out, the message pump, the minimised wait and the retry screen through the services the program installs,
// and the play reaches the battles and the menus through its hooks, so each such test program installs them
// before its tests run (the programs below the menus take tests/support/install_below.cpp instead).
#include "app/winmain.h"

namespace {

const bool g_installed = (InstallProgram(), true);

}  // namespace
