// layercheck: holds every source file to the layer map (the first table of docs/architecture.md), keeps the
// multimedia libraries' headers inside platform/, and keeps game code off the C library's files, environment,
// clock and exit.
//
//   layercheck DOCS.md ROOT
//
// Prints each finding as PATH:LINE: MESSAGE (PATH relative to ROOT), then one summary line. Exit code 0 when
// nothing was found, 1 when something was, 2 when the map is missing or does not read, or a file cannot be
// read. Walks ROOT for .h, .hpp, .cpp, .cc and .inc files, leaving out hidden folders (.git among them),
// build*/ at the top, any folder holding a CMakeCache.txt (a build tree) and any folder below ROOT holding a
// file named .layercheck-skip (trees with a map of their own, such as the checker's test fixtures).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/layercheck/checks.h"
#include "tools/layercheck/layermap.h"

namespace fs = std::filesystem;

namespace {

bool ReadText(const fs::path& path, std::string* text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  if (file.bad()) return false;
  *text = buffer.str();
  return true;
}

bool IsSource(const fs::path& path) {
  std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inc";
}

bool Skipped(const fs::path& dir, bool top) {
  std::string name = dir.filename().string();
  if (name.empty() || name[0] == '.') return true;
  if (top && name.compare(0, 5, "build") == 0) return true;
  return fs::exists(dir / "CMakeCache.txt") || fs::exists(dir / ".layercheck-skip");
}

std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: layercheck DOCS.md ROOT\n";
    return 2;
  }
  const std::string docsName = argv[1];
  const std::string rootName = argv[2];
  try {
    std::string docs;
    if (!ReadText(docsName, &docs) || fs::is_directory(docsName)) {
      std::cerr << "layercheck: cannot read " << docsName << "\n";
      return 2;
    }
    layercheck::LayerMap map;
    try {
      map = layercheck::ReadLayerMap(docs);
    } catch (const layercheck::MapError& e) {
      std::cerr << "layercheck: " << docsName << (e.line > 0 ? ":" + std::to_string(e.line) : "") << ": "
                << e.what() << "\n";
      return 2;
    }
    const fs::path root(rootName);
    if (!fs::is_directory(root)) {
      std::cerr << "layercheck: " << rootName << " is not a folder\n";
      return 2;
    }

    std::vector<std::string> files;
    const std::string prefix = root.string();
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory()) {
        if (Skipped(it->path(), it.depth() == 0)) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || !IsSource(it->path())) continue;
      std::string rel = it->path().generic_string().substr(prefix.size());
      rel.erase(0, rel.find_first_not_of('/'));
      files.push_back(rel);
    }
    std::sort(files.begin(), files.end());

    size_t findings = 0;
    std::string out;
    for (const std::string& rel : files) {
      std::string text;
      if (!ReadText(root / rel, &text)) {
        std::cerr << "layercheck: cannot read " << (root / rel).string() << "\n";
        return 2;
      }
      for (const layercheck::Finding& f : layercheck::CheckFile(rel, text, map)) {
        out += rel + ":" + std::to_string(f.line) + ": " + f.message + "\n";
        ++findings;
      }
    }
    std::cout << out << "layercheck: " << Count(files.size(), "file") << ", " << Count(findings, "finding")
              << "\n";
    return findings > 0 ? 1 : 0;
  } catch (const fs::filesystem_error& e) {
    std::cerr << "layercheck: " << e.what() << "\n";
    return 2;
  }
}
