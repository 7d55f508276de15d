// The damage rules: blows and spells as tables of (attacker, target, random values) -> result, then the
// equipment they wear out, their reactions, and the knock-outs they cause.
#include "battle/damage.h"

#include <cstring>
#include <string>
#include <vector>

#include "battle/skills.h"
#include "tests/battle/rules_fixture.h"

namespace vyktest {
namespace {

// Clears the whole field first so no tail of a longer id stays behind. The copy brings no
// terminator of its own: the id has to be shorter than n, and the zero after it comes from the
// memset.
void SetId(char* field, size_t n, const char* id) {
  std::memset(field, 0, n);
  std::memcpy(field, id, std::strlen(id));
}

// The attacker: party slot 0, STR 100, DEX 500 (accuracy 100), a sword of attack 10 with 50 uses; the attack
// record's power 20. The target: enemy slot 4, DEX 0, no defence, element factors 1. The plain blow:
// raw (100 + 250 + 20) x 5 = 1850, base 1480, damage 148 before its spread (rand % 14 - 7).
class DamageTest : public RulesTest {
 protected:
  // Runs once from gtest and again by hand for each row of the tables below, so whatever a row
  // changes on the two units has to be set up again here.
  void SetUp() override {
    RulesTest::SetUp();
    BattleUnit& a = Place(0, 5, 5);
    a.Sheet.str = 100;
    a.Sheet.dex = 500;
    SetId(a.EquipRows[0].id, sizeof a.EquipRows[0].id, "0SWORD");
    a.EquipRows[0].attack = 10;
    SetUseCounter(&a, 0, 50);
    BattleUnit& t = Place(4, 5, 4);
    // Factor 1 leaves the damage as it is; a factor of 0 would stop a blow of that element and -1
    // would turn it into healing.
    for (int32_t& e : t.Sheet.elements) e = 1;
    // Facings that differ by 2 are face to face, equal ones mean a blow from behind, and a
    // difference of 1 is a blow from the side.
    a.Facing = 0;
    t.Facing = 2;
    attack_.power = 20;
  }
  AttackRecord attack_{};
};

// One row: setup bends the standard units, rand scripts the random values in the order they are
// drawn, and the rest is what must come out. The setup is a plain function pointer, so a lambda in
// the table can't capture anything.
struct BlowCase {
  const char* name;
  void (*setup)(BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& power);
  std::vector<int> rand;
  int32_t isDouble, guard, damage;
  // How many random values the blow may use up. A blow that ends early must leave the later ones
  // undrawn, or every roll after it in the battle would shift.
  size_t draws;
  // Both gauges start at 0 unless setup says otherwise; a blow that deals damage adds 1 to each,
  // while one that is stopped leaves them alone.
  int32_t attackerGauge, targetGauge;
};

void Nothing(BattleUnit&, BattleUnit&, AttackRecord&, int32_t&) {}
// A target the attacker's accuracy of 100 meets with a ratio of 1000, face to face (chance 750); guarding
// with its weapon halves a blow (148 -> 74, spread rand % 7 - 3).
void Guards(BattleUnit&, BattleUnit& t, AttackRecord&, int32_t&) {
  // With the attacker's 100 accuracy the ratio is 1000, of which 75 % counts from the front, 50 %
  // from the side and 25 % from behind.
  t.Sheet.dex = 1000;
  t.EquipRows[0].guardCut = 50;
}
// Accuracy 1000 and a guard bonus of 1334: ratio 1334, chance exactly 1000.
void ChanceOf1000(BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t&) {
  // 2550 / 5 = 510, and the hit bonus of 490 makes the accuracy 1000. The target's DEX is 0, so
  // its evasion is the guard bonus alone: 1334 x 1000 / 1000 = 1334, and 75 % of it is 1000 after
  // truncation.
  a.Sheet.dex = 2550;
  k.hitBonus = 490;
  t.EquipRows[0].guardBonus = 1334;
  t.EquipRows[0].guardCut = 50;
}
// Damage exactly n: an armed attacker of attack STR - 20 and a weapon of attack 0.
template <int32_t Str>
void Strength(BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) {
  // Attack 0 drops the weapon's 250 from the raw value and leaves (STR + 20) x 5. STR 30 gives
  // 250, base 200, damage 20; STR 33 gives 265, base 212, damage 21; STR 5 gives 125, base 100,
  // damage 10. As a template argument the strength needs no capture, so the instances fit the
  // table's function pointer.
  a.Sheet.str = Str;
  a.EquipRows[0].attack = 0;
}

// The rolls come in the order guard, critical, spread. A guard roll below the chance guards, and a
// critical roll below the weapon's percent doubles the damage. The spread roll is drawn above a
// damage of 20 and ranges over a tenth of it: 148 gives rand % 14 - 7, so 141 to 154. The damage
// is rounded to the nearest whole before that: a gauge of 60 gives 148 x 1.3 = 192.4, so 192, and
// a roll of 9 in rand % 19 - 9 keeps it.
const BlowCase kBlows[] = {
    {"plain blow, low spread", Nothing, {0, 0, 0}, 0, 0, 141, 3, 1, 1},
    {"plain blow, high spread", Nothing, {0, 0, 13}, 0, 0, 154, 3, 1, 1},
    {"power 75",
     [](BattleUnit&, BattleUnit&, AttackRecord&, int32_t& p) { p = 75; },
     {0, 0, 0},
     0,
     0,
     106,
     3,
     1,
     1},
    {"no weapon with the second entry in use deals nothing",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) {
       // The first entry is used up, and with kind 2 the blow ends before the first draw, so the
       // script is empty and the gauges stay at 0.
       SetUseCounter(&a, 0, 0);
       a.Sheet.weaponKind = 2;
     },
     {},
     0,
     0,
     0,
     0,
     0,
     0},
    {"no weapon: (STR + power) x 2",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) { a.EquipRows[0].id[0] = 0; },
     {0, 0},
     0,
     0,
     19,
     2,
     1,
     1},
    {"a gauge of 60 adds 30 %",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) { a.Sheet.gauge = 60; },
     {0, 0, 9},
     0,
     0,
     192,
     3,
     61,
     1},
    {"a gauge above 100 adds 50 % and stays",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) { a.Sheet.gauge = 150; },
     {0, 0, 11},
     0,
     0,
     222,
     3,
     150,
     1},
    {"an enemy's blow is halved",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) { std::snprintf(a.Id, sizeof a.Id, "MON00"); },
     {0, 0, 3},
     0,
     0,
     74,
     3,
     1,
     1},
    {"a critical at 9 of 10 %",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) { a.EquipRows[0].critical = 10; },
     {0, 9, 14},
     1,
     0,
     296,
     3,
     1,
     1},
    {"no critical at 10 of 10 %",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) { a.EquipRows[0].critical = 10; },
     {0, 10, 0},
     0,
     0,
     141,
     3,
     1,
     1},
    {"the last element struck counts",
     [](BattleUnit& a, BattleUnit& t, AttackRecord&, int32_t&) {
       // -1 marks an element the weapon strikes with. Both 0 and 3 are struck, and the factor 2 of
       // the later one replaces the 0 of the earlier one: 148 x 2 = 296. Multiplying the factors
       // would give nothing.
       a.EquipRows[0].elements[0] = a.EquipRows[0].elements[3] = -1;
       t.Sheet.elements[0] = 0;
       t.Sheet.elements[3] = 2;
     },
     {0, 0, 14},
     0,
     0,
     296,
     3,
     1,
     1},
    {"an element the target absorbs heals",
     [](BattleUnit& a, BattleUnit& t, AttackRecord&, int32_t&) {
       // The factor of -1 makes the damage -148, which rounds up to -147. The spread is taken from
       // the negative value too, so a roll of 0 adds 7 and leaves -140, a smaller heal.
       a.EquipRows[0].elements[3] = -1;
       t.Sheet.elements[3] = -1;
     },
     {0, 0, 0},
     0,
     0,
     -140,
     3,
     1,
     1},
    {"defence 50",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, int32_t&) { t.Sheet.ac = 50; },
     {0, 0, 3},
     0,
     0,
     74,
     3,
     1,
     1},
    {"defence 99",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, int32_t&) { t.Sheet.ac = 99; },
     {0, 0},
     0,
     0,
     1,
     2,
     1,
     1},
    {"defence 100 stops the blow, gauges stay",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, int32_t&) { t.Sheet.ac = 100; },
     {0, 0},
     0,
     0,
     0,
     2,
     0,
     0},
    {"defence 101 stops the blow and heals nothing",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, int32_t&) { t.Sheet.ac = 101; },
     {0, 0},
     0,
     0,
     0,
     2,
     0,
     0},
    {"defence-up stops at 100",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, int32_t&) {
       // 90 raised by the timer would pass 100; it is held there, which stops the blow before the
       // spread roll.
       t.Sheet.ac = 90;
       t.DefenceUpTimer = 5;
     },
     {0, 0},
     0,
     0,
     0,
     2,
     0,
     0},
    {"defence-down takes 20",
     [](BattleUnit&, BattleUnit& t, AttackRecord&, int32_t&) {
       // 30 - 20 = 10, so 90 % of 148 = 133.2 gets through, and a roll of 6 in rand % 13 - 6
       // leaves 133.
       t.Sheet.ac = 30;
       t.DefenceDownTimer = 5;
     },
     {0, 0, 6},
     0,
     0,
     133,
     3,
     1,
     1},
    {"an evaluated 1000 is a hit of 1",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       // Counted in thousandths: damage 10 with 5 % let through is 500, and the 500 added for
       // rounding makes 1000, just enough for a hit of 1.
       Strength<5>(a, t, k, p);
       t.Sheet.ac = 95;
     },
     {0, 0},
     0,
     0,
     1,
     2,
     1,
     1},
    {"an evaluated 900 is no hit, gauges stay",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       // One point more of defence lets 4 % through: 400 + 500 = 900, which truncates to 0. The
       // blow then counts as stopped, and no gauge moves.
       Strength<5>(a, t, k, p);
       t.Sheet.ac = 96;
     },
     {0, 0},
     0,
     0,
     0,
     2,
     0,
     0},
    {"damage 20 has no spread", Strength<30>, {0, 0}, 0, 0, 20, 2, 1, 1},
    {"damage 21 spreads by rand % 2 - 1 (0)", Strength<33>, {0, 0, 0}, 0, 0, 20, 3, 1, 1},
    {"damage 21 spreads by rand % 2 - 1 (1)", Strength<33>, {0, 0, 1}, 0, 0, 21, 3, 1, 1},
    {"accuracy 0: no guard and no guard draw",
     [](BattleUnit& a, BattleUnit& t, AttackRecord&, int32_t&) {
       // Accuracy 0 skips the guard step along with its roll, even for a target with high evasion
       // and the guard command on, so the two values are the critical and the spread. The damage
       // is still 141: DEX has no part in it.
       a.Sheet.dex = 0;
       t.Sheet.dex = 2550;
       t.Guarding = 1;
     },
     {0, 0},
     0,
     0,
     141,
     2,
     1,
     1},
    {"face to face: chance 750, 749 guards", Guards, {749, 0, 3}, 0, 1, 74, 3, 1, 1},
    {"face to face: 750 does not", Guards, {750, 0, 0}, 0, 0, 141, 3, 1, 1},
    {"from behind: chance 250",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       // Equal facings put the attacker behind the target: 25 % of the ratio of 1000, so a roll of
       // 249 is the last one that guards.
       a.Facing = t.Facing = 1;
     },
     {249, 0, 3},
     0,
     1,
     74,
     3,
     1,
     1},
    {"from behind: 250 does not guard",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       a.Facing = t.Facing = 1;
     },
     {250, 0, 0},
     0,
     0,
     141,
     3,
     1,
     1},
    {"from the side: chance 500",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       // The attacker faces 0 and the target 1, a quarter turn apart, so half of the ratio counts.
       t.Facing = 1;
     },
     {499, 0, 3},
     0,
     1,
     74,
     3,
     1,
     1},
    {"from the side: 500 does not guard",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       t.Facing = 1;
     },
     {500, 0, 0},
     0,
     0,
     141,
     3,
     1,
     1},
    {"the guard command doubles the evasion: chance 1500, no draw",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       // Twice the evasion gives a ratio of 2000 and a chance of 1500. From 1000 up the guard is
       // certain and no roll is spent, so the script starts with the critical.
       t.Guarding = 1;
     },
     {0, 3},
     0,
     1,
     74,
     2,
     1,
     1},
    {"chance exactly 1000 guards without a draw", ChanceOf1000, {0, 3}, 0, 1, 74, 2, 1, 1},
    {"chance 999 draws",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       ChanceOf1000(a, t, k, p);
       // 75 % of 1333 is 999 after truncation, one below the certain guard: the roll comes back,
       // and the highest one, 999, is not below the chance.
       t.EquipRows[0].guardBonus = 1333;
     },
     {999, 0, 0},
     0,
     0,
     141,
     3,
     1,
     1},
    {"a party target with a used-up weapon never guards, the roll still drawn",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       // The second character of the id makes this target a party member although it stands in
       // slot 4. With no uses left on its weapon even a roll of 0 doesn't guard, but the roll is
       // spent all the same.
       t.Id[1] = '0';
       SetUseCounter(&t, 0, 0);
     },
     {0, 0, 0},
     0,
     0,
     141,
     3,
     1,
     1},
    {"a guard absorbing all of it ends the blow",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       // The absorption comes off after the cut: 148 halved is 74, and 74 - 74 leaves nothing. The
       // result still reports a guard, but the spread isn't drawn and the gauges stay.
       t.EquipRows[0].guardAbsorb = 74;
     },
     {0, 0},
     0,
     1,
     0,
     2,
     0,
     0},
    {"a guard absorbing all but 1000",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       // 74 - 73 leaves 1, or 1000 in thousandths, which still counts as a hit and moves both
       // gauges.
       t.EquipRows[0].guardAbsorb = 73;
     },
     {0, 0},
     0,
     1,
     1,
     2,
     1,
     1},
    {"a guard cutting 100 % ends the blow",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       t.EquipRows[0].guardCut = 100;
     },
     {0, 0},
     0,
     1,
     0,
     2,
     0,
     0},
    {"a guarding weapon of element value 0 stops that element",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       a.EquipRows[0].elements[1] = -1;
       // While it guards, the target's weapon brings element factors of its own; its 0 for the
       // element struck takes the whole blow, whatever the unit's own factor of 1 says.
       t.EquipRows[0].elements[1] = 0;
     },
     {0, 0},
     0,
     1,
     0,
     2,
     0,
     0},
    {"guarded with defence 99",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       // The halved 74 with 1 % let through is 0.74, which rounds to 1. Without the rounding this
       // would be a stopped blow.
       t.Sheet.ac = 99;
     },
     {0, 0},
     0,
     1,
     1,
     2,
     1,
     1},
    {"guarded with defence 100",
     [](BattleUnit& a, BattleUnit& t, AttackRecord& k, int32_t& p) {
       Guards(a, t, k, p);
       t.Sheet.ac = 100;
     },
     {0, 0},
     0,
     1,
     0,
     2,
     0,
     0},
    {"a gun: (STR / 10 + power) x the ammunition's attack, the power percent left out",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t& p) {
       // A first character of '2' makes the weapon a gun, which takes its attack and its uses from
       // the ammunition in entry 1: (100 / 10 + 20) x 50 = 1500, damage 150. The percent of 75
       // would have made it 112; the roll of 7 in rand % 15 - 7 adds nothing.
       a.EquipRows[0].id[0] = '2';
       a.EquipRows[1].attack = 50;
       SetUseCounter(&a, 1, 5);
       p = 75;
     },
     {0, 0, 7},
     0,
     0,
     150,
     3,
     1,
     1},
    {"a party gun without shots deals nothing",
     [](BattleUnit& a, BattleUnit&, AttackRecord&, int32_t&) {
       // The ammunition has its attack but no shots, so the blow ends before any draw.
       a.EquipRows[0].id[0] = '2';
       a.EquipRows[1].attack = 50;
     },
     {},
     0,
     0,
     0,
     0,
     0,
     0},
    // (10 - 11) x 10209 = -10209, shifted: -5105 (halved: -5104) -> -510 (-509) -> -485 (-484).
    {"an enemy gun without shots still fires, halved by a shift",
     [](BattleUnit& a, BattleUnit&, AttackRecord& k, int32_t&) {
       // The second character is the letter O, not the digit 0, so this attacker counts as an
       // enemy: its blow is halved, and an empty gun doesn't stop it.
       std::snprintf(a.Id, sizeof a.Id, "MON00");
       a.EquipRows[0].id[0] = '2';
       a.EquipRows[1].attack = 10209;
       // The power is negative to get an odd negative product, as only there do a shift and a
       // division by 2 differ.
       k.power = -11;
     },
     {0, 0, 0},
     0,
     0,
     -485,
     3,
     1,
     1},
};

