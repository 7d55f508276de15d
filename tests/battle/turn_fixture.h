// The party turn's tests: the rules' drawn grid and hand-placed units, a second battle window library whose
// sprites have sizes (the zones are built over them), small master tables, and a frame harness that runs one
// turn frame with a given cursor and buttons, as the turn's frame loop does after its poll.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "battle/commands.h"
#include "battle/loop.h"
#include "battle/partyturn.h"
#include "battle/units.h"
#include "battle/zones.h"
#include "data/master.h"
#include "data/roster.h"
#include "gfx/cursor.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/spritebank.h"
#include "tests/battle/rules_fixture.h"
#include "tests/support/scoped_swap.h"
#include "tools/writers/objects.h"

namespace vyktest {

// The turn's input of one frame: the cursor in screen pixels and the two buttons.
struct In {
  int x, y;
  uint32_t left = kButtonUp, right = kButtonUp;
};

class TurnTest : public RulesTest {
 protected:
  // The window library's sprites: 16 x 8 at offset (0, 0), but the four facing arrows, which stand above,
  // right of, below and left of the unit's point.
  static constexpr int kArrow = 173;
  static constexpr int kArrowOffsets[4][2] = {{-8, -40}, {24, -4}, {-8, 24}, {-40, -4}};

  void SetUp() override {
    RulesTest::SetUp();
    std::array<writers::Rgb6, 256> palette{};
    palette[1] = {63, 63, 63};
    std::vector<writers::SpriteImage> sprites(
        200, writers::SpriteImage{16, 8, 0, 0, std::vector<uint16_t>(128, 1), {}});
    for (int d = 0; d < 4; ++d) {
      sprites[kArrow - 1 + d].xOffset = kArrowOffsets[d][0];
      sprites[kArrow - 1 + d].yOffset = kArrowOffsets[d][1];
    }
    const std::vector<uint8_t> bank = writers::WriteSpriteBank(palette, sprites);
    BattleParams.WindowSlot2 = ReadSpriteBankFromImage(bank.data(), static_cast<uint32_t>(bank.size()), "btlwin2");
    BattleGround.scrollY = 0;
    BattleParams.ViewTop = 0;
    BattleParams.FieldEncounter = 1;
    Tables();
    MouseZoneTable.Reset();
    MenuButtonTable.Reset();
    OpenList.Reset();
    TurnLocal.Reset();
    InputState = InputRecord{};
  }

