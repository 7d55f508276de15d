// The status and equipment page and the field's items and magic: what the lists hold, equipping and
// unequipping at the inventory's limits, the values the page shows, and items and heal spells used on members
// through the target pickers.
#include "menu/statuspage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "data/inventory.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "data/stats.h"
#include "event/events.h"
#include "field/zone.h"
#include "gfx/sprite.h"
#include "menu/campmenu.h"
#include "menu/fielditems.h"
#include "tests/data/fixture.h"
#include "tests/support/camp_files.h"
#include "tests/support/field_mouse.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_swap.h"
#include "tools/writers/event_block.h"
#include "tools/writers/objects.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/uidraw.h"
#include "ui/window.h"

namespace {

const char* const kParty[4] = {"00CYRA", "00ESME", "00BORS", "00SHARN"};

// What the widgets and the info area drew: each text with its place.
struct Drawn {
  int x, y;
  std::string text;
};
std::vector<Drawn> g_drawn;
const char* Record(int x, int y, const char* t) {
  g_drawn.push_back({x, y, t});
  return t + std::strlen(t);
}
void RecordNumber(int x, int y, const char* t) { g_drawn.push_back({x, y, t}); }

writers::WeaponRow Weapon(const char* id, const char* name, uint8_t kind, uint8_t icon, int16_t durability,
                          int16_t attack, int16_t guardCut = 0, int16_t guardAbsorb = 0, int16_t hitBonus = 0) {
  writers::WeaponRow w;
  w.id = id;
  w.name = name;
  w.kind = kind;
  w.icon = icon;
  w.durability = durability;
  w.attack = attack;
  w.guardCut = guardCut;
  w.guardAbsorb = guardAbsorb;
  w.hitBonus = hitBonus;
  return w;
}

writers::ItemRow Item(const char* id, const char* name, const char* line1, uint8_t icon,
                      std::vector<std::pair<const char*, int32_t>> attributes = {}) {
  writers::ItemRow r;
  r.id = id;
  r.name = name;
  r.line1 = line1;
  r.icon = icon;
  for (size_t k = 0; k < attributes.size(); ++k) {
    r.attributes[k] = attributes[k].first;
    r.amounts[k] = attributes[k].second;
  }
  return r;
}

writers::ItemMaster Items() {
  writers::ItemMaster m;
  m.weapons = {Weapon("WSWORD", "鋼の剣", 0, 3, 40, 12, 3, 2, 5), Weapon("WGUN", "短銃", 2, 4, 30, 20),
               Weapon("WAMMO", "銃弾", 3, 5, 50, 4), Weapon("WDAGGER", "短剣", 0, 3, 20, 2),
               Weapon("WSTAFF", "杖", 4, 6, 10, 1)};
  m.armour = {Item("AMAIL", "鎖帷子", "丈夫な鎧", 7, {{"MHP+", 30}}), Item("ARING", "指輪", "", 8)};
  m.usable = {Item("UPOTION", "傷薬", "薬", 9, {{"HP+", 50}}),
              Item("UETHER", "魔法水", "薬", 9, {{"MP+", 8}}),
              Item("UHPPCT", "霊薬", "薬", 9, {{"HP%", 0}}),
              Item("UMPPCT", "聖水", "薬", 9, {{"MP%", 0}}),
              Item("UXP", "気合", "気の薬", 9, {{"XP+", 30}}),
              Item("UBOTH", "万能薬", "薬", 9, {{"HP+", 10}, {"HP%", 0}}),
              Item("UPOISON", "毒", "薬", 9, {{"HP+", -500}, {"MP+", -500}}),
              Item("UBIGXP", "闘志", "薬", 9, {{"XP+", 500}}),
              Item("ULOWXP", "倦怠", "薬", 9, {{"XP+", -500}})};
  m.other = {Item("UKEY", "鍵", "扉の鍵", 10)};
  return m;
}

writers::AttackMaster Attacks() {
  writers::AttackMaster a;
  a.attacks = {{.code = "SLEAD10", .name = "雷撃斬", .description = "雷の技。", .family = 1}};
  a.magic = {
      {.code = "ML_HEAL",
       .name = "回復",
       .description = "一人を癒す。",
       .area = "@単体",
       .school = 4,
       .intNeed = 5,
       .mpCost = 5},
      {.code = "ML_WIDE", .name = "全体回復", .description = "皆を癒す。", .school = 4, .intNeed = 5, .mpCost = 8},
      {.code = "ML_BIG", .name = "大回復", .school = 4, .intNeed = 5, .mpCost = 1},
      {.code = "ML_WIND", .name = "風", .school = 4, .intNeed = 12, .mpCost = 30},
      {.code = "ML_RECO", .name = "蘇生", .school = 3, .intNeed = 5, .mpCost = 1},
  };
  a.skills = {{.code = "KHASTE", .name = "加速", .lines = {"速くなる。"}},
              {.code = "KGUARD", .name = "守り", .lines = {"固くなる。"}},
              {.code = "KNINECHAR", .name = "九字", .lines = {"字の技。"}},
              {.code = "KEIGHTCH", .name = "八字", .lines = {"字の技。"}}};
  return a;
}

class StatusPageTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    AllocWorkBlock();
    ResetSpriteSlots();
    MapState = MapStateRecord{};
    std::memset(&GameState, 0, sizeof GameState);
    for (int k = 0; k < 4; ++k) {
      CharacterRecord& r = GameState.records[k];
      std::strcpy(r.id, kParty[k]);
      std::strcpy(r.shortName, kParty[k] + 2);
      r.level = 1;
      r.baseMaxHp = r.maxHp = r.hp = 100;
      r.baseMaxMp = r.maxMp = r.mp = 40;
      r.baseStr = r.str = r.baseDex = r.dex = r.baseInt = r.intel = 120;
      r.schools[3] = r.schools[4] = 1;
    }
    std::memcpy(FormationSlots, kNewGameFormation, sizeof FormationSlots);
    std::vector<writers::ArchiveItem> files = vyktest::CampMenuFiles(std::vector<std::string>(kParty, kParty + 4));
    files.emplace_back("usp._sp", writers::WriteSpriteFile({vyktest::Box(120, 140, 1)}, 1));
    files.emplace_back("usp._pa", writers::WritePaletteFile({}));
    ASSERT_TRUE(writers::WriteArchive(folder_, 0, files));
    // The use effect: three frames of one update each.
    const std::vector<uint8_t> bank = writers::WriteSpriteBank({}, {vyktest::Box(8, 8, 1)});
    ASSERT_TRUE(
        writers::WriteArchive(folder_, 5, {{"OITEM._OB", writers::WriteObjectSpriteFile(1, 0, {0, 0, 0}, bank)}}));
    vyktest::InstallTables(Items(), Attacks());
    ZoneNumber = 4;
    EventRunner.Reset();
    SortCandidates = 0;
    UseEffectTimer = 0;
    PickerCloseRequest = 0;
    g_drawn.clear();
    draw_->outlinedText = Record;
    draw_->outlinedTextRight = Record;
    draw_->wideNumber = RecordNumber;
    draw_->smallNumber = RecordNumber;
  }
  void TearDown() override {
    DestroyWindowRoot();
    FreeAllSpriteSlots();
    FreeMasterTables();
    HeadlessTest::TearDown();
  }
  // The camp menu of the party at the given positions (all empty ones hidden), the status window open.
  void Build(std::vector<int> positions) {
    for (int p = 0; p < 4; ++p) std::memset(MapState.partySlots[p], 0, sizeof MapState.partySlots[p]);
    for (int p : positions) std::strcpy(MapState.partySlots[p], kParty[p]);
    std::strcpy(MapState.zone, "04");
    CreateWindowRoot(FieldMenuHandler);
    RecomputeCharacter(1);
    BuildCampMenu();
    SelectedMember = 0;
    FieldMenuHandler(kStatusButtonId, kWindowClick, 0, 0);
    Top(kStatusWindowId)->state = WindowState::Shown;
  }
  static Window* Top(int32_t id) { return WindowRoot->FindChild(id); }
  static ItemList* StatusList() { return static_cast<ItemList*>(Top(kStatusWindowId)->FindChild(kStatusListId)); }
  static ItemList* ItemsList() { return static_cast<ItemList*>(Top(kItemsWindowId)->FindChild(kItemListId)); }
  static MenuItemButton* Button(int32_t id) {
    return static_cast<MenuItemButton*>(Top(kStatusWindowId)->FindChild(id));
  }
  static void Give(const char* id, int32_t n) { ASSERT_TRUE(AddItem(id, n)) << id; }
  static void Equip(int member, int slot, const char* id, uint32_t durability) {
    std::strcpy(GameState.records[member].equipment[slot], id);
    GameState.records[member].durability[slot] = durability;
  }
  // The ids of the status list's rows, through the entries they stand for.
  static std::vector<std::string> Rows() {
    std::vector<std::string> ids;
    for (int r = 0; r < StatusList()->rowCount; ++r) {
      const int32_t e = StatusListEntry(r);
      ids.push_back(e >= 0 ? GameState.inventory[e].id : StatusList()->rows[r].text);
    }
    return ids;
  }
  // A press on an equipment slot or a list tab, then a second click on a row of the status list.
  static void Press(int32_t id) { FieldMenuHandler(id, kWindowPress, 0, 0); }
  static void SecondClick(int32_t row) {
    StatusList()->selectedRow = row;
    FieldMenuHandler(kStatusListId, kWindowChoose, StatusList()->rows[row].value, row);
  }
  // A real left press and release on a row of the list, through the window tree's mouse pass.
  static void ClickRow(const ItemList* list, int32_t row) {
    const int32_t x = list->x + 20, y = list->y + 5 + 20 * (row - list->firstRow) + 10;
    for (uint32_t left : {kButtonUp, kButtonPressed, kButtonReleased, kButtonUp}) {
      vyktest::SetFieldMouse(x, y, left);
      DispatchWindowMouse();
      UpdateWindows();
    }
  }
  // The texts drawn at screen row y by the status window's widgets and the info area.
  static std::vector<std::string> DrawnAt(int y) {
    g_drawn.clear();
    Top(kStatusWindowId)->DrawTree();
    DrawCampInfoText();
    std::vector<std::string> out;
    for (const Drawn& d : g_drawn) {
      if (d.y == y) out.push_back(d.text);
    }
    return out;
  }
  static int32_t Count(const char* id) { return CountItem(id); }

  // The texts and numbers drawn are recorded.
  vyktest::ScopedSwap<UiDrawOps> draw_{UiDraw};
};

