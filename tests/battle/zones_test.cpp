// The party turn's zones and lists: the hit test against the scroll and the panel, the zone table's limit, the
// attack menu by distance, side and Kind, its lit and greyed pieces, the attack lines, the lists' gates, rows,
// zones and scrolling, the equipment change's rows and gate, the record loaders and the item names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/grid.h"
#include "gfx/drawqueue.h"
#include "platform/headless/control.h"
#include "tests/battle/turn_fixture.h"

namespace vyktest {
namespace {

using ZonesTest = TurnTest;

// Ground zones (kinds 0 to 3) move with the scroll and are not hovered once their moved top lies below the
// panel's edge (y 368); screen zones are not moved. Bounds are inside.
TEST_F(ZonesTest, TheHitTestMovesGroundZonesAndSkipsThoseBelowThePanel) {
  struct Case {
    const char* what;
    int kind, left, top, right, bottom, viewTop;
    In at;
    bool hit;
  } cases[] = {
      {"a cell at scroll 0", kZoneCell, 96, 64, 144, 96, 0, {56, 64}, true},
      {"its right and bottom bounds", kZoneCell, 96, 64, 144, 96, 0, {104, 96}, true},
      {"one pixel past", kZoneCell, 96, 64, 144, 96, 0, {105, 96}, false},
      {"scrolled two rows", kZoneCell, 96, 64, 144, 96, 2, {56, 0}, true},
      {"moved top at 368", kZoneCell, 48, 400, 96, 440, 1, {20, 370}, true},
      {"moved top at 369", kZoneCell, 48, 401, 96, 440, 1, {20, 370}, false},
      {"an enemy below the panel", kZoneEnemy, 48, 401, 96, 440, 1, {20, 370}, false},
      {"a command icon is a screen zone", kZoneCommand, 48, 401, 96, 440, 1, {60, 410}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearMouseZones();
    BattleParams.ViewTop = c.viewTop;
    const int z = AddMouseZone(c.kind, c.left, c.top, c.right, c.bottom);
    MouseZoneTable.zones[z].cursor = 2;
    InputState.x = c.at.x;
    InputState.y = c.at.y;
    EXPECT_EQ(HitTestMouseZones(), c.hit ? 0 : -1);
    EXPECT_EQ(MouseZoneTable.hovered, c.hit ? 0 : -1);
    EXPECT_EQ(MouseCursor.shape, c.hit ? 2 : 0);
  }
}

// 255 zones fit; the next one shows the error box, lands in the spare record and is never hovered.
TEST_F(ZonesTest, The256thZoneShowsTheErrorBoxAndGoesToTheSpare) {
  for (int i = 0; i < 255; ++i) EXPECT_EQ(AddMouseZone(kZoneCommand, 1000, 0, 1000, 0), i);
  EXPECT_TRUE(Lines("msgbox").empty());
  EXPECT_EQ(AddMouseZone(kZoneCommand, 0, 0, 600, 470), 255);
  EXPECT_EQ(MouseZoneTable.count, 255);
  EXPECT_EQ(Lines("msgbox"),
            std::vector<std::string>{"msgbox Error | Overflow Mouse Range Setting -> ok (default)"});
  InputState.x = 100;
  InputState.y = 100;
  EXPECT_EQ(HitTestMouseZones(), -1);
}

// The attack menu of Kind 4 (ranges 1, 2, 3, 5) beside the target: a target three rows away in the same column
// greys the attacks of range 1 and 2 (no zones); one in column 12 or 13 opens the menu 112 pixels to the left.
TEST_F(ZonesTest, TheAttackMenuGreysWhatCannotReachAndOpensLeftAtTheRightEdge) {
  struct Case {
    const char* what;
    int mx, my, tx, ty;
    std::vector<int> zones;
    int shift;
  } cases[] = {
      {"same column, 3 rows", 6, 5, 6, 8, {2, 3}, 0}, {"same row, 2 columns", 4, 8, 6, 8, {1, 2, 3}, 0},
      {"column 11", 10, 8, 11, 8, {0, 1, 2, 3}, 0},   {"column 12", 11, 8, 12, 8, {0, 1, 2, 3}, -112},
      {"column 13, 5 away", 8, 8, 13, 8, {3}, -112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Units(8);
    Grid(OpenGrid());
    BattleUnit& u = Member(c.mx, c.my);
    Foe(4, c.tx, c.ty);
    Cell(c.tx, c.ty) |= kCellTargetRange;
    u.Target = 4;
    BuildAttackMenu(0);
    ClearMouseZones();
    SetTargetZones(0);
    EXPECT_EQ(ZoneValues(kZoneAttackButton), c.zones);
    EXPECT_TRUE(ZoneValues(kZoneEnemy).empty()) << "the target gets no enemy zone";
    const int x = c.tx * 48 + 24, y = c.ty * 32 + 16 - 28;
    ASSERT_EQ(MenuButtonTable.count, 8);
    EXPECT_EQ(LoadedAttacks.count, 4);
    EXPECT_EQ(MenuButtonTable.buttons[0].x, x);
    EXPECT_EQ(MenuButtonTable.buttons[0].sprite, 151);
    EXPECT_EQ(MenuButtonTable.buttons[1].x, x - 56);
    EXPECT_EQ(MenuButtonTable.buttons[1].y, y + 47);
    for (int k = 1; k < 4; ++k) {
      const MenuButton& connector = MenuButtonTable.buttons[2 * k];
      const MenuButton& button = MenuButtonTable.buttons[2 * k + 1];
      EXPECT_EQ(connector.x, x + c.shift);
      EXPECT_EQ(connector.sprite, 151 + k);
      EXPECT_EQ(button.x, x + c.shift);
      EXPECT_EQ(button.y, y + (k == 1 ? 1 : k == 2 ? 24 : 47));
      EXPECT_EQ(button.value, k);
    }
  }
}

// The attack codes by Kind: how many attacks load and the first button's sprite; an unknown Kind adds only the
// frame piece.
TEST_F(ZonesTest, TheMenuOfEachKind) {
  struct Case {
    int32_t kind;
    int count, buttons, firstSprite;
  } cases[] = {{1, 1, 2, 163}, {111, 1, 2, 163}, {4, 4, 8, 115}, {8, 4, 8, 115}, {99, 0, 1, 151}, {0, 0, 1, 151}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    BattleUnit& u = Member(4, 8);
    Foe(4, 5, 8);
    u.Kind = c.kind;
    u.Target = 4;
    BuildAttackMenu(0);
    EXPECT_EQ(LoadedAttacks.count, c.count);
    ASSERT_EQ(MenuButtonTable.count, c.buttons);
    EXPECT_EQ(MenuButtonTable.buttons[c.buttons > 1 ? 1 : 0].sprite, c.firstSprite);
  }
  BattleUnit& u = Member(4, 8);
  u.Target = -1;
  BuildAttackMenu(0);
  EXPECT_EQ(MenuButtonTable.count, 0);
}

// The pieces as drawn: the hovered attack's button pulses white and its connector shows its lit sprite (+ 4);
// a greyed button shows its next sprite.
TEST_F(ZonesTest, TheMenuLightsTheHoveredAttackAndGreysTheUnreachable) {
  BattleUnit& u = Member(6, 8);
  Foe(4, 8, 8);
  Cell(8, 8) |= kCellTargetRange;
  u.Target = 4;
  BuildAttackMenu(0);
  ClearMouseZones();
  SetTargetZones(0);
  const int x = 8 * 48 + 24, y = 8 * 32 + 16 - 28;
  InputState.x = x - 48 + 8 + 2;
  InputState.y = y + 24 + 2;
  ASSERT_GE(HitTestMouseZones(), 0);
  ClearDrawQueue();
  DrawMenuButtons(0);
  std::vector<std::pair<int, int>> drawn;  // sprite, mode
  for (int e = DrawQueue.head[5]; e != kDrawQueueNone; e = DrawQueue.entries[e].next) {
    const DrawQueueEntry& q = DrawQueue.entries[e];
    drawn.emplace_back(static_cast<int>(q.record - SpriteSlot.records[BattleParams.WindowSlot2]) + 1, q.mode);
  }
  const int lit = MarkerTintMode();
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{
                       {116, 0}, {118, 0}, {121, lit}, {124, 0}, {151, 0}, {152, 0}, {154, 0}, {157, 0}}));
}

// The attack lines: as far as the longest attack reaches (5) up, down, left and right, stopping before the
// grid's edge, a blocked cell and a living party member, and after any other unit.
TEST_F(ZonesTest, AttackLinesStopAtWallsMembersAndUnits) {
  std::vector<std::string> grid = OpenGrid();
  grid[3][7] = '#';
  Grid(grid);
  Member(7, 6);
  Place(1, 9, 6);
  Foe(4, 4, 6);
  Foe(5, 7, 9);
  LoadedAttacks.count = 4;
  for (int k = 0; k < 4; ++k) LoadedAttacks.records[k].range = static_cast<int16_t>(k == 2 ? 5 : 1);
  MarkAttackLines(0);
  EXPECT_EQ(Marked(), (std::vector<std::string>{"7,4", "7,5", "4,6", "5,6", "6,6", "8,6", "7,7", "7,8", "7,9"}));
}

// The magic list: every spell greyed while silenced; a spell whose MP cost is above the MP greyed (at the MP
// itself not); codes without a row left out. The technique list greys a gauge cost above the gauge.
TEST_F(ZonesTest, SilenceMpAndTheGaugeGreyTheirRows) {
  BattleUnit& u = Member(4, 8);
  CharacterRecord& r = GameState.records[0];
  std::snprintf(r.magic[0], kCodeSize, "MAG05");
  std::snprintf(r.magic[1], kCodeSize, "NOPE");
  std::snprintf(r.magic[2], kCodeSize, "MAG07");
  magic_[5].mpCost = 50;
  std::snprintf(r.magic[3], kCodeSize, "MAG02");
  magic_[2].mpCost = 51;
  struct Case {
    int32_t silence;
    std::vector<int> usable;
  } cases[] = {{0, {1, 0}}, {1, {0, 0}}};
  for (const Case& c : cases) {
    u.SilenceTimer = c.silence;
    BuildMagicList(0, &r);
    ASSERT_EQ(OpenList.count, 2);
    EXPECT_EQ(OpenList.rows[0].tableRow, 5);
    EXPECT_EQ((std::vector<int>{OpenList.rows[0].usable, OpenList.rows[1].usable}), c.usable);
  }
  std::snprintf(r.techniques[0], kCodeSize, "TECH01");
  std::snprintf(r.techniques[1], kCodeSize, "TECH02");
  u.Sheet.gauge = 50;
  BuildTechniqueList(0, &r);
  ASSERT_EQ(OpenList.count, 2);
  EXPECT_EQ(OpenList.rows[0].usable, 1) << "cost 50 at gauge 50";
  EXPECT_EQ(OpenList.rows[1].usable, 0) << "cost 101";
  EXPECT_EQ(OpenList.rows[1].name, "Quake");
}

// The item list: the usable items first (with their counts; an empty entry left out), then the weapons, the
// armour and the other items, shown but never clickable.
TEST_F(ZonesTest, TheItemListShowsEquipmentAfterTheUsableItemsNeverClickable) {
  Member(4, 8);
  const struct {
    const char* id;
    int32_t value;
  } inventory[] = {{"0SWORD", 30}, {"AMAIL", 1}, {"UITEM03", 2}, {"EKEY", 1},
                   {"UITEM04", 0}, {"5BOW", 9},  {"UITEM01", 5}};
  for (size_t i = 0; i < std::size(inventory); ++i) {
    std::snprintf(GameState.inventory[i].id, 12, "%s", inventory[i].id);
    GameState.inventory[i].value = inventory[i].value;
  }
  BuildItemList(0);
  std::vector<std::string> rows;
  for (int i = 0; i < OpenList.count; ++i) {
    const ListRow& r = OpenList.rows[i];
    rows.push_back(std::string(r.name) + " " + std::to_string(r.kind) + " " + std::to_string(r.usable) + " " +
                   std::to_string(r.count));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Item03 1 1 2", "Item01 1 1 5", "Sword 2 0 0", "Long bow 2 0 0",
                                            "Mail 3 0 0", "Key 4 0 0"}));
  SetListZones(0, kZoneItemRow);
  EXPECT_EQ(ZoneValues(kZoneItemRow), (std::vector<int>{0, 1}));
  EXPECT_EQ(ZoneValues(kZoneItemArrow), (std::vector<int>{0, 1}));
  // "Item03": 6 bytes, 3 double-byte widths of 14 pixels.
  EXPECT_EQ(MouseZoneTable.zones[0].left, 120);
  EXPECT_EQ(MouseZoneTable.zones[0].right, 162);
  EXPECT_EQ(MouseZoneTable.zones[1].top, 392);
  EXPECT_EQ(MouseZoneTable.zones[1].bottom, 407);
}

