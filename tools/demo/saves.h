// The demo's saved games, written by the save-slot writer.
#pragma once
#include <string>

// Writes the demo's slots into the program folder's "save" folder; false when it cannot.
bool WriteDemoSaves(const std::string& programFolder);
