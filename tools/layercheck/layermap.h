// The layer map: which folder may include which, read from the first table of a markdown file.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace layercheck {

// One folder of the map and what it may include besides itself.
struct Layer {
  std::string folder;                 // "battle/scripts/": a path relative to the root, ending with '/'
  bool anything = false;              // the rule says "anything"
  std::vector<std::string> includes;  // the other folders it may include (folders of the map)
  int line = 0;                       // the table row, for messages
};

class LayerMap {
 public:
  std::vector<Layer> layers;

  // The folder that owns a root-relative path (the longest folder that is a prefix of it), or null.
  const Layer* Owner(const std::string& path) const;
};

// A table that is missing or does not read; `line` is 0 when no line is to blame.
struct MapError : std::runtime_error {
  int line;
  MapError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
};

// Reads the map from the first table of the markdown text (outside fenced code blocks). Its columns are
// folder, owns, may include. The folder cell names one or more folders in backticks (each gets the row's
// rule; other words in the cell are remarks). The may-include cell is "anything", "—" (none), or folders in
// backticks separated by commas or "and"; remarks in parentheses are ignored, any other word is an error.
// Every folder named in a may-include cell must be a folder of the table, and no folder has two rows.
LayerMap ReadLayerMap(const std::string& markdown);

}  // namespace layercheck
