// vykdata's tile-set and shadow renders (arguments after the subcommand's name).
#pragma once

int VykdataTiles(int argc, char** argv);
int VykdataShadow(int argc, char** argv);
