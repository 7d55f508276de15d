// The party, character and item commands whose effect includes the camp menu's refreshes: each field command's
// effect on the record, learning and forgetting by code, the party slots and their limits.
#include "event/party.h"

#include <gtest/gtest.h>

#include "tests/event/party_fixture.h"

namespace {

using namespace vyktest::party;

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

}  // namespace
