// The field's window callback and the routes it looks each report up in, and the rows of the windows served
// here: the field root's clicks, the camp menu's windows, the save and load windows and the confirm answers (the
// pickers register theirs in menu/fielditems.cpp, the shop in menu/shop.cpp).
#include <cstring>
#include <vector>

#include "data/mapstate.h"
#include "data/roster.h"
#include "event/events.h"
#include "field/loop.h"
#include "field/player.h"
#include "field/root.h"
#include "gfx/input.h"
#include "menu/campmenu.h"
#include "menu/fielditems.h"
#include "menu/savegame.h"
#include "menu/shop.h"
#include "menu/statuspage.h"
#include "menu/worldmap.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/message.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

// Choices that must outlive a single window report: the formation button picked first, held as a
// control id with -1 for none, and the save and load slots taken from the last slot button.
CampChoicesRecord CampChoices{};

namespace {

// The main menu opens beside the pointer, to its left from this x on; the system window likewise.
constexpr int32_t kMainMenuFlipX = 510, kMainMenuFlipOffset = 114;
// The flip keeps the window on the pointer's left near the right edge: at x 500 the system window
// opens at 290, at x 100 it opens at 102.
constexpr int32_t kSystemFlipX = 414, kSystemFlipOffset = 210;
constexpr int32_t kPointerGap = 2;

// The windows a field click closes, the first shown one only, in this order.
constexpr int32_t kClickClosed[] = {kMainMenuId,  kStatusWindowId, kItemsWindowId,    kSystemWindowId,
                                    kSavePanelId, kLoadPanelId,    kFormationWindowId};
// The windows a right click on the field closes before it opens or closes the main menu.
constexpr int32_t kRightClickClosed[] = {kStatusWindowId, kItemsWindowId, kSystemWindowId,
                                         kSavePanelId,    kLoadPanelId,   kFormationWindowId};

constexpr const char* kTitleQuestion = "タイトル画面に戻りますか？";
constexpr const char* kQuitQuestion = "ゲームを終了してもいいですか？";
constexpr const char* kOverwriteLine1 = "すでに保存されたデータがあります。";
constexpr const char* kOverwriteLine2 = "上書きしてもいいですか？";

// Looks only from the window root down, and gives null while there is no root or no such window,
// so callers test the result before using it.
Window* Top(int32_t id) { return WindowRoot ? WindowRoot->FindChild(id) : nullptr; }

Window* Control(int32_t window, int32_t id) {
  Window* w = Top(window);
  return w ? w->FindChild(id) : nullptr;
}

// The cast is unchecked: the id has to belong to a MenuItemButton, since the helpers below write
// its look directly.
MenuItemButton* MenuButton(int32_t window, int32_t id) {
  return static_cast<MenuItemButton*>(Control(window, id));
}

// Flips a toggle button between pressed (look 2) and plain; 1 when it is pressed now.
uint8_t ToggleButton(int32_t window, int32_t id) {
  // The look itself is the stored state, so no separate flag can disagree with it. When the button
  // isn't found, nothing is changed and the answer is 1.
  MenuItemButton* b = MenuButton(window, id);
  if (b && b->look == 2) {
    b->Reset();
    return 0;
  }
  if (b) b->look = 2;
  return 1;
}

void SetLook(int32_t window, int32_t id, int32_t look) {
  if (MenuItemButton* b = MenuButton(window, id)) b->look = look;
}

void ResetButton(int32_t window, int32_t id) {
  if (MenuItemButton* b = MenuButton(window, id)) b->Reset();
}

void BringToFront(Window* w) {
  if (w && WindowRoot) WindowRoot->BringToFront(w);
}

// The formation button picked first goes back, and nothing is picked.
void ClearFormationSelection() {
  // The selection is a button id, not a slot index, so it can be passed straight to ResetButton. A
  // negative value means there is nothing to put back.
  if (CampChoices.formationSelection >= 0) ResetButton(kFormationWindowId, CampChoices.formationSelection);
  CampChoices.formationSelection = -1;
}

void LeaveButton(Window* w) {
  if (w) w->OnMouseLeave();
}

// ---- the field root ----

void FieldRootReport(int32_t, int32_t code, int32_t, int32_t) {
  // While the shop panel is open every report of the field root is dropped, the release of a long
  // press included.
  if (ShopPanelOpen()) return;
  switch (code) {
    case kFieldReportLongRelease:
      SetPlayerCommand(kPlayerNoCommand);
      return;
    case kFieldReportClick: {
      // The input lock is tested before the world map, so a running event blocks choosing a place
      // as well as walking.
      if (EventRunner.inputLock != 0) return;
      if (WorldMapShown) {
        if (auto* map = static_cast<WorldMapWindow*>(Top(kWorldMapId))) map->SelectPlace();
        return;
      }
      // A click that closes a window is used up by it: the loop returns after the first shown one,
      // so the player doesn't also start walking. With both the main menu and the items window
      // shown, the first click closes the menu and the second closes the items window.
      for (int32_t id : kClickClosed) {
        Window* w = Top(id);
        if (!w || w->state != WindowState::Shown) continue;
        w->Close();
        FieldScene.paused = 0;
        if (id == kFormationWindowId) ClearFormationSelection();
        return;
      }
      if (CountMessageWindows() == 0) SetPlayerCommand(kPlayerWalkToTile);
      return;
    }
    case kFieldReportRightClick: {
      if (WorldMapShown) {
        if (Window* map = Top(kWorldMapId)) map->OnRightClick();
        return;
      }
      // The menu answers only in control mode 1 with no input lock. The world map above is handled
      // first and doesn't depend on either.
      if (EventRunner.inputLock != 0 || FieldScene.controlMode != 1) return;
      FieldScene.paused = 1;
      for (int32_t id : kRightClickClosed) {
        if (Window* w = Top(id)) w->Close();
      }
      ClearFormationSelection();
      Window* menu = Top(kMainMenuId);
      if (!menu) return;
      // The same click toggles the menu: when it is already shown it closes and the field runs on,
      // otherwise it opens beside the pointer with the pause kept.
      if (menu->state == WindowState::Shown) {
        menu->Close();
        FieldScene.paused = 0;
        return;
      }
      menu->Open();
      // Each button is told that the pointer has left it, so no highlight from the menu's last use
      // is carried over to the new opening.
      for (int32_t id :
           {kItemsButtonId, kStatusButtonId, kSystemButtonId, kFormationButtonId, kWorldMapButtonId}) {
        LeaveButton(menu->FindChild(id));
      }
      // At x 600 the menu opens at 486, left of the pointer; at x 509 it still opens to the right,
      // at 511.
      const int32_t x =
          InputState.x >= kMainMenuFlipX ? InputState.x - kMainMenuFlipOffset : InputState.x + kPointerGap;
      menu->MoveTo(x, InputState.y);
      BringToFront(menu);
      return;
    }
    case kFieldReportHeld:
      if (EventRunner.inputLock == 0 && CountMessageWindows() == 0) SetPlayerCommand(kPlayerFollowMouse);
      return;
    case kFieldReportWalkKey:
      if (EventRunner.inputLock == 0) SetPlayerCommand(kPlayerWalkByKeys);
      return;
    default:
      return;
  }
}

const CampWindowRoutes kFieldRootRoutes{{kFieldRootId, kFieldRootId, FieldRootReport}};

// ---- the main menu ----

void MainMenuButton(int32_t id, int32_t, int32_t, int32_t) {
  // The menu is closed before the chosen window opens. The button is told of the pointer's leaving
  // first, as a closed menu may not notice it.
  Window* menu = Top(kMainMenuId);
  if (menu) {
    LeaveButton(menu->FindChild(id));
    menu->Close();
  }
  switch (id) {
    case kItemsButtonId:
      if (Window* w = Top(kItemsWindowId)) {
        w->Open();
        BringToFront(w);
      }
      FillItemList();
      return;
    case kStatusButtonId:
      // The tabs, the compare pages and the list kind go back to their starting state first, so
      // that the page and the list are then rebuilt from it and not from the last visit.
      ResetCampControls();
      if (Window* w = Top(kStatusWindowId)) w->Open();
      RefreshStatusPage();
      FillStatusList();
      BringToFront(Top(kStatusWindowId));
      return;
    case kSystemButtonId:
      if (Window* w = Top(kSystemWindowId)) {
        w->Open();
        for (int32_t b : {kSaveButtonId, kLoadButtonId}) {
          if (auto* button = static_cast<CaptionButton*>(w->FindChild(b))) button->look = 0;
        }
        const int32_t x =
            InputState.x >= kSystemFlipX ? InputState.x - kSystemFlipOffset : InputState.x + kPointerGap;
        w->MoveTo(x, InputState.y);
        BringToFront(w);
      }
      return;
    case kFormationButtonId:
      if (Window* w = Top(kFormationWindowId)) {
        w->Open();
        BringToFront(w);
      }
      return;
    case kWorldMapButtonId:
      // The flag sends the field's clicks and right clicks to the map instead of to walking and
      // the main menu. The pause is set here, after the main menu has been closed.
      WorldMapShown = 1;
      FieldScene.paused = 1;
      if (Window* w = Top(kWorldMapId)) w->Open();
      return;
    default:
      return;
  }
}

// Every report of a main menu button opens its window, whatever the code.
const CampWindowRoutes kMainMenuRoutes{
    {kMainMenuId, kMainMenuId, CampWindowClosed},
    {kItemsButtonId, kFormationButtonId, MainMenuButton},
    {kWorldMapButtonId, kWorldMapButtonId, MainMenuButton},
};

// ---- the status window ----

bool MemberChosen() { return CurrentStatusMember() != -1; }

// Equip button ids are consecutive, so the distance from the first one is the slot: the second
// button gives compare kind 1. With no member chosen nothing changes.
void ChooseEquipSlot(int32_t id) {
  if (!MemberChosen()) return;
  InfoSlot = -1;
  CompareKind = id - kFirstEquipButtonId;
  StatusListIsMagic = 0;
  SelectComparePage(CurrentStatusMember(), id - kFirstEquipButtonId);
}

void MemberTab(int32_t id, int32_t, int32_t, int32_t) {
  // The route passes press and click alike. The member shown before is kept for comparison, so the
  // second report of the same tab finds no change and doesn't clear the info values again.
  const int32_t before = CurrentStatusMember();
  for (int32_t tab = kFirstMemberTabId; tab < kFirstMemberTabId + kPartyPositions; ++tab) {
    ResetButton(kStatusWindowId, tab);
  }
  SetLook(kStatusWindowId, id, 2);
  SelectedMember = id - kFirstMemberTabId;
  const int32_t member = CurrentStatusMember();
  if (member != before) {
    ClearInfoValues();
    // Compare kind 1 is kept only for a member whose weaponKind is 2. For another member the view
    // falls back to the first equip slot, and the buttons are set to match, so the pressed button
    // and the compared slot stay in step.
    if (member >= 0 && CompareKind == 1 && GameState.records[member].weaponKind != 2) {
      InfoSlot = CompareKind = 0;
      SetLook(kStatusWindowId, kFirstEquipButtonId, 2);
      for (int32_t b = kFirstEquipButtonId + 1; b < kFirstEquipButtonId + kEquipSlots; ++b) {
        ResetButton(kStatusWindowId, b);
      }
    }
    SelectComparePage(member, InfoSlot);
  }
  RefreshStatusPage();
  FillStatusList();
  AbilityName = nullptr;
}

void StatusTab(int32_t id, int32_t code, int32_t, int32_t) {
  // The press selects a tab, and the click that follows acts on it: for an equip button it takes
  // the item off, for the other tabs it only sets the list kind again.
  if (code == kWindowClick) {
    const int32_t slot = id - kFirstEquipButtonId;
    if (slot < kEquipSlots) {
      UnequipSlot(slot);
      // Emptying the first slot empties slot 1 too, so nothing is left in the second slot once the
      // first one is bare.
      if (id == kFirstEquipButtonId) UnequipSlot(1);
      ChooseEquipSlot(id);
    } else if (id < kCandidateTabId) {
      StatusListIsMagic = 1;
      AbilityName = nullptr;
    } else {
      AbilityName = nullptr;
      StatusListIsMagic = 0;
    }
    return;
  }
  if (code != kWindowPress) return;
  // Equip buttons, list tabs and the candidate tab form one group with a single pressed button;
  // the sort button and the compare pages stand outside it.
  for (int32_t b = kFirstEquipButtonId; b <= kCandidateTabId; ++b) {
    if (b != id) ResetButton(kStatusWindowId, b);
  }
  SetLook(kStatusWindowId, id, 2);
  FillStatusList();
  if (id < kFirstListTabId) {
    ChooseEquipSlot(id);
  } else if (id < kCandidateTabId) {
    // Look 3 switches a compare page off: ComparePage ignores reports from a page with that look.
    // The -1 in CompareKind records that the pages are off, which the candidate tab checks when it
    // turns them on again.
    for (int32_t page = kFirstComparePageId; page <= kLastComparePageId; ++page) SetLook(kStatusWindowId, page, 3);
    CompareKind = -1;
    CandidateName = nullptr;
    StatusListIsMagic = 1;
    AbilityName = nullptr;
  } else {
    InfoSlot = 4;
    // Coming from a list tab, all pages are off, so the first becomes the pressed one (look 2),
    // the others plain (look 1), and kind 0 matches it. Otherwise only pages still off are made
    // plain, and the pressed page keeps its place.
    if (CompareKind == -1) {
      SetLook(kStatusWindowId, kFirstComparePageId, 2);
      SetLook(kStatusWindowId, kFirstComparePageId + 1, 1);
      SetLook(kStatusWindowId, kFirstComparePageId + 2, 1);
      CompareKind = 0;
      RefreshStatusPage();
      FillStatusList();
    } else {
      for (int32_t page = kFirstComparePageId; page <= kLastComparePageId; ++page) {
        MenuItemButton* b = MenuButton(kStatusWindowId, page);
        if (b && b->look == 3) b->look = 1;
      }
    }
    CandidateName = nullptr;
    AbilityName = nullptr;
    StatusListIsMagic = 0;
  }
}

void SortToggle(int32_t, int32_t code, int32_t, int32_t) {
  // Acting on the press alone makes one press and click a single toggle; taking the click too
  // would switch the sorting straight back.
  if (code != kWindowPress) return;
  SortCandidates = ToggleButton(kStatusWindowId, kSortButtonId);
  RefreshStatusPage();
  FillStatusList();
}

// Gives null for a missing list and for a row outside 0 to rowCount - 1, so a stale or empty-area
// row number never indexes the rows. The pointer leads into the list's own rows and is meant for
// use at once.
const ListRow* ChosenRow(int32_t window, int32_t list, int32_t value) {
  auto* l = static_cast<ItemList*>(Control(window, list));
  if (!l || value < 0 || value >= l->rowCount) return nullptr;
  return &l->rows[value];
}

// The list reports the row of its press or its second click; the press comes before the click that makes the
// row the selected one, so the reported row is the one to show.
void StatusList(int32_t, int32_t code, int32_t value, int32_t row) {
  if (code == kWindowChoose) {
    if (value == 1000) {
      // The effect timer and the close request are shared with the picker, so both are cleared
      // before it opens; a value left from an earlier use would otherwise carry over into it.
      UseEffectTimer = 0;
      PickerCloseRequest = 0;
      if (Window* w = Top(kStatusWindowId)) w->Close();
      OpenMagicTargetPicker(row);
    } else if (value == 1002) {
      EquipFromList(row);
    }
    return;
  }
  const ListRow* chosen = ChosenRow(kStatusWindowId, kStatusListId, row);
  if (!StatusListIsMagic) {
    if (!chosen || !chosen->text) return;
    // The row number isn't an inventory index, as the list can be filtered or sorted;
    // StatusListEntry translates it, and the range test keeps a row without an entry from reading
    // the inventory.
    const int32_t entry = StatusListEntry(row);
    if (entry >= 0 && entry < kInventorySize) {
      SelectInfoItem(GameState.inventory[entry].id, GameState.inventory[entry].value);
    }
    return;
  }
  AbilityName = nullptr;
  if (!chosen || chosen->value == 0 || !chosen->text) return;
  // A chosen row was found through this same list, so the list exists here. Its row-drawing
  // function tells which kind of list is shown, and that decides the length passed on for the
  // row's text.
  const auto* list = static_cast<ItemList*>(Control(kStatusWindowId, kStatusListId));
  SelectInfoAbility(chosen->text,
                    static_cast<size_t>(list->drawRowText == SkillRowText ? kSkillFlagByte : kCodeSize));
}

void ComparePage(int32_t id, int32_t, int32_t, int32_t) {
  MenuItemButton* b = MenuButton(kStatusWindowId, id);
  // A page that is switched off leaves everything as it is, the candidate name included. An active
  // page clears the candidate even when no member is chosen.
  if (b && b->look == 3) return;
  CandidateName = nullptr;
  if (!MemberChosen()) return;
  for (int32_t page = kFirstComparePageId; page <= kLastComparePageId; ++page) ResetButton(kStatusWindowId, page);
  SetLook(kStatusWindowId, id, 2);
  CompareKind = id - kFirstComparePageId;
  SelectComparePage(CurrentStatusMember(), InfoSlot);
}

// The ranges take in whole blocks of consecutive ids, so the handlers can turn an id into a slot,
// tab or page by subtracting the first one. An id inserted into a block would shift those results.
const CampWindowRoutes kStatusWindowRoutes{
    {kStatusWindowId, kStatusWindowId, CampWindowClosed}, {kFirstMemberTabId, kLastMemberTabId, MemberTab},
    {kFirstEquipButtonId, kCandidateTabId, StatusTab},    {kSortButtonId, kSortButtonId, SortToggle},
    {kStatusListId, kStatusListId, StatusList},           {kFirstComparePageId, kLastComparePageId, ComparePage},
};

// ---- the items window ----

void ItemsList(int32_t, int32_t code, int32_t value, int32_t row) {
  auto* items = Top(kItemsWindowId);
  // The description label follows the list.
  TextLabel* description = nullptr;
  // The label has the id -1, which is no unique name, so the children are walked; if several had
  // that id, the last one would be used.
  if (items) {
    for (Window* c = items->firstChild; c; c = c->nextSibling) {
      if (c->id == -1) description = static_cast<TextLabel*>(c);
    }
  }
  if (code == kWindowChoose) {
    // Only choice value 1001 leads to the picker. The window is closed first, and the description
    // is emptied so the old text isn't there when the window is next opened.
    if (value != 1001) return;
    UseEffectTimer = 0;
    PickerCloseRequest = 0;
    if (items) items->Close();
    OpenItemTargetPicker(row);
    if (description) description->SetText("");
    return;
  }
  const ListRow* chosen = ChosenRow(kItemsWindowId, kItemListId, row);
  if (!chosen || !chosen->text || !description) return;
  const char* text = ItemRowDescription(row);
  description->SetText(text ? text : "");
}

const CampWindowRoutes kItemsWindowRoutes{
    {kItemsWindowId, kItemsWindowId, CampWindowClosed},
    {kItemListId, kItemListId, ItemsList},
};

// ---- the system window ----

void SystemButton(int32_t id, int32_t value) {
  // The volume gauge is the one control here whose value matters; the others are told apart by id
  // alone.
  if (id == kVolumeGaugeId) {
    SetVolumeBase(static_cast<uint32_t>(value));
    return;
  }
  if (id == kBackdropButtonId) {
    WallpaperBlend = ToggleButton(kSystemWindowId, id);
    return;
  }
  if (id >= kFirstWallpaperButtonId && id < kFirstWallpaperButtonId + kWallpaperCount) {
    // The wallpaper buttons act as one group: all are reset before the chosen one is marked.
    // Wallpapers are numbered from 1, so the first button loads number 1.
    for (int32_t b = kFirstWallpaperButtonId; b < kFirstWallpaperButtonId + kWallpaperCount; ++b) {
      ResetButton(kSystemWindowId, b);
    }
    SetLook(kSystemWindowId, id, 2);
    LoadWallpaper(id - kFirstWallpaperButtonId + 1);
    return;
  }
  LeaveButton(Control(kSystemWindowId, id));
  switch (id) {
    case kSaveButtonId:
      OpenSaveScreen();
      return;
    case kLoadButtonId:
      OpenLoadScreen();
      return;
    case kTitleButtonId:
      // Nothing happens to the game yet. The yes answer comes back as a report with the id
      // kTitleYes, which the routes below hand to LeaveField; the quit question works the same way
      // with kQuitYes.
      ShowConfirmPanel(kTitleQuestion, "", kTitleYes, -1);
      return;
    case kQuitButtonId:
      ShowConfirmPanel(kQuitQuestion, "", kQuitYes, -1);
      return;
    default:
      return;
  }
}

void SystemReport(int32_t id, int32_t, int32_t value, int32_t) { SystemButton(id, value); }

// The volume gauge reports its presses; the wallpaper and backdrop buttons act on the press alone, as their second
// click would undo the toggle.
void SystemPress(int32_t id, int32_t code, int32_t value, int32_t) {
  if (code == kWindowPress) SystemButton(id, value);
}

const CampWindowRoutes kSystemWindowRoutes{
    {kSystemWindowId, kSystemWindowId, CampWindowClosed},
    {kSaveButtonId, kQuitButtonId, SystemReport},
    {kFirstWallpaperButtonId, kLastWallpaperButtonId, SystemPress},
    {kVolumeGaugeId, kBackdropButtonId, SystemPress},
};

// ---- the formation window ----

void FormationButton(int32_t id, int32_t, int32_t, int32_t) {
  auto* b = MenuButton(kFormationWindowId, id);
  if (!b) return;
  // Swapping takes two reports: the first picks a button, the second exchanges it with another. A
  // button's captionColour serves as the party position standing there, and a value of
  // kPartyPositions or more marks an empty place, which can't be picked first but can be the
  // target.
  if (CampChoices.formationSelection < 0) {
    const int32_t slot = b->captionColour;
    if (slot >= kPartyPositions || MapState.partySlots[slot][0] == 0) return;
    b->look = 2;
    CampChoices.formationSelection = id;
    return;
  }
  auto* a = MenuButton(kFormationWindowId, CampChoices.formationSelection);
  // Picking the same button twice swaps nothing and only undoes the selection. The picture has to
  // be the first child of each button, as the cast relies on it.
  if (a && a != b) {
    std::swap(a->captionColour, b->captionColour);
    auto* pa = static_cast<ImageWindow*>(a->firstChild);
    auto* pb = static_cast<ImageWindow*>(b->firstChild);
    if (pa && pb) {
      const int32_t bank = pa->bank, index = pa->index;
      pa->SetImage(pb->bank, pb->index);
      pb->SetImage(bank, index);
    }
  }
  // FormationSlots is indexed by party position and holds the place on the grid. If position 2
  // moves from button 0 to the empty button 5, FormationSlots[2] becomes 5, and the now empty
  // button 0 writes nothing.
  for (MenuItemButton* button : {a, b}) {
    if (button && button->captionColour < kPartyPositions) {
      FormationSlots[button->captionColour] = static_cast<int16_t>(button->id - kFirstFormationButtonId);
    }
  }
  if (a) a->Reset();
  CampChoices.formationSelection = -1;
}

const CampWindowRoutes kFormationWindowRoutes{
    {kFormationWindowId, kFormationWindowId, CampWindowClosed},
    {kFirstFormationButtonId, kLastFormationButtonId, FormationButton},
};

// ---- saving and loading ----

void SaveOverwriteYes(int32_t, int32_t, int32_t, int32_t) {
  // This only leaves a request with the slot number; the saving itself isn't done here.
  FieldScene.saveRequestSlot = CampChoices.chosenSaveSlot;
}

// An empty slot (its button shows the empty slot's caption) is saved at once; a saved game asks first.
void SaveSlotButton(int32_t id, int32_t, int32_t, int32_t) {
  // Slot button ids follow the panel's id, so the first button gives slot 1. Only a row that has a
  // caption is saved without asking; a button that can't be found leads to the question too.
  CampChoices.chosenSaveSlot = id - kSavePanelId;
  auto* row = static_cast<CaptionButton*>(Control(kSavePanelId, id));
  if (row && row->caption) {
    SaveOverwriteYes(kSaveOverwriteYes, kWindowClick, 0, 0);
  } else {
    ShowConfirmPanel(kOverwriteLine1, kOverwriteLine2, kSaveOverwriteYes, -1);
  }
}

void LoadChosen(int32_t, int32_t, int32_t, int32_t) {
  if (FieldScene.paused) FieldScene.paused = 0;
  CheckSaveSlot(CampChoices.chosenLoadSlot);
  if (Window* w = Top(kLoadPanelId)) w->Close();
}

void LoadSlotButton(int32_t id, int32_t, int32_t, int32_t) {
  CampChoices.chosenLoadSlot = id - kLoadPanelId;
  LoadChosen(kLoadChosen, kWindowClick, 0, 0);
}

// The save panel routes kPlayerSlots rows and the load panel kSaveSlotCount, so the two lists may
// differ in length. Each range starts one past the panel's own id, which isn't routed here.
const CampWindowRoutes kSaveLoadRoutes{
    {kSavePanelId + 1, kSavePanelId + kPlayerSlots, SaveSlotButton},
    {kSaveOverwriteYes, kSaveOverwriteYes, SaveOverwriteYes},
    {kLoadPanelId + 1, kLoadPanelId + kSaveSlotCount, LoadSlotButton},
    {kLoadChosen, kLoadChosen, LoadChosen},
};

// ---- the title and quit answers ----

void LeaveField(int32_t id, int32_t, int32_t, int32_t) {
  // Control mode 2 and the destination name work together: the name says where to go. The buffer
  // is zeroed first so that no bytes of a longer earlier name stay behind the new one. Only
  // quitting stops the music here.
  FieldScene.controlMode = 2;
  std::memset(MapState.destination, 0, sizeof MapState.destination);
  std::strcpy(MapState.destination, id == kTitleYes ? "Title" : "Quit");
  if (id == kQuitYes) StopBgm();
}

const CampWindowRoutes kLeaveRoutes{{kTitleYes, kQuitYes, LeaveField}};

// ---- the routes ----

std::vector<CampWindowRoute>& Routes() {
  // The table is built on first use. Route objects register themselves while the program's globals
  // are being constructed, in an order that isn't fixed between source files, so a plain global
  // vector might not exist yet when the first rows arrive.
  static std::vector<CampWindowRoute> routes;
  return routes;
}

}  // namespace