// Rows run one after another within a single test, with the fixture's SetUp and TearDown called by
// hand around each, so that the gauges a blow raises don't run on into the next row. SCOPED_TRACE
// names the row that fails.
TEST_F(DamageTest, PhysicalBlows) {
  for (const BlowCase& c : kBlows) {
    SCOPED_TRACE(c.name);
    SetUp();
    BattleUnit& a = U(0);
    BattleUnit& t = U(4);
    int32_t power = 100;
    c.setup(a, t, attack_, power);
    ScriptedRand rand{c.rand};
    // Filled with 9s so that a field the function leaves unwritten shows up; a blow that ends
    // before its first draw has to write its zeros too.
    HitResultRecord r{9, 9, 9, 9};
    ComputePhysicalHit(&a, &t, power, attack_, rand.Source(), &r);
    EXPECT_EQ(r.Double, c.isDouble);
    EXPECT_EQ(r.Guard, c.guard);
    EXPECT_EQ(r.Spare, 0);
    EXPECT_EQ(r.Damage, c.damage);
    EXPECT_EQ(rand.used, c.draws);
    EXPECT_EQ(a.Sheet.gauge, c.attackerGauge);
    EXPECT_EQ(t.Sheet.gauge, c.targetGauge);
    TearDown();
  }
}

