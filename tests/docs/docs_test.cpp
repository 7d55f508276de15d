// The docs hold to the tree: every repository path that README.md, docs/*.md and tools/writers/README.md name
// exists, in backticks or in their prose, and the lists they keep by hand (the fuzz targets, the writers, the
// inspector's commands) are the tree's own.
//
// A backticked word is taken for a repository path when it is made of path characters only and either has a
// slash and starts with a top-level entry of the repository (or ends in a source extension), or is a bare file
// name with a source extension (then a file of that name must exist somewhere in the tree). Build outputs
// (build/..., build*/), placeholders (OUT/install, fuzz/NAME_fuzz.cpp), host paths (/tmp, ~/.config) and
// quoted or escaped names are not paths of the repository and are left alone; fenced code blocks are not read.
// In the prose (outside backticks) a word is a path when it has a slash and starts with a top-level entry of the
// repository (`tests/replay`, `platform/sdl/sdl_backend.cpp:82`, a link's target); the same exclusions hold, and
// a line number after the path, a trailing "'s" and the punctuation around it are not part of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = VYK_SOURCE_DIR;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The documents the check reads, as paths relative to the repository.
std::vector<std::string> Documents() {
  std::vector<std::string> docs = {"README.md", "tools/writers/README.md"};
  for (const auto& entry : fs::directory_iterator(kRoot / "docs")) {
    if (entry.path().extension() == ".md") docs.push_back("docs/" + entry.path().filename().string());
  }
  std::sort(docs.begin(), docs.end());
  return docs;
}

struct Span {
  int line;
  std::string text;
};

// A Markdown text with its fenced blocks emptied, its line breaks kept.
std::string WithoutFences(const std::string& markdown) {
  std::string text;
  std::istringstream lines(markdown);
  std::string line;
  bool fenced = false;
  while (std::getline(lines, line)) {
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    text += fenced || line.rfind("```", 0) == 0 ? std::string() : line;
    text += '\n';
  }
  return text;
}

// The backticked spans of a Markdown text outside its fenced blocks (a span may run over a line break).
std::vector<Span> Spans(const std::string& markdown) {
  const std::string text = WithoutFences(markdown);
  std::vector<Span> spans;
  int lineNo = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++lineNo;
    if (text[i] != '`') continue;
    const size_t end = text.find('`', i + 1);
    if (end == std::string::npos) break;
    spans.push_back({lineNo, text.substr(i + 1, end - i - 1)});
    lineNo += static_cast<int>(std::count(text.begin() + i, text.begin() + end, '\n'));
    i = end;
  }
  return spans;
}

// The text outside fenced blocks and backticked spans, its line breaks kept (the spans become blanks).
std::string Prose(const std::string& markdown) {
  std::string out = WithoutFences(markdown);
  bool span = false;
  for (char& c : out) {
    if (c == '`') span = !span;
    if ((span || c == '`') && c != '\n') c = ' ';
  }
  return out;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool HasSourceExtension(const std::string& word) {
  static const char* const kExtensions[] = {".h", ".cpp", ".md", ".sh", ".cmake", ".txt"};
  for (const char* ext : kExtensions) {
    const std::string e = ext;
    if (word.size() > e.size() && word.compare(word.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

// Every file name of the tree, outside the build trees and the repository's own folder.
const std::set<std::string>& TreeFileNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory() && (name == ".git" || (it.depth() == 0 && name.rfind("build", 0) == 0))) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) out.insert(name);
    }
    return out;
  }();
  return names;
}

// True when a glob's last part ("*_fuzz.cpp") matches an entry of its folder.
bool GlobMatches(const fs::path& folder, const std::string& pattern) {
  std::string re;
  for (char c : pattern) re += c == '*' ? std::string(".*") : c == '.' ? std::string("\\.") : std::string(1, c);
  const std::regex rx(re);
  if (!fs::is_directory(folder)) return false;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (std::regex_match(entry.path().filename().string(), rx)) return true;
  }
  return false;
}

// True when a part of the word is a placeholder of a usage line (fuzz/NAME_fuzz.cpp, OUT/install).
bool IsPlaceholder(const std::string& word) {
  static const std::set<std::string> kPlaceholders = {"NAME", "FILE", "DIR", "OUT", "PATH", "FOLDER", "DEST"};
  std::string part;
  for (size_t i = 0; i <= word.size(); ++i) {
    if (i == word.size() || std::string("/_.-").find(word[i]) != std::string::npos) {
      if (kPlaceholders.count(part)) return true;
      part.clear();
    } else {
      part += word[i];
    }
  }
  return false;
}