CampWindowRoutes::CampWindowRoutes(std::initializer_list<CampWindowRoute> rows) {
  Routes().insert(Routes().end(), rows);
}

// The first matching row wins. As the order of rows from different source files isn't fixed,
// ranges must not overlap, or the handler chosen could change from build to build.
const CampWindowRoute* FindCampWindowRoute(int32_t id) {
  for (const CampWindowRoute& route : Routes()) {
    if (id >= route.first && id <= route.last) return &route;
  }
  return nullptr;
}

// The span points into the growing table, so it mustn't be kept across the construction of further
// routes, which can move the rows.
std::span<const CampWindowRoute> CampWindowRouteTable() { return Routes(); }

// A report whose id has no route is dropped without effect. The handler gets the id as well, since
// one handler often serves a whole range.
void FieldMenuHandler(int32_t id, int32_t code, int32_t value, int32_t extra) {
  if (const CampWindowRoute* route = FindCampWindowRoute(id)) route->handler(id, code, value, extra);
}

void CampWindowClosed(int32_t, int32_t code, int32_t, int32_t) {
  if (code == kWindowClose) FieldScene.paused = 0;
}

// Leaves the first list tab pressed, the other tabs and equip buttons plain and the compare pages
// off. StatusListIsMagic is set to 1 to agree with the pressed tab; changing one without the other
// would show a list that doesn't belong to it.
void ResetCampControls() {
  SetLook(kStatusWindowId, kFirstListTabId, 2);
  for (int32_t id = kFirstListTabId + 1; id <= kCandidateTabId; ++id) ResetButton(kStatusWindowId, id);
  for (int32_t id = kFirstEquipButtonId; id < kFirstListTabId; ++id) ResetButton(kStatusWindowId, id);
  for (int32_t page = kFirstComparePageId; page <= kLastComparePageId; ++page) SetLook(kStatusWindowId, page, 3);
  WeaponInfoName = nullptr;
  CandidateName = nullptr;
  StatusListIsMagic = 1;
}