// The same layout as the blows, but a spell draws at most two values: the hit roll, then the
// spread. There is no guard and no critical.
struct SpellCase {
  const char* name;
  void (*setup)(BattleUnit& c, BattleUnit& t, MagicRecord& m);
  std::vector<int> rand;
  int32_t miss, damage;
  size_t draws;
  int32_t casterGauge, targetGauge;
};

void Plain(BattleUnit&, BattleUnit&, MagicRecord&) {}
// Doubles every element at once: a spell that still deals 80 has used none of the factors.
void AllFactors2(BattleUnit&, BattleUnit& t, MagicRecord&) {
  for (int32_t& e : t.Sheet.elements) e = 2;
}

// The caster: INT 500, gauge 0; the spell: power 10, hit 50 %, no element. Base (0 + 100) x (50 x 10) x 2 x
// 0.8 = 80000: damage 80, spread rand % 8 - 4.
const SpellCase kSpells[] = {
    {"a roll equal to the hit percent hits", Plain, {50, 4}, 0, 80, 2, 1, 1},
    {"a roll above it misses, nothing changes", Plain, {51}, 1, 0, 1, 0, 0},
    {"hit 0 hits on a roll of 0",
     [](BattleUnit&, BattleUnit&, MagicRecord& m) { m.hitPercent = 0; },
     {0, 4},
     0,
     80,
     2,
     1,
     1},
    {"hit 0 misses on a roll of 1",
     [](BattleUnit&, BattleUnit&, MagicRecord& m) { m.hitPercent = 0; },
     {1},
     1,
     0,
     1,
     0,
     0},
    {"hit 99 always hits",
     [](BattleUnit&, BattleUnit&, MagicRecord& m) { m.hitPercent = 99; },
     {99, 4},
     0,
     80,
     2,
     1,
     1},
    {"a barrier stops it",
     [](BattleUnit&, BattleUnit& t, MagicRecord&) { t.BarrierTimer = 3; },
     {0},
     0,
     0,
     1,
     0,
     0},
    {"magic defence 99", [](BattleUnit&, BattleUnit& t, MagicRecord&) { t.Sheet.mr = 99; }, {0}, 0, 1, 1, 1, 1},
    {"magic defence 100", [](BattleUnit&, BattleUnit& t, MagicRecord&) { t.Sheet.mr = 100; }, {0}, 0, 0, 1, 0, 0},
    {"defence-up to 100",
     [](BattleUnit&, BattleUnit& t, MagicRecord&) {
       // 80 raised by the timer reaches 100, and full magic defence stops the spell after the hit
       // roll, with no spread and no gauge.
       t.Sheet.mr = 80;
       t.DefenceUpTimer = 1;
     },
     {0},
     0,
     0,
     1,
     0,
     0},
    {"element byte 0 is fire",
     [](BattleUnit&, BattleUnit& t, MagicRecord& m) {
       m.school = 0;
       t.Sheet.elements[0] = 2;
     },
     {0, 8},
     0,
     160,
     2,
     1,
     1},
    {"element byte 4 is light, the fourth factor",
     [](BattleUnit&, BattleUnit& t, MagicRecord& m) {
       // The school byte isn't the index of the factor: 4 reads factor 3 and 5 reads factor 4,
       // while 3 and 6 read none. The doubled factor shows which one was used.
       m.school = 4;
       t.Sheet.elements[3] = 2;
     },
     {0, 8},
     0,
     160,
     2,
     1,
     1},
    {"element byte 5 is dark",
     [](BattleUnit&, BattleUnit& t, MagicRecord& m) {
       m.school = 5;
       t.Sheet.elements[4] = 2;
     },
     {0, 8},
     0,
     160,
     2,
     1,
     1},
    {"element byte 3 is none", AllFactors2, {0, 4}, 0, 80, 2, 1, 1},
    {"element byte 6 is none",
     [](BattleUnit& c, BattleUnit& t, MagicRecord& m) {
       AllFactors2(c, t, m);
       m.school = 6;
     },
     {0, 4},
     0,
     80,
     2,
     1,
     1},
    {"a gauge above 100 counts as 100",
     [](BattleUnit& c, BattleUnit&, MagicRecord&) { c.Sheet.gauge = 150; },
     {0, 8},
     0,
     160,
     2,
     150,
     1},
    {"a gauge of 99 ends at 100",
     [](BattleUnit& c, BattleUnit&, MagicRecord&) { c.Sheet.gauge = 99; },
     {0, 7},
     0,
     159,
     2,
     100,
     1},
};

