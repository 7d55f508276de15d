// The demo's saved games, written by the save-slot writer.
#pragma once
#include <cstdint>
#include <string>

// Writes the demo's slots into the program folder's "save" folder, for master tables with that many treasure
// boxes; false when it cannot.
bool WriteDemoSaves(const std::string& programFolder, uint32_t boxes);
