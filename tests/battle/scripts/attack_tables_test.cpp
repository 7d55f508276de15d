// The attack timelines of both sides as tables, in all four facings: every party attack of every (kind number,
// slot) and every enemy kind with each attack row it tells apart. Each case is played with the battle's own
// routines; what it did is read back frame by frame: the pose started, the blows and their power, the effect
// objects made (the loaded definition's name and the instance's place) and the numbers shown, the end.
//
// Each case is played twice, the second time with the actor, its jump height and the target moved, so that
// every effect says where it is anchored: "actor+dx,dy" (the actor's pixel plus an offset), "raised+dx,dy" (the
// same with the jump height), "target+dx,dy". Where the enemy effects have offsets chosen to suit their art,
// the table writes the offset "?": the anchor and the name by facing are pinned, the figures are not.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/program.h"
#include "base/rand.h"
#include "battle/loop.h"
#include "battle/scripts/attacks.h"
#include "battle/units.h"
#include "tests/battle/rules_fixture.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {
namespace {

// ---- the tables ----

struct Offset {
  int dx, dy;
};
// Where an effect goes: the actor plus the offset of its facing, the same raised by the jump height, the
// target's pixel.
enum class At { kActor, kRaised, kTarget };
constexpr bool kOpen = true;  // the offsets are the art's choice

struct FxRow {
  int frame;
  // By facing up, right, down, left; one name for all, or two (up and right, down and left), repeat it.
  const char* names[4];
  Offset offsets[4];
  At at = At::kActor;
  bool open = false;
};

struct PartyTimeline {
  const char* name;
  const char* pose;
  std::vector<FxRow> effects;
  int hit, hp, end;
};

// clang-format off
const PartyTimeline kPlain = {"plain", "弱攻撃", {}, 16, 26, 41};
const PartyTimeline kA1 = {"A1", "弱攻撃", {
    {10, {"EMS7_1", "EMS7_2", "EMS7_3", "EMS7_4"}, {{24, -39}, {18, -19}, {-63, -33}, {-65, -31}}},
    {20, {"EMS8_1", "EMS8_2", "EMS8_3", "EMS8_4"}, {{-2, -32}, {17, -33}, {-18, 29}, {-18, -33}}}}, 11, 21, 41};
const PartyTimeline kA2 = {"A2", "強攻撃", {
    {10, {"EMS1_1", "EMS1_2", "EMS1_3", "EMS1_4"}, {{-24, -38}, {5, -48}, {-34, -30}, {-5, -49}}}}, 11, 21, 41};
const PartyTimeline kA3 = {"A3", "弾剣", {
    {4, {"E1TAN_S1", "E1TAN_S2", "E1TAN_S3", "E1TAN_S4"}, {{0, -15}, {16, -14}, {-10, -26}, {-17, -13}}}}, 11, 21, 41};
const PartyTimeline kB1 = {"B1", "弱攻撃", {
    {10, {"EGUNFI11", "EGUNFI12", "EGUNFI13", "EGUNFI14"}, {{-5, -61}, {44, -37}, {2, -10}, {-36, -37}}}}, 15, 21, 31};
const PartyTimeline kB2 = {"B2", "精密射撃", {
    {10, {"EGUNFI21", "EGUNFI22", "EGUNFI23", "EGUNFI24"}, {{-5, -61}, {44, -37}, {2, -10}, {-36, -37}}}}, 15, 21, 31};
const FxRow kC1Effect =
    {10, {"EMS7_1", "EMS7_2", "EMS7_3", "EMS7_4"}, {{7, -44}, {-4, -21}, {4, -23}, {3, -19}}};
const PartyTimeline kC1 = {"C1", "強攻撃", {kC1Effect}, 11, 21, 36};
const PartyTimeline kC2 = {"C2", "弱攻撃", {
    kC1Effect,
    {15, {"E4MUL_S", "E4MUL_S", "E4MUL_S", "E4MUL_S"}, {}, At::kTarget}}, 15, 21, 36};
const PartyTimeline kC3 = {"C3", "ゼイゼイ", {
    {10, {"E4JJ_S11", "E4JJ_S11", "E4JJ_S21", "E4JJ_S21"}, {}, At::kTarget},
    {20, {"E4JJ_S12", "E4JJ_S12", "E4JJ_S22", "E4JJ_S22"}, {}, At::kTarget},
    {30, {"E4JJ_S13", "E4JJ_S13", "E4JJ_S23", "E4JJ_S23"}, {}, At::kTarget}}, 25, 35, 46};
const PartyTimeline kD1 = {"D1", "弱攻撃", {
    {6, {"EMS8_1", "EMS8_2", "EMS8_3", "EMS8_4"}, {{9, -17}, {47, -7}, {-10, 14}, {-48, -7}}}}, 11, 21, 36};
const PartyTimeline kD2 = {"D2", "強攻撃", {
    {10, {"EMS9_1", "EMS9_2", "EMS9_3", "EMS9_4"}, {{-22, -12}, {17, -33}, {-21, -24}, {15, -33}}}}, 11, 21, 36};
const PartyTimeline kD3 = {"D3", "殺剣", {
    {10, {"E3SAL_S1", "E3SAL_S2", "E3SAL_S3", "E3SAL_S4"}, {{10, -26}, {47, -40}, {-22, -28}, {-46, -60}}}}, 11, 21, 36};
const PartyTimeline kE1 = {"E1", "弱攻撃", {
    {10, {"EGUNFI11", "EGUNFI12", "EGUNFI13", "EGUNFI14"}, {{-4, -58}, {36, -36}, {0, -9}, {-38, -35}}}}, 15, 21, 31};
const PartyTimeline kF1 = {"F1", "弱攻撃", {
    {10, {"E6ZZI_S1", "E6ZZI_S2", "E6ZZI_S3", "E6ZZI_S4"}, {{0, 0}, {-22, -2}, {10, -66}, {22, -2}}}}, 11, 21, 36};
const PartyTimeline kF2 = {"F2", "強攻撃", {
    {10, {"EMS2_1", "EMS2_2", "EMS2_3", "EMS2_4"}, {{7, -76}, {0, 0}, {0, 0}, {0, 0}}}}, 11, 21, 36};
const PartyTimeline kF3 = {"F3", "投げ槍", {
    {10, {"E5TOO_S1", "E5TOO_S2", "E5TOO_S3", "E5TOO_S4"}, {{18, -35}, {-10, -47}, {-7, -22}, {16, -52}}}}, 11, 21, 36};
const PartyTimeline kG1 = {"G1", "強攻撃", {
    {6, {"E6ZZI_S1", "E6ZZI_S2", "E6ZZI_S3", "E6ZZI_S4"}, {{-1, -10}, {-12, -40}, {3, -37}, {14, -30}}}}, 11, 21, 36};
const PartyTimeline kG2 = {"G2", "弱攻撃", {
    {10, {"EMS7_1", "EMS7_2", "EMS7_3", "EMS7_4"}, {{22, -50}, {23, -15}, {-18, 17}, {-23, -16}}}}, 11, 21, 36};
const PartyTimeline kG3 = {"G3", "剣", {
    {10, {"E6NAG_E1", "E6NAG_E2", "E6NAG_E3", "E6NAG_E4"}, {}, At::kTarget}}, 11, 21, 36};
const PartyTimeline kH1 = {"H1", "反撃", {
    {10, {"EMS8_1", "EMS7_2", "EMS7_3", "EMS7_4"}, {{14, -41}, {9, -20}, {-4, 2}, {-8, -19}}}}, 11, 21, 41};
const PartyTimeline kH2 = {"H2", "強攻撃", {
    {10, {"EMS5_1", "EMS5_2", "EMS5_3", "EMS5_4"}, {{19, -70}, {58, -35}, {-4, 33}, {-45, -37}}}}, 11, 21, 41};
const PartyTimeline kH3 = {"H3", "弾剣", {
    {4, {"E1TAN_S1", "E1TAN_S2", "E1TAN_S3", "E1TAN_S4"}, {{6, -23}, {7, -20}, {11, -16}, {10, -22}}}}, 11, 21, 41};
const PartyTimeline kI1 = {"I1", "弱攻撃", {
    {10, {"EMS4_1", "EMS4_2", "EMS4_3", "EMS4_4"}, {{26, -42}, {36, -24}, {-23, 2}, {-36, -24}}}}, 11, 21, 36};
const PartyTimeline kI2 = {"I2", "強攻撃", {
    {10, {"EMUSKE11", "EMUSKE12", "EMUSKE13", "EMUSKE14"}, {{14, -84}, {70, -39}, {-13, 36}, {-67, -39}}}}, 11, 21, 36};
const PartyTimeline kJ1 = {"J1", "弱攻撃", {
    {10, {"EMS1_1", "EMS1_2", "EMS1_3", "EMS1_4"}, {{-17, -45}, {-6, -48}, {-28, -37}, {6, -49}}}}, 11, 21, 36};

// The party's dispatch by kind number and slot; an empty cell has no timeline (the action ends at once).
struct PartyKinds {
  std::vector<int> kinds;
  const PartyTimeline* slots[4];
};
const PartyKinds kPartyDispatch[] = {
    {{1, 2, 3, 31, 111}, {&kPlain}},
    {{4, 5, 6, 7, 8}, {&kA1, &kA1, &kA2, &kA3}},
    {{11}, {&kB1, &kB2}},
    {{21}, {&kC1, &kC2, &kC3}},
    {{41}, {&kD1, &kD1, &kD2, &kD3}},
    {{51}, {&kE1, &kE1}},
    {{61}, {&kF1, &kF2, &kF3}},
    {{71}, {&kG1, &kG2, &kG3}},
    {{81}, {&kH1, &kH1, &kH2, &kH3}},
    {{91}, {&kI1, &kI2}},
    {{101}, {&kJ1}},
};

// ---- the enemies ----

// One enemy timeline: the generic one (with a sound at its pose, or an extra effect or sound at one frame of
// its strike), or one of its own, with or without the hold.
struct EnemyTimeline {
  enum Shape { kGeneric, kOwnHeld, kOwn, kNothing } shape;
  const char* pose = nullptr;  // own timelines: the pose of frame `poseFrame`
  int poseFrame = 1;
  bool face = false;           // FaceTarget with the pose
  std::vector<FxRow> effects = {};  // generic: the extra effect of the strike
  std::vector<int> blows = {}, hps = {};
  int end = 0;
  // Sounds by frame of the strike; holdSound: a sound at that frame of the hold too.
  std::vector<std::pair<int, const char*>> sounds = {};
  int holdSound = 0;
};

EnemyTimeline Generic(std::vector<FxRow> extra = {}, std::vector<std::pair<int, const char*>> sounds = {}) {
  EnemyTimeline t{EnemyTimeline::kGeneric};
  t.effects = std::move(extra);
  t.sounds = std::move(sounds);
  return t;
}
EnemyTimeline Own(bool held, const char* pose, bool face, std::vector<FxRow> effects, std::vector<int> blows,
                  std::vector<int> hps, int end) {
  EnemyTimeline t{held ? EnemyTimeline::kOwnHeld : EnemyTimeline::kOwn, pose, 1, face, std::move(effects)};
  t.blows = std::move(blows), t.hps = std::move(hps), t.end = end;
  return t;
}
// A party timeline played by an enemy: without the hold, ended by the enemies' end step.
EnemyTimeline Copy(const PartyTimeline& p) { return Own(false, p.pose, false, p.effects, {p.hit}, {p.hp}, p.end); }

// Four names at the actor with the art's offsets.
FxRow Art(int frame, const char* a, const char* b, const char* c, const char* d, At at = At::kActor) {
  return {frame, {a, b, c, d}, {}, at, kOpen};
}

struct EnemyRows {
  std::vector<int> kinds;
  int first, last;  // kAllRows: every row
  EnemyTimeline timeline;
};
constexpr int kAllRows = -1;

const std::vector<EnemyRows>& EnemyTable() {
  static const std::vector<EnemyRows> table = [] {
    const FxRow ms3 = Art(10, "EMS3_1", "EMS3_2", "EMS3_3", "EMS3_4");
    const FxRow ms8 = Art(10, "EMS8_1", "EMS8_2", "EMS8_3", "EMS8_4");
    const FxRow ms5 = Art(10, "EMS5_1", "EMS5_2", "EMS5_3", "EMS5_4");
    const FxRow gun1 = Art(10, "EGUNFI11", "EGUNFI12", "EGUNFI13", "EGUNFI14");
    const FxRow gun2 = Art(10, "EGUNFI21", "EGUNFI22", "EGUNFI23", "EGUNFI24");
    auto at = [](FxRow r, int frame) {
      r.frame = frame;
      return r;
    };
    auto fixed = [](FxRow r, std::initializer_list<Offset> offsets) {
      std::copy(offsets.begin(), offsets.end(), r.offsets);
      r.open = false;
      return r;
    };
    const FxRow musket = Art(10, "EMUSKE11", "EMUSKE12", "EMUSKE13", "EMUSKE14");
    const FxRow ms4 = Art(10, "EMS4_1", "EMS4_2", "EMS4_3", "EMS4_4");
    std::vector<EnemyRows> t = {
        // Kind 0 is the telling member, with its figures; its fellows share the scene with the art's offsets.
        {{0}, 21, 22, Own(true, "強攻撃", true, {fixed(musket, {{14, -84}, {70, -39}, {-13, 36}, {-67, -39}})},
                          {11}, {21}, 35)},
        {{0}, 28, 32, Generic({fixed(ms4, {{26, -42}, {36, -24}, {-23, 2}, {-36, -24}})})},
        {{4, 7, 15, 26}, 21, 22, Own(true, "強攻撃", true, {musket}, {11}, {21}, 35)},
        {{4, 7, 15, 26}, 28, 32, Generic({ms4})},
        {{1, 5, 8, 22, 25}, 21, 22, Own(true, "反撃", false, {at(gun2, 14)}, {15}, {21}, 31)},
        {{1, 5, 8, 22, 25}, 64, 64, Own(true, "反撃", false, {at(gun2, 14)}, {15}, {21}, 31)},
        {{1, 5, 8, 22}, 28, 32, Generic({ms5})},
        {{25}, 28, 32, Generic({ms3})},
        {{1, 8}, 60, 63, Own(true, "強攻撃", true, {Art(10, "EMS2_1", "EMS2_2", "EMS2_3", "EMS2_4")}, {11}, {21}, 35)},
        {{5, 22}, 60, 63, Own(true, "強攻撃", true, {ms8}, {11}, {21}, 35)},
        {{25}, 60, 63, Own(true, "強攻撃", true, {ms3}, {11}, {21}, 35)},
        {{8}, kAllRows, kAllRows, Generic({}, {{1, "E_SWORD2"}})},
        {{3}, 21, 21, Own(true, "弱攻撃", false, {at(gun1, 14)}, {15}, {21}, 31)},
        {{18}, 21, 21, Own(true, "弱攻撃", false, {gun1}, {15}, {21}, 31)},
        {{3, 18}, 22, 22, Own(true, "強攻撃", false, {gun2}, {15}, {21}, 31)},
        {{19, 20, 23}, kAllRows, kAllRows, Generic({ms3})},
        {{21}, kAllRows, kAllRows,
         Generic({{15, {"E4MUL_S", "E4MUL_S", "E4MUL_S", "E4MUL_S"}, {}, At::kTarget}})},
        {{40}, 58, 58, [] {
           EnemyTimeline b = Own(true, "強攻撃", true, {}, {11}, {21}, 35);
           b.sounds = {{11, "DOG1"}};
           return b;
         }()},
        {{41, 42, 61, 65, 74}, kAllRows, kAllRows, Generic({Art(11, "EES11_S", "EES11_S", "EES11_S", "EES11_S")})},
        {{46}, 57, 57, [] {
           EnemyTimeline f = Own(true, "強攻撃", true, {Art(5, "EK_FIR01", "EK_FIR02", "EK_FIR03", "EK_FIR04")},
                                 {21}, {51}, 65);
           f.sounds = {{1, "MONST11"}};
           return f;
         }()},
        {{47}, 57, 57,
         Own(true, "強攻撃", true, {Art(5, "EK_FIR01", "EK_FIR02", "EK_FIR03", "EK_FIR04")}, {21}, {51}, 65)},
        {{46}, kAllRows, kAllRows, Generic({}, {{1, "MONST11"}})},
        {{48, 49}, kAllRows, kAllRows, Generic({at(ms8, 14)})},
        {{52, 53, 54}, kAllRows, kAllRows,
         Generic({Art(18, "EES17_R", "EES17_R", "EES17_L", "EES17_L", At::kRaised)})},
        {{57}, kAllRows, kAllRows,
         Own(true, "強攻撃", true,
             {{5, {"EHIT_FIR", "EHIT_FIR", "EHIT_FIR", "EHIT_FIR"}, {}, At::kTarget},
              {31, {"EHIT_ICE", "EHIT_ICE", "EHIT_ICE", "EHIT_ICE"}, {}, At::kTarget}},
             {6, 32}, {7, 33}, 65)},
        {{64, 71}, kAllRows, kAllRows, Generic({at(ms8, 15)})},
        {{67}, kAllRows, kAllRows, Generic({at(ms5, 11)})},
        {{69}, kAllRows, kAllRows, Generic({Art(11, "ED_FIR01", "ED_FIR02", "ED_FIR03", "ED_FIR04")})},
        {{73}, kAllRows, kAllRows, Generic({Art(8, "E5ZZI_S1", "E5ZZI_S2", "E5ZZI_S3", "E5ZZI_S4")})},
        {{90}, 24, 24,
         Own(false, "弱攻撃", false,
             {Art(10, "ELS8_1", "ELS8_2", "ELS8_3", "ELS8_4"), Art(20, "ELS7_1", "ELS7_2", "ELS7_3", "ELS7_4")},
             {11}, {21}, 41)},
        {{90}, 23, 23,
         Own(false, "弱攻撃", false,
             {Art(3, "ELS8_1", "ELS8_2", "ELS8_3", "ELS8_4"), Art(14, "ELS7_1", "ELS7_2", "ELS7_3", "ELS7_4")},
             {11}, {21}, 41)},
        {{91}, 26, 26, Own(false, "強攻撃", false, {ms8}, {11}, {21}, 36)},
        {{91}, 25, 25, Own(false, "弱攻撃", false, {ms5}, {11}, {21}, 36)},
        {{97}, 55, 55,
         Own(false, "強攻撃", false, {Art(10, "EMS11_1", "EMS11_2", "EMS11_3", "EMS11_4")}, {11}, {21}, 36)},
        {{97}, 54, 54, [] {
           EnemyTimeline s =
               Own(false, "弱攻撃", false, {Art(1, "EES1_1", "EES1_2", "EES1_3", "EES1_4")}, {11}, {21}, 36);
           s.poseFrame = 3;
           return s;
         }()},
        {{98}, kAllRows, kAllRows, EnemyTimeline{EnemyTimeline::kNothing}},
        {{109}, 12, 12, Copy(kC1)}, {{109}, 13, 13, Copy(kC2)}, {{109}, 14, 14, Copy(kC3)},
        {{110}, 8, 9, Copy(kD1)}, {{110}, 10, 10, Copy(kD2)}, {{110}, 11, 11, Copy(kD3)},
        {{111}, 18, 18, Copy(kG1)}, {{111}, 19, 19, Copy(kG2)}, {{111}, 20, 20, Copy(kG3)},
    };
    // Kind 40's bark: at frame 20 of the hold and again of the strike.
    EnemyTimeline bark = Generic({}, {{20, "DOG1"}});
    bark.holdSound = 20;
    t.push_back({{40}, 28, 32, bark});
    return t;
  }();
  return table;
}
// clang-format on

const EnemyTimeline& EnemyTimelineOf(int kind, int row) {
  static const EnemyTimeline generic = Generic();
  for (const EnemyRows& r : EnemyTable()) {
    if (std::find(r.kinds.begin(), r.kinds.end(), kind) == r.kinds.end()) continue;
    if (r.first == kAllRows || (row >= r.first && row <= r.last)) return r.timeline;
  }
  return generic;
}

// Every effect name of the tables: the definitions written for them.
std::set<std::string> TableEffectNames() {
  std::set<std::string> names;
  auto add = [&](const std::vector<FxRow>& rows) {
    for (const FxRow& r : rows) names.insert(std::begin(r.names), std::end(r.names));
  };
  for (const PartyKinds& k : kPartyDispatch) {
    for (const PartyTimeline* t : k.slots) {
      if (t) add(t->effects);
    }
  }
  for (const EnemyRows& r : EnemyTable()) add(r.timeline.effects);
  return names;
}

// ---- playing a case ----

std::vector<std::string> g_log;
std::set<std::string> g_written;  // the effect definitions in the archive
bool g_seen[kFxInstances];

std::string StampOf(int phase, int frame) {
  char s[16];
  std::snprintf(s, sizeof s, "%d.%02d ", phase, frame);
  return s;
}
std::string Stamp() { return StampOf(BattleParams.ActionPhase, BattleParams.ActionFrame); }

// The battle's own routines, each call noted first; an effect is noted from the object it made.
const ScriptCallSet kObserved = {
    [](BattleUnit* u, const char* pose, int32_t mode) {
      g_log.push_back(Stamp() + "pose " + pose + " " + std::to_string(mode));
      kBattleScriptCalls.pose(u, pose, mode);
    },
    [](int32_t unit) {
      g_log.push_back(Stamp() + "face");
      kBattleScriptCalls.faceTarget(unit);
    },
    [](const char* name, int32_t x, int32_t y) {
      if (!g_written.count(name)) {
        g_log.push_back(Stamp() + "effect " + name + " (no such effect in the tables)");
        return;
      }
      kBattleScriptCalls.effect(name, x, y);
      for (int32_t i = 0; i < kFxInstances; ++i) {
        const FxInstance& f = FxInstances[i];
        if (f.kind != kFxTimeline || g_seen[i]) continue;
        g_seen[i] = true;
        const FxDefinition& d = FxDefinitions[f.value];
        const std::string made = d.rowCount > 0 ? std::string(d.rows[0].name, strnlen(d.rows[0].name, 10)) : "?";
        g_log.push_back(Stamp() + "effect " + made + " " + std::to_string(f.x) + " " + std::to_string(f.y));
      }
    },
    [](const char* name) {
      g_log.push_back(Stamp() + "sound " + name);
      kBattleScriptCalls.sound(name);
    },
    [](BattleUnit* a, BattleUnit* t, int32_t power) {
      g_log.push_back(Stamp() + "blow " + std::to_string(power));
      kBattleScriptCalls.blow(a, t, power);
    },
    [](BattleUnit* t) {
      const size_t before = ShownEffects("ShowNumber").size();
      kBattleScriptCalls.hp(t);
      if (ShownEffects("ShowNumber").size() == before + 1) g_log.push_back(Stamp() + "number");
    },
    [](EndStep family, BattleUnit* a, BattleUnit* t) {
      g_log.push_back(Stamp() + "end");
      kBattleScriptCalls.end(family, a, t);
    },
    [](const char* name) { g_log.push_back(Stamp() + "movie " + name); },
    [](int32_t, const ScriptStep& s) { g_log.push_back(Stamp() + "call " + s.label); },
};

// A cell step for each facing: up, right, down, left.
constexpr int kStepX[4] = {0, 1, 0, -1};
constexpr int kStepY[4] = {-1, 0, 1, 0};

// The first placing and the second: the actor's pixel and jump height, the target's pixel.
struct Placing {
  int ax, ay, raise, tx, ty;
};

class AttackTableTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    GameSrand(11);
    BattleRand = GameRandSource();
    g_written = TableEffectNames();
    std::vector<writers::ArchiveItem> items;
    for (const std::string& name : g_written) {
      items.emplace_back(name + "._OB", writers::WriteFxDefinitionFile({{1, name.c_str(), 0}}));
    }
    Archive(5, items);
    steps_.Set(kObserved);
    sound_ = SoundEnabled;
    SoundEnabled = 0;  // the sounds are noted, no sound file is asked for
  }
  void TearDown() override {
    SoundEnabled = sound_;
    RulesTest::TearDown();
  }
  uint8_t sound_ = 0;
  // The script steps, put back after each test.
  vyktest::ScopedSwap<ScriptCallSet> steps_{ScriptCalls};

  // The actor at cell (7,8) facing `facing`, its target on the next cell that way (the turn's aim, and what
  // FaceTarget turns an enemy to); from frame 0 of the phase until the action ends.
  std::vector<std::string> Play(int actor, int kind, int facing, const Placing& p, int32_t phase) {
    Units(8);
    ClearShown();
    std::fill(std::begin(g_seen), std::end(g_seen), false);
    g_log.clear();
    HitResult = {};
    const int target = actor == 0 ? 4 : 0;
    BattleUnit& a = Place(actor, 7, 8);
    BattleUnit& t = Place(target, 7 + kStepX[facing], 8 + kStepY[facing]);
    a.Kind = kind;
    a.Facing = facing;
    a.Target = target;
    a.PixelX = p.ax, a.PixelY = p.ay, a.OffsetY = p.raise;
    t.PixelX = p.tx, t.PixelY = p.ty;
    BattleParams.ActionPhase = phase;
    BattleParams.ActionFrame = 0;
    for (int i = 0; i < 200 && BattleParams.ActionPhase != kPhaseDone; ++i) {
      const int32_t before = BattleParams.ActionPhase;
      ++BattleParams.ActionFrame;
      const std::string at = Stamp();
      actor == 0 ? RunPartyAttackScript(actor) : RunEnemyAttackScript(actor);
      if (BattleParams.ActionPhase != before)
        g_log.push_back(at + "-> " + std::to_string(BattleParams.ActionPhase));
    }
    return g_log;
  }

 public:
  // Both placings, the effects written by their anchor (the first placing's offset from it).
  std::vector<std::string> Observe(int actor, int kind, int facing) {
    const Placing first = {360, 280, 0, 360 + 48 * kStepX[facing], 280 + 32 * kStepY[facing]};
    const Placing second = {first.ax + 7, first.ay + 5, -15, first.tx + 11, first.ty + 3};
    const int32_t phase = actor == 0 ? kPhasePartyAttack : kPhaseEnemyAttackHold;
    std::vector<std::string> one = Play(actor, kind, facing, first, phase);
    const std::vector<std::string> two = Play(actor, kind, facing, second, phase);
    if (one.size() != two.size()) return {"the two placings differ in their steps"};
    for (size_t i = 0; i < one.size(); ++i) {
      char name[32];
      int x1, y1, x2, y2;
      char stamp[16];
      if (std::sscanf(one[i].c_str(), "%15s effect %31s %d %d", stamp, name, &x1, &y1) != 4) continue;
      if (std::sscanf(two[i].c_str(), "%*s effect %*s %d %d", &x2, &y2) != 2) continue;
      const int dx = x2 - x1, dy = y2 - y1;
      std::string where;
      if (dx == 7 && dy == 5) {
        where = "actor" + Signed(x1 - first.ax, y1 - first.ay);
      } else if (dx == 7 && dy == -10) {
        where = "raised" + Signed(x1 - first.ax, y1 - first.ay);
      } else if (dx == 11 && dy == 3) {
        where = "target" + Signed(x1 - first.tx, y1 - first.ty);
      } else {
        where = "anchored nowhere (" + std::to_string(dx) + "," + std::to_string(dy) + ")";
      }
      one[i] = std::string(stamp) + " effect " + name + " " + where;
    }
    return one;
  }
  static std::string Signed(int dx, int dy) { return "+" + std::to_string(dx) + "," + std::to_string(dy); }
};

