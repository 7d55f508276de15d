// The three checks of one source file: the layer map, the multimedia libraries' headers, and the C library
// calls that go around the platform.
#pragma once
#include <string>
#include <vector>

#include "tools/layercheck/layermap.h"

namespace layercheck {

struct Finding {
  int line = 0;
  std::string message;
};

// The folders of game code (the game's layers and the program's top). In these, the C library's files,
// environment, clock and exit are refused: the platform offers them. Everything else (platform/, setup/,
// tools/, tests/, bench/, fuzz/) may call them.
extern const char* const kGameFolders[];

// The folders that may include the multimedia libraries' headers: the platform and its own tests.
extern const char* const kPlatformFolders[];

// Checks one file; `path` is relative to the source root, with '/' separators. Findings are in line order.
std::vector<Finding> CheckFile(const std::string& path, const std::string& text, const LayerMap& map);

}  // namespace layercheck