// ---- the status page ----

TEST_F(StatusPageTest, CanEquipWeaponByKindAndNeeds) {
  // Weapon rows: 0 kind 0, 1 kind 2, 2 kind 3, 4 kind 4.
  struct Case {
    int32_t weaponKind, row;
    int16_t strNeed, intNeed, dexNeed;
    bool fits;
  } cases[] = {
      {0, 0, 0, 0, 0, true},   {0, 1, 0, 0, 0, false},   {2, 1, 0, 0, 0, true},   {2, 2, 0, 0, 0, false},
      {3, 4, 0, 0, 0, true},   {3, 2, 0, 0, 0, false},   {4, 4, 0, 0, 0, false},  {-1, 0, 0, 0, 0, false},
      {0, 0, 120, 0, 0, true}, {0, 0, 121, 0, 0, false}, {0, 0, 0, 120, 0, true}, {0, 0, 0, 121, 0, false},
      {0, 0, 0, 0, 120, true}, {0, 0, 0, 0, 121, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.weaponKind) + " row " + std::to_string(c.row) + " needs " +
                 std::to_string(c.strNeed) + "/" + std::to_string(c.intNeed) + "/" + std::to_string(c.dexNeed));
    GameState.records[1].weaponKind = c.weaponKind;
    WeaponTable.rows[c.row].shown[0] = c.strNeed;
    WeaponTable.rows[c.row].shown[1] = c.intNeed;
    WeaponTable.rows[c.row].shown[2] = c.dexNeed;
    EXPECT_EQ(CanEquipWeapon(1, c.row), c.fits);
    WeaponTable.rows[c.row].shown[0] = WeaponTable.rows[c.row].shown[1] = WeaponTable.rows[c.row].shown[2] = 0;
  }
  EXPECT_FALSE(CanEquipWeapon(-1, 0));
  EXPECT_FALSE(CanEquipWeapon(0, WeaponTable.count));
}