// The hit roll is compared with "not above", so a hit percent of 50 also hits on 50. Each row
// starts from the caster and spell set here, and setup runs after them so that it can override any
// of it.
TEST_F(DamageTest, SpellHits) {
  for (const SpellCase& c : kSpells) {
    SCOPED_TRACE(c.name);
    SetUp();
    BattleUnit& caster = U(0);
    BattleUnit& t = U(4);
    caster.Sheet.intel = 500;
    MagicRecord m{};
    m.power = 10;
    m.hitPercent = 50;
    // School 3 has no element, so the target's factors stay out of the damage unless a row picks
    // another school.
    m.school = 3;
    c.setup(caster, t, m);
    ScriptedRand rand{c.rand};
    MagicHitResultRecord r{9, 9};
    ComputeMagicHit(&caster, &t, m, rand.Source(), &r);
    EXPECT_EQ(r.Miss, c.miss);
    EXPECT_EQ(r.Damage, c.damage);
    EXPECT_EQ(rand.used, c.draws);
    EXPECT_EQ(caster.Sheet.gauge, c.casterGauge);
    EXPECT_EQ(t.Sheet.gauge, c.targetGauge);
    TearDown();
  }
}

// A party gun spends a shot per blow; its last shot drops the ammunition, recomputed through the roster, and
// shows the break mark 30 frames on.
TEST_F(DamageTest, GunShotsAndTheLastShot) {
  BattleUnit& a = U(0);
  // Ties the unit to record 3, from which its sheet and equipment are rebuilt when the ammunition
  // is dropped; both copies of the equipment are checked below.
  a.RosterIndex = 3;
  a.EquipRows[0].id[0] = '2';
  SetId(a.Sheet.equipment[0], sizeof a.Sheet.equipment[0], "2RIFLE");
  SetId(a.Sheet.equipment[1], sizeof a.Sheet.equipment[1], "2SHELLS");
  SetId(a.EquipRows[1].id, sizeof a.EquipRows[1].id, "2SHELLS");
  a.EquipRows[1].attack = 50;
  // Two shots: the first blow takes the counter to 1, the second to 0, and the third finds the gun
  // empty.
  SetUseCounter(&a, 1, 2);
  std::memcpy(GameState.records[3].id, "30GUNN", 6);
  GameState.records[3].baseStr = 100;  // the recompute after the last shot keeps the stats
  GameState.records[3].baseDex = 500;

  ScriptedRand first{{0, 0, 7}};
  ComputePhysicalHit(&a, &U(4), 100, attack_, first.Source(), &HitResult);
  EXPECT_EQ(HitResult.Damage, 150);
  EXPECT_EQ(UseCounter(a, 1), 1);
  uint16_t shown;
  // The row keeps a second 16-bit copy of the counter at byte 160. Reading it with memcpy avoids
  // an unaligned or wrongly typed access.
  std::memcpy(&shown, reinterpret_cast<const uint8_t*>(&a.EquipRows[1]) + 160, sizeof shown);
  EXPECT_EQ(shown, 1);  // the lists' copy follows
  EXPECT_TRUE(Shown("ShowBreakMark").empty());

  ScriptedRand last{{0, 0, 7}};
  ComputePhysicalHit(&a, &U(4), 100, attack_, last.Source(), &HitResult);
  EXPECT_EQ(HitResult.Damage, 150);
  EXPECT_EQ(UseCounter(a, 1), 0);
  EXPECT_EQ(a.Sheet.equipment[1][0], 0);
  EXPECT_EQ(a.EquipRows[1].attack, 0);
  // Only the ammunition's entry is emptied; the gun stays in hand.
  EXPECT_STREQ(a.Sheet.equipment[0], "2RIFLE");
  EXPECT_EQ(GameState.records[3].equipment[1][0], 0);
  EXPECT_STREQ(GameState.records[3].equipment[0], "2RIFLE");
  EXPECT_EQ(Shown("ShowBreakMark"), std::vector<std::string>{"ShowBreakMark 30"});

  // An empty script, since an empty gun deals nothing and draws nothing.
  ScriptedRand none{{}};
  ComputePhysicalHit(&a, &U(4), 100, attack_, none.Source(), &HitResult);
  EXPECT_EQ(HitResult.Damage, 0);
}

