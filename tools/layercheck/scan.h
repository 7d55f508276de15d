// What the checker reads from a source file: its includes and its calls, with comments, string literals and
// character literals left out.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace layercheck {

struct Include {
  int line = 0;
  char open = '"';   // '"' or '<'
  std::string path;  // as written between the delimiters
};

struct Call {
  int line = 0;
  std::string name;  // as written: "fopen", "std::fopen" or "::fopen"
};

struct Scan {
  std::vector<Include> includes;
  std::vector<Call> calls;
};

// Reads the `#include` directives (outside comments) and the calls of the given functions: a name followed by
// '(' that is neither a member (`x.time(`, `p->exit(`) nor qualified by a namespace or class other than std
// (`plat::exit(`); `std::name(` and `::name(` are calls of the C library's function.
Scan ScanSource(const std::string& text, const std::set<std::string>& functions);

}  // namespace layercheck
