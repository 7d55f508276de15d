// vykdata's commands and what they share. Each command takes the arguments after its name; main checks their
// count against the command table (tools/vykdata/main.cpp), which also holds every usage line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tools/exit_status.h"

// Writes "vykdata: MESSAGE" as one line on standard error and returns code.
int VykdataFail(int code, const std::string& message);
// Writes the command's usage line ("vykdata: usage: vykdata NAME ARGUMENTS") and returns kToolUsageError.
int VykdataUsage(const char* command);
// The path of a file to write, made absolute against the current directory: a command that moves into a
// program folder takes it first, so that a relative name still means the caller's folder.
std::string VykdataOutputPath(const std::string& path);
// The whole of a host file (an inspector reads the archives and files it is given as they are); false when it
// cannot be read.
bool VykdataReadFile(const std::string& path, std::vector<uint8_t>* out);
// The entry of a folder whose name matches ignoring case (a disc's names keep the case they were made in);
// folder/name when none does.
std::string VykdataFindIgnoringCase(const std::string& folder, const std::string& name);

// Enters the program folder DIR for the game's loaders (folder.cpp): a headless display of that pixel format
// whose back buffer is black, fresh sprite slots and the work block. From then on a loader that gives up on a
// broken or missing file ends the command with "COMMAND: WHAT: the game's reason" and kToolFailed. 0, or the
// code after the error line when DIR is not a folder.
int VykdataEnterFolder(const std::string& command, const std::string& dir, const plat::PixelMasks& masks);
// Names what the loaders do next (an operation, a file), for that error line.
void VykdataLoading(const std::string& what);

// Bytes (unscramble.cpp, archives.cpp): the plain bytes of a scrambled file; a data archive's index, an
// entry unpacked, an archive packed from files; an ARJ file's first member.
int VykdataUnscramble(int argc, char** argv);
int VykdataArchive(int argc, char** argv);
int VykdataUnpack(int argc, char** argv);
int VykdataPack(int argc, char** argv);
int VykdataUnarj(int argc, char** argv);

// Game data (tables.cpp, saves.cpp): the master tables' rows; a saved game's check and header.
int VykdataTables(int argc, char** argv);
int VykdataWorldCells(int argc, char** argv);
int VykdataSave(int argc, char** argv);

// Pictures (sprites.cpp, tiles.cpp, text.cpp, window.cpp, message.cpp, widgets.cpp, draw.cpp), each written
// as PNG.
int VykdataSprite(int argc, char** argv);
int VykdataCursor(int argc, char** argv);
int VykdataPalette(int argc, char** argv);
int VykdataTiles(int argc, char** argv);
int VykdataShadow(int argc, char** argv);
int VykdataText(int argc, char** argv);
int VykdataWindow(int argc, char** argv);
int VykdataMessage(int argc, char** argv);
int VykdataWidgets(int argc, char** argv);
int VykdataDraw(int argc, char** argv);

// The field (field.cpp): a field map's ground with what it places marked, a character's named animations.
int VykdataMap(int argc, char** argv);
int VykdataChars(int argc, char** argv);
// The field map NAME (any case) of data archives 2 to 4 in DIR, unscrambled and checked: 0, or kToolFailed
// with why it is missing or broken.
struct MapFileView;
int VykdataLoadMap(const std::string& dir, const std::string& name, std::vector<uint8_t>* image, MapFileView* view,
                   std::string* entry, int* archive, std::string* why);
// The events (events.cpp): a field map's events, their conditions and commands by name.
int VykdataEvents(int argc, char** argv);
// A battle's set-up (battle.cpp): the ground, the grid and the units placed, as PNG.
int VykdataBattle(int argc, char** argv);
