// Every file the game's code and the demo's tables, maps and events can ask for is in the demo data set: the
// names the game's sources spell out (screens' pictures, tables, movies, the battle's own effects and sounds),
// every effect the spells' scripts show and the parts and sounds each effect's rows name, the effects, sounds
// and movies of the techniques the demo's attack table holds and of the personal skills its skill table holds,
// each map with all it places (loaded by the game's own loaders), the maps, zones and music its events send the
// party to, and the battles of its areas with the attacks of their party members.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/commands.h"
#include "battle/scripts/attacks.h"
#include "battle/scripts/steps.h"
#include "battle/scripts/techniques.h"
#include "data/roster.h"
#include "tests/support/support.h"
#include "ui/wallpaper.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Slashes(std::string s) {
  for (char& c : s) c = c == '\\' ? '/' : c;
  return s;
}

// The string literals of a source file outside its comments, with their escapes undone.
std::vector<std::string> Literals(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (text[i] == '\'') {
      i = text.find('\'', i + (text[i + 1] == '\\' ? 3 : 2));
      if (i == std::string::npos) break;
    } else if (text[i] == '"') {
      std::string lit;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        lit += text[i];
      }
      out.push_back(lit);
    }
  }
  return out;
}

// Group 1 of every match of the pattern in the text.
std::vector<std::string> Captures(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i) out.push_back((*i)[1]);
  return out;
}

// The game's own sources, each with its literals.
struct Source {
  std::string path;  // from the top of the checkout
  std::string text;
};
std::vector<Source> GameSources() {
  std::vector<Source> out;
  const std::string top = VYK_SOURCE_DIR;
  for (const char* room : {"base", "gfx", "sound", "ui", "data", "field", "event", "battle", "menu", "app"}) {
    for (const auto& e : fs::recursive_directory_iterator(top + "/" + room)) {
      if (e.path().extension() != ".cpp") continue;
      out.push_back({fs::relative(e.path(), top).string(), vyktest::ReadFile(e.path().string())});
    }
  }
  return out;
}

class DemoFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = vyktest::MakeTempDir("demo-files");
    vyktest::ToolResult built = vyktest::CopyDemoDataSet(demo_);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    install_ = demo_ + "/install";
    for (const char* folder : {"/install", "/disc"}) {
      for (const auto& e : fs::recursive_directory_iterator(demo_ + folder)) {
        if (e.is_regular_file()) files_.insert(Lower(fs::relative(e.path(), demo_ + folder).string()));
      }
    }
    for (int n = 0; n < 10; ++n) {
      vyktest::ToolResult listed = vyktest::RunTool(VYK_VYKDATA_BINARY, {"archive", install_, std::to_string(n)});
      if (listed.exitCode != 0) continue;
      std::istringstream lines(listed.out);
      std::string line;
      std::getline(lines, line);  // the column names
      while (std::getline(lines, line)) {
        const std::string name = line.substr(0, line.find(' '));
        entries_[n].insert(Lower(name));
        names_[n].push_back(name);
      }
    }
  }
  // A file of the program folder or the disc (a path of the game's, either case, either slash).
  bool HasFile(const std::string& path) const { return files_.count(Lower(Slashes(path))) > 0; }
  bool HasEntry(int archive, const std::string& name) const { return entries_[archive].count(Lower(name)) > 0; }
  bool HasEntryAnywhere(const std::string& name) const {
    for (int n = 0; n < 10; ++n) {
      if (HasEntry(n, name)) return true;
    }
    return false;
  }
  // An effect of data archive 5 and what its rows name: the parts (type 0, the type both readers show) in the
  // same archive, the sounds in "Objs".
  void AskForEffect(const std::string& name, const std::string& asker) {
    if (!checked_.insert(name).second) return;
    const std::string packed = name + "._OB", raw = name + ".OBC";
    if (!HasEntry(5, packed) && !HasEntry(5, raw)) {
      missing_.push_back(asker + ": " + packed);
      return;
    }
    vyktest::ToolResult entry =
        vyktest::RunTool(VYK_VYKDATA_BINARY, {"unpack", install_, "5", HasEntry(5, packed) ? packed : raw});
    ASSERT_EQ(entry.exitCode, 0) << name << ": " << entry.err;
    const std::string& b = entry.out;
    ASSERT_GE(b.size(), 4u) << name;
    const auto u32 = [&b](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                                   static_cast<uint8_t>(b[at + 2]) << 16 |
                                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
    };
    const uint32_t rows = u32(0);
    ASSERT_GE(b.size(), 4 + 24 * static_cast<size_t>(rows)) << name;
    for (uint32_t r = 0; r < rows; ++r) {
      const size_t at = 4 + 24 * static_cast<size_t>(r);
      const uint16_t type =
          static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
      const std::string rowName = b.substr(at + 2, b.find('\0', at + 2) - (at + 2));
      const std::string by = asker + " > " + name;
      if (type == 0) {
        if (!HasEntry(5, rowName + "._OB") && !HasEntry(5, rowName + ".OBC")) {
          missing_.push_back(by + ": " + rowName + "._OB");
        }
      } else {
        AskForSound(rowName, by);
      }
    }
  }
  // Every effect, sound and movie a timeline's steps (and its hold's) name.
  void AskForTimeline(const Timeline* t, const std::string& by) {
    if (!t) return;
    for (const auto& [steps, count] : {std::pair{t->steps, t->count}, std::pair{t->holdSteps, t->holdCount}}) {
      for (int32_t i = 0; steps && i < count; ++i) {
        const ScriptStep& step = steps[i];
        if (step.effect) {
          const int names = step.effect->choice == FxChoice::kFour  ? 4
                            : step.effect->choice == FxChoice::kTwo ? 2
                                                                    : 1;
          for (int n = 0; n < names; ++n) {
            if (step.effect->names[n]) AskForEffect(step.effect->names[n], by);
          }
        }
        if (!step.name) continue;
        if (step.kind == StepKind::kSound) AskForSound(step.name, by);
        if (step.kind == StepKind::kMovie) AskForFile("Objs\\" + std::string(step.name) + ".avi", by);
        if (step.kind == StepKind::kCall) AskForEffect(step.name, by);
      }
    }
  }
  void AskForSound(const std::string& name, const std::string& asker) {
    if (!HasFile("Objs/" + name + ".sef")) missing_.push_back(asker + ": Objs/" + name + ".sef");
  }
  void AskForFile(const std::string& path, const std::string& asker) {
    if (!HasFile(path)) missing_.push_back(asker + ": " + path);
  }

  std::string demo_, install_;
  std::set<std::string> files_;
  std::set<std::string> entries_[10];   // lower case
  std::vector<std::string> names_[10];  // as stored
  std::set<std::string> checked_;
  std::vector<std::string> missing_;
};

