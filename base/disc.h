// The game-disc locator: which CD-ROM drive holds which of the three discs.
#pragma once
#include <cstdint>
#include <string>

struct DriveTable {
  uint32_t types[26] = {};
  int32_t found = -1;
};
extern DriveTable Drives;
// "%c:\" of the drive found last; empty until a disc was found, kept when a later search fails.
extern std::string DiscRoot;

// Fills the table once, at program start.
void InitDriveTable(DriveTable* table);
// The index of the drive found (0 = a:), or -1. Class 0..2 asks for disc 1..3, -1 for any disc.
int32_t DiscLocator(DriveTable* table, int32_t discClass);