// The candidates of each slot and page, in inventory order and sorted by class and table row.
TEST_F(StatusPageTest, CandidateListsAndTheSortedOrder) {
  for (const char* id : {"AMAIL", "WDAGGER", "UPOTION", "WAMMO", "WSWORD", "WGUN", "ARING"}) Give(id, 1);
  Build({0});
  Press(kFirstEquipButtonId);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"WDAGGER", "WSWORD"}));
  EXPECT_EQ(StatusList()->rows[0].value, 1002);
  EXPECT_EQ(StatusList()->rows[0].icon, 3);
  EXPECT_EQ(StatusList()->drawRowText, ItemRowText);
  FieldMenuHandler(kSortButtonId, kWindowPress, 0, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"WSWORD", "WDAGGER"}));
  // An armour slot lists weapons on the first page, armour on the third, in table order while sorted.
  Press(kFirstEquipButtonId + 2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"WSWORD", "WDAGGER"}));
  FieldMenuHandler(kFirstComparePageId + 2, kWindowPress, 0, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"AMAIL", "ARING"}));
  FieldMenuHandler(kSortButtonId, kWindowPress, 0, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"AMAIL", "ARING"}));
  // A member without a second weapon slot never shows 206 and cannot take the ammunition page.
  EXPECT_EQ(Button(kFirstEquipButtonId + 1)->state, WindowState::Hidden);
  EXPECT_EQ(Button(kFirstComparePageId + 1)->look, 3);
  // The view tab lists the same, every row disabled.
  Press(kCandidateTabId);
  ASSERT_GT(StatusList()->rowCount, 0);
  for (int r = 0; r < StatusList()->rowCount; ++r) EXPECT_EQ(StatusList()->rows[r].disabled, 1);
  // A gun user: the gun in slot 0 shows slot 206, which lists the ammunition.
  GameState.records[0].weaponKind = 2;
  Equip(0, 0, "WGUN", 30);
  RefreshStatusPage();
  EXPECT_EQ(Button(kFirstEquipButtonId + 1)->state, WindowState::Shown);
  Press(kFirstEquipButtonId + 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"WAMMO"}));
}

// The magic list: only the four field magics of the light school, and only while INT and MP reach their
// needs; the techniques and skills of their letters.
TEST_F(StatusPageTest, TheFieldMagicList) {
  Build({0});
  CharacterRecord& r = GameState.records[0];
  // The school granted every light spell; ML_BIG is not a field magic.
  FillStatusList();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"ML_HEAL", "ML_WIDE", "ML_BIG", "ML_WIND", "ML_RECO"}));
  auto disabled = [] {
    std::vector<int> d;
    for (int k = 0; k < StatusList()->rowCount; ++k) d.push_back(StatusList()->rows[k].disabled);
    return d;
  };
  // ML_BIG is no field magic, ML_RECO none of the light school.
  EXPECT_EQ(disabled(), (std::vector<int>{0, 0, 1, 0, 1}));
  const struct {
    int32_t mp, intel;
    std::vector<int> disabled;
  } needs[] = {{30, 120, {0, 0, 1, 0, 1}}, {29, 120, {0, 0, 1, 1, 1}}, {8, 120, {0, 0, 1, 1, 1}},
               {7, 120, {0, 1, 1, 1, 1}},  {5, 120, {0, 1, 1, 1, 1}},  {4, 120, {1, 1, 1, 1, 1}},
               {40, 12, {0, 0, 1, 0, 1}},  {40, 11, {0, 0, 1, 1, 1}},  {40, 4, {1, 1, 1, 1, 1}}};
  for (const auto& n : needs) {
    r.mp = n.mp;
    r.intel = n.intel;
    FillStatusList();
    EXPECT_EQ(disabled(), n.disabled) << "MP " << n.mp << " INT " << n.intel;
  }
  EXPECT_EQ(StatusList()->rows[0].value, 1000);
  // Techniques beginning with S, skills with K.
  std::strcpy(r.techniques[0], "SLEAD10");
  std::strcpy(r.techniques[1], "ATT_NM01");
  Press(kFirstListTabId + 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"SLEAD10"}));
  EXPECT_EQ(StatusList()->rows[0].value, -1);
  // A press on the row shows its name and description.
  StatusList()->selectedRow = 0;
  FieldMenuHandler(kStatusListId, kWindowClick, -1, 0);
  EXPECT_EQ(DrawnAt(391), (std::vector<std::string>{"雷撃斬："}));
  EXPECT_EQ(DrawnAt(415), (std::vector<std::string>{"雷の技。"}));
}