TEST_F(DemoFilesTest, HoldsEveryFileTheGameAndTheDemoAskFor) {
  const std::vector<Source> sources = GameSources();
  ASSERT_GT(sources.size(), 50u);
  // Names with an extension: an archive entry, or a file of the program folder or the disc ("%s" the folder).
  // The saved games are the game's own writing.
  const std::regex fileName(R"(^(%s\\?)?((?:[A-Za-z0-9_-]+\\)*[A-Za-z0-9_-]+\.(?:_[A-Za-z]{2}|[A-Za-z]{3}))$)");
  const std::string kSpawn = R"re(SpawnEffect(?:Now)?\("([A-Za-z0-9_]+)")re";
  const std::string kSound = R"re(PlaySoundEffect\("([A-Za-z0-9_]+)"\))re";
  const std::string kMovie = R"re(Movie\(\d+, "([A-Za-z0-9_]+)"\))re";
  const std::regex spellFx(R"(^E[A-Z0-9_]+$)");
  int names = 0;
  // The event movies are asked for only by an event that sets the last flag of bank C (and their cues only
  // while one plays): the maps' events below say whether the demo's do.
  std::vector<std::string> eventMovies;
  for (const Source& s : sources) {
    const bool movies = s.path == "event/movie.cpp" || s.path == "sound/movie.cpp";
    for (const std::string& lit : Literals(s.text)) {
      std::smatch m;
      if (!std::regex_match(lit, m, fileName) || Lower(lit).rfind("save\\", 0) == 0) continue;
      const std::string name = m[2];
      ++names;
      if (movies) {
        eventMovies.push_back("maps\\" + name);
        continue;
      }
      if (name.find('\\') == std::string::npos && HasEntryAnywhere(name)) continue;
      AskForFile(name, s.path);
    }
    // The battle's own effects and the sounds anyone plays; a personal skill's effect only for the skills the
    // demo's table holds (below).
    if (s.path != "battle/skills.cpp") {
      for (const std::string& c : Captures(s.text, kSpawn)) {
        AskForEffect(c, s.path);
      }
    }
    for (const std::string& c : Captures(s.text, kSound)) {
      AskForSound(c, s.path);
    }
  }
  EXPECT_GT(names, 40) << "the screens' pictures, the tables, the movies";
  // The system window offers every wallpaper.
  for (int32_t n = 1; n <= kWallpaperCount; ++n) {
    char wall[16];
    WallpaperFileName(n, wall);
    if (!HasEntry(0, wall)) missing_.push_back(std::string("the system window: ") + wall);
  }
  // The spells: the demo's magic table holds a row for each of the scripts' magic indices, so every effect and
  // movie the scripts name can be asked for.
  const std::string magic = vyktest::ReadFile(std::string(VYK_SOURCE_DIR) + "/battle/scripts/magic.cpp");
  std::set<std::string> movies;
  for (const std::string& c : Captures(magic, kMovie)) {
    movies.insert(c);
    AskForFile("Objs\\" + c + ".avi", "battle/scripts/magic.cpp");
  }
  EXPECT_EQ(movies.size(), 8u);
  int spellEffects = 0;
  for (const std::string& lit : Literals(magic)) {
    if (!std::regex_match(lit, spellFx) || movies.count(lit)) continue;
    ++spellEffects;
    AskForEffect(lit, "battle/scripts/magic.cpp");
  }
  EXPECT_GT(spellEffects, 70);
  vyktest::ToolResult tables = vyktest::RunTool(VYK_VYKDATA_BINARY, {"tables", install_});
  ASSERT_EQ(tables.exitCode, 0) << tables.err;
  // The personal skills by their row of the skill table: rows 0, 2 and 6 show an effect, row 1 the change of
  // form's.
  std::smatch skills;
  ASSERT_TRUE(std::regex_search(tables.out, skills, std::regex(R"(skills (\d+))"))) << tables.out;
  const int skillRows = std::stoi(skills[1]);
  const struct {
    int row;
    const char* effect;
  } kSkillEffects[] = {{0, "EBERSER"}, {1, "EASURAA"}, {2, "EGIDO"}, {6, "EJIBJUNG"}};
  for (const auto& k : kSkillEffects) {
    if (k.row < skillRows) AskForEffect(k.effect, "skill row " + std::to_string(k.row));
  }

  // The techniques the demo's attack table holds (rows 65 and up, the technique's id the row less 65), on
  // either side: every effect, sound and movie of their timelines.
  int techniques = 0;
  for (const std::string& row : Captures(tables.out, R"((?:^|\n)attack (\d+) [A-Z])")) {
    const int id = std::stoi(row) - 65;
    if (id < 0) continue;
    ++techniques;
    for (const Timeline* t : {FindPartyTechnique(id), FindEnemyTechnique(id)}) {
      AskForTimeline(t, "technique " + std::to_string(id));
    }
  }
  EXPECT_EQ(techniques, 2) << "the leader's and the slime's";
  EXPECT_EQ(checked_.count("E3JUN_S") + checked_.count("E8PUN_S4"), 2u) << "their effects";

  // The maps: each loads with everything it places, through the game's loaders; its events' maps, zones and
  // music, and its areas' battles.
  std::vector<std::string> maps;
  for (const std::string& e : entries_[2]) {
    if (e.size() > 4 && e.compare(e.size() - 4, 4, "._ac") == 0) maps.push_back(e.substr(0, e.size() - 4));
  }
  EXPECT_GE(maps.size(), 3u);
  std::set<std::string> groups;
  bool movieFlag = false;
  for (const std::string& map : maps) {
    vyktest::ToolResult shown =
        vyktest::RunTool(VYK_VYKDATA_BINARY, {"map", install_, map, demo_ + "/" + map + ".png", demo_ + "/disc"});
    EXPECT_EQ(shown.exitCode, 0) << map << ": " << shown.err;
    for (const std::string& c : Captures(shown.out, R"(area (\w+):)")) {
      groups.insert(c);
    }
    vyktest::ToolResult events = vyktest::RunTool(VYK_VYKDATA_BINARY, {"events", install_, map});
    ASSERT_EQ(events.exitCode, 0) << map << ": " << events.err;
    const std::string& ev = events.out;
    const std::string by = "the events of " + map;
    movieFlag = movieFlag || std::regex_search(ev, std::regex(R"(\bFLAGCSET 255\b)"));
    for (const std::string& c : Captures(ev, R"re(\b(?:EDGEOUT|MAPNEXT|MAPEND) "(\w+)")re")) {
      if (!HasEntry(2, c + "._AC")) missing_.push_back(by + ": " + c + "._AC");
    }
    // A destination of two digits is a zone, whose file is the zone archive's "NN._zr" (others name a job).
    for (const std::string& c : Captures(ev, R"re(\bDESTSET "(\d\d)")re")) {
      if (!HasEntry(6, c + "._zr")) missing_.push_back(by + ": " + c + "._zr");
    }
    for (const std::string& c : Captures(ev, R"(BGM (\d+))")) {
      char track[24];
      std::snprintf(track, sizeof track, "bgm/Z%03d.wav", std::stoi(c));
      AskForFile(track, by);
    }
    for (const std::string& c : Captures(ev, R"re(\bBATTLE "(\w+)")re")) {
      groups.insert(c);
    }
    for (const std::string& c : Captures(ev, R"re(\b(?:SE|SELOOP) "(\w+)")re")) {
      AskForSound(c, by);
    }
  }
  EXPECT_EQ(eventMovies.size(), 14u);
  for (const std::string& m : eventMovies) {
    if (movieFlag) AskForFile(m, "FLAGCSET 255");
  }
  EXPECT_FALSE(groups.empty()) << "the town's roaming enemies";
  // Each battle sets up with all it loads; its party members' attacks (by the member's kind: its roster index
  // times 10 plus the digit of its graphics name) in each of the four slots.
  std::set<int> kinds;
  for (const std::string& g : groups) {
    vyktest::ToolResult battle =
        vyktest::RunTool(VYK_VYKDATA_BINARY, {"battle", install_, g, demo_ + "/" + g + ".png", demo_ + "/disc"});
    EXPECT_EQ(battle.exitCode, 0) << g << ": " << battle.err;
    for (const std::string& id : Captures(battle.out, R"(\bunit [0-3] (\w+) at)")) {
      for (int32_t k = 0; k < kRosterSize; ++k) {
        if (id.size() > 6 && id.compare(0, 6, kRoster[k].id, 6) == 0) kinds.insert(k * 10 + (id[6] - '0'));
      }
    }
  }
  EXPECT_EQ(kinds.size(), 2u) << "the leader and the second member";
  for (int kind : kinds) {
    for (int32_t slot = 0; slot < kAttackSlots; ++slot) {
      AskForTimeline(FindPartyAttackTimeline(kind, slot), "the attack of kind " + std::to_string(kind));
    }
  }
  EXPECT_THAT(missing_, ::testing::IsEmpty());
}

