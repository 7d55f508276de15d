// The battle's tests: the field's headless platform with a written field map on screen (the field map record and
// the ground tile set as a battle finds them), a party on the roster, character files in data archive 1, the
// battle window libraries in archive 0, and enemy groups written loose or into the pack. Nothing of the field,
// the events or the menus: the test program links the battle and what lies below it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/program.h"
#include "base/rand.h"
#include "battle/commands.h"
#include "battle/grid.h"
#include "battle/loop.h"
#include "battle/partyturn.h"
#include "battle/results.h"
#include "battle/setup.h"
#include "battle/state.h"
#include "gfx/charfile.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "sound/music.h"
#include "tests/field/fixture.h"
#include "tests/support/scoped_swap.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/enemy_group.h"
#include "tools/writers/enemy_pack.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/sprites.h"
#include "ui/window.h"

namespace vyktest {

// A tile number of the field's ground at map cell (x, y): 64 numbered tiles laid out in 8 x 8 blocks.
inline uint16_t FieldTileAt(int x, int y) { return static_cast<uint16_t>((y % 8) * 8 + x % 8); }

// A script's left clicks every 1.7 s from the time (ms of the clock) on for ten minutes, each pressed for one
// frame: what dismisses a battle's result lines.
inline std::string ClicksNowAndThen(uint32_t from) {
  std::string script;
  for (uint32_t t = from; t < from + 600000; t += 1700) {
    script +=
        "at ms " + std::to_string(t) + " button left down\nat ms " + std::to_string(t + 34) + " button left up\n";
  }
  return script;
}

// The music driver while it lives: it records the tracks played instead of playing them.
struct TrackRecorder : SoundDriver {
  TrackRecorder() : driver(CurrentMusicDriver, this) {}
  bool Play(int32_t track) override {
    played.push_back(track);
    return true;
  }
  ScopedSwap<SoundDriver*> driver;
  std::vector<int32_t> played;
};

class BattleTest : public FieldTest {
 protected:
  // Each party turn (traced "turn RunPartyTurn SLOT") is the player's: 100 ms into it the cursor goes to the
  // escape icon and the left button is clicked.
  void EscapeByMouse() {
    turns_->party = [](int32_t slot) {
      const uint32_t now = plat::Millis();
      const std::string at = "at ms " + std::to_string(now + 100) + " ";
      // Then a click now and then, as before the turn, for the result screens' log lines.
      std::string script = at + "mouse 618 425\n" + at + "button left down\n" + at + "button left up\n" +
                           ClicksNowAndThen(now + 1700);
      std::string error;
      EXPECT_TRUE(plat::headless::LoadScript(script, &error)) << error;
      plat::Trace("turn RunPartyTurn %d", slot);
      RunPartyTurn(slot);
    };
  }
  // Each party turn escapes in its first frame, whatever the battle (a stand-in for the player's choice).
  void EscapeAtOnce() {
    turns_->party = [](int32_t slot) {
      RunPartyTurnFrames(slot, [](int32_t actor) {
        if (BattleParams.ActionPhase != 0) return;
        StartPartyTurn(actor);
        BattleParams.BattleState = kBattleEscaped;
        BattleParams.ActionPhase = kPhaseDone;
        BattleParams.ActionFrame = 0;
      });
    };
  }

  void SetUp() override {
    FieldTest::SetUp();
    root_ = new RootWindow();
    FieldMap = FieldMapRecord{};
    InitMapChipSet(&ground_);
    InitMapChipSet(&backdrop_);
    ClearShadowBanks();
    BattleParams = BattleParamsBlock{};
    GameSrand(1);
    // The party: two members in slots 0 and 1, formation positions 0 and 2.
    Member(0, "00CYRA1F", 0);
    Member(1, "01KANA1F", 1);
    for (int i = 0; i < 4; ++i) FormationSlots[i] = kNewGameFormation[i];
    ClickNowAndThen();
  }
  // A left click every 50 frames (pressed for one frame, never held), so that a battle's result screens see
  // their log lines dismissed.
  static void ClickNowAndThen() {
    std::string clicks;
    for (int f = 50; f < 20000; f += 50) {
      clicks += "at frame " + std::to_string(f) + " button left down\nat frame " + std::to_string(f + 1) +
                " button left up\n";
    }
    std::string error;
    ASSERT_TRUE(plat::headless::LoadScript(clicks, &error)) << error;
  }
  void TearDown() override {
    if (BattleParams.Units) FreeBattleUnits();
    FreeGridPathSearch();
    FreeBattleGrid();
    LeaveField();
    root_->Destroy(1);
    FreeMapChipSet(&ground_);
    FreeMapChipSet(&backdrop_);
    SetCurrentMapChipSet(nullptr);
    FreeAllShadowBanks();
    FieldTest::TearDown();
  }

