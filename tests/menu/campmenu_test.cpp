// The camp menu: its window tree by zone, map and party size, and the field menu handler's rules through the
// reports its controls and the field root send.
#include "menu/campmenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/memory.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "data/saveslot.h"
#include "event/events.h"
#include "field/loop.h"
#include "field/root.h"
#include "field/zone.h"
#include "gfx/input.h"
#include "gfx/sprite.h"
#include "menu/savegame.h"
#include "menu/shop.h"
#include "menu/statuspage.h"
#include "platform/headless/control.h"
#include "tests/support/camp_files.h"
#include "tests/support/field_mouse.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/support.h"
#include "tools/writers/save_slot.h"
#include "ui/buttons.h"
#include "ui/pictures.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

namespace {

const char* const kParty[4] = {"00CYRA", "00ESME", "00BORS", "00SHARN"};

class CampMenuTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    AllocWorkBlock();
    ResetSpriteSlots();
    MapState = MapStateRecord{};
    std::memset(&GameState, 0, sizeof GameState);
    for (int k = 0; k < 4; ++k) {
      std::strcpy(GameState.records[k].id, kParty[k]);
      std::strcpy(GameState.records[k].shortName, kParty[k] + 2);
    }
    std::memcpy(FormationSlots, kNewGameFormation, sizeof FormationSlots);
    std::vector<std::string> portraits(kParty, kParty + 4);
    portraits.push_back("00CYRAY");
    portraits.push_back("00CYRAJ");
    std::vector<writers::ArchiveItem> files = vyktest::CampMenuFiles(portraits);
    // The save window's panel and rows.
    files.emplace_back("svpn._sp",
                       writers::WriteSpriteFile(std::vector<writers::SpriteImage>(3, vyktest::Box(8, 8, 1)), 1));
    files.emplace_back("svpn._pa", writers::WritePaletteFile({}));
    ASSERT_TRUE(writers::WriteArchive(folder_, 0, files));
    EventRunner.Reset();
    FieldScene.Reset();
    FieldScene.controlMode = 1;
    CampChoices.Reset();
  }
  void TearDown() override {
    DestroyWindowRoot();
    FreeAllSpriteSlots();
    HeadlessTest::TearDown();
  }
  // The camp menu of a party of n in the zone, on the map.
  void Build(int members, const char* zone, const char* map) {
    DestroyWindowRoot();
    FreeAllSpriteSlots();
    ResetSpriteSlots();
    for (int p = 0; p < 4; ++p) {
      std::memset(MapState.partySlots[p], 0, sizeof MapState.partySlots[p]);
      if (p < members) std::strcpy(MapState.partySlots[p], kParty[p]);
    }
    std::strcpy(MapState.zone, zone);
    std::strcpy(MapState.fieldMap, map);
    ZoneNumber = std::atoi(zone);
    CreateWindowRoot(FieldMenuHandler);
    BuildCampMenu();
  }
  static Window* Top(int32_t id) { return WindowRoot->FindChild(id); }
  static Window* Child(int32_t window, int32_t id) { return Top(window)->FindChild(id); }
  // The picture standing at (x, y) of the main menu, or null.
  static PictureWindow* StandIn(int x, int y) {
    for (Window* c = Top(kMainMenuId)->firstChild; c; c = c->nextSibling) {
      if (c->id == -1 && c->localX == x && c->localY == y) return static_cast<PictureWindow*>(c);
    }
    return nullptr;
  }
  static void RightClickAt(int x, int y) {
    InputState.x = x;
    InputState.y = y;
    FieldMenuHandler(kFieldRootId, kFieldReportRightClick, 0, 0);
  }
  static MenuItemButton* Formation(int position) {
    return static_cast<MenuItemButton*>(Child(kFormationWindowId, kFirstFormationButtonId + position));
  }
  static int32_t Icon(int position) { return static_cast<ImageWindow*>(Formation(position)->firstChild)->index; }
  // One frame of the mouse and update passes with the pointer at field (x, y) and the left button's state.
  static void MouseFrame(int32_t x, int32_t y, uint32_t left) {
    vyktest::SetFieldMouse(x, y, left);
    DispatchWindowMouse();
    UpdateWindows();
  }
  // A left click near the window's top-left corner: the pointer onto it, a press, a release.
  static void ClickOn(const Window* w) {
    const int32_t x = w->x + 2, y = w->y + 2;
    for (uint32_t left : {kButtonUp, kButtonPressed, kButtonReleased, kButtonUp}) MouseFrame(x, y, left);
  }
  // The formation window opened from the main menu, its zoom run to the end.
  static void OpenFormation() {
    FieldMenuHandler(kFormationButtonId, kWindowPress, 0, 0);
    for (int k = 0; k < 60 && Top(kFormationWindowId)->state != WindowState::Shown; ++k) UpdateWindows();
    ASSERT_EQ(Top(kFormationWindowId)->state, WindowState::Shown);
  }
};