// A list of 9 rows scrolls by its arrows while the left button is held, one row per serve, between top 0 and
// 3; each serve sets the button to just released.
TEST_F(ZonesTest, NineRowsScrollBetweenTopZeroAndThree) {
  Member(4, 8);
  for (int i = 0; i < 9; ++i) {
    std::snprintf(GameState.inventory[i].id, 12, "UITEM%02d", i);
    GameState.inventory[i].value = 1;
  }
  BuildItemList(0);
  ASSERT_EQ(OpenList.count, 9);
  SetListZones(0, kZoneItemRow);
  auto serve = [](int value, uint32_t left = kButtonHeld) {
    int zone = -1;
    for (int i = 0; i < MouseZoneTable.count; ++i) {
      if (MouseZoneTable.zones[i].kind == kZoneItemArrow && MouseZoneTable.zones[i].value == value) zone = i;
    }
    InputState.left = left;
    ScrollListByArrow(0, zone);
    return OpenList.top;
  };
  std::vector<int> tops;
  for (int i = 0; i < 5; ++i) tops.push_back(serve(1));
  for (int i = 0; i < 5; ++i) tops.push_back(serve(0));
  EXPECT_EQ(tops, (std::vector<int>{1, 2, 3, 3, 3, 2, 1, 0, 0, 0}));
  EXPECT_EQ(InputState.left, kButtonReleased);
  serve(1);
  EXPECT_EQ(ZoneValues(kZoneItemRow), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(serve(1, kButtonPressed), 1) << "only a held button scrolls";
  EXPECT_EQ(InputState.left, kButtonPressed);
}

// The equipment change: rows 0 and 1 hold the first two weapons (row 1 only for weapon kind 2), rows 2 and 3
// are shown; after row s is chosen only an empty third or fourth entry, or a weapon of the kind the place
// takes, can be clicked.
TEST_F(ZonesTest, EquipmentRowsAndTheirGate) {
  struct Case {
    int32_t weaponKind;
    int selected;
    const char* third;
    const char* fourth;
    std::vector<int> rows, gated;
  } cases[] = {
      {0, 0, "0AXE", "AMAIL", {0}, {2}},      {1, 0, "0AXE", "", {0}, {3}},
      {2, 1, "0DAGGER", "0AXE", {0, 1}, {2}}, {3, 0, "0DAGGER", "5BOW", {0}, {}},
      {4, 0, "5BOW", "0DAGGER", {0}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weaponKind);
    BattleUnit& u = Member(4, 8);
    u.Sheet = CharacterRecord{};
    u.Sheet.weaponKind = c.weaponKind;
    std::snprintf(u.Sheet.equipment[0], 12, "0SWORD");
    std::snprintf(u.Sheet.equipment[1], 12, "0AXE");
    std::snprintf(u.Sheet.equipment[2], 12, "%s", c.third);
    std::snprintf(u.Sheet.equipment[3], 12, "%s", c.fourth);
    u.Sheet.durability[0] = 12;
    BuildEquipmentRows(0);
    ClearMouseZones();
    SetEquipmentZones(0);
    EXPECT_EQ(ZoneValues(kZoneEquipmentRow), c.rows);
    EXPECT_EQ(OpenList.rows[0].count, 12);
    OpenList.selected = c.selected;
    EquipmentGate(0);
    ClearMouseZones();
    SetEquipmentZones(0);
    EXPECT_EQ(ZoneValues(kZoneEquipmentRow), c.gated);
  }
}

// Row 0's zone reaches from x 120 to 180 plus 14 per two bytes of the name; a row without a weapon to 180.
TEST_F(ZonesTest, EquipmentZonesByName) {
  BattleUnit& u = Member(4, 8);
  std::snprintf(u.Sheet.equipment[0], 12, "0AXE");
  BuildEquipmentRows(0);
  OpenList.selected = 0;
  EquipmentGate(0);
  OpenList.rows[0].usable = 1;
  ClearMouseZones();
  SetEquipmentZones(0);
  ASSERT_EQ(MouseZoneTable.count, 3);
  EXPECT_EQ(MouseZoneTable.zones[0].right, 180 + 14 * 5) << "\"Battle axe\"";
  EXPECT_EQ(MouseZoneTable.zones[1].top, 386 + 40);
  EXPECT_EQ(MouseZoneTable.zones[1].right, 180);
}

// The loaders copy the row with its row number in byte 13 (a technique's less 65); a code without a row shows
// the error box and leaves the record as it was.
TEST_F(ZonesTest, LoadersMarkTheRowAndRefuseUnknownCodes) {
  LoadAttackRecord(2, "ATT_CY03");
  EXPECT_STREQ(LoadedAttacks.records[2].code, "ATT_CY03");
  EXPECT_EQ(LoadedAttacks.records[2].family, 2);
  LoadTechniqueRecord(0, "TECH02");
  EXPECT_EQ(LoadedAttacks.records[0].family, 7);
  LoadAttackRecord(2, "ATT_XX01");
  EXPECT_STREQ(LoadedAttacks.records[2].code, "ATT_CY03");
  LoadMagicRecord("MAG03");
  EXPECT_EQ(CurrentMagic.index, 3);
  LoadMagicRecord("MAG99");
  EXPECT_STREQ(CurrentMagic.code, "MAG03");
  EXPECT_EQ(Lines("msgbox"), (std::vector<std::string>{"msgbox Error | Invalid Attack ID -> ok (default)",
                                                       "msgbox Error | Invalid Magic ID[MAG99] -> ok (default)"}));
}

// Ids that begin with '5' are weapons for the names as for the rows; a row whose name is empty gives an empty
// name, and an id of no table none.
TEST_F(ZonesTest, ItemNamesFollowTheWeaponRows) {
  weapons_[1].name[0] = 0;
  struct Case {
    const char* id;
    int32_t weaponRow;
    const char* name;
  } cases[] = {{"5BOW", 2, "Long bow"}, {"0SWORD", 0, "Sword"}, {"0AXE", 1, ""},
               {"AMAIL", -1, "Mail"},   {"6BOW", -1, nullptr},  {"UITEM02", -1, "Item02"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(FindWeaponRow(c.id), c.weaponRow);
    const std::string_view name = FindItemName(c.id);
    if (!c.name) {
      EXPECT_EQ(name.data(), nullptr);
    } else {
      ASSERT_NE(name.data(), nullptr);
      EXPECT_EQ(name, c.name);
    }
  }
}

}  // namespace
}  // namespace vyktest