  // Roster record k with the id, in party slot `slot` (-1: not in the party).
  void Member(int k, const char* id, int slot) {
    CharacterRecord& r = GameState.records[k];
    std::memset(r.id, 0, sizeof r.id);
    std::memcpy(r.id, id, std::min(std::strlen(id), sizeof r.id));
    std::snprintf(r.shortName, sizeof r.shortName, "M%d", k);
    r.level = 1;
    r.baseMaxHp = r.maxHp = r.hp = 50;
    r.baseMaxMp = r.maxMp = r.mp = 10;
    r.hpGrowth = 5;
    if (slot >= 0) std::snprintf(MapState.partySlots[slot], sizeof MapState.partySlots[slot], "%s", id);
  }

  // An enemy's (or a party member's battle) character file with the sheet given: the walking rows and the
  // poses of poses_.
  std::vector<uint8_t> Character(const writers::CharacterSheet& sheet) const {
    writers::CharacterGraphics g{writers::WalkingBank(24, 40), writers::WalkingAnimations(),
                                 std::vector<uint8_t>(400, 0x3C)};
    g.animations.insert(g.animations.end(), poses_.begin(), poses_.end());
    return writers::CharacterFile(sheet, g);
  }
  // A pose for poses_ in the four facings, showing the frames given (sprite numbers of the walking bank).
  void AddPose(const std::string& name, uint32_t framesPerStep, const std::vector<uint32_t>& sprites) {
    for (char letter : {'U', 'R', 'D', 'L'}) {
      poses_.push_back({.name = name + letter,
                        .framesPerStep = framesPerStep,
                        .stepCount = static_cast<uint32_t>(sprites.size()),
                        .sprites = sprites});
    }
  }
  void AddCharacter(const std::string& id, const writers::CharacterSheet& sheet = writers::CharacterSheet()) {
    std::string name = id;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    characters_.emplace_back(name + "._ch", Character(sheet));
  }
  // Archive 1 (the characters so far, the party's field and battle files among them) and archive 0 (the two
  // battle window libraries).
  void WriteData() {
    AddCharacter("00CYRA1F");
    AddCharacter("01KANA1B");
    Archive(1, characters_);
    std::array<writers::Rgb6, 256> palette{};
    writers::SpriteImage one{4, 4, 0, 0, std::vector<uint16_t>(16, 1), {}};
    const std::vector<uint8_t> library = writers::WriteSpriteFile({one, one}, 1);
    Archive(0, {{"btlwin._sp", library},
                {"btlwin._pa", writers::WritePaletteFile(palette)},
                {"btlwin2._sp", library},
                {"btlwin2._pa", writers::WritePaletteFile(palette)}});
  }
  void LooseGroup(const std::string& name, const writers::EnemyGroupContent& group) {
    MakeDirs(folder_ + "/Chars");
    ASSERT_TRUE(writers::SaveFile(folder_ + "/Chars/" + name + ".Enc", writers::EnemyGroupFile(group)));
  }
  void Pack(const std::vector<writers::EnemyPackGroup>& groups) {
    MakeDirs(folder_ + "/objs");
    ASSERT_TRUE(writers::SaveFile(folder_ + "/objs/Enemy.Enc", writers::EnemyPack(groups)));
  }

