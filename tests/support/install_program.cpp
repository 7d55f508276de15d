// Every test program stands in for the game program: the lower layers reach the way out, the message pump,
// the minimised wait and the retry screen through the services the program installs, so each test program
// installs them before its tests run.
#include "app/winmain.h"

namespace {

const bool g_installed = (InstallProgram(), true);

}  // namespace