// A party member guarding with its weapon wears it: the use that ends it drops both entries.
TEST_F(DamageTest, GuardingWearsOutTheWeapon) {
  // Slot 1 belongs to the party, so here the guard costs the target's weapon a use, which goes
  // through the roster record named by RosterIndex.
  BattleUnit& t = Place(1, 5, 4);
  for (int32_t& e : t.Sheet.elements) e = 1;
  t.Facing = 2;
  t.RosterIndex = 1;
  t.Sheet.dex = 1000;
  t.EquipRows[0].guardCut = 50;
  SetId(t.Sheet.equipment[0], sizeof t.Sheet.equipment[0], "0SHIELD");
  SetId(t.Sheet.equipment[1], sizeof t.Sheet.equipment[1], "0DAGGER");
  // Two uses for two guarded blows: the first leaves 1, the second breaks the weapon.
  SetUseCounter(&t, 0, 2);
  std::memcpy(GameState.records[1].id, "10KANA", 6);

  ScriptedRand worn{{0, 0, 3}};
  ComputePhysicalHit(&U(0), &t, 100, attack_, worn.Source(), &HitResult);
  EXPECT_EQ(HitResult.Guard, 1);
  EXPECT_EQ(HitResult.Damage, 74);
  EXPECT_EQ(UseCounter(t, 0), 1);
  EXPECT_STREQ(t.Sheet.equipment[0], "0SHIELD");

  ScriptedRand broken{{0, 0, 3}};
  ComputePhysicalHit(&U(0), &t, 100, attack_, broken.Source(), &HitResult);
  EXPECT_EQ(HitResult.Damage, 74);  // the blow is measured against the weapon it breaks
  EXPECT_EQ(t.Sheet.equipment[0][0], 0);
  // The second entry goes with the weapon although only the first one was used up.
  EXPECT_EQ(t.Sheet.equipment[1][0], 0);
  EXPECT_EQ(t.EquipRows[0].guardCut, 0);
  EXPECT_EQ(GameState.records[1].equipment[0][0], 0);
  EXPECT_EQ(Shown("ShowBreakMark"), std::vector<std::string>{"ShowBreakMark 30"});

  ScriptedRand unguarded{{0, 0, 0}};  // no weapon left: no guard, whatever the roll
  ComputePhysicalHit(&U(0), &t, 100, attack_, unguarded.Source(), &HitResult);
  EXPECT_EQ(HitResult.Guard, 0);
  // 2 / 2 = 1 %, so 148 becomes 149.48, rounded to 149, and the lowest roll takes 7 off. After the
  // first blow the gauge was 1, which halves to 0 and added nothing.
  EXPECT_EQ(HitResult.Damage, 142);  // the attacker's gauge, 2 by now, adds 1 %
}

