// vykdata window: the window skin as the game draws it (arguments after the subcommand's name).
#pragma once

int VykdataWindow(int argc, char** argv);