// Equipping: the sword raises the attack value shown and its values appear in the info area; a swap puts the
// old weapon back; a second click on the slot puts it back too.
TEST_F(StatusPageTest, EquippingChangesTheValuesShown) {
  Give("WSWORD", 40);
  Give("WDAGGER", 20);
  Build({0});
  Press(kFirstEquipButtonId);
  // Label 233 (the attack value) at (401, 103) of the window: STR / 10 alone.
  EXPECT_EQ(DrawnAt(48 + 103), (std::vector<std::string>{" 12"}));
  // A press on the sword's row shows it as the candidate under the (empty) weapon line.
  StatusList()->selectedRow = 0;
  FieldMenuHandler(kStatusListId, kWindowClick, 1002, 0);
  EXPECT_EQ(DrawnAt(421), (std::vector<std::string>{"鋼の剣", " 40/40        12         3         2         5"}));
  SecondClick(0);  // the sword
  EXPECT_STREQ(GameState.records[0].equipment[0], "WSWORD");
  EXPECT_EQ(GameState.records[0].durability[0], 40u);
  EXPECT_STREQ(Button(kFirstEquipButtonId)->caption.get(), "鋼の剣");
  EXPECT_EQ(DrawnAt(48 + 103), (std::vector<std::string>{" 24"}));
  EXPECT_EQ(DrawnAt(403), (std::vector<std::string>{"鋼の剣", " 40/40        12         3         2         5"}));
  EXPECT_EQ(Count("WSWORD"), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"WDAGGER"}));
  // The dagger in its place: the sword goes back to the inventory, last.
  SecondClick(0);
  EXPECT_STREQ(GameState.records[0].equipment[0], "WDAGGER");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"WSWORD"}));
  EXPECT_EQ(DrawnAt(48 + 103), (std::vector<std::string>{" 14"}));
  // The armour's HP+ raises max HP on the page.
  Give("AMAIL", 1);
  Press(kFirstEquipButtonId + 2);
  FieldMenuHandler(kFirstComparePageId + 2, kWindowPress, 0, 0);
  StatusList()->selectedRow = 0;
  FieldMenuHandler(kStatusListId, kWindowClick, 1002, 0);
  EXPECT_EQ(DrawnAt(421), (std::vector<std::string>{"鎖帷子", "丈夫な鎧"}));
  SecondClick(0);
  EXPECT_STREQ(GameState.records[0].equipment[2], "AMAIL");
  EXPECT_EQ(DrawnAt(48 + 215), (std::vector<std::string>{" 100", "/ 130"}));
  // A second click on the weapon slot unequips it.
  Press(kFirstEquipButtonId);
  FieldMenuHandler(kFirstEquipButtonId, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.records[0].equipment[0][0], 0);
  EXPECT_EQ(Count("WDAGGER"), 1);
  EXPECT_EQ(DrawnAt(48 + 103), (std::vector<std::string>{" 12"}));
}

// At the inventory's limits: an unequip into a full inventory is refused and nothing is lost; a swap needs no
// free entry; the one free entry takes the unequipped item.
TEST_F(StatusPageTest, EquipAndUnequipAtTheInventoryLimits) {
  Equip(0, 0, "WSWORD", 33);
  Build({0});
  GameState.inventoryCount = 0;
  Give("WDAGGER", 20);
  for (int i = 1; i < kInventorySize; ++i) Give("AMAIL", 1);
  ASSERT_EQ(GameState.inventoryCount, kInventorySize);
  Press(kFirstEquipButtonId);
  FieldMenuHandler(kFirstEquipButtonId, kWindowClick, 0, 0);
  EXPECT_STREQ(GameState.records[0].equipment[0], "WSWORD");
  EXPECT_EQ(GameState.records[0].durability[0], 33u);
  EXPECT_EQ(Count("WSWORD"), 0);
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  EXPECT_EQ(Lines("status unequip refused 0").size(), 1u);
  // The swap: the dagger leaves its entry and the sword takes the room, with its durability.
  Press(kFirstEquipButtonId);
  SecondClick(0);
  EXPECT_STREQ(GameState.records[0].equipment[0], "WDAGGER");
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  EXPECT_STREQ(GameState.inventory[kInventorySize - 1].id, "WSWORD");
  EXPECT_EQ(GameState.inventory[kInventorySize - 1].value, 33);
  // One entry free: the unequip goes through.
  RemoveItemAt(0, 0);
  FieldMenuHandler(kFirstEquipButtonId, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.records[0].equipment[0][0], 0);
  EXPECT_EQ(GameState.inventoryCount, kInventorySize);
  EXPECT_STREQ(GameState.inventory[kInventorySize - 1].id, "WDAGGER");
}