// The forms without explicit arguments read the attack record picked by AttackSlot, draw from
// BattleRand and leave their result in HitResult, where SubtractDamage finds it. All three have to
// be set before the call.
TEST_F(DamageTest, TheGameFormsUseTheChosenAttackAndTheBattleRand) {
  LoadedAttacks.records[2].power = 20;
  // A decoy: if slot 0 were used instead of AttackSlot, the damage would be far from 141.
  LoadedAttacks.records[0].power = 9999;
  AttackSlot = 2;
  ScriptedRand rand{{0, 0, 0}};
  BattleRand = rand.Source();
  ComputePhysicalDamage(&U(0), &U(4), 100);
  EXPECT_EQ(HitResult.Damage, 141);
  U(4).Sheet.hp = 100;
  SubtractDamage(&U(4));
  // 100 - 141 stops at 0, so the hit points never go negative.
  EXPECT_EQ(U(4).Sheet.hp, 0);
  HitResult.Damage = -5000;
  SubtractDamage(&U(4));
  EXPECT_EQ(U(4).Sheet.hp, 1000);  // a negative damage heals up to the maximum
}

// The pose follows from the damage, the guard flag and the poses the unit owns. The target also
// turns to face its attacker: a facing of 1 gives 3.
TEST_F(DamageTest, HitReactions) {
  GivePoses(U(4), {"ダメージ", "防御待機"});
  U(0).Facing = 1;
  HitResult = {1, 1, 0, 5};  // no guard pose of its own: the damage pose
  PlayHitReaction(&U(0), &U(4));
  EXPECT_EQ(U(4).Facing, 3);
  EXPECT_EQ(Shown("ShowHitFlash").size(), 1u);
  EXPECT_EQ(PoseOf(U(4)), "ダメージ");
  // No damage: the target takes its guard-wait pose, and the count of flashes stays at the one
  // from the blow before.
  HitResult = {0, 0, 0, 0};
  PlayHitReaction(&U(0), &U(4));
  EXPECT_EQ(PoseOf(U(4)), "防御待機");
  EXPECT_EQ(Shown("ShowHitFlash").size(), 1u);
  // Now that the unit has a guard pose of its own, a guarded blow uses it instead of the damage
  // pose.
  GivePoses(U(4), {"ダメージ", "防御待機", "防御"});
  HitResult = {0, 1, 0, 5};
  PlayHitReaction(&U(0), &U(4));
  EXPECT_EQ(PoseOf(U(4)), "防御");

  ClearShown();
  // The miss flag decides what is shown: the 12 passed along is ignored and only the miss mark
  // appears, after the delay of 7.
  MagicHitResult = {1, 0};
  ShowHitResultDelayed(&U(4), 12, 7);
  MagicHitResult = {0, 12};
  ShowHitResult(&U(4), 12);
  EXPECT_EQ(Shown("ShowMissMark"), std::vector<std::string>{"ShowMissMark 7"});
  EXPECT_EQ(Shown("ShowNumber"), std::vector<std::string>{"ShowNumber 12"});
}