void AddEffects(std::vector<std::string>* out, int phase, const std::vector<FxRow>& effects, int facing) {
  for (const FxRow& r : effects) {
    std::string where;
    switch (r.at) {
      case At::kActor:
        where = "actor";
        break;
      case At::kRaised:
        where = "raised";
        break;
      case At::kTarget:
        where = "target";
        break;
    }
    const Offset o = r.at == At::kTarget ? Offset{0, 0} : r.offsets[facing];
    where += r.open ? "+?" : "+" + std::to_string(o.dx) + "," + std::to_string(o.dy);
    out->push_back(StampOf(phase, r.frame) + "effect " + r.names[facing] + " " + where);
  }
}

std::vector<std::string> ExpectedParty(const PartyTimeline* t, int facing) {
  const int p = kPhasePartyAttack;
  if (!t) return {StampOf(p, 1) + "end", StampOf(p, 1) + "-> 100"};
  std::vector<std::string> out = {StampOf(p, 1) + "pose " + t->pose + " 0", StampOf(p, t->hit) + "blow 100",
                                  StampOf(p, t->hp) + "number", StampOf(p, t->end) + "end",
                                  StampOf(p, t->end) + "-> 100"};
  AddEffects(&out, p, t->effects, facing);
  return out;
}

std::vector<std::string> ExpectedEnemy(const EnemyTimeline& t, int facing) {
  const int hold = kPhaseEnemyAttackHold, strike = kPhaseEnemyAttack;
  std::vector<std::string> out;
  if (t.shape == EnemyTimeline::kNothing) return {StampOf(hold, 1) + "end", StampOf(hold, 1) + "-> 100"};
  int p = strike;
  if (t.shape == EnemyTimeline::kOwn) p = hold;
  if (t.shape != EnemyTimeline::kOwn) out.push_back(StampOf(hold, 29) + "-> 5");
  if (t.holdSound) out.push_back(StampOf(hold, t.holdSound) + "sound DOG1");
  if (t.shape == EnemyTimeline::kGeneric) {
    out.insert(out.end(), {StampOf(p, 1) + "pose 弱攻撃 0", StampOf(p, 1) + "face", StampOf(p, 11) + "blow 100",
                           StampOf(p, 31) + "number", StampOf(p, 61) + "end", StampOf(p, 61) + "-> 100"});
  } else {
    out.push_back(StampOf(p, t.poseFrame) + "pose " + t.pose + " 0");
    if (t.face) out.push_back(StampOf(p, 1) + "face");
    for (int f : t.blows) out.push_back(StampOf(p, f) + "blow 100");
    for (int f : t.hps) out.push_back(StampOf(p, f) + "number");
    out.push_back(StampOf(p, t.end) + "end");
    out.push_back(StampOf(p, t.end) + "-> 100");
  }
  for (const auto& [frame, name] : t.sounds) out.push_back(StampOf(p, frame) + "sound " + name);
  AddEffects(&out, p, t.effects, facing);
  return out;
}

