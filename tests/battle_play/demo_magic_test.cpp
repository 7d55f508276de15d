// The spells in a battle over the demo data: the demo town's group E0001, the battle's own set-up, loop, rules,
// effects and drawing. The turns stand in for the party's commands and the enemies' choice; the enemies pass.
// First the leader casts a spell of each school in turn (at the first enemy standing, the light at itself) and
// then the fire movie spell: a frame of each is compared with the pictures beside this test. Then it casts every
// spell, those whose effects follow its facing in each facing, and each shows what the demo data holds for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/retry.h"
#include "base/program.h"
#include "base/rand.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/loop.h"
#include "battle/scripts/attacks.h"
#include "battle/scripts/magic.h"
#include "battle/setup.h"
#include "battle/state.h"
#include "battle/zones.h"
#include "data/master.h"
#include "field/map.h"
#include "platform/drives.h"
#include "platform/headless/control.h"
#include "tests/battle_play/demo_battle_fixture.h"
#include "tests/support/golden.h"

namespace vyktest {
namespace {

const std::string kGolden = std::string(VYK_SOURCE_DIR) + "/tests/battle_play/golden/";

struct Spell {
  const char* code;
  const char* picture;
  int32_t snapFrame;  // the screen as drawn after the frame before
  bool atSelf;
};
// The leader's spells (fire, ice, thunder, assist, light, dark), then the movie of "EFIRE9".
const Spell kSpells[] = {
    {"EFIRE1", "magic_fire.png", 47, false},      // its bolt at 40, the spark and the number at 45
    {"EICE1", "magic_ice.png", 47, false},        //
    {"ETHUN1", "magic_thunder.png", 47, false},   // its number only at 85
    {"EASSIST5", "magic_assist.png", 44, false},  // the defence down at 40
    {"ELIGHT1", "magic_light.png", 92, true},     // the heal's number at 90
    {"EDARK4", "magic_dark.png", 92, false},      // the hit at 90
    {"EFIRE9", "magic_movie.png", 60, false},     // the movie from 50, blended over the battle
};
constexpr int kSpellCount = static_cast<int>(std::size(kSpells));

// The battle field (the panel's rows below it left out) at each of the six steps of the spell's first part: its
// effect starts at frame 40 and its parts step every 3 frames, so frames 41, 44, ... 56 show steps 1 to 6.
constexpr int32_t kFirstStepFrame = 41, kStepFrames = 3, kSteps = 6, kFieldRows = 368;

struct Cast {
  plat::Picture picture;
  plat::Picture steps;  // the six steps' fields, one under the other
  int32_t end = 0;
  int32_t leaderHp = 0, leaderMp = 0, enemyHp = -1;
  int32_t moviePlaying = 0;
};
Cast g_casts[kSpellCount];
int g_next = 0;
int32_t g_aim = -1;

// Aims the actor's spell at the first enemy standing, or at itself, and turns it that way; the aim's slot.
int32_t AimSpell(int32_t actor, bool atSelf) {
  BattleUnit& a = BattleParams.Units[actor];
  const int32_t enemy = atSelf ? -1 : FirstEnemyStanding();
  const int32_t aim = enemy >= 0 ? enemy : actor;
  a.Target = aim;
  a.TargetCellX = BattleParams.Units[aim].CellX;
  a.TargetCellY = BattleParams.Units[aim].CellY;
  FaceTarget(actor);
  return aim;
}

void PartyTurn(int32_t slot) {
  RunPartyTurnFrames(slot, [](int32_t actor) {
    BattleUnit& a = BattleParams.Units[actor];
    const int32_t f = BattleParams.ActionFrame;
    if (BattleParams.ActionPhase == 0) {
      if (StartTurnOrLeave(actor, g_next >= kSpellCount)) return;  // every spell cast: the party leaves
      const Spell& s = kSpells[g_next];
      LoadMagicRecord(s.code);
      g_aim = AimSpell(actor, s.atSelf);
      BattleParams.ActionPhase = kPhasePartyMagic;
      BattleParams.ActionFrame = 0;
      return;
    }
    Cast& c = g_casts[g_next];
    if (f == kSpells[g_next].snapFrame) {
      ASSERT_TRUE(plat::headless::CaptureScreen(&c.picture));
      c.moviePlaying = BattleParams.MoviePlaying;
    }
    if (f >= kFirstStepFrame && f < kFirstStepFrame + kSteps * kStepFrames &&
        (f - kFirstStepFrame) % kStepFrames == 0) {
      plat::Picture screen;
      ASSERT_TRUE(plat::headless::CaptureScreen(&screen));
      if (c.steps.width == 0) c.steps.width = screen.width;
      c.steps.height += kFieldRows;
      c.steps.rgba.insert(c.steps.rgba.end(), screen.rgba.begin(),
                          screen.rgba.begin() + static_cast<ptrdiff_t>(screen.width) * kFieldRows * 4);
    }
    RunPartyMagicScript(actor);
    if (BattleParams.ActionPhase == kPhaseDone) {
      c.end = f;
      c.leaderHp = a.Sheet.hp;
      c.leaderMp = a.Sheet.mp;
      if (g_aim != actor) c.enemyHp = BattleParams.Units[g_aim].Sheet.hp;
      ++g_next;
    }
  });
}

void EnemyTurn(int32_t slot) {
  RunEnemyTurnFrames(slot, [](int32_t actor) {
    if (BattleParams.ActionPhase == 0) StartEnemyTurn(actor);
    BattleParams.ActionPhase = kPhaseDone;
  });
}

class DemoMagicTest : public DemoBattleTest {
 protected:
  void SetUp() override {
    DemoBattleTest::SetUp();
    EnterDemoTown({.folder = "demo-magic", .turns = {PartyTurn, EnemyTurn}, .tables = true});
    CharacterRecord& leader = GameState.records[0];
    leader.baseInt = leader.intel = 60;
    leader.hp = 30;
    leader.baseMaxMp = leader.maxMp = leader.mp = 40;
    for (Cast& c : g_casts) c = Cast{};
    g_next = 0;
  }
};

TEST_F(DemoMagicTest, TheLeaderCastsASpellOfEachSchoolAndAMovieSpell) {
  GameSrand(3);
  ASSERT_EQ(RunBattleWith(FieldBattleCaller(fieldPlayer_), 2, "E0001", 1), 1);
  ASSERT_EQ(g_next, kSpellCount);
  const int32_t ends[] = {90, 90, 120, 120, 130, 130, 240};
  for (int k = 0; k < kSpellCount; ++k) {
    EXPECT_EQ(g_casts[k].end, ends[k]) << kSpells[k].code;
    EXPECT_EQ(g_casts[k].leaderMp, 40 - 4 * (k + 1)) << kSpells[k].code;
    EXPECT_TRUE(MatchesGolden(kGolden + kSpells[k].picture, g_casts[k].picture)) << kSpells[k].code;
    // Every picture of the school's part in its turn: a battle counts them from 0.
    if (std::string(kSpells[k].code) == "EFIRE9") continue;
    std::string steps = kSpells[k].picture;
    steps.insert(steps.size() - 4, "_steps");
    EXPECT_TRUE(MatchesGolden(kGolden + steps, g_casts[k].steps)) << kSpells[k].code;
  }
  EXPECT_EQ(g_casts[4].leaderHp, 30 + 60 * 14 / 10 > 50 ? 50 : 30 + 60 * 14 / 10) << "healed up to the maximum";
  EXPECT_EQ(g_casts[6].moviePlaying, 1) << "the movie still running at its picture";
}

// ---- every spell ----

struct EverySpell {
  const char* code;
  int32_t facing;     // -1: toward its target
  bool atSelf;        // aimed at the leader (the spells for friends)
  const char* shows;  // the effect files it loads, in name order (the glow aside), or its movie
};
// clang-format off
const EverySpell kEverySpell[] = {
    {"EFIRE1", 0, false, "EFIRE1_1 EHIT_FIR"}, {"EFIRE1", 1, false, "EFIRE1_2 EHIT_FIR"},
    {"EFIRE1", 2, false, "EFIRE1_3 EHIT_FIR"}, {"EFIRE1", 3, false, "EFIRE1_4 EHIT_FIR"},
    {"EFIRE2", -1, true, "EFIRE2"},
    {"EFIRE3", 0, false, "EEXPO3 EFIRE3_1"}, {"EFIRE3", 1, false, "EEXPO3 EFIRE3_2"},
    {"EFIRE3", 2, false, "EEXPO3 EFIRE3_3"}, {"EFIRE3", 3, false, "EEXPO3 EFIRE3_4"},
    {"EFIRE4", -1, false, "EFIRE4"}, {"EFIRE5", -1, false, "EFIRE5"}, {"EFIRE6", -1, false, "EFIRE6"},
    {"EFIRE7", 0, false, "EFIRE7_1"}, {"EFIRE7", 1, false, "EFIRE7_2"},
    {"EFIRE7", 2, false, "EFIRE7_3"}, {"EFIRE7", 3, false, "EFIRE7_4"},
    {"EFIRE8", -1, false, "EFIRE8"}, {"EFIRE9", -1, false, "movie"}, {"EFIRE10", -1, false, "movie"},
    {"EICE1", 0, false, "EHIT_ICE EICE1_1"}, {"EICE1", 1, false, "EHIT_ICE EICE1_2"},
    {"EICE1", 2, false, "EHIT_ICE EICE1_3"}, {"EICE1", 3, false, "EHIT_ICE EICE1_4"},
    {"EICE2", -1, true, "EICE2"}, {"EICE3", -1, false, "EICE3"}, {"EICE4", -1, false, "EICE4"},
    {"EICE5", -1, false, "EICE5"}, {"EICE6", -1, false, "EICE6"},
    {"EICE7", 0, false, "EICE7_1"}, {"EICE7", 1, false, "EICE7_2"},
    {"EICE7", 2, false, "EICE7_3"}, {"EICE7", 3, false, "EICE7_4"},
    {"EICE8", -1, false, "EICE8_1 EICE8_2"}, {"EICE9", -1, false, "movie"},
    {"ETHUN1", 0, false, "EHIT_THU ETHUN1_1"}, {"ETHUN1", 1, false, "EHIT_THU ETHUN1_2"},
    {"ETHUN1", 2, false, "EHIT_THU ETHUN1_3"}, {"ETHUN1", 3, false, "EHIT_THU ETHUN1_4"},
    {"ETHUN2", -1, true, "ETHUN2"}, {"ETHUN3", -1, false, "ETHUN3"}, {"ETHUN4", -1, false, "ETHUN4"},
    {"ETHUN5", -1, false, "ETHUN5"}, {"ETHUN6", -1, false, "movie"}, {"ETHUN7", -1, false, "ETHUN7"},
    {"ETHUN8", -1, false, "ETHUN8"}, {"ETHUN9", -1, false, "movie"},
    {"EASSIST1", -1, false, "EASSIST1"}, {"EASSIST2", -1, true, "EASSIST2"}, {"EASSIST3", -1, false, "EASSIST3"},
    {"EASSIST4", -1, true, "EASSIST4"}, {"EASSIST5", -1, false, "EASSIST5"}, {"EASSIST6", -1, false, "EASSIST6"},
    {"EASSIST7", -1, true, "EASSIST7"},
    {"ELIGHT1", -1, true, "ELIGHT1"}, {"ELIGHT2", -1, true, "ELIGHT2"}, {"ELIGHT3", -1, true, "ELIGHT3"},
    {"ELIGHT4", -1, true, "ELIGHT4"}, {"ELIGHT5", -1, true, "movie"}, {"ELIGHT6", -1, true, "ELIGHT6"},
    {"ELIGHT7", -1, false, "movie"},
    {"EDARK1", -1, false, "EDARK1_1 EDARK1_3"}, {"EDARK2", -1, true, "EDARK2"}, {"EDARK3", -1, false, "EDARK3"},
    {"EDARK4", -1, false, "EDARK4"}, {"EDARK5", -1, false, "EDARK5"}, {"EDARK6", -1, false, "EDARK6"},
    {"EDARK7", -1, false, "movie"},
};
// clang-format on
constexpr int kEverySpellCount = static_cast<int>(std::size(kEverySpell));

struct EveryCast {
  int32_t end = 0, lastStep = -1;
  std::string shows;     // the effect files loaded, or "movie" for a movie opened from "Objs\CODE.avi"
  std::string failures;  // retry screens and movie errors
};
EveryCast g_every[kEverySpellCount];
int g_everyNext = 0;

// The enemies stand whatever the spells do to their hit points.
void KeepEnemiesStanding() {
  for (int32_t i = kPartyUnits; i < BattleParams.UnitCount; ++i) {
    BattleUnit& e = BattleParams.Units[i];
    if (UnitInUse(e) && e.UnitState == kUnitActive) e.Sheet.hp = e.Sheet.maxHp = 30000;
  }
}

// What the cast showed, from the trace since its start: the effect files of data archive 5 loaded (the
// object sprites and the school's glow aside), the movie opened, any retry screen or movie error.
void TakeWhatItShowed(const EverySpell& s, EveryCast* c) {
  std::set<std::string> files;
  bool movie = false;
  const std::string moviePath = std::string("Objs\\") + s.code + ".avi ";
  for (const std::string& l : plat::headless::TraceLines()) {
    if (l.rfind("retry-screen", 0) == 0 || l.rfind("movie-error", 0) == 0) c->failures += l + "\n";
    if (l.rfind("movie-open ", 0) == 0 && l.find(moviePath) != std::string::npos) movie = true;
    const std::string load = "archive-load 5 ";
    if (l.rfind(load, 0) != 0 || l.compare(load.size(), 1, "E") != 0 || l.compare(load.size(), 6, "ECHAR_") == 0)
      continue;
    const size_t dot = l.find("._OB", load.size());
    files.insert(l.substr(load.size(), dot - load.size()));
  }
  for (const std::string& f : files) c->shows += (c->shows.empty() ? "" : " ") + f;
  if (movie) c->shows += c->shows.empty() ? "movie" : " movie";
}

void EverySpellTurn(int32_t slot) {
  RunPartyTurnFrames(slot, [](int32_t actor) {
    BattleUnit& a = BattleParams.Units[actor];
    if (BattleParams.ActionPhase == 0) {
      if (StartTurnOrLeave(actor, g_everyNext >= kEverySpellCount)) return;
      const EverySpell& s = kEverySpell[g_everyNext];
      KeepEnemiesStanding();
      LoadMagicRecord(s.code);
      // An area over the whole field: the spells aimed at the caster's own cell reach the enemies too.
      CurrentMagic.areaRadius = 20;
      AimSpell(actor, s.atSelf);
      if (s.facing >= 0) a.Facing = s.facing;
      const Timeline* t = FindMagicTimeline(CurrentMagic.index, false);
      for (int32_t i = 0; t && i < t->count; ++i)
        g_every[g_everyNext].lastStep = std::max<int32_t>(g_every[g_everyNext].lastStep, t->steps[i].frame);
      plat::headless::ClearTrace();
      BattleParams.ActionPhase = kPhasePartyMagic;
      BattleParams.ActionFrame = 0;
      return;
    }
    const int32_t f = BattleParams.ActionFrame;
    RunPartyMagicScript(actor);
    if (BattleParams.ActionPhase == kPhaseDone) {
      EveryCast& c = g_every[g_everyNext];
      c.end = f;
      TakeWhatItShowed(kEverySpell[g_everyNext], &c);
      ++g_everyNext;
    }
  });
}

// A file the data set lacks would stop the battle at the retry screen: the test says which and gives up.
bool FailAtRetryScreen(const char* line1, const char* line2, const char*, const char*) {
  ADD_FAILURE() << "retry screen: " << plat::Cp932ToUtf8(line1) << plat::Cp932ToUtf8(line2);
  return false;
}

void InstallRetryScreen(bool (*screen)(const char*, const char*, const char*, const char*)) {
  ProgramHooks hooks{};
  hooks.retryScreen = screen;
  InstallProgramHooks(hooks);
}

class DemoEverySpellTest : public DemoBattleTest {
 protected:
  void SetUp() override {
    DemoBattleTest::SetUp();
    EnterDemoTown({.folder = "demo-every-spell", .turns = {EverySpellTurn, EnemyTurn}, .tables = true});
    CharacterRecord& leader = GameState.records[0];
    leader.baseInt = leader.intel = 60;
    leader.baseMaxMp = leader.maxMp = leader.mp = 4 * kEverySpellCount;
    for (EveryCast& c : g_every) c = EveryCast{};
    g_everyNext = 0;
    InstallRetryScreen(FailAtRetryScreen);
  }
  void TearDown() override {
    InstallRetryScreen(ShowRetryScreen);
    DemoBattleTest::TearDown();
  }
};

TEST_F(DemoEverySpellTest, EverySpellShowsItsEffectsOrItsMovieToTheEndOfItsScript) {
  GameSrand(3);
  ASSERT_EQ(RunBattleWith(FieldBattleCaller(fieldPlayer_), 2, "E0001", 1), 1);
  ASSERT_EQ(g_everyNext, kEverySpellCount);
  std::set<std::string> codes;
  for (int k = 0; k < kEverySpellCount; ++k) {
    const EverySpell& s = kEverySpell[k];
    codes.insert(s.code);
    SCOPED_TRACE(std::string(s.code) + " facing " + std::to_string(s.facing));
    EXPECT_EQ(g_every[k].shows, s.shows);
    EXPECT_EQ(g_every[k].failures, "");
    EXPECT_EQ(g_every[k].end, g_every[k].lastStep) << "the script ran to its last step";
  }
  EXPECT_EQ(codes.size(), 49u) << "every spell of the demo's magic table";
  EXPECT_EQ(GameState.records[0].mp, 0) << "each cast paid its magic points";
}

// ---- the heal, a spell of the camp menu ----

struct ListSeen {
  std::string name;
  uint16_t tableRow, usable;
};
std::vector<ListSeen> g_magicList;
int32_t g_magicZones = 0;  // the rows that take a click

// The leader's first turn builds its magic list, then the party leaves.
void MagicListTurn(int32_t slot) {
  RunPartyTurnFrames(slot, [](int32_t actor) {
    if (BattleParams.ActionPhase != 0) return;
    BuildMagicList(actor, &GameState.records[0]);
    for (int32_t i = 0; i < OpenList.count; ++i) {
      const ListRow& r = OpenList.rows[i];
      g_magicList.push_back({std::string(r.name), r.tableRow, r.usable});
    }
    SetListZones(actor, kZoneMagicRow);
    for (int32_t i = 0; i < MouseZoneTable.count; ++i)
      g_magicZones += MouseZoneTable.zones[i].kind == kZoneMagicRow;
    StartTurnOrLeave(actor, true);
  });
}

class DemoHealTest : public DemoBattleTest {
 protected:
  void SetUp() override {
    DemoBattleTest::SetUp();
    EnterDemoTown({.folder = "demo-heal", .turns = {MagicListTurn, EnemyTurn}, .tables = true});
    CharacterRecord& leader = GameState.records[0];
    leader.baseInt = leader.intel = 120;  // the new leader's, in tenths
    leader.baseMaxMp = leader.maxMp = leader.mp = 40;
    // As the heal's learning leaves the new leader: the light school open, its spells granted at each
    // recomputation.
    for (auto& school : leader.schools) school = 0;
    leader.schools[4] = 1;
    g_magicList.clear();
    g_magicZones = 0;
  }
};

// The heal that opens the light school lies past the battle's 49 spells: the battle lists it grey, so no click
// chooses it, while the light's first heal next to it can be cast.
TEST_F(DemoHealTest, TheBattleListsTheCampMenusHealGreyBesideTheLightsFirstSpell) {
  GameSrand(3);
  ASSERT_EQ(RunBattleWith(FieldBattleCaller(fieldPlayer_), 2, "E0001", 1), 1);
  std::string names;
  int32_t usable = 0;
  for (const ListSeen& r : g_magicList) {
    names += r.name + " ";
    usable += r.usable;
    if (r.name == "ヒール") {
      EXPECT_GT(r.tableRow, 48);
      EXPECT_EQ(r.usable, 0);
    }
    if (r.name == "光1") {
      EXPECT_EQ(r.usable, 1);
    }
  }
  EXPECT_NE(names.find("ヒール "), std::string::npos) << plat::Cp932ToUtf8(names);
  EXPECT_NE(names.find("光1 "), std::string::npos) << plat::Cp932ToUtf8(names);
  EXPECT_EQ(g_magicZones, std::min<int32_t>(usable, 6)) << "the heal's row takes no click";
}

}  // namespace
}  // namespace vyktest
