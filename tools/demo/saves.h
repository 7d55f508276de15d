// The demo's saved games, written by the save-slot writer.
#pragma once
#include <cstdint>
#include <string>

#include "tools/writers/master_tables.h"

// Writes the demo's slots into the program folder's "save" folder, for the demo's master tables; false when it
// cannot.
bool WriteDemoSaves(const std::string& programFolder, const writers::ItemMaster& items,
                    const writers::AttackMaster& attacks);
