/*
 * Turns the markdown of the layer map into one Layer per folder and finds the layer that owns a
 * path. ReadLayerMap cuts the text into lines, looks for the first table outside fenced blocks,
 * checks its titles, then splits each row into cells and each cell into backticked names and
 * leftover words. The helpers hand those pieces on as plain strings, and only the finished map is
 * kept. Any row that does not read ends the whole reading with a MapError, so a caller gets a
 * complete map or none.
 */
#include "tools/layercheck/layermap.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace layercheck {

namespace {

// The dashes that say "none". Spelled as bytes: narrow literals are not UTF-8 in this build.
const char* const kNone[] = {"-", "\xE2\x80\x94" /* em dash */, "\xE2\x80\x93" /* en dash */};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which the bytes of a UTF-8 dash can be where
  // char is signed; hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A table line: at most three spaces of indent, then '|'.
bool IsTableLine(const std::string& line) {
  size_t b = line.find_first_not_of(' ');
  return b != std::string::npos && b <= 3 && line[b] == '|';
}

bool IsFence(const std::string& line) {
  size_t b = line.find_first_not_of(' ');
  return b != std::string::npos && b <= 3 && (line.compare(b, 3, "```") == 0 || line.compare(b, 3, "~~~") == 0);
}

// The cells of a table line. A '|' inside backticks or escaped as "\|" does not end a cell (backticks count
// only when every one is closed on the line, so that an unclosed one is reported in its cell).
std::vector<std::string> Cells(const std::string& line) {
  std::string s = Trim(line);
  const bool spans = std::count(s.begin(), s.end(), '`') % 2 == 0;
  if (!s.empty() && s.front() == '|') s.erase(0, 1);
  // The outer bars go first, or they would add empty cells: "| a | b |" gives "a" and "b". A final
  // "\|" stays, since it is text of the last cell.
  if (!s.empty() && s.back() == '|' && (s.size() < 2 || s[s.size() - 2] != '\\')) s.pop_back();
  std::vector<std::string> cells;
  std::string cell;
  bool code = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Tested before the backtick and the bar, so an escaped bar is text inside a code span too.
    if (c == '\\' && i + 1 < s.size() && s[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (c == '`') {
      code = spans && !code;
      cell += c;
    } else if (c == '|' && !code) {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // No bar follows the last cell here, so it is added after the loop; even an empty line yields
  // one cell.
  cells.push_back(Trim(cell));
  return cells;
}

// Each cell needs a dash and may hold only dashes and colons: "|---|:-:|" passes, a cell of ":"
// alone does not.
bool IsSeparator(const std::string& line) {
  if (!IsTableLine(line)) return false;
  for (const std::string& cell : Cells(line)) {
    if (cell.empty() || cell.find_first_not_of(":-") != std::string::npos || cell.find('-') == std::string::npos)
      return false;
  }
  return true;
}

// Splits a cell into its backticked names and the text around them.
struct Split {
  std::vector<std::string> names;
  std::string rest;
  bool unclosed = false;
};
Split SplitCell(const std::string& cell) {
  Split out;
  size_t i = 0;
  while (i < cell.size()) {
    size_t open = cell.find('`', i);
    if (open == std::string::npos) {
      out.rest += cell.substr(i);
      break;
    }
    // The space stands in for the name, so the words on either side of it do not run together:
    // "x`a/`y" leaves "x y".
    out.rest += cell.substr(i, open - i) + ' ';
    size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) {
      // Text after the open backtick lands in neither names nor rest, so callers test this flag
      // before using the split.
      out.unclosed = true;
      break;
    }
    out.names.push_back(Trim(cell.substr(open + 1, close - open - 1)));
    i = close + 1;
  }
  return out;
}

// A folder as the map writes it: "a/" or "a/b/", relative, no "." or ".." parts.
bool IsFolder(const std::string& name) {
  if (name.size() < 2 || name.back() != '/' || name.front() == '/') return false;
  size_t start = 0;
  while (start < name.size()) {
    // The name is known to end with '/', so a slash is found each time. "a/b/" gives the parts "a"
    // and "b"; "a//" gives an empty part and is refused.
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    }
    start = slash + 1;
  }
  return true;
}

// Counts nesting, so "`a/` (x (y) z), `b/`" becomes "`a/` , `b/`". A ')' that closes nothing is
// kept and later refused as a stray word.
std::string RemoveRemarks(const std::string& text) {
  std::string out;
  int depth = 0;
  for (char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

// Only separators left between the folders of a may-include cell: commas, semicolons, "and".
bool OnlySeparators(const std::string& rest) {
  std::string word;
  // Runs one step past the end with a made-up space, so that a word ending the text is checked as
  // well.
  for (size_t i = 0; i <= rest.size(); ++i) {
    char c = i < rest.size() ? rest[i] : ' ';
    if (c == ' ' || c == '\t' || c == ',' || c == ';') {
      if (!word.empty() && Lower(word) != "and") return false;
      word.clear();
    } else {
      word += c;
    }
  }
  return true;
}

void ReadRule(const std::string& cell, int line, Layer* layer) {
  // Remarks go before the split, so a folder named inside parentheses does not become an include.
  Split split = SplitCell(RemoveRemarks(cell));
  if (split.unclosed) throw MapError(line, "unclosed backtick in the may-include cell");
  std::string rest = Trim(split.rest);
  if (split.names.empty()) {
    if (Lower(rest) == "anything") {
      layer->anything = true;
      return;
    }
    for (const char* none : kNone) {
      // The layer keeps its defaults: no includes and anything false. An empty cell matches no
      // dash and is an error.
      if (rest == none) return;
    }
    throw MapError(line,
                   "the may-include cell must be \"anything\", \"\xE2\x80\x94\" or folders in backticks, not \"" +
                       Trim(cell) + "\"");
  }
  if (!OnlySeparators(rest)) {
    throw MapError(line, "the may-include cell has words outside backticks: \"" + rest +
                             "\" (write every folder in backticks)");
  }
  for (const std::string& name : split.names) {
    if (!IsFolder(name)) throw MapError(line, "`" + name + "` is not a folder (write it as `name/`)");
    layer->includes.push_back(name);
  }
}

}  // namespace

const Layer* LayerMap::Owner(const std::string& path) const {
  const Layer* best = nullptr;
  for (const Layer& layer : layers) {
    // The folder's closing '/' keeps "a/" from matching "ab/x.h". For "a/b/c.h", "a/b/" wins over
    // "a/" in whichever order the rows stand. The result points into layers, so it is valid only
    // while that vector is unchanged.
    if (path.compare(0, layer.folder.size(), layer.folder) == 0 &&
        (best == nullptr || layer.folder.size() > best->folder.size())) {
      best = &layer;
    }
  }
  return best;
}

LayerMap ReadLayerMap(const std::string& markdown) {
  std::vector<std::string> lines;
  size_t start = 0;
  // With <=, an empty text still gives one line; at the end of the text start becomes size + 1,
  // which stops the loop.
  while (start <= markdown.size()) {
    size_t end = markdown.find('\n', start);
    if (end == std::string::npos) end = markdown.size();
    std::string line = markdown.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }

  // One past the last index means no table was found.
  size_t header = lines.size();
  bool fenced = false;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (IsFence(lines[i])) fenced = !fenced;
    if (!fenced && IsTableLine(lines[i]) && IsSeparator(lines[i + 1])) {
      header = i;
      break;
    }
  }
  if (header == lines.size()) throw MapError(0, "no layer map: the file has no table");
  int headerLine = static_cast<int>(header) + 1;
  std::vector<std::string> titles = Cells(lines[header]);
  // The count is tested first, so titles[2] exists. The middle title may be any text.
  if (titles.size() != 3 || Lower(titles[0]) != "folder" || Lower(titles[2]) != "may include") {
    throw MapError(headerLine,
                   "the first table is not the layer map (its columns are: folder | owns | may include)");
  }

  LayerMap map;
  std::set<std::string> seen;
  // Starts below the separator row; the first line that is no table line ends the map.
  for (size_t i = header + 2; i < lines.size() && IsTableLine(lines[i]); ++i) {
    int line = static_cast<int>(i) + 1;
    std::vector<std::string> cells = Cells(lines[i]);
    if (cells.size() != 3) {
      throw MapError(line, "the row has " + std::to_string(cells.size()) +
                               (cells.size() == 1 ? " cell" : " cells") + ", not 3");
    }
    Split folders = SplitCell(cells[0]);
    if (folders.unclosed) throw MapError(line, "unclosed backtick in the folder cell");
    if (folders.names.empty()) throw MapError(line, "the folder cell names no folder in backticks");
    Layer rule;
    rule.line = line;
    // The rule is read once, then copied for each folder of the row: "`a/`, `b/`" makes two layers
    // with the same includes and line.
    ReadRule(cells[2], line, &rule);
    for (const std::string& name : folders.names) {
      if (!IsFolder(name)) throw MapError(line, "`" + name + "` is not a folder (write it as `name/`)");
      // insert reports false for a name already present, whether from an earlier row or from this
      // same cell.
      if (!seen.insert(name).second) throw MapError(line, "`" + name + "` has a row already");
      Layer layer = rule;
      layer.folder = name;
      map.layers.push_back(layer);
    }
  }
  if (map.layers.empty()) throw MapError(headerLine, "the layer map has no rows");
  // Waits until seen holds every folder, because a row may include a folder whose own row comes
  // further down.
  for (const Layer& layer : map.layers) {
    for (const std::string& name : layer.includes) {
      if (!seen.count(name)) throw MapError(layer.line, "`" + name + "` is no folder of the map");
    }
  }
  return map;
}

}  // namespace layercheck