// A spell that fells an enemy: the cell is freed, the party's active members stop aiming, and the caster's
// gauge, at 98 before the spell, ends at 104.
TEST_F(DamageTest, ASpellKnocksOutAnEnemy) {
  BattleUnit& caster = U(0);
  caster.Sheet.intel = 500;
  caster.Sheet.gauge = 98;
  CurrentMagic.power = 10;
  CurrentMagic.hitPercent = 50;
  CurrentMagic.school = 3;
  CurrentMagic.recoveryDelay = 40;
  BattleUnit& enemy = U(4);
  // Gauge 98 gives 198 x 500 x 2 x 0.8 = 158400, damage 158, and the roll of 4 in rand % 15 - 7
  // makes it 155, well over these 50 hit points.
  enemy.Sheet.hp = 50;
  Cell(5, 4) |= kCellOccupied;
  Place(1, 2, 2).Target = 4;
  // A fallen member keeps its target: the clearing passes over units that are out of the fight.
  Fallen(2, 3, 3).Target = 4;
  ScriptedRand rand{{0, 4}};
  BattleRand = rand.Source();

  // Leaves its result in MagicHitResult, which ApplyDamage then takes from the target, so the two
  // calls go in this order.
  ComputeMagicDamage(&caster, 4);
  ApplyDamage(&caster, 4);
  EXPECT_EQ(enemy.Sheet.hp, 0);
  EXPECT_EQ(enemy.FadeCount, 0);
  EXPECT_EQ(Cell(5, 4) & kCellOccupied, 0);
  EXPECT_EQ(U(1).Target, 0);
  EXPECT_EQ(U(2).Target, 4);
  // The hit takes the gauge from 98 to 99 and the knock-out adds 5 more, beyond 100.
  EXPECT_EQ(caster.Sheet.gauge, 104);
  EXPECT_EQ(caster.RecoveryDelay, 40);
  EXPECT_EQ(BattleParams.ActionPhase, 100);
  EXPECT_EQ(BattleParams.ActionFrame, 0);
}