// The lines of one list against the other, in any order within and across frames; "+?" matches any offset.
std::string Differences(std::vector<std::string> expected, std::vector<std::string> observed) {
  std::string missing, extra;
  for (const std::string& e : expected) {
    const bool open = e.size() > 2 && e.compare(e.size() - 2, 2, "+?") == 0;
    auto it = std::find_if(observed.begin(), observed.end(), [&](const std::string& o) {
      return open ? o.compare(0, e.size() - 1, e, 0, e.size() - 1) == 0 : o == e;
    });
    if (it == observed.end()) {
      missing += "\n    " + e;
    } else {
      observed.erase(it);
    }
  }
  for (const std::string& o : observed) extra += "\n    " + o;
  std::string out;
  if (!missing.empty()) out += "\n  missing:" + missing;
  if (!extra.empty()) out += "\n  not in the table:" + extra;
  return out;
}

constexpr const char* kFacingNames[4] = {"up", "right", "down", "left"};

TEST_F(AttackTableTest, EveryPartyAttackInEveryFacing) {
  std::set<std::string> timelines;
  for (const PartyKinds& k : kPartyDispatch) {
    for (int kind : k.kinds) {
      for (int slot = 0; slot < 4; ++slot) {
        for (int facing = 0; facing < 4; ++facing) {
          AttackSlot = slot;
          const std::string diff = Differences(ExpectedParty(k.slots[slot], facing), Observe(0, kind, facing));
          EXPECT_TRUE(diff.empty()) << "kind " << kind << " slot " << slot << " ("
                                    << (k.slots[slot] ? k.slots[slot]->name : "none") << ") facing "
                                    << kFacingNames[facing] << diff;
          if (k.slots[slot]) timelines.insert(k.slots[slot]->name);
        }
      }
    }
  }
  EXPECT_EQ(timelines.size(), 25u);
}