TEST_F(CampMenuTest, TheTreeByZoneMapAndParty) {
  struct Case {
    int members;
    const char* zone;
    const char* map;
    bool formation, worldMap;
  } cases[] = {{2, "01", "fl01_s01", false, false}, {4, "03", "fl03_s01", false, false},
               {4, "02", "fl02_s01", true, false},  {2, "04", "fl04_s01", true, true},
               {4, "04", "fl04_s02", true, false},  {4, "05", "fl05_s2b", true, false},
               {4, "05", "fl05_s03", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.map + " party " + std::to_string(c.members));
    Build(c.members, c.zone, c.map);
    for (int32_t id : std::initializer_list<int32_t>{kMainMenuId, kWorldMapId, kStatusWindowId, kItemsWindowId,
                                                     kSystemWindowId, kFormationWindowId}) {
      ASSERT_NE(Top(id), nullptr) << id;
      EXPECT_EQ(Top(id)->state, WindowState::Hidden) << id;
    }
    EXPECT_EQ(Top(kStatusWindowId)->y, 48);
    EXPECT_EQ(Top(kItemsWindowId)->x, 100);
    EXPECT_EQ(Top(kFormationWindowId)->x, 216);
    EXPECT_EQ(Top(kFormationWindowId)->y, 168);
    // The main menu's buttons, and the pictures standing in for the refused ones.
    Window* items = Child(kMainMenuId, kItemsButtonId);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->localX, 12);
    EXPECT_EQ(items->localY, 27);
    EXPECT_EQ(Child(kMainMenuId, kSystemButtonId)->localY, 73);
    EXPECT_EQ(Child(kMainMenuId, kFormationButtonId) != nullptr, c.formation);
    EXPECT_EQ(StandIn(56, 73) != nullptr, !c.formation);
    if (!c.formation) {
      EXPECT_EQ(StandIn(56, 73)->index, 9);
    }
    EXPECT_EQ(Child(kMainMenuId, kWorldMapButtonId) != nullptr, c.worldMap);
    EXPECT_EQ(StandIn(13, 120) != nullptr, !c.worldMap);
    if (!c.worldMap) {
      EXPECT_EQ(StandIn(13, 120)->index, 12);
    }
    // The member tabs: one per member, the absent ones hidden.
    for (int p = 0; p < 4; ++p) {
      auto* tab = static_cast<MenuItemButton*>(Child(kStatusWindowId, kFirstMemberTabId + p));
      ASSERT_NE(tab, nullptr);
      EXPECT_EQ(tab->state, p < c.members ? WindowState::Shown : WindowState::Hidden) << p;
      if (p < c.members) {
        EXPECT_STREQ(tab->caption.get(), kParty[p] + 2);
      }
      EXPECT_EQ(CachedPortrait(p) >= 0, p < c.members) << p;
    }
    EXPECT_EQ(static_cast<MenuItemButton*>(Child(kStatusWindowId, kFirstMemberTabId))->look, 2);
    EXPECT_EQ(static_cast<MenuItemButton*>(Child(kStatusWindowId, 209))->look, 2);
    EXPECT_EQ(static_cast<MenuItemButton*>(Child(kStatusWindowId, 5000))->look, 3);
    // The formation: positions 0, 2 and 3 hold party slots 0, 1 and 2; the others show no portrait. Where the
    // main menu has no formation button the icons are never set.
    if (!c.formation) {
      for (int p = 0; p < kFormationPositions; ++p) EXPECT_EQ(Icon(p), kNoPortraitSprite);
      continue;
    }
    EXPECT_EQ(Formation(0)->captionColour, 0);
    EXPECT_EQ(Icon(0), 0 + 12);
    EXPECT_EQ(Formation(2)->captionColour, 1);
    EXPECT_EQ(Icon(2), 1 + 12);
    EXPECT_EQ(Formation(1)->captionColour, kNoFormationSlot);
    EXPECT_EQ(Icon(1), kNoPortraitSprite);
    EXPECT_EQ(Icon(3), c.members > 2 ? 2 + 12 : kNoPortraitSprite);
    EXPECT_EQ(Icon(4), c.members > 3 ? 3 + 12 : kNoPortraitSprite);
    EXPECT_EQ(Formation(4)->localY, 48);
  }
}

