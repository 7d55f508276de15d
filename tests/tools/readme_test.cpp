// README.md as a newcomer follows it: its inspector table is vykdata's own list of commands, and every
// example session in it (a ```console block) runs as written, each command with the status 0 and the output
// the block shows.
//
// The sessions run in a folder laid out like a checkout after ./run: build/release is this build, build/demo a
// copy of the demo data set, tests the source tree's tests (the movie fixtures). Each block is one shell, so a
// variable it exports holds for its later commands. The shell is a plain terminal's: no display and no platform
// asked for (a block that runs the game or a player without a window says so itself, as a reader must), and
// the settings and the single-instance socket are the folder's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/support.h"

namespace {

const std::string kReadme = std::string(VYK_SOURCE_DIR) + "/README.md";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// ---- the inspector's table ----

using Rows = std::vector<std::pair<std::string, std::string>>;  // a command with its arguments, and its text

// The rows of the table under "## The inspector (vykdata)": | `COMMAND ARGUMENTS` | TEXT |, with `\|` for a
// bar and the text's code quotes left off.
Rows ReadmeTable() {
  Rows rows;
  bool inside = false, table = false;
  for (const std::string& line : Lines(vyktest::ReadFile(kReadme))) {
    if (line.rfind("## ", 0) == 0) inside = line == "## The inspector (vykdata)";
    if (!inside) continue;
    if (line == "| command | gives |") {
      table = true;
      continue;
    }
    if (!table || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| `", 0) != 0) break;
    const size_t end = line.find("` | ");
    if (end == std::string::npos || line.size() < end + 6 || line.compare(line.size() - 2, 2, " |") != 0) {
      ADD_FAILURE() << "not a row of the table: " << line;
      continue;
    }
    std::string command = Replace(line.substr(3, end - 3), "\\|", "|");
    std::string text = Replace(Replace(line.substr(end + 4, line.size() - end - 6), "\\|", "|"), "`", "");
    rows.emplace_back(command, text);
  }
  return rows;
}

// vykdata's list: "  vykdata COMMAND ARGUMENTS", its text indented on the lines below.
Rows UsageList(const std::string& usage) {
  Rows rows;
  for (const std::string& line : Lines(usage)) {
    if (line.rfind("  vykdata ", 0) == 0) {
      rows.emplace_back(line.substr(10), "");
    } else if (line.rfind("      ", 0) == 0 && !rows.empty()) {
      std::string& text = rows.back().second;
      text += (text.empty() ? "" : " ") + line.substr(6);
    }
  }
  return rows;
}

TEST(Readme, TheInspectorTableIsVykdatasListOfCommands) {
  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {});
  ASSERT_EQ(r.exitCode, 2);
  const Rows usage = UsageList(r.err), readme = ReadmeTable();
  ASSERT_GT(usage.size(), 20u) << r.err;
  for (size_t i = 0; i < std::max(usage.size(), readme.size()); ++i) {
    const std::string want = i < usage.size() ? "`" + usage[i].first + "` | " + usage[i].second : "(none)";
    const std::string got = i < readme.size() ? "`" + readme[i].first + "` | " + readme[i].second : "(none)";
    EXPECT_EQ(got, want) << "row " << i + 1 << " of README.md's table of the inspector";
  }
}

// ---- the example sessions ----

struct Command {
  std::string text;                 // as written after "$ ", continuation lines joined
  std::vector<std::string> output;  // the lines the block shows below it
};
struct Session {
  int line = 0;  // where the block starts in README.md
  std::vector<Command> commands;
};

std::vector<Session> ReadmeSessions() {
  std::vector<Session> sessions;
  bool inside = false, continued = false;
  int number = 0;
  for (const std::string& line : Lines(vyktest::ReadFile(kReadme))) {
    ++number;
    if (!inside) {
      if (line == "```console") {
        inside = true;
        sessions.emplace_back();
        sessions.back().line = number;
      }
      continue;
    }
    if (line == "```") {
      inside = false;
      continue;
    }
    std::vector<Command>& commands = sessions.back().commands;
    const bool ends = !line.empty() && line.back() == '\\';  // the command goes on on the next line
    if (continued) {
      commands.back().text += "\n" + line;
    } else if (line.rfind("$ ", 0) == 0) {
      commands.push_back({line.substr(2), {}});
    } else {
      if (!commands.empty()) commands.back().output.push_back(line);
      continue;
    }
    continued = ends;
  }
  return sessions;
}

// A line matches the shown one where "..." stands for any text; a shown line "..." alone for any lines.
bool LineMatches(const std::string& line, const std::string& shown) {
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    size_t at = shown.find("...", from);
    parts.push_back(shown.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 3;
  }
  if (parts.size() == 1) return line == shown;
  if (line.compare(0, parts.front().size(), parts.front()) != 0) return false;
  size_t at = parts.front().size();
  for (size_t i = 1; i + 1 < parts.size(); ++i) {
    at = line.find(parts[i], at);
    if (at == std::string::npos) return false;
    at += parts[i].size();
  }
  const std::string& last = parts.back();
  return line.size() >= at + last.size() && line.compare(line.size() - last.size(), last.size(), last) == 0;
}

bool OutputMatches(const std::vector<std::string>& lines, size_t i, const std::vector<std::string>& shown,
                   size_t j) {
  if (j == shown.size()) return i == lines.size();
  if (shown[j] == "...") {
    for (size_t k = i; k <= lines.size(); ++k) {
      if (OutputMatches(lines, k, shown, j + 1)) return true;
    }
    return false;
  }
  return i < lines.size() && LineMatches(lines[i], shown[j]) && OutputMatches(lines, i + 1, shown, j + 1);
}

TEST(Readme, EveryExampleSessionRunsAsWritten) {
  const std::vector<Session> sessions = ReadmeSessions();
  ASSERT_GE(sessions.size(), 3u) << "the inspector on the demo, vykmovie and the setup trial";
  const std::string root = vyktest::MakeTempDir("readme");
  vyktest::MakeDirs(root + "/build");
  ASSERT_EQ(symlink(VYK_BINARY_DIR, (root + "/build/release").c_str()), 0);
  ASSERT_EQ(symlink(VYK_SOURCE_DIR "/tests", (root + "/tests").c_str()), 0);
  vyktest::ToolResult demo = vyktest::CopyDemoDataSet(root + "/build/demo");
  ASSERT_EQ(demo.exitCode, 0) << demo.err;
  vyktest::MakeDirs(root + "/config");
  vyktest::MakeDirs(root + "/runtime");
  const std::map<std::string, std::string> env{{"VYKRAN_PLATFORM", ""},
                                               {"DISPLAY", ""},
                                               {"WAYLAND_DISPLAY", ""},
                                               {"XDG_CONFIG_HOME", root + "/config"},
                                               {"XDG_RUNTIME_DIR", root + "/runtime"}};
  for (const Session& s : sessions) {
    SCOPED_TRACE("README.md line " + std::to_string(s.line));
    ASSERT_FALSE(s.commands.empty());
    // One shell for the block; each command's output ends at a line of its own with its status.
    std::string script = "cd '" + root + "' || exit 99\n";
    for (size_t i = 0; i < s.commands.size(); ++i) {
      script += s.commands[i].text + "\necho \"@@vyk-status $?\"\n";
    }
    vyktest::ToolResult r = vyktest::RunTool("/bin/bash", {"-c", script}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::vector<std::string>> outputs(1);
    std::vector<std::string> statuses;
    for (const std::string& line : Lines(r.out)) {
      if (line.rfind("@@vyk-status ", 0) == 0) {
        statuses.push_back(line.substr(13));
        outputs.emplace_back();
      } else {
        outputs.back().push_back(line);
      }
    }
    ASSERT_EQ(statuses.size(), s.commands.size()) << r.out << r.err;
    for (size_t i = 0; i < s.commands.size(); ++i) {
      const Command& c = s.commands[i];
      EXPECT_EQ(statuses[i], "0") << "$ " << c.text << "\n" << r.err;
      std::string got;
      for (const std::string& line : outputs[i]) got += line + "\n";
      EXPECT_TRUE(OutputMatches(outputs[i], 0, c.output, 0)) << "$ " << c.text << "\nprinted:\n" << got << r.err;
    }
  }
}

}  // namespace
