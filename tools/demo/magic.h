// The demo's spells: the magic table (one row for each magic index, as the battle finds a spell's script by its
// row), the effects every spell shows and the movies of the movie spells.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/master_tables.h"

// The 49 rows, each coded by its effect name ("EFIRE1" .. "EDARK7"); spell n of a school needs INT 2n.
std::vector<writers::MagicRow> DemoMagicRows();
// The effect definitions and object sprites of data archive 5 that the spells show, each in its school's look
// (the light's "ELIGHT1" is the field's light, already in the archive).
std::vector<writers::ArchiveItem> DemoMagicEffects();

// A spell that plays a movie in place of effects: its code (the movie is "Objs\CODE.avi" in the program
// folder) and its school's colour, 0xRRGGBB.
struct DemoSpellMovie {
  std::string code;
  uint32_t colour;
};
std::vector<DemoSpellMovie> DemoSpellMovies();