// The portrait name: the id is cut to fit the archive's 16-byte names, and the leader has a picture of each of
// the first two zones.
TEST_F(CampMenuTest, PortraitNames) {
  char name[16];
  const char wide[12] = {'0', '0', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};  // no terminator
  PortraitFileName(wide, "04", false, name);
  EXPECT_STREQ(name, "s00ABCDEFGH._sp");
  PortraitFileName("00ESME", "04", false, name);
  EXPECT_STREQ(name, "s00ESME._sp");
  PortraitFileName("00CYRA", "01", true, name);
  EXPECT_STREQ(name, "s00cyray._sp");
  PortraitFileName("00CYRA", "02", true, name);
  EXPECT_STREQ(name, "s00cyraj._sp");
  PortraitFileName("00CYRA", "03", true, name);
  EXPECT_STREQ(name, "s00CYRA._sp");
  PortraitFileName("00CYRA", "01", false, name);
  EXPECT_STREQ(name, "s00CYRA._sp");
  // The character is its id's first six characters: the leader's full id takes the zone's picture too.
  PortraitFileName("00CYRA1F", "01", true, name);
  EXPECT_STREQ(name, "s00cyray._sp");
  PortraitFileName("00CYRA1F", "02", true, name);
  EXPECT_STREQ(name, "s00cyraj._sp");
  PortraitFileName("00CYRA1F", "04", true, name);
  EXPECT_STREQ(name, "s00CYRA1F._sp");
  // In zone 01 the leader's portrait is the zone's picture.
  plat::headless::ClearTrace();
  Build(2, "01", "fl01_s01");
  EXPECT_EQ(Lines("archive-load 0 s00cyray._sp").size(), 1u);
}

TEST_F(CampMenuTest, RightClickOpensTheMainMenuAtThePointer) {
  Build(4, "04", "fl04_s01");
  Window* menu = Top(kMainMenuId);
  RightClickAt(100, 50);
  EXPECT_EQ(menu->state, WindowState::Opening);
  EXPECT_EQ(FieldScene.paused, 1);
  EXPECT_EQ(menu->x, 102);
  EXPECT_EQ(menu->y, 50);
  EXPECT_EQ(WindowRoot->firstChild, menu);
  menu->state = WindowState::Shown;
  // A second right click closes it and lets the field go on.
  RightClickAt(100, 50);
  EXPECT_EQ(menu->state, WindowState::Closing);
  EXPECT_EQ(FieldScene.paused, 0);
  menu->state = WindowState::Hidden;
  // From x 510 on it opens to the left of the pointer; the 120-pixel panel is kept inside x 0..618.
  const struct {
    int pointer, x;
  } places[] = {{100, 102}, {497, 499}, {498, 499}, {509, 499}, {510, 396}, {520, 406}};
  for (const auto& p : places) {
    RightClickAt(p.pointer, 60);
    EXPECT_EQ(menu->x, p.x) << p.pointer;
    menu->state = WindowState::Hidden;
  }
  // Not while an event holds the input, nor while a scene runs the field.
  FieldScene.paused = 0;
  EventRunner.inputLock = 3;
  RightClickAt(100, 50);
  EXPECT_EQ(menu->state, WindowState::Hidden);
  EventRunner.inputLock = 0;
  FieldScene.controlMode = 0;
  RightClickAt(100, 50);
  EXPECT_EQ(menu->state, WindowState::Hidden);
  EXPECT_EQ(FieldScene.paused, 0);
}

