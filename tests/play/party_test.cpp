// The party, character and item commands: which record a command finds, each field command's effect on the
// record, learning and forgetting by code, the party slots and their limits, the inventory at its limits.
#include "event/party.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "data/inventory.h"
#include "data/stats.h"
#include "tests/data/fixture.h"
#include "tests/event/fixture.h"

namespace {

using writers::EventBlockWriter;

class PartyTest : public vyktest::EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    if (!PackedBuffer) AllocWorkBlock();
    FreeMasterTables();
    Roster();
  }
  void TearDown() override {
    FreeMasterTables();
    EventTest::TearDown();
  }
  // The twelve records with their ids, level 1, and the party of the first four.
  static void Roster() {
    std::memset(&GameState, 0, sizeof GameState);
    for (int k = 0; k < kRosterSize; ++k) {
      std::strcpy(GameState.records[k].id, kRoster[k].id);
      GameState.records[k].level = 1;
    }
    for (int s = 0; s < 4; ++s) std::strcpy(MapState.partySlots[s], kRoster[s].id);
  }
  // One command in an auto-start event, run for a frame.
  static void Run(const EventBlockWriter& w) {
    Load(w);
    Frames(1);
    EXPECT_EQ(CommandSlotTable.occupied, 0) << "the command finishes in its frame";
  }
  static void Value(int32_t opcode, const char* id, int32_t value) {
    Run(EventBlockWriter().Event(1, 1).Cond(1).CmdS(opcode, id, {value}));
  }
  static void Text(int32_t opcode, const char* id, const std::string& text) {
    Run(EventBlockWriter().Event(1, 1).Cond(1).CmdSS(opcode, id, text));
  }
  static std::vector<uint8_t> Block() {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&GameState);
    return std::vector<uint8_t>(p, p + sizeof GameState);
  }
};

// The first 6 characters of the id select the first record whose id begins with them; an id no record has
// changes nothing at all (not record 0).
TEST_F(PartyTest, TheCharacterIsFoundByTheFirstSixCharacters) {
  const struct {
    const char* id;
    int32_t record;  // -1: none
  } cases[] = {{"00SHARN", 8}, {"00SHAR", 8},  {"00SHARXYZ", 8}, {"00CYRA", 0}, {"00CLAU", 11},
               {"00SHA", -1},  {"XXCYRA", -1}, {"", -1},         {"00cyra", -1}};
  for (const auto& c : cases) {
    Reset();
    Roster();
    const std::vector<uint8_t> before = Block();
    Value(503, c.id, 7);
    if (c.record < 0) {
      EXPECT_EQ(Block(), before) << c.id;
    } else {
      EXPECT_EQ(GameState.records[c.record].level, 7) << c.id;
      for (int k = 0; k < kRosterSize; ++k) {
        if (k != c.record) {
          EXPECT_EQ(GameState.records[k].level, 1) << c.id << " " << k;
        }
      }
    }
    EXPECT_EQ(FindCharacterRecord(c.id), c.record) << c.id;
  }
}

// Each field command on record 3 (00ESME): what it writes and whether the record is recomputed.
TEST_F(PartyTest, FieldCommandsChangeTheRecord) {
  auto prepare = [] {
    CharacterRecord& r = GameState.records[3];
    r.baseMaxHp = 100;
    r.hpGrowth = 10;
    r.maxHp = 50;  // stale until a recomputation
  };
  const struct {
    const char* name;
    int32_t opcode, value;
    int32_t CharacterRecord::*field;
    int32_t expected;
    int32_t maxHp;  // after the command: 50 without a recomputation
  } cases[] = {
      {"CHRLEVEL", 503, 12, &CharacterRecord::level, 12, 50},
      {"CHRLEVEL 99", 503, 99, &CharacterRecord::level, 99, 50},
      {"CHRLEVEL 100", 503, 100, &CharacterRecord::level, 99, 50},
      {"CHRLEVEL 1", 503, 1, &CharacterRecord::level, 1, 50},
      {"CHRLEVEL 0", 503, 0, &CharacterRecord::level, 1, 50},
      {"CHRSP", 507, 33, &CharacterRecord::sp, 33, 100},
      {"CHRAC", 508, 21, &CharacterRecord::ac, 21, 100},
      {"CHRMR", 509, 17, &CharacterRecord::mr, 17, 100},
      {"CHRVAL", 510, 40, &CharacterRecord::waitBase, 40, 50},
      {"CHRGROWSTR", 511, 3, &CharacterRecord::strGrowth, 3, 50},
      {"CHRGROWDEX", 512, 4, &CharacterRecord::dexGrowth, 4, 50},
      {"CHRGROWINT", 513, 5, &CharacterRecord::intGrowth, 5, 50},
      {"CHRWKIND", 514, 6, &CharacterRecord::weaponKind, 6, 50},
  };
  for (const auto& c : cases) {
    Reset();
    Roster();
    prepare();
    Value(c.opcode, "00ESMER", c.value);
    EXPECT_EQ(GameState.records[3].*c.field, c.expected) << c.name;
    EXPECT_EQ(GameState.records[3].maxHp, c.maxHp) << c.name;
  }
  // CHRRENAME: both names, and the camp menu's portraits refreshed.
  plat::headless::ClearTrace();
  Value(504, "00ESME", 0);
  EXPECT_STREQ(GameState.records[3].shortName, "クリスチーナ");
  EXPECT_STREQ(GameState.records[3].fullName, "クリスチーナ・プレデリック");
  EXPECT_EQ(Lines("camp-menu refresh portraits").size(), 1u);
  // CHRTEXT: the text at byte 14, 30 bytes at most even without a NUL, into the 36-byte field.
  Text(505, "00ESME", "旅の剣士");
  EXPECT_STREQ(GameState.records[3].text, "旅の剣士");
  writers::EventItem raw{};
  const int32_t opcode = 505;
  std::memcpy(raw.data(), &opcode, 4);
  std::memcpy(raw.data() + 4, "00ESME", 6);
  std::memset(raw.data() + 14, 't', 30);
  std::memset(GameState.records[3].text, 'x', sizeof GameState.records[3].text);
  Run(EventBlockWriter().Event(1, 1).Cond(1).RawCmd(raw));
  EXPECT_EQ(std::string(GameState.records[3].text), std::string(30, 't'));
  EXPECT_EQ(GameState.records[3].text[35], 0) << "the rest of the field is cleared";
}