// The object sprite file of an effect part as its readers see it: the sequence, and each picture's size.
struct PartPictures {
  std::vector<uint32_t> sequence;
  std::vector<std::pair<int, int>> sizes;
};
PartPictures ReadPart(const std::string& b) {
  PartPictures p;
  const auto u32 = [&b](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                                 static_cast<uint8_t>(b[at + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
  };
  const auto i16 = [&b](size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
  };
  if (b.size() < 68) return p;
  const uint32_t length = u32(64);
  size_t at = 68;
  for (uint32_t i = 0; i < length && at + 4 <= b.size(); ++i, at += 4) p.sequence.push_back(u32(at));
  at += 768;
  if (at + 4 > b.size()) return p;
  const uint32_t frames = u32(at);
  at += 4;
  for (uint32_t f = 0; f < frames && at + 12 <= b.size(); ++f) {
    p.sizes.emplace_back(i16(at), i16(at + 2));
    at += 12 + u32(at + 8);
  }
  return p;
}

// A battle shows a part's sequence value v as its picture v + 1 (counting from 1), the field (the light post's
// effect) as its picture v. Each part the demo's effects name shows a picture at every step in each reading
// that reads it, and every picture size its bank holds; the light post's glow, which both read, shows the same
// pictures in both.
TEST_F(DemoFilesTest, EachEffectPartCountsItsPicturesAsItsReadersDo) {
  std::set<std::string> parts;
  for (const std::string& e : names_[5]) {
    if (e[0] != 'E') continue;
    vyktest::ToolResult entry = vyktest::RunTool(VYK_VYKDATA_BINARY, {"unpack", install_, "5", e});
    ASSERT_EQ(entry.exitCode, 0) << e << ": " << entry.err;
    const std::string& b = entry.out;
    const uint32_t rows = static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8;
    for (uint32_t r = 0; r < rows && 4 + 24 * (r + 1) <= b.size(); ++r) {
      const size_t at = 4 + 24 * static_cast<size_t>(r);
      if (b[at] == 0 && b[at + 1] == 0) parts.insert(b.substr(at + 2, b.find('\0', at + 2) - (at + 2)));
    }
  }
  EXPECT_GE(parts.size(), 10u);
  // The pictures shown, by their bank index: the sequence value plus the reader's offset (a battle 0, the field
  // -1); a value that names no picture is listed in blank.
  const auto shown = [](const PartPictures& p, int offset, std::string* blank) {
    std::vector<std::pair<int, int>> out;
    for (uint32_t v : p.sequence) {
      const int64_t index = static_cast<int64_t>(v) + offset;
      if (index < 0 || index >= static_cast<int64_t>(p.sizes.size())) {
        *blank += " " + std::to_string(v);
        continue;
      }
      out.push_back(p.sizes[static_cast<size_t>(index)]);
    }
    return out;
  };
  for (const std::string& part : parts) {
    SCOPED_TRACE(part);
    vyktest::ToolResult entry = vyktest::RunTool(VYK_VYKDATA_BINARY, {"unpack", install_, "5", part + "._OB"});
    ASSERT_EQ(entry.exitCode, 0) << entry.err;
    const PartPictures p = ReadPart(entry.out);
    ASSERT_FALSE(p.sequence.empty());
    std::string blank;
    const std::vector<std::pair<int, int>> battle = shown(p, 0, &blank);
    EXPECT_EQ(blank, "") << "sequence values a battle shows as no picture";
    EXPECT_EQ(std::set(battle.begin(), battle.end()), std::set(p.sizes.begin(), p.sizes.end()))
        << "a battle shows every picture";
    if (part == "OLIGHT") {
      const std::vector<std::pair<int, int>> field = shown(p, -1, &blank);
      EXPECT_EQ(blank, "") << "sequence values the field shows as no picture";
      EXPECT_EQ(field, battle) << "the light post and the light spell show the same glow";
    }
  }
  EXPECT_EQ(parts.count("OLIGHT"), 1u);
}

}  // namespace