TEST_F(CampMenuTest, TheSystemWindowOpensBesideThePointerAndAFieldClickClosesIt) {
  Build(2, "04", "fl04_s01");
  for (int x : {413, 414}) {
    RightClickAt(x, 80);
    FieldMenuHandler(kSystemButtonId, kWindowClick, 0, 0);
    Window* system = Top(kSystemWindowId);
    EXPECT_EQ(Top(kMainMenuId)->state, WindowState::Closing);
    EXPECT_EQ(system->state, WindowState::Opening);
    EXPECT_EQ(system->x, x >= 414 ? x - 210 : x + 2) << x;
    system->state = WindowState::Shown;
    Top(kMainMenuId)->state = WindowState::Hidden;
    // A click on the field closes the first shown window and the field goes on.
    FieldMenuHandler(kFieldRootId, kFieldReportClick, 0, 0);
    EXPECT_EQ(system->state, WindowState::Closing);
    EXPECT_EQ(FieldScene.paused, 0);
    system->state = WindowState::Hidden;
  }
  // With nothing open a click closes nothing (the player walks).
  FieldMenuHandler(kFieldRootId, kFieldReportClick, 0, 0);
  for (int32_t id : std::initializer_list<int32_t>{kMainMenuId, kStatusWindowId, kSystemWindowId})
    EXPECT_EQ(Top(id)->state, WindowState::Hidden);
}

TEST_F(CampMenuTest, FormationSwapAndClear) {
  Build(4, "04", "fl04_s01");
  // A then B: the two buttons exchange their party slots and portraits, and the slots take the positions.
  FieldMenuHandler(kFirstFormationButtonId + 0, kWindowPress, 0, 0);
  EXPECT_EQ(CampChoices.formationSelection, kFirstFormationButtonId);
  EXPECT_EQ(Formation(0)->look, 2);
  FieldMenuHandler(kFirstFormationButtonId + 1, kWindowPress, 0, 0);
  EXPECT_EQ(CampChoices.formationSelection, -1);
  EXPECT_EQ(Formation(0)->look, 1);
  EXPECT_EQ(FormationSlots[0], 1);
  EXPECT_EQ(Formation(1)->captionColour, 0);
  EXPECT_EQ(Icon(1), 12);
  EXPECT_EQ(Formation(0)->captionColour, kNoFormationSlot);
  EXPECT_EQ(Icon(0), kNoPortraitSprite);
  // A twice: only the selection is cleared.
  FieldMenuHandler(kFirstFormationButtonId + 2, kWindowPress, 0, 0);
  FieldMenuHandler(kFirstFormationButtonId + 2, kWindowPress, 0, 0);
  EXPECT_EQ(CampChoices.formationSelection, -1);
  EXPECT_EQ(FormationSlots[1], 2);
  EXPECT_EQ(Icon(2), 13);
  // An empty position cannot be picked first.
  FieldMenuHandler(kFirstFormationButtonId + 0, kWindowPress, 0, 0);
  EXPECT_EQ(CampChoices.formationSelection, -1);
}