// The word as a repository path, or "" when it is not one (see the top of this file).
std::string RepositoryPath(std::string word) {
  while (!word.empty() && word.front() == '(') word.erase(0, 1);
  while (!word.empty() && std::string(",;:.)").find(word.back()) != std::string::npos) word.pop_back();
  if (word.rfind("./", 0) == 0) word.erase(0, 2);
  if (word.empty() || word.rfind("..", 0) == 0 || word.front() == '/') return "";
  for (char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("_./*-").find(c) == std::string::npos)
      return "";
  }
  if (word.rfind("build", 0) == 0 || IsPlaceholder(word)) return "";
  const size_t slash = word.find('/');
  if (slash == std::string::npos) return HasSourceExtension(word) ? word : "";
  if (fs::exists(kRoot / word.substr(0, slash)) || HasSourceExtension(word)) return word;
  return "";
}

// The prose word as a repository path, or "" when it is not one (see the top of this file).
std::string ProsePath(std::string word) {
  const size_t link = word.find("](");
  if (link != std::string::npos) word.erase(0, link + 2);
  while (!word.empty() && std::string("([*_\"'").find(word.front()) != std::string::npos) word.erase(0, 1);
  const size_t colon = word.find(':');
  if (colon != std::string::npos) word.erase(colon);
  while (!word.empty() && std::string(",;.)]*_\"'").find(word.back()) != std::string::npos) word.pop_back();
  if (word.size() > 2 && word.compare(word.size() - 2, 2, "'s") == 0) word.erase(word.size() - 2);
  const size_t slash = word.find('/');
  if (slash == std::string::npos || slash == 0 || !fs::exists(kRoot / word.substr(0, slash))) return "";
  return RepositoryPath(word);
}

// True when the repository has the path (a file, a folder, or for a bare name a file of that name anywhere).
bool PathExists(const std::string& path) {
  const std::string trimmed = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  if (trimmed.find('/') == std::string::npos && trimmed.find('*') == std::string::npos) {
    return fs::exists(kRoot / trimmed) || TreeFileNames().count(trimmed) != 0;
  }
  if (trimmed.find('*') != std::string::npos) {
    const fs::path p = kRoot / trimmed;
    return GlobMatches(p.parent_path(), p.filename().string());
  }
  return fs::exists(kRoot / trimmed);
}

// "LINE: PATH" for every backticked repository path of the text that the tree does not have.
std::vector<std::string> MissingPaths(const std::string& markdown) {
  std::vector<std::string> missing;
  for (const Span& span : Spans(markdown)) {
    for (const std::string& word : Words(span.text)) {
      const std::string path = RepositoryPath(word);
      if (!path.empty() && !PathExists(path)) missing.push_back(std::to_string(span.line) + ": " + path);
    }
  }
  std::istringstream lines(Prose(markdown));
  int lineNo = 0;
  for (std::string line; std::getline(lines, line);) {
    ++lineNo;
    for (const std::string& word : Words(line)) {
      const std::string path = ProsePath(word);
      if (!path.empty() && !PathExists(path)) missing.push_back(std::to_string(lineNo) + ": " + path);
    }
  }
  std::stable_sort(missing.begin(), missing.end(),
                   [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  return missing;
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += "\n  " + s;
  return out;
}

// What one set has that the other lacks, as lines for a failure message.
std::vector<std::string> Differences(const std::set<std::string>& docs, const std::set<std::string>& tree) {
  std::vector<std::string> out;
  for (const std::string& s : docs) {
    if (!tree.count(s)) out.push_back("named by the docs, not in the tree: " + s);
  }
  for (const std::string& s : tree) {
    if (!docs.count(s)) out.push_back("in the tree, not in the docs: " + s);
  }
  return out;
}

std::set<std::string> FilesOf(const std::string& folder, const std::regex& name, int group) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(kRoot / folder)) {
    std::smatch m;
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, m, name)) out.insert(m[group]);
  }
  return out;
}

TEST(DocsTest, EveryPathTheDocsNameExists) {
  for (const std::string& doc : Documents()) {
    EXPECT_EQ(Join(MissingPaths(Slurp(kRoot / doc))), "") << doc << " names paths the repository does not have";
  }
}

