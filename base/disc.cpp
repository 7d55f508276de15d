/*
 * Finds the game disc by probing for a marker file on the drives that InitDriveTable recorded as
 * CD-ROMs, so that table must be filled before DiscLocator searches it.
 */
#include "base/disc.h"

#include <cstdio>

#include "base/files.h"
#include "platform/drives.h"

DriveTable Drives;
std::string DiscRoot;

void InitDriveTable(DriveTable* table) {
  for (int i = 0; i < 26; ++i) table->types[i] = plat::GetDriveType(static_cast<char>('a' + i));
  table->found = -1;
}

namespace {
bool MarkerExists(int drive, int disc) {
  char path[32];
  std::snprintf(path, sizeof path, "%c:\\vyk_win.cd%d", 'a' + drive, disc);
  // FileExists answers false without the retry screen, so a drive lacking the marker is simply
  // passed over.
  return FileExists(path);
}
}  // namespace

int32_t DiscLocator(DriveTable* table, int32_t discClass) {
  table->found = -1;
  for (int drive = 0; drive < 26; ++drive) {
    if (table->types[drive] != plat::kDriveCdrom) continue;
    if (discClass >= 0 && discClass <= 2) {
      // Classes count from 0 but markers from 1: class 2 on drive index 3 probes d:\vyk_win.cd3.
      if (MarkerExists(drive, discClass + 1)) {
        table->found = drive;
        break;
      }
    } else if (discClass == -1) {
      for (int disc = 1; disc <= 3; ++disc) {
        if (MarkerExists(drive, disc)) {
          table->found = drive;
          break;
        }
      }
    }
  }
  if (table->found >= 0) {
    char root[4] = {static_cast<char>('a' + table->found), ':', '\\', 0};
    DiscRoot = root;
  }
  return table->found;
}