// CHREXP adds and recomputes: two levels at once refill HP and MP; the sum stops at 16,000,000.
TEST_F(PartyTest, ExperienceRaisesLevelsAndStopsAtTheCap) {
  CharacterRecord& r = GameState.records[3];
  r.baseMaxHp = 100;
  r.hpGrowth = 10;
  r.baseMaxMp = 20;
  r.mpGrowth = 2;
  r.hp = 1;
  r.mp = 1;
  Value(506, "00ESME", ExpTable[2]);  // enough for level 2 and level 3
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.exp, ExpTable[2]);
  EXPECT_EQ(r.maxHp, 120);
  EXPECT_EQ(r.hp, 120);
  EXPECT_EQ(r.mp, r.maxMp);
  Value(506, "00ESME", ExpTable[3] - ExpTable[2] - 1);  // one short of level 4
  EXPECT_EQ(r.level, 3);
  const struct {
    int32_t exp, gain, after;
  } caps[] = {{15999990, 10, kExpCap},      {15999990, 11, kExpCap}, {15999990, 9, 15999999},
              {15999990, INT_MAX, kExpCap}, {100, -50, 50},          {100, INT_MIN, 0}};
  for (const auto& c : caps) {
    r.exp = c.exp;
    Value(506, "00ESME", c.gain);
    EXPECT_EQ(r.exp, c.after) << c.exp << " + " << c.gain;
  }
}