// In sorted order the chosen row is not the inventory's order: the item the player chose is the one equipped,
// also when the old item going back rebuilds the list.
TEST_F(StatusPageTest, EquippingTakesTheChosenItemInSortedOrder) {
  Equip(0, 0, "WSWORD", 40);
  Give("WDAGGER", 20);
  Give("WSWORD", 11);
  Build({0});
  FieldMenuHandler(kSortButtonId, kWindowPress, 0, 0);
  Press(kFirstEquipButtonId);
  ASSERT_EQ(Rows(), (std::vector<std::string>{"WSWORD", "WDAGGER"}));
  SecondClick(1);
  EXPECT_STREQ(GameState.records[0].equipment[0], "WDAGGER");
  EXPECT_EQ(GameState.records[0].durability[0], 20u);
  EXPECT_EQ(Count("WSWORD"), 2);
  EXPECT_EQ(Count("WDAGGER"), 0);
}

// A press on a row of the status list shows that row at once, whichever row was selected before: the first
// press too, and a press on another row after a row was selected (through the list's own press and click).
TEST_F(StatusPageTest, APressOnARowOfTheStatusListShowsThatRow) {
  Give("WSWORD", 40);
  Give("WDAGGER", 20);
  Build({0});
  // The candidates: the candidate's name at (32, 421).
  Press(kFirstEquipButtonId);
  ASSERT_EQ(Rows(), (std::vector<std::string>{"WSWORD", "WDAGGER"}));
  for (int32_t row : {1, 0, 1}) {
    ClickRow(StatusList(), row);
    const std::vector<std::string> drawn = DrawnAt(421);
    ASSERT_FALSE(drawn.empty()) << "row " << row;
    EXPECT_EQ(drawn[0], row == 0 ? "鋼の剣" : "短剣") << "row " << row;
  }
  // A second click on the selected row equips its item.
  ClickRow(StatusList(), 1);
  EXPECT_STREQ(GameState.records[0].equipment[0], "WDAGGER");
  // The field magic: the ability's name at (24, 391).
  Press(kFirstListTabId);
  for (int32_t row : {1, 0, 3}) {
    ClickRow(StatusList(), row);
    const char* names[] = {"回復：", "全体回復：", "大回復：", "風："};
    EXPECT_EQ(DrawnAt(391), (std::vector<std::string>{names[row]})) << "row " << row;
  }
  // A spell's area after its description, at (376, 415).
  ClickRow(StatusList(), 0);
  EXPECT_EQ(DrawnAt(415), (std::vector<std::string>{"一人を癒す。", "単体"}));
  // The skills.
  std::strcpy(GameState.records[0].skills[0], "KHASTE");
  std::strcpy(GameState.records[0].skills[1], "KGUARD");
  Press(kFirstListTabId + 2);
  ASSERT_EQ(StatusList()->rowCount, 2);
  for (int32_t row : {1, 0}) {
    ClickRow(StatusList(), row);
    EXPECT_EQ(DrawnAt(391), (std::vector<std::string>{row == 0 ? "加速：" : "守り："})) << "row " << row;
  }
}

// A skill's code ends before its flag byte (byte 9 of its field): a code of nine characters followed by a set
// flag is found like a shorter one, and the skill list and the info area show its name and description.
TEST_F(StatusPageTest, ASkillOfNineCharactersIsFoundWhateverItsFlagByte) {
  Build({0});
  struct Case {
    const char* code;
    uint8_t flag;
    const char* name;
  } cases[] = {{"KNINECHAR", 0, "九字："},
               {"KNINECHAR", 1, "九字："},
               {"KNINECHAR", 0xFF, "九字："},
               {"KEIGHTCH", 0, "八字："},
               {"KEIGHTCH", 0x80, "八字："}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " flag " + std::to_string(c.flag));
    char(&field)[kCodeSize] = GameState.records[0].skills[0];
    std::memset(field, 0, sizeof field);
    std::memcpy(field, c.code, std::strlen(c.code));
    field[kSkillFlagByte] = static_cast<char>(c.flag);
    Press(kFirstListTabId + 2);
    ASSERT_EQ(StatusList()->rowCount, 1);
    ClickRow(StatusList(), 0);
    EXPECT_EQ(DrawnAt(391), (std::vector<std::string>{c.name}));
    EXPECT_EQ(DrawnAt(415), (std::vector<std::string>{"字の技。"}));
  }
}

// ---- items and field magic ----

