// vykdata's subcommands kept in files of their own, and the error line they all share.
#pragma once
#include <string>

#include "tools/exit_status.h"

// Writes "vykdata: MESSAGE" as one line on standard error and returns code.
int VykFail(int code, const std::string& message);

// The data archives and the ARJ tile sets (tools/vykdata/archives.cpp).
int VykListArchive(int argc, char** argv);
int VykArchiveEntry(int argc, char** argv);
int VykArjMember(int argc, char** argv);
int VykPackArchive(int argc, char** argv);

// The master tables (tools/vykdata/tables.cpp): vykdata tables DIR lists the rows of DIR's two tables.
int TablesCommand(int argc, char** argv);

// vykdata widgets OUT.png [555|565]: a sample of each list, panel, picture, animation and gauge widget
// (tools/vykdata/widgets.cpp).
int VykdataWidgets(int argc, char** argv);
// Saved games (tools/vykdata/saves.cpp): vykdata save DIR N checks slot N of the program folder DIR.
int SaveCommand(int argc, char** argv);