// Swaps through the formation window's buttons in parties of one to three: a button stands for the party slot
// whose place it is, held or empty, so a swap onto an empty slot's place moves that slot to the place left,
// and a member who joins it later has a button and a place of its own.
TEST_F(CampMenuTest, FormationSwapsWithEmptySlots) {
  // The new game's places {0, 2, 3, 4}: slot 0 at place 0, slot 1 at 2, slot 2 at 3, slot 3 at 4; no slot
  // stands at place 1. A place's portrait is the member's roster index + 12, or `no` for none.
  constexpr int32_t no = kNoPortraitSprite;
  struct Case {
    int members;
    std::vector<std::pair<int, int>> swaps;  // places clicked first and second
    std::vector<int16_t> slots;              // FormationSlots after them
    std::vector<int32_t> icons;              // each place's portrait, 0..4
  } cases[] = {
      {1, {{0, 3}}, {3, 2, 0, 4}, {no, no, no, 12, no}},          // the leader onto empty slot 2's place
      {1, {{0, 4}, {4, 1}}, {1, 2, 3, 0}, {no, 12, no, no, no}},  // onto slot 3's, then onto the free place 1
      {2, {{0, 3}}, {3, 2, 0, 4}, {no, no, 13, 12, no}},
      {2, {{2, 4}, {0, 2}}, {2, 4, 3, 0}, {no, no, 12, no, 13}},  // the second member, then the leader
      {3, {{3, 4}}, {0, 2, 4, 3}, {12, no, 13, no, 14}},
      {3, {{0, 1}, {1, 4}}, {4, 2, 3, 1}, {no, no, 13, 14, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("party " + std::to_string(c.members) + ", first swap " + std::to_string(c.swaps[0].first) +
                 " to " + std::to_string(c.swaps[0].second));
    std::memcpy(FormationSlots, kNewGameFormation, sizeof FormationSlots);
    Build(c.members, "04", "fl04_s01");
    OpenFormation();
    for (const auto& [a, b] : c.swaps) {
      ClickOn(Formation(a));
      ASSERT_EQ(CampChoices.formationSelection, kFirstFormationButtonId + a);
      ClickOn(Formation(b));
      EXPECT_EQ(CampChoices.formationSelection, -1);
    }
    EXPECT_EQ(std::vector<int16_t>(FormationSlots, FormationSlots + 4), c.slots);
    std::vector<int32_t> icons;
    for (int p = 0; p < kFormationPositions; ++p) icons.push_back(Icon(p));
    EXPECT_EQ(icons, c.icons);
    EXPECT_EQ(std::set<int16_t>(FormationSlots, FormationSlots + 4).size(), 4u) << "two slots share a place";
    // The empty places' buttons still stand for their slots: what the window shows is what it is rebuilt with.
    std::vector<uint16_t> shown;
    for (int p = 0; p < kFormationPositions; ++p) shown.push_back(Formation(p)->captionColour);
    RefreshFormationIcons();
    for (int p = 0; p < kFormationPositions; ++p) {
      EXPECT_EQ(Formation(p)->captionColour, shown[p]) << p;
      EXPECT_EQ(Icon(p), c.icons[p]) << p;
    }
  }
  // A member joining the slot the leader's first swap emptied stands at the leader's old place, with its portrait.
  std::memcpy(FormationSlots, kNewGameFormation, sizeof FormationSlots);
  Build(2, "04", "fl04_s01");
  OpenFormation();
  ClickOn(Formation(0));
  ClickOn(Formation(3));
  std::strcpy(MapState.partySlots[2], kParty[2]);
  RefreshFormationIcons();
  EXPECT_EQ(Icon(0), 14);
  EXPECT_EQ(Icon(3), 12);
  EXPECT_EQ(Formation(0)->captionColour, 2);
}

// The backdrop and sort buttons toggle on their press: pressed (look 2) with their setting on, then plain
// with it off; the click's own report after the press changes nothing.
TEST_F(CampMenuTest, TheBackdropAndSortButtonsToggleOnThePress) {
  // The tree shows the settings as they are when it is built.
  WallpaperBlend = 0;
  SortCandidates = 0;
  Build(2, "04", "fl04_s01");
  auto look = [](int32_t window, int32_t id) { return static_cast<MenuItemButton*>(Child(window, id))->look; };
  FieldMenuHandler(kBackdropButtonId, kWindowPress, 0, 0);
  FieldMenuHandler(kBackdropButtonId, kWindowClick, 0, 0);
  EXPECT_EQ(WallpaperBlend, 1);
  EXPECT_EQ(look(kSystemWindowId, kBackdropButtonId), 2);
  FieldMenuHandler(kBackdropButtonId, kWindowPress, 0, 0);
  EXPECT_EQ(WallpaperBlend, 0);
  EXPECT_NE(look(kSystemWindowId, kBackdropButtonId), 2);
  FieldMenuHandler(kSortButtonId, kWindowPress, 0, 0);
  EXPECT_EQ(SortCandidates, 1);
  EXPECT_EQ(look(kStatusWindowId, kSortButtonId), 2);
  FieldMenuHandler(kSortButtonId, kWindowPress, 0, 0);
  EXPECT_EQ(SortCandidates, 0);
  EXPECT_NE(look(kStatusWindowId, kSortButtonId), 2);
}

TEST_F(CampMenuTest, SaveSlotsTitleAndQuit) {
  writers::SaveSlotContent content = writers::MinimalSaveSlot("04", 0);
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 3, content));
  Build(2, "04", "fl04_s01");
  OpenSaveScreen();
  // An empty slot saves at once; an occupied one asks first.
  plat::headless::ClearTrace();
  FieldMenuHandler(kSavePanelId + 2, kWindowClick, 0, 0);
  EXPECT_EQ(FieldScene.saveRequestSlot, 2);
  EXPECT_EQ(Lines("confirm-panel").size(), 0u);
  FieldScene.saveRequestSlot = 0;
  FieldMenuHandler(kSavePanelId + 3, kWindowClick, 0, 0);
  EXPECT_EQ(Lines("confirm-panel 2100").size(), 1u);
  EXPECT_EQ(CampChoices.chosenSaveSlot, 3);
  EXPECT_EQ(FieldScene.saveRequestSlot, 0) << "the question is open";
  // The panel's yes button saves into the slot, and the panel closes.
  Window* panel = nullptr;
  Window* yes = nullptr;
  for (Window* w = WindowRoot->firstChild; w && !yes; w = w->nextSibling) {
    if ((yes = w->FindChild(kSaveOverwriteYes))) panel = w;
  }
  ASSERT_NE(yes, nullptr);
  yes->OnLeftClick();
  EXPECT_EQ(FieldScene.saveRequestSlot, 3);
  EXPECT_NE(panel->state, WindowState::Shown);
  FieldMenuHandler(kTitleYes, kWindowClick, 0, 0);
  EXPECT_EQ(FieldScene.controlMode, 2);
  EXPECT_STREQ(MapState.destination, "Title");
  FieldScene.controlMode = 1;
  FieldMenuHandler(kQuitYes, kWindowClick, 0, 0);
  EXPECT_EQ(FieldScene.controlMode, 2);
  EXPECT_STREQ(MapState.destination, "Quit");
}