// The same for the items window: a press on a row puts that row's description under the list.
TEST_F(StatusPageTest, APressOnARowOfTheItemsListShowsItsDescription) {
  for (const char* id : {"UPOTION", "UKEY", "UXP"}) Give(id, 2);
  Build({0});
  Top(kStatusWindowId)->state = WindowState::Hidden;
  FieldMenuHandler(kItemsButtonId, kWindowClick, 0, 0);
  Window* items = Top(kItemsWindowId);
  items->state = WindowState::Shown;
  // The description label at (12, 328) of the window.
  auto description = [items] {
    g_drawn.clear();
    items->DrawTree();
    std::vector<std::string> out;
    for (const Drawn& d : g_drawn) {
      if (d.y == items->y + 328) out.push_back(d.text);
    }
    return out;
  };
  EXPECT_EQ(description(), (std::vector<std::string>{""}));
  const char* texts[] = {"薬", "扉の鍵", "気の薬"};
  for (int32_t row : {1, 0, 2, 1}) {
    ClickRow(ItemsList(), row);
    EXPECT_EQ(description(), (std::vector<std::string>{texts[row]})) << "row " << row;
  }
}

TEST_F(StatusPageTest, TheItemsListAndThePickerLayout) {
  for (const char* id : {"WSWORD", "UPOTION", "UHPPCT", "UKEY", "UXP"}) Give(id, 2);
  Build({0, 2, 3});
  FieldMenuHandler(kItemsButtonId, kWindowClick, 0, 0);
  ItemList* list = ItemsList();
  ASSERT_EQ(list->rowCount, 4);
  const int32_t values[] = {1001, 1001, -1, 1001}, disabled[] = {0, 1, 1, 0};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(list->rows[r].value, values[r]) << r;
    EXPECT_EQ(list->rows[r].disabled, disabled[r]) << r;
  }
  EXPECT_STREQ(ItemRowDescription(2), "扉の鍵");
  // The row's count at its right.
  g_drawn.clear();
  ItemRowText(40, 10, 300, list->rows[0].text);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0].text, "傷薬");
  EXPECT_EQ(g_drawn[1].text, "x2");
  EXPECT_EQ(g_drawn[1].x, 300);
  // Positions 0, 2 and 3: panels 610, 612, 613 at x 132, 252, 372, y 180.
  list->selectedRow = 0;
  FieldMenuHandler(kItemListId, kWindowChoose, 1001, 0);
  Window* group = Top(kItemPickerGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(WindowRoot->firstChild, group);
  const int32_t ids[] = {610, 612, 613}, xs[] = {132, 252, 372};
  for (int k = 0; k < 3; ++k) {
    Window* panel = group->FindChild(ids[k]);
    ASSERT_NE(panel, nullptr) << ids[k];
    EXPECT_EQ(panel->x, xs[k]);
    EXPECT_EQ(panel->y, 180);
  }
  EXPECT_EQ(group->FindChild(611), nullptr);
}

