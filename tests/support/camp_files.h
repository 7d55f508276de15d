// The pictures of the camp menu for the tests that enter a field map or build the menu: every library the menu
// loads from data archive 0 (with the shop's and the yes/no panel's), each sprite a box of palette colour 1 (the
// main menu's panel 120 x 200, the others 8 x 8), and a direct-colour portrait for each character id given.
#pragma once
#include <cctype>
#include <string>
#include <vector>

#include "tests/support/sprite_images.h"
#include "tools/writers/archive.h"
#include "tools/writers/sprites.h"

namespace vyktest {

inline std::vector<writers::ArchiveItem> CampMenuFiles(const std::vector<std::string>& portraits) {
  std::vector<writers::SpriteImage> boxes(28, Box(8, 8, 1));
  std::vector<writers::SpriteImage> menu = boxes;
  menu[0] = Box(120, 200, 1);
  std::array<writers::Rgb6, 256> colours{};
  colours[1] = {40, 40, 40};
  const std::vector<uint8_t> palette = writers::WritePaletteFile(colours);
  std::vector<writers::ArchiveItem> items;
  for (const char* name : {"menu", "status", "itemp", "sysm", "arrange", "worldmap", "mapicon", "charname", "icon",
                           "btlhelp", "schar", "shop", "ynp"}) {
    items.emplace_back(std::string(name) + "._sp",
                       writers::WriteSpriteFile(std::string(name) == "menu" ? menu : boxes, 1));
    items.emplace_back(std::string(name) + "._pa", palette);
  }
  for (std::string id : portraits) {
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    items.emplace_back("s" + id + "._sp", writers::WriteSpriteFile({Box(8, 8, 0x7FFF)}, 2));
  }
  return items;
}

}  // namespace vyktest