  // The field: a map of the rows ('#' blocked, 'n' no-walk, '.' free), its ground of numbered tiles, the view's
  // top-left tile at (left, top), and the player standing at (px, py) with the leader's field graphics.
  void Field(const std::vector<std::string>& rows, int left, int top, int px, int py) {
    writers::MapFileContent m;
    m.groundTileSet = "btl01.arj";
    m.width = static_cast<int32_t>(rows[0].size());
    m.height = static_cast<int32_t>(rows.size());
    writers::MapChipImage set;
    for (int t = 0; t < 64; ++t) set.tiles.push_back(writers::NumberedTile(t));
    set.width = static_cast<uint32_t>(m.width);
    set.height = static_cast<uint32_t>(m.height);
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        const char c = rows[y][x];
        m.terrain.push_back(c == '#' ? 1 : c == 'n' ? 8 : 0);
        set.ground.push_back(FieldTileAt(x, y));
        for (int d = 0; d < kOverlayDepths; ++d)
          set.overlay.push_back(d == 0 ? FieldTileAt(x, y) : kNoOverlayTile);
      }
    }
    ASSERT_TRUE(writers::SaveFile(disc_ + "/maps/" + writers::MapChipFileName(m.groundTileSet),
                                  writers::WriteMapChipArchive(set)));
    EnterField(m);
    ground_.scrollX = left * kTileWidth;
    ground_.scrollY = top * kTileHeight;
    SetCurrentMapChipSet(&ground_);
    player_ = FieldPlayer{.placed = true, .tileX = px, .tileY = py};
    // The leader's field graphics, loaded once as the field's character table keeps them.
    if (!leaderLoaded_) LoadCharGraphics("00cyra1f._ch", &leader_);
    leaderLoaded_ = true;
  }
  // What a map entry leaves for a battle: the map's header in the field map record, its terrain (the low six
  // bits of each cell) in the first map grid block, and its ground tile set (from the disc's "maps" folder).
  void EnterField(const writers::MapFileContent& m) {
    LeaveField();
    FieldMapHeader& h = FieldMap.header;
    std::snprintf(h.groundTileSet, sizeof h.groundTileSet, "%s", m.groundTileSet.c_str());
    h.width = m.width;
    h.height = m.height;
    h.weather = m.weather;
    h.shadowStyle = m.shadowStyle;
    h.shadowLength = m.shadowLength;
    h.worldCell = m.worldCell;
    std::memset(MapGridBlock[0].pointer, 0, kMapGridBlockSize);
    std::memset(MapGridBlock[1].pointer, 0, kMapGridBlockSize);
    for (size_t i = 0; i < m.terrain.size(); ++i) MapGridBlock[0].pointer[i] = m.terrain[i] & 63;
    FieldMap.terrain = MapGridBlock[0].pointer;
    FieldMap.backdropGrid = MapGridBlock[1].pointer;
    FieldMap.cameraLeft = TileLeft(1);
    FieldMap.cameraTop = TileTop(1);
    FieldMap.cameraRight = TileLeft(m.width - 1);
    FieldMap.cameraBottom = TileTop(m.height - 1);
    FieldMap.mapLoaded = 1;
    LoadMapChipSet(("maps\\" + m.groundTileSet).c_str(), &ground_);
  }
  // The field map left: no terrain, no map loaded.
  static void LeaveField() { FieldMap = FieldMapRecord{}; }
  // An open field of w x h cells with a wall around it.
  static std::vector<std::string> Open(int w, int h) {
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (int y = 0; y < h; ++y) rows[y][0] = rows[y][w - 1] = '#';
    rows[0] = rows[h - 1] = std::string(w, '#');
    return rows;
  }

  // What the entry does before the set-up, then the grid's part of the set-up; PlaceParty's answer.
  int32_t Prepare(int32_t direction, const char* name, int32_t fieldEncounter = 1) {
    BattleParams = BattleParamsBlock{};
    BattleParams.ApproachDirection = direction;
    BattleParams.CurrentActor = BattleParams.CurrentTarget = -1;
    BattleParams.WindowSlot = BattleParams.WindowSlot2 = -1;
    BattleParams.FieldEncounter = fieldEncounter;
    std::snprintf(BattleParams.EncounterName, sizeof BattleParams.EncounterName, "%s", name);
    BattleParams.FieldGround = &ground_;
    BattleParams.PlayerTileX = player_.tileX;
    BattleParams.PlayerTileY = player_.tileY;
    LendLeaderGraphics();
    SelectBattleKind();
    BuildBattleGrid();
    BindGridPathSearch();
    return PlaceParty();
  }
  // Prepare, then the units: the group and the party.
  void LoadUnits(int32_t direction, const char* name, int32_t fieldEncounter = 1) {
    ASSERT_EQ(Prepare(direction, name, fieldEncounter), 1);
    CaptureBattleGround();
    LoadEnemyGroup();
    LoadBattleParty();
  }
  BattleUnit& Unit(int i) { return BattleParams.Units[i]; }
  // What the field lends a battle: the player's tile (none before Field), the leader's field graphics, the
  // map's music track and the present-skip count of the test's own (music_, presentSkips_).
  BattleCaller Caller() {
    BattleCaller caller{};
    caller.hasPlayer = player_.placed;
    caller.playerTileX = player_.tileX;
    caller.playerTileY = player_.tileY;
    if (leaderLoaded_) {
      caller.leaderAnimations = leader_.animations;
      caller.leaderBattleBlock = leader_.battle;
      caller.leaderSpriteSlot = leader_.spriteSlot;
    }
    caller.musicTrack = music_;
    caller.presentSkipCount = &presentSkips_;
    return caller;
  }
  // The player's field graphics lent to the battle as its leader's, as the field's battle hooks lend them.
  void LendLeaderGraphics() {
    const BattleCaller caller = Caller();
    BattleParams.LeaderAnimations = caller.leaderAnimations;
    BattleParams.LeaderBattleBlock = caller.leaderBattleBlock;
    BattleParams.LeaderSpriteSlot = caller.leaderSpriteSlot;
  }

  Window* root_ = nullptr;
  MapChipSet ground_{}, backdrop_{};
  // The field's player as a battle sees it.
  struct FieldPlayer {
    bool placed = false;
    int32_t tileX = 0, tileY = 0;
  };
  FieldPlayer player_;
  CharGraphics leader_{};  // the leader's field graphics (00CYRA1F), once Field loaded them
  bool leaderLoaded_ = false;
  int32_t music_ = -1;  // the map's music track a field battle plays again
  int32_t presentSkips_ = 0;
  // The battle loop's turns, put back after each test.
  vyktest::ScopedSwap<TurnRoutineSet> turns_{TurnRoutines};
  std::vector<writers::ArchiveItem> characters_;
  std::vector<writers::CharacterAnimation> poses_;  // added to every character file written by AddCharacter
};

}  // namespace vyktest