// Each attribute of an item on a member, after its effect.
TEST_F(StatusPageTest, AnItemUsedOnAMember) {
  struct Case {
    const char* item;
    int32_t hp, mp, gauge;  // before
    int32_t hpAfter, mpAfter, gaugeAfter;
  } cases[] = {
      {"UPOTION", 30, 0, 0, 80, 0, 0}, {"UPOTION", 70, 0, 0, 100, 0, 0},  {"UETHER", 10, 35, 0, 10, 40, 0},
      {"UHPPCT", 20, 0, 0, 90, 0, 0},  {"UHPPCT", 50, 0, 0, 100, 0, 0},   {"UMPPCT", 10, 5, 0, 10, 33, 0},
      {"UXP", 10, 0, 50, 10, 0, 80},   {"UBIGXP", 10, 0, 50, 10, 0, 100}, {"ULOWXP", 10, 0, 50, 10, 0, 0},
      {"UBOTH", 10, 0, 0, 90, 0, 0},   {"UPOISON", 10, 5, 0, 0, 0, 0},
  };
  Build({0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Give(c.item, 2);
    CharacterRecord& r = GameState.records[1];
    r.hp = c.hp;
    r.mp = c.mp;
    r.gauge = c.gauge;
    FillItemList();
    int row = -1;
    for (int k = 0; k < ItemsList()->rowCount; ++k) {
      if (std::strcmp(ItemsList()->rows[k].text, c.item) == 0) row = k;
    }
    ASSERT_GE(row, 0);
    OpenItemTargetPicker(row);
    UseFieldItem(1, row, 0);
    EXPECT_EQ(r.hp, c.hp) << "nothing before the effect has been shown";
    UseFieldItem(1, row, 1);
    EXPECT_EQ(r.hp, c.hpAfter);
    EXPECT_EQ(r.mp, c.mpAfter);
    EXPECT_EQ(r.gauge, c.gaugeAfter);
    EXPECT_EQ(Count(c.item), 1);
    EXPECT_EQ(PickerCloseRequest, 0);
    RemoveItem(c.item, 0);
    UseEffectTimer = 0;
  }
}

// The picker through its frames: a click starts the effect, a second one is refused until the first has been
// applied (also when the 48 frames ran out first); the last piece closes the picker and the item bound at the
// opening is the one used, never the row that moved up after it.
TEST_F(StatusPageTest, TheItemPickerUsesTheBoundItemOnceAtATime) {
  Give("UPOTION", 1);
  Give("UETHER", 3);
  Build({0, 1});
  GameState.records[0].hp = 10;
  GameState.records[1].hp = 10;
  GameState.records[1].mp = 0;
  FieldMenuHandler(kItemsButtonId, kWindowClick, 0, 0);
  ItemsList()->selectedRow = 0;
  FieldMenuHandler(kItemListId, kWindowChoose, 1001, 0);
  Window* group = Top(kItemPickerGroup);
  ASSERT_NE(group, nullptr);
  for (int f = 0; f < kZoomFrames; ++f) group->UpdateTree();
  plat::headless::ClearTrace();
  FieldMenuHandler(kFirstItemPanelId, kWindowClick, 0, 0);
  EXPECT_EQ(UseEffectTimer, 48);
  FieldMenuHandler(kFirstItemPanelId + 1, kWindowClick, 0, 0);  // refused: the timer runs
  UseEffectTimer = 0;                                           // the 48 frames are over, the effect still shows
  FieldMenuHandler(kFirstItemPanelId + 1, kWindowClick, 0, 0);  // refused: the first effect is not applied yet
  EXPECT_EQ(UseEffectTimer, 0);
  // The first effect ends: the leader is healed, the last potion is gone and the picker is asked to close.
  EXPECT_EQ(Lines("archive-load 5 OITEM._OB").size(), 1u) << "one effect started";
  FieldMenuHandler(kFirstItemPanelId, kWindowClick, 0, 1);
  EXPECT_EQ(GameState.records[0].hp, 60);
  EXPECT_EQ(Count("UPOTION"), 0);
  EXPECT_EQ(PickerCloseRequest, 1);
  // A late report of an effect uses nothing else: the ether that is row 0 now is untouched.
  FieldMenuHandler(kFirstItemPanelId + 1, kWindowClick, 0, 1);
  EXPECT_EQ(Count("UETHER"), 3);
  EXPECT_EQ(GameState.records[1].hp, 10);
  EXPECT_EQ(GameState.records[1].mp, 0);
  // The group closes its panels, reports the end and the items window opens again without the potion's row.
  group->UpdateTree();
  EXPECT_EQ(PickerCloseRequest, 0);
  EXPECT_EQ(Top(kItemsWindowId)->state, WindowState::Opening);
  EXPECT_EQ(ItemsList()->rowCount, 1);
}

// A heal on all: one effect on each panel, each member healed by the caster's formula, the MP paid once; and
// the picker closes once the caster cannot pay again.
TEST_F(StatusPageTest, AHealOnAllCostsItsMpOnce) {
  Build({0, 1, 2});
  for (int k = 0; k < 3; ++k) GameState.records[k].hp = 1;
  GameState.records[0].intel = 50;
  GameState.records[0].mp = 20;
  FillStatusList();
  ASSERT_EQ(Rows()[1], "ML_WIDE");
  SecondClick(1);
  Window* group = Top(kMagicPickerGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(MagicTargetsAll, 1);
  for (int f = 0; f < kZoomFrames; ++f) group->UpdateTree();
  plat::headless::ClearTrace();
  FieldMenuHandler(kFirstMagicPanelId + 1, kWindowClick, 1, 0);
  EXPECT_EQ(MagicCostPending, 1);
  EXPECT_EQ(Lines("archive-load 5 OITEM._OB").size(), 3u) << "an effect on each panel";
  EXPECT_EQ(GameState.records[0].mp, 20) << "nothing paid before an effect ends";
  // The three effects end, one after another.
  for (int p = 0; p < 3; ++p) FieldMenuHandler(kFirstMagicPanelId + p, kWindowClick, 1, 1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(GameState.records[k].hp, 1 + 50 * 12 / 10) << k;
  EXPECT_EQ(GameState.records[0].mp, 12);
  EXPECT_EQ(PickerCloseRequest, 0);
  // Again: 4 MP left, below the cost of 8, and the picker closes.
  UseEffectTimer = 0;
  FieldMenuHandler(kFirstMagicPanelId, kWindowClick, 1, 0);
  for (int p = 0; p < 3; ++p) FieldMenuHandler(kFirstMagicPanelId + p, kWindowClick, 1, 1);
  EXPECT_EQ(GameState.records[0].mp, 4);
  EXPECT_EQ(PickerCloseRequest, 1);
  EXPECT_EQ(StatusList()->rows[1].disabled, 1);
}

// The single-target heals and the wind through the magic picker: ML_HEAL adds INT * 14 / 10 of the caster
// (truncated), ML_WIND INT * 20 / 10 on every member, ML_RECO fills the target; each held at the target's
// maximum HP, exact at the edge. The cost leaves the picker open while the MP left still pays it (equal is
// enough) and closes it below.
TEST_F(StatusPageTest, TheHealAmountsAndTheCostsEdge) {
  writers::AttackMaster attacks = Attacks();
  for (auto& m : attacks.magic) m.school = 4;  // every heal castable here
  vyktest::InstallTables(Items(), attacks);
  const struct {
    const char* code;
    int32_t row, intel, mp;
    int32_t hp[3];      // before, members 0..2, each of maximum 100
    int32_t healed[3];  // after one cast on member 1
    int32_t mpLeft;
    uint8_t closes;
  } cases[] = {
      {"ML_HEAL", 0, 57, 10, {1, 20, 1}, {1, 99, 1}, 5, 0},  // 79, not 79.8 rounded
      {"ML_HEAL", 0, 57, 9, {1, 21, 1}, {1, 100, 1}, 4, 1},  // exactly the maximum
      {"ML_HEAL", 0, 57, 5, {1, 22, 1}, {1, 100, 1}, 0, 1},  // held at it
      {"ML_WIND", 3, 20, 60, {1, 60, 61}, {41, 100, 100}, 30, 0},
      {"ML_WIND", 3, 43, 59, {14, 13, 15}, {100, 99, 100}, 29, 1},
      {"ML_RECO", 4, 12, 40, {5, 0, 5}, {5, 100, 5}, 39, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " INT " + std::to_string(c.intel) + " MP " + std::to_string(c.mp));
    DestroyWindowRoot();
    FreeAllSpriteSlots();
    ResetSpriteSlots();
    Build({0, 1, 2});
    GameState.records[0].intel = c.intel;
    GameState.records[0].mp = c.mp;
    for (int k = 0; k < 3; ++k) GameState.records[k].hp = c.hp[k];
    FillStatusList();
    ASSERT_EQ(Rows()[static_cast<size_t>(c.row)], c.code);
    SecondClick(c.row);
    Window* group = Top(kMagicPickerGroup);
    ASSERT_NE(group, nullptr);
    for (int f = 0; f < kZoomFrames; ++f) group->UpdateTree();
    plat::headless::ClearTrace();
    UseEffectTimer = 0;
    FieldMenuHandler(kFirstMagicPanelId + 1, kWindowClick, c.row, 0);
    const bool all = std::string(c.code) == "ML_WIND";
    EXPECT_EQ(Lines("archive-load 5 OITEM._OB").size(), all ? 3u : 1u);
    for (int p = 0; p < 3; ++p) {
      if (all || p == 1) FieldMenuHandler(kFirstMagicPanelId + p, kWindowClick, c.row, 1);
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(GameState.records[k].hp, c.healed[k]) << k;
    EXPECT_EQ(GameState.records[0].mp, c.mpLeft);
    EXPECT_EQ(PickerCloseRequest, c.closes);
    PickerCloseRequest = 0;
  }
}

// The member tabs: when the second weapon's page was being compared (its slot pressed by a member of weapon
// kind 2) and the new member has no second weapon (a kind other than 2), the comparison goes back to the
// weapon slot and its page. A member of kind 2 keeps it, another page is kept, the same tab changes nothing.
TEST_F(StatusPageTest, AMemberTabSwitchesTheComparisonByTheWeaponKind) {
  const struct {
    int32_t pressSlot;                         // 205..208, the slot compared before
    int32_t kind;                              // the weapon kind of member 1
    int32_t tab;                               // the tab pressed then
    int32_t pageBefore, compareKind, pressed;  // pages 0 weapons (5000), 1 second weapon (5001)
  } cases[] = {
      {206, 0, 202, 1, 0, 205}, {206, 1, 202, 1, 0, 205}, {206, 3, 202, 1, 0, 205}, {206, 2, 202, 1, 1, 206},
      {207, 0, 202, 0, 0, 207}, {205, 0, 202, 0, 0, 205}, {206, 0, 201, 1, 1, 206},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.pressSlot) + " kind " + std::to_string(c.kind) + " tab " +
                 std::to_string(c.tab));
    DestroyWindowRoot();
    FreeAllSpriteSlots();
    ResetSpriteSlots();
    GameState.records[0].weaponKind = 2;
    GameState.records[1].weaponKind = c.kind;
    Build({0, 1});
    Press(c.pressSlot);
    ASSERT_EQ(CompareKind, c.pageBefore);
    FieldMenuHandler(c.tab, kWindowPress, 0, 0);
    EXPECT_EQ(SelectedMember, c.tab - 201);
    EXPECT_EQ(CompareKind, c.compareKind);
    for (int32_t b = 205; b <= 208; ++b) EXPECT_EQ(Button(b)->look == 2, b == c.pressed) << b;
    for (int32_t t = 201; t <= 204; ++t) EXPECT_EQ(Button(t)->look == 2, t == c.tab) << t;
    EXPECT_EQ(Button(5000 + c.compareKind)->look, 2);
  }
}

// A party change by the event commands refreshes the open status page: the tabs follow the party (a member
// gone is hidden, one come is shown with its name) and the page goes back to the leader's tab.
TEST_F(StatusPageTest, APartyChangeRefreshesTheTabsAndSelectsTheLeader) {
  Build({0, 1, 2});
  FieldMenuHandler(kFirstMemberTabId + 2, kWindowPress, 0, 0);
  ASSERT_EQ(SelectedMember, 2);
  auto run = [](writers::EventBlockWriter w) {
    std::vector<uint8_t> bytes = w.Bytes();
    LoadEventBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), "TEST._AC");
    RunEvents();
  };
  run(writers::EventBlockWriter().Event(1, 1).Cond(1).CmdN(501, {2}));
  EXPECT_EQ(MapState.partySlots[2][0], 0);
  EXPECT_EQ(Button(203)->state, WindowState::Hidden);
  EXPECT_EQ(SelectedMember, 0);
  EXPECT_EQ(Button(201)->look, 2);
  EXPECT_NE(Button(203)->look, 2);
  run(writers::EventBlockWriter().Event(2, 1).Cond(1).CmdS(502, "00SHARN", {3}));
  EXPECT_EQ(Button(204)->state, WindowState::Shown);
  EXPECT_STREQ(Button(204)->caption.get(), "SHARN");
  EXPECT_EQ(SelectedMember, 0);
}

}  // namespace