// CHRLEARN and CHRFORGET by the code's first characters, on record 3 (whose techniques no recomputation
// rebuilds), with a master table holding one school-0 spell.
TEST_F(PartyTest, LearningAndForgettingByCode) {
  auto has = [](char(*slots)[kCodeSize], int n, const char* code) {
    if (!code[0]) return false;
    for (int i = 0; i < n; ++i) {
      if (std::strncmp(slots[i], code, kCodeSize) == 0) return true;
    }
    return false;
  };
  CharacterRecord& r = GameState.records[3];
  const struct {
    const char* code;
    const char* list;  // "skill", "technique", "magic", "" (nothing learned)
    int32_t school;    // opened, or -1
  } cases[] = {
      {"A_LUCK", "skill", -1},
      {"K_GUARD", "skill", -1},
      {"A", "skill", -1},
      {"AT_SLASH", "technique", -1},
      {"S01", "technique", -1},
      {"MF_BLAS", "magic", 0},
      {"MD_x", "", 5},
      {"MX", "", -1},
      {"Q", "", -1},
      {"", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Reset();
    Roster();
    FreeMasterTables();
    vyktest::InstallTables({}, {.magic = {writers::MagicRow{.code = "MF_BLAS", .school = 0}}});
    plat::headless::ClearTrace();
    Text(515, "00ESME", c.code);
    const std::string list = c.list;
    const bool skill = has(r.skills, kSkillSlots, c.code), technique = has(r.techniques, kTechniqueSlots, c.code);
    const bool magic = has(r.magic, kMagicSlots, c.code);
    EXPECT_EQ(skill, list == "skill");
    EXPECT_EQ(technique, list == "technique");
    EXPECT_EQ(magic, list == "magic");
    for (int s = 0; s < kSchools; ++s) EXPECT_EQ(r.schools[s], s == c.school ? 1u : 0u) << s;
    EXPECT_EQ(Lines("status list").size(), 1u) << "the status page's list filled again";
    if (list == "skill") {
      EXPECT_EQ(r.skills[0][kSkillFlagByte], 1) << "a permanent skill";
    }
    // A learned skill stays through recomputations.
    RecomputeCharacter(0);
    EXPECT_EQ(has(r.skills, kSkillSlots, c.code), skill);
    // Forgotten again: gone, and no recomputation brings it back here (a magic code comes back at the next
    // one while its school is open).
    Text(516, "00ESME", c.code);
    EXPECT_FALSE(has(r.skills, kSkillSlots, c.code));
    EXPECT_FALSE(has(r.techniques, kTechniqueSlots, c.code));
    EXPECT_FALSE(has(r.magic, kMagicSlots, c.code));
    if (list == "magic") {
      RecomputeCharacter(0);
      EXPECT_TRUE(has(r.magic, kMagicSlots, c.code));
    }
  }
  // Forgetting a code not held, or of another class, changes nothing.
  Reset();
  Roster();
  Text(515, "00ESME", "K_GUARD");
  const std::vector<uint8_t> before = Block();
  for (const char* code : {"K_OTHER", "AT_GUARD", "MF_GUARD", "Z", ""}) Text(516, "00ESME", code);
  EXPECT_EQ(Block(), before);
}

// PTYSET copies the id into party slot 0..7 and PTYOUT empties one; any other slot number changes nothing.
TEST_F(PartyTest, PartySlotsAndTheirLimits) {
  const struct {
    int32_t opcode, slot;
    bool changes;
  } cases[] = {{502, 0, true}, {502, 7, true}, {502, 8, false}, {502, -1, false},
               {501, 0, true}, {501, 7, true}, {501, 8, false}, {501, -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.opcode) + " slot " + std::to_string(c.slot));
    Reset();
    Roster();
    std::strcpy(MapState.partySlots[7], "00BORS");
    const MapStateRecord before = MapState;
    plat::headless::ClearTrace();
    if (c.opcode == 502) {
      Value(502, "00SHARN", c.slot);
    } else {
      Run(EventBlockWriter().Event(1, 1).Cond(1).CmdN(501, {c.slot}));
    }
    if (!c.changes) {
      EXPECT_EQ(std::memcmp(&before, &MapState, sizeof MapState), 0);
      EXPECT_TRUE(Lines("camp-menu refresh").empty());
      continue;
    }
    if (c.opcode == 502) {
      EXPECT_EQ(std::string(MapState.partySlots[c.slot], 12), std::string("00SHARN\0\0\0\0\0", 12));
    } else {
      EXPECT_EQ(MapState.partySlots[c.slot][0], 0);
    }
    EXPECT_EQ(Lines("camp-menu refresh portraits").size(), 1u);
    EXPECT_EQ(Lines("camp-menu refresh formation").size(), 1u);
  }
}

// The item commands at the inventory's limits: stacks, whole entries, the 384th entry and the 385th.
TEST_F(PartyTest, ItemCommandsAtTheInventoryLimits) {
  vyktest::InstallTables({.weapons = {writers::WeaponRow{.id = "0SWORD", .durability = 30}},
                          .usable = {writers::ItemRow{.id = "IHERB"}}});
  auto entries = [] {
    std::string s;
    for (int i = 0; i < GameState.inventoryCount; ++i) {
      s += (s.empty() ? "" : " ") + std::string(GameState.inventory[i].id) + "=" +
           std::to_string(GameState.inventory[i].value);
    }
    return s;
  };
  auto item = [](int32_t opcode, const char* id) { Run(EventBlockWriter().Event(1, 1).Cond(1).CmdS(opcode, id)); };
  item(531, "IHERB");
  item(531, "IHERB");
  item(531, "0SWORD");
  EXPECT_EQ(entries(), "IHERB=2 0SWORD=30");
  item(532, "IHERB");
  EXPECT_EQ(entries(), "IHERB=1 0SWORD=30");
  item(532, "IHERB");
  EXPECT_EQ(entries(), "0SWORD=30") << "a stack of 1 taken is the entry gone";
  for (int i = 0; i < 5; ++i) item(531, "IHERB");
  item(533, "IHERB");
  EXPECT_EQ(entries(), "0SWORD=30") << "ITEMTAKEALL takes the whole stack";
  item(532, "IHERB");
  item(531, "IUNKNOWN");
  EXPECT_EQ(entries(), "0SWORD=30") << "an item not held, or of no table, changes nothing";
  // 383 entries: the 384th fits, the 385th does not; a stack already held still grows.
  item(531, "IHERB");
  while (GameState.inventoryCount < kInventorySize - 1) AddOneItem("0SWORD");
  item(531, "0SWORD");
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  plat::headless::ClearTrace();
  item(531, "0SWORD");
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  EXPECT_EQ(Lines("event-item-refused 0SWORD").size(), 1u);
  item(531, "IHERB");
  EXPECT_EQ(GameState.inventory[1].value, 2);
  EXPECT_EQ(CountItem("0SWORD"), kInventorySize - 1);
}

}  // namespace
