// The demo town's map objects: a locked door, a treasure box holding the master key, a sign and a light post.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/field_map.h"
#include "tools/writers/master_tables.h"

// The town's four objects, for the map.
std::vector<writers::MapObject> DemoThings();
// The frame an object of DemoThings() shows when the town is entered (what a saved game of the town stores).
int32_t DemoThingFrame(const writers::MapObject& object);
// Adds the sign and box sprite libraries to archive 0's items and the key and the box to the master tables,
// and writes data archive 5 (the door, the light's effect and part) and the light's sound into the program
// folder; false when it cannot write them.
bool WriteDemoThings(const std::string& programFolder, std::vector<writers::ArchiveItem>* archive0,
                     writers::ItemMaster* items);