// The rule on a text of its own: what it takes for a path, and what it leaves alone.
TEST(DocsTest, ThePathRuleFindsWrongPathsAndLeavesProseAlone) {
  const std::string text =
      "The `base/files.h` layer, `base/nosuch.h`, `tool/writers/bytes.h`, `platform/*.h`, `fuzz/*_nothing.cpp`,\n"
      "`docs/`, `.ci/run` and `./run`; `golden.h` and `nosuch_anywhere.cpp`; not `vykran/registry`, "
      "`OUT/install`,\n"
      "`build/release/tests/test_gfx`, `build*/`, `/tmp/x.h`, `~/.config`, `\"a/b.h\"`, `objs\\\\x.sef` or\n"
      "`FILE.avi`, `fuzz/NAME_fuzz.cpp`. A span may run over a line: `cmake --build build/release\n--target "
      "docs/missing.md`.\n"
      "```\nfenced/not_read.h\n`fenced/not_read_either.h`\n```\n";
  const std::vector<std::string> want = {"1: base/nosuch.h", "1: tool/writers/bytes.h", "1: fuzz/*_nothing.cpp",
                                         "2: nosuch_anywhere.cpp", "4: docs/missing.md"};
  EXPECT_EQ(MissingPaths(text), want);
}

// Paths in the prose: a stale one is found wherever the text names it, and prose with slashes is left alone.
TEST(DocsTest, ThePathRuleReadsTheProseToo) {
  const std::string text =
      "The battle (battle/nosuch.h, battle/enemyturn.h's rule) and tests/replay; see [the map](docs/gone.md)\n"
      "and platform/sdl/nosuch.cpp:82-90. Not 5-6-5/5-5-5, and/or, vyk_play/vyk_app, build/release/x, OUT/x.h,\n"
      "`base/files.h` or **tests/support/golden.h**; but *tools/nosuch/* is.\n";
  const std::vector<std::string> want = {"1: battle/nosuch.h", "1: docs/gone.md", "2: platform/sdl/nosuch.cpp",
                                         "3: tools/nosuch/"};
  EXPECT_EQ(MissingPaths(text), want);
}

TEST(DocsTest, TheFuzzTargetsTheDocsNameAreTheTargetsOfTheTree) {
  std::set<std::string> named;
  const std::regex target("[a-z0-9]+_fuzz");
  for (const std::string& doc : Documents()) {
    for (const Span& span : Spans(Slurp(kRoot / doc))) {
      if (std::regex_match(span.text, target)) named.insert(span.text);
    }
  }
  const std::set<std::string> tree = FilesOf("fuzz", std::regex("([a-z0-9]+_fuzz)\\.cpp"), 1);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(Join(Differences(named, tree)), "");
}

TEST(DocsTest, TheWritersTheirListNamesAreTheWritersOfTheTree) {
  std::set<std::string> listed;
  std::istringstream lines(Slurp(kRoot / "tools/writers/README.md"));
  const std::regex item("- `([a-z_]+\\.h)`:.*");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, item)) listed.insert(m[1]);
  }
  const std::set<std::string> tree = FilesOf("tools/writers", std::regex("([a-z_]+\\.h)"), 1);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(Join(Differences(listed, tree)), "");
}

// The inspector's command table in README.md names only commands vykdata has (it lists them with no arguments).
TEST(DocsTest, TheInspectorCommandsTheReadmeNamesAreVykdatas) {
  const vyktest::ToolResult listing = vyktest::RunTool(VYK_VYKDATA_BINARY, {});
  std::set<std::string> commands;
  std::istringstream err(listing.err);
  const std::regex usage("  vykdata ([a-z]+)( .*)?");
  for (std::string line; std::getline(err, line);) {
    std::smatch m;
    if (std::regex_match(line, m, usage)) commands.insert(m[1]);
  }
  ASSERT_GT(commands.size(), 10u) << listing.err;

  std::vector<std::string> unknown;
  std::istringstream lines(Slurp(kRoot / "README.md"));
  bool inTable = false, commandTable = false;
  const std::regex header("\\| *command *\\|.*");
  const std::regex row("\\| `([a-z]+)[ `].*");
  for (std::string line; std::getline(lines, line);) {
    const bool tableLine = line.rfind('|', 0) == 0;
    if (tableLine && !inTable) commandTable = std::regex_match(line, header);
    inTable = tableLine;
    std::smatch m;
    if (commandTable && std::regex_match(line, m, row) && !commands.count(m[1])) unknown.push_back(m[1]);
  }
  EXPECT_EQ(Join(unknown), "");
}

}  // namespace