// A spell that fells a party member: its cell stays occupied, and the active enemies stop aiming.
TEST_F(DamageTest, ASpellKnocksOutAPartyMember) {
  BattleUnit& member = Place(1, 2, 2, 10);
  GivePoses(member, {"戦闘不能"});
  Cell(2, 2) |= kCellOccupied;
  Place(5, 8, 8).Target = 1;
  // The enemy that casts the spell aims at the member as well, and its own target has to be
  // cleared with the others'.
  U(4).Target = 1;
  MagicHitResult = {0, 30};
  ApplyDamage(&U(4), 1);
  EXPECT_EQ(member.Sheet.hp, 0);
  EXPECT_NE(Cell(2, 2) & kCellOccupied, 0);
  EXPECT_EQ(U(5).Target, 0);
  EXPECT_EQ(U(4).Target, 0);
  EXPECT_EQ(PoseOf(member), "戦闘不能");

  // 800 + 500 would be 1300; the maximum of 1000 holds it.
  MagicHitResult = {0, -500};  // healing stops at the maximum, and the target stands
  U(4).Sheet.hp = 800;
  ApplyDamage(&U(0), 4);
  EXPECT_EQ(U(4).Sheet.hp, 1000);
}

// These two calls take a unit's hit points to 0 without touching anyone's target, unlike a
// knock-out through ApplyDamage. Code that calls them directly has to deal with units still aiming
// at the fallen one.
TEST_F(DamageTest, RemovingADefeatedEnemyKeepsTheTargets) {
  Place(1, 2, 2).Target = 4;
  Cell(5, 4) |= kCellOccupied;
  RemoveDefeatedEnemy(4);
  EXPECT_EQ(U(4).Sheet.hp, 0);
  EXPECT_EQ(Cell(5, 4) & kCellOccupied, 0);
  EXPECT_EQ(U(1).Target, 4);
  // The enemy was just removed, so it gets hit points again: a unit that is out would keep its
  // target anyway and prove nothing.
  U(4).Sheet.hp = 5;
  U(4).Target = 1;
  KnockOutPartyUnit(1);
  EXPECT_EQ(U(1).Sheet.hp, 0);
  EXPECT_EQ(U(4).Target, 1);
}

}  // namespace
}  // namespace vyktest
