// The character graphics table: the player's and the people's graphics of the current field map, one entry per
// character file "%s._ch" (gfx/charfile.h).
#pragma once
#include <cstdint>

#include "gfx/charfile.h"

inline constexpr int kCharBaseSize = 32;

struct CharBaseEntry : CharGraphics {
  char name[kCharNameSize];  // as the entry was asked for (NUL-terminated)
};

struct CharBaseTable {
  CharBaseEntry entries[kCharBaseSize];
  int32_t count;
};
extern CharBaseTable CharBase;

void ClearCharBase();
// The entry loaded under the name (compared exactly, letter case included), else a new one; the 33rd name of a
// map is the fatal error "Not Enough CharBase". A shadow style of the current map other than 0 builds the
// bank's shadows.
int32_t LoadCharFile(const char* name);
// The first row whose name equals the name, or -1.
int32_t FindCharAnimation(int32_t entry, const char* name);
// The row an actor runs for a fixed animation name: FindCharAnimation's, or row 0 when the file lacks the name.
int32_t CharAnimationRow(int32_t entry, const char* name);