  // Attacks (the menu of Kind 4, the one of Kind 1) and two techniques (rows 67 and 72: techniques 2 and 7,
  // which take no target choice); six spells (index 1 aims at units
  // within its range, 5 takes no target choice); three skills; the usable items; two weapons of kind 0 (one
  // with an id that begins with '5'), one of kind 3, armour and an other item.
  void Tables() {
    std::memset(attacks_, 0, sizeof attacks_);
    const struct {
      int row;
      const char* code;
      const char* name;
      int16_t range, gauge;
    } attacks[] = {{0, "ATT_CY01", "Cut", 1, 0},   {1, "ATT_CY02", "Thrust", 2, 0}, {2, "ATT_CY03", "Swing", 3, 0},
                   {3, "ATT_CY04", "Throw", 5, 0}, {4, "ATT_NM01", "Punch", 1, 0},  {67, "TECH01", "Storm", 3, 50},
                   {72, "TECH02", "Quake", 3, 101}};
    for (const auto& a : attacks) {
      AttackRecord& r = attacks_[a.row];
      std::snprintf(r.code, sizeof r.code, "%s", a.code);
      std::snprintf(r.name, sizeof r.name, "%s", a.name);
      r.range = a.range;
      r.gaugeValue = a.gauge;
    }
    AttackTable = {static_cast<int32_t>(std::size(attacks_)), attacks_};
    std::memset(magic_, 0, sizeof magic_);
    for (int i = 0; i < 6; ++i) {
      std::snprintf(magic_[i].code, sizeof magic_[i].code, "MAG%02d", i);
      std::snprintf(magic_[i].name, sizeof magic_[i].name, "Spell%d", i);
      magic_[i].mpCost = 10;
      magic_[i].selectionRange = 3;
    }
    MagicTable = {6, magic_};
    std::memset(skills_, 0, sizeof skills_);
    for (int i = 0; i < 3; ++i) {
      std::snprintf(skills_[i].code, sizeof skills_[i].code, "KSKILL%d", i);
      std::snprintf(skills_[i].name, sizeof skills_[i].name, "Skill%d", i);
    }
    SkillTable = {3, skills_};
    std::memset(usable_, 0, sizeof usable_);
    for (int i = 0; i < 17; ++i) {
      std::snprintf(usable_[i].id, sizeof usable_[i].id, "UITEM%02d", i);
      std::snprintf(usable_[i].name, sizeof usable_[i].name, "Item%02d", i);
    }
    UsableTable = {17, usable_};
    std::memset(weapons_, 0, sizeof weapons_);
    const struct {
      const char* id;
      const char* name;
      uint8_t kind;
    } weapons[] = {
        {"0SWORD", "Sword", 0}, {"0AXE", "Battle axe", 0}, {"5BOW", "Long bow", 0}, {"0DAGGER", "Dagger", 3}};
    for (size_t i = 0; i < std::size(weapons); ++i) {
      std::snprintf(weapons_[i].id, sizeof weapons_[i].id, "%s", weapons[i].id);
      std::snprintf(weapons_[i].name, sizeof weapons_[i].name, "%s", weapons[i].name);
      weapons_[i].kind = weapons[i].kind;
    }
    WeaponTable = {static_cast<int32_t>(std::size(weapons)), weapons_};
    std::memset(armour_, 0, sizeof armour_);
    std::snprintf(armour_[0].id, sizeof armour_[0].id, "AMAIL");
    std::snprintf(armour_[0].name, sizeof armour_[0].name, "Mail");
    ArmourTable = {1, armour_};
    std::memset(other_, 0, sizeof other_);
    std::snprintf(other_[0].id, sizeof other_[0].id, "EKEY");
    std::snprintf(other_[0].name, sizeof other_[0].name, "Key");
    OtherTable = {1, other_};
  }

  // The acting member in slot 0 at the cell, standing on the cell's centre, facing right; Kind 4 (the menu of
  // four attacks), roster record 0, 3 move points.
  BattleUnit& Member(int x, int y) {
    BattleUnit& u = Place(0, x, y, 500);
    Centre(u);
    u.Kind = 4;
    u.RosterIndex = 0;
    u.Facing = 1;
    u.Sheet.sp = 3;
    u.Sheet.waitBase = 90;
    u.Sheet.mp = 50;
    u.Sheet.maxMp = 100;
    u.Sheet.gauge = 50;
    u.Sheet.dex = 100;
    GivePoses(u, {"ダッシュ", "防御待機", "基本待機", "魔法", "発動", "アイテム"});
    // Each pose and facing shows a sprite of its own.
    for (int row = 0; row < 24; ++row) u.Animations[row].sprites[0] = static_cast<uint32_t>(row);
    SetUnitAnimation(&u, "基本待機", u.Facing);
    SetAnimationMode(&u, 1);
    return u;
  }
  BattleUnit& Foe(int i, int x, int y) {
    BattleUnit& u = Place(i, x, y);
    Centre(u);
    u.Sheet.dex = 100;
    return u;
  }
  static void Centre(BattleUnit& u) {
    u.PixelX = u.CellX * 48 + 24;
    u.PixelY = u.CellY * 32 + 16;
  }
  // Marks every unit's cell occupied, as the loop does before a turn.
  void Occupy() {
    for (const BattleUnit& u : units_) {
      if (UnitInUse(u) && u.UnitState == kUnitActive) Cell(u.CellX, u.CellY) |= kCellOccupied;
    }
  }