// Each window of the field registers its own ids, the shop its rows from its own source: no two rows share an
// id, so the order of registration never matters.
TEST(CampWindowRoutesTest, NoTwoWindowsRegisterTheSameId) {
  const std::span<const CampWindowRoute> table = CampWindowRouteTable();
  ASSERT_FALSE(table.empty());
  for (size_t i = 0; i < table.size(); ++i) {
    const CampWindowRoute& a = table[i];
    EXPECT_LE(a.first, a.last) << a.first;
    EXPECT_NE(a.handler, nullptr) << a.first;
    for (size_t j = i + 1; j < table.size(); ++j) {
      const CampWindowRoute& b = table[j];
      EXPECT_TRUE(a.last < b.first || b.last < a.first)
          << a.first << ".." << a.last << " and " << b.first << ".." << b.last;
    }
  }
  for (int32_t id : {kBuyTabId, kGoodsListId, kBuyConfirmed, kRepairConfirmed}) {
    const CampWindowRoute* route = FindCampWindowRoute(id);
    ASSERT_NE(route, nullptr) << id;
    EXPECT_EQ(route->handler, &ShopHandler) << id;
  }
}

// The ids between the windows' rows (labels, the wallpaper preview, the save and load windows themselves, past
// the last slot or page) reach no handler, whatever the code: nothing on the screen or in the game changes.
TEST_F(CampMenuTest, AnIdNoWindowRegisteredGoesNowhere) {
  Build(4, "04", "fl04_s01");
  RightClickAt(100, 50);
  OpenSaveScreen();
  const auto snapshot = [] {
    std::vector<int32_t> s{FieldScene.paused,
                           FieldScene.controlMode,
                           CampChoices.formationSelection,
                           CampChoices.chosenSaveSlot,
                           CampChoices.chosenLoadSlot,
                           FieldScene.saveRequestSlot,
                           WallpaperBlend,
                           SortCandidates};
    for (Window* w = WindowRoot->firstChild; w; w = w->nextSibling) {
      s.push_back(w->id);
      s.push_back(static_cast<int32_t>(w->state));
      for (Window* c = w->firstChild; c; c = c->nextSibling) s.push_back(c->hovered);
    }
    return s;
  };
  const std::vector<int32_t> before = snapshot();
  for (int32_t id : std::initializer_list<int32_t>{
           -1, kMoneyLabelId, kPlayTimeLabelId, kBattleHelpId, kCandidateTabId + 1, kSortButtonId + 1,
           kWallpaperPreviewId, kSavePanelId, kSavePanelId + kPlayerSlots + 1, kLoadPanelId,
           kLoadPanelId + kSaveSlotCount + 1, kQuitYes + 1, kLastComparePageId + 1, kShopDescriptionId}) {
    EXPECT_EQ(FindCampWindowRoute(id), nullptr) << id;
    for (int32_t code : std::initializer_list<int32_t>{kWindowPress, kWindowClick, kWindowClose, kWindowChoose})
      FieldMenuHandler(id, code, 1, 1);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_STREQ(MapState.destination, "");
}

// The captions and labels take the cream and the light grey of the display's layout: 5-5-5 (0x7FBA, 0x6F7B) or
// 5-6-5 (0xFF5A, 0xDEDB).
TEST_F(CampMenuTest, TheCaptionColoursFollowThePixelLayout) {
  const int32_t format = PixelFormat;
  for (const auto& [layout, cream, grey] :
       {std::tuple<int32_t, uint16_t, uint16_t>{15, 0x7FBA, 0x6F7B}, {16, 0xFF5A, 0xDEDB}}) {
    SCOPED_TRACE(layout);
    PixelFormat = layout;
    Build(4, "04", "fl04_s01");
    const auto button = [](int32_t window, int32_t id) -> uint16_t {
      Window* w = Child(window, id);
      if (id >= kFirstMemberTabId && id < 300) return static_cast<MenuItemButton*>(w)->captionColour;
      return static_cast<CaptionButton*>(w)->captionColour;
    };
    for (int32_t id : {kItemsButtonId, kStatusButtonId, kSystemButtonId, kFormationButtonId, kWorldMapButtonId}) {
      EXPECT_EQ(button(kMainMenuId, id), cream) << id;
    }
    for (int32_t id : {201, 202, 203, 204}) EXPECT_EQ(button(kStatusWindowId, id), grey) << id;
    for (int32_t id : {205, 206, 207, 208, 209, 212, 214}) EXPECT_EQ(button(kStatusWindowId, id), cream) << id;
    EXPECT_EQ(static_cast<ValueLabel*>(Child(kMainMenuId, 105))->colour, cream);
    EXPECT_EQ(static_cast<ValueLabel*>(Child(kStatusWindowId, 220))->colour, grey);
    EXPECT_EQ(static_cast<TextLabel*>(Child(kStatusWindowId, 242))->colour, grey);
    for (int32_t id : {501, 502, 505, 506})
      EXPECT_EQ(static_cast<CaptionButton*>(Child(500, id))->captionColour, cream);
    for (int32_t id : {510, 516}) EXPECT_EQ(static_cast<MenuItemButton*>(Child(500, id))->captionColour, cream);
    const TextLabel* description = nullptr;
    for (Window* c = Top(kItemsWindowId)->firstChild; c; c = c->nextSibling) {
      if (c->localX == 12 && c->localY == 328) description = static_cast<TextLabel*>(c);
    }
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->colour, cream);
  }
  PixelFormat = format;
}

}  // namespace