// The rows every kind is played with: each row the table names for any kind and the rows on either side of
// each range (where the next shape begins), and row 0.
std::vector<int> RowsToPlay() {
  std::set<int> rows = {0};
  for (const EnemyRows& r : EnemyTable()) {
    for (int row = r.first - 1; r.first != kAllRows && row <= r.last + 1; ++row) rows.insert(row);
  }
  return {rows.begin(), rows.end()};
}

void PlayEveryKind(AttackTableTest* test, int firstKind, int lastKind) {
  const std::vector<int> rows = RowsToPlay();
  for (int kind = firstKind; kind <= lastKind; ++kind) {
    for (int row : rows) {
      for (int facing = 0; facing < 4; ++facing) {
        AttackSlot = 0;
        LoadedAttacks.records[0].family = static_cast<uint8_t>(row);
        const std::string diff =
            Differences(ExpectedEnemy(EnemyTimelineOf(kind, row), facing), test->Observe(4, kind, facing));
        EXPECT_TRUE(diff.empty()) << "kind " << kind << " row " << row << " facing " << kFacingNames[facing]
                                  << diff;
      }
    }
  }
}

// Four quarters of the kinds, each a test of its own (a short one under the sanitizer).
TEST_F(AttackTableTest, EveryEnemyKindInEveryFacingKinds0To27) { PlayEveryKind(this, 0, 27); }
TEST_F(AttackTableTest, EveryEnemyKindInEveryFacingKinds28To55) { PlayEveryKind(this, 28, 55); }
TEST_F(AttackTableTest, EveryEnemyKindInEveryFacingKinds56To83) { PlayEveryKind(this, 56, 83); }
TEST_F(AttackTableTest, EveryEnemyKindInEveryFacingKinds84To111) { PlayEveryKind(this, 84, 111); }

}  // namespace
}  // namespace vyktest