  // The screen point over a cell's centre (the ground scrolled by ViewTop rows), and over a point of the
  // ground or of the view (x from the view's left edge).
  static In AtCell(int x, int y) { return {48 * x - 16, 32 * y + 16 - 32 * BattleParams.ViewTop}; }
  static In AtGround(int x, int y) { return {x - 48 + 8, y - 32 * BattleParams.ViewTop}; }
  static In AtView(int x, int y) { return {x + 8, y}; }
  // The command icons' and the list rows' points.
  static In AtIcon(int icon) {
    static constexpr int kCentres[7][2] = {{465, 390}, {465, 425}, {465, 460}, {551, 390},
                                           {551, 425}, {551, 460}, {610, 425}};
    return AtView(kCentres[icon][0], kCentres[icon][1]);
  }
  static In AtListRow(int k) { return AtView(124, 375 + 17 * k + 7); }
  static In AtEquipmentRow(int k) { return AtView(124, 386 + 20 * k + 7); }

  // One frame of the turn: true when the turn is over.
  bool Frame(In in) {
    InputState.x = in.x;
    InputState.y = in.y;
    InputState.fieldX = in.x - 8;
    InputState.fieldY = in.y;
    InputState.left = in.left;
    InputState.right = in.right;
    PartyTurnFrame(0);
    over_ = EndPartyTurnFrame(0, &transformed_);
    return over_;
  }
  // Frames at rest over the point.
  void Rest(In at, int frames = 1) {
    for (int i = 0; i < frames && !over_; ++i) Frame(at);
  }
  // A press in one frame and the release in the next, of the left button or the right one.
  void Click(In at, bool right = false) {
    In down = at, up = at;
    (right ? down.right : down.left) = kButtonPressed;
    (right ? up.right : up.left) = kButtonReleased;
    Frame(down);
    if (!over_) Frame(up);
  }
  void RightClick(In at) { Click(at, true); }
  // The turn from its first frame (phase 0) at rest over a cell outside the grid's zones.
  void StartTurn() {
    Occupy();
    BattleParams.CurrentActor = 0;
    BattleParams.ActionPhase = BattleParams.ActionFrame = 0;
    U(0).Target = 0;
    transformed_ = U(0).Transformed != 0;
    over_ = false;
    Frame(Away());
  }
  static In Away() { return AtView(300, 200); }
  // Frames at rest until the turn is over (at most n); the frames it took (0: it was over), -1 when it was not.
  int Finish(int n = 1000) {
    if (over_) return 0;
    for (int i = 1; i <= n; ++i) {
      if (Frame(Away())) return i;
    }
    return -1;
  }
  static int32_t Phase() { return BattleParams.ActionPhase; }

  // The zones of a kind, as their values.
  static std::vector<int> ZoneValues(int kind) {
    std::vector<int> out;
    for (int i = 0; i < MouseZoneTable.count; ++i) {
      if (MouseZoneTable.zones[i].kind == kind) out.push_back(MouseZoneTable.zones[i].value);
    }
    return out;
  }

  bool over_ = false, transformed_ = false;
  AttackRecord attacks_[73];
  MagicRecord magic_[6];
  SkillRecord skills_[3];
  ItemRecord usable_[17];
  WeaponRecord weapons_[4];
  ItemRecord armour_[1];
  ItemRecord other_[1];
  // The master tables point into these rows while the fixture lives (put back after).
  ScopedSwap<MasterTable<AttackRecord>> attackTable_{AttackTable};
  ScopedSwap<MasterTable<MagicRecord>> magicTable_{MagicTable};
  ScopedSwap<MasterTable<SkillRecord>> skillTable_{SkillTable};
  ScopedSwap<MasterTable<ItemRecord>> usableTable_{UsableTable};
  ScopedSwap<MasterTable<WeaponRecord>> weaponTable_{WeaponTable};
  ScopedSwap<MasterTable<ItemRecord>> armourTable_{ArmourTable};
  ScopedSwap<MasterTable<ItemRecord>> otherTable_{OtherTable};
};

}  // namespace vyktest
