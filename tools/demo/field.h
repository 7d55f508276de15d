// The demo's field data: the zones of a new game and of the saved game, the first field map with its tile set,
// and the character graphics of the people on it.
#pragma once
#include <string>
#include <vector>

#include "tools/writers/archive.h"

// Adds the character graphics to the items of data archive 1, writes the zone files (data archive 6) and the
// field map (data archive 2) into the program folder and the map's tile set into the disc's "maps" folder;
// false when it cannot write them.
bool WriteDemoField(const std::string& programFolder, const std::string& discFolder,
                    std::vector<writers::ArchiveItem>* characters);
