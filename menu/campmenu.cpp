// The camp menu's window tree: the main menu, the status window, the items and system windows, the formation
// window, the world map window and the battle help panel, all hidden under the field's window root. The
// layouts are tables; the handler finds every control by its id.
#include "menu/campmenu.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "battle/help.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/stats.h"
#include "field/zone.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "menu/camppanels.h"
#include "menu/savegame.h"
#include "menu/statuspage.h"
#include "menu/worldmap.h"
#include "platform/system.h"
#include "sound/mixer.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/slots.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

namespace {

// The pictures the tree is built from, loaded by BuildCampMenu.
struct CampBanks {
  int32_t menu, status, items, system, formation, worldMap, mapIcons, names, icons, smallPortraits;
};
CampBanks g_banks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// One portrait slot per party position; each holds its slot while cached.
int32_t g_portraits[kPartyPositions] = {-1, -1, -1, -1};

constexpr int32_t kNone = kNoSprite;

// ---- the main menu ----

struct MainButtonRow {
  int32_t id, x, y, hover, pressed;
  int32_t standIn;  // the picture shown in its place when the button is refused, -1: always built
  bool (*allowed)();
};
constexpr MainButtonRow kMainButtons[] = {
    {kItemsButtonId, 12, 27, 1, 2, -1, nullptr},
    {kStatusButtonId, 56, 27, 3, 4, -1, nullptr},
    {kSystemButtonId, 12, 73, 5, 6, -1, nullptr},
    {kFormationButtonId, 56, 73, 7, 8, 9, FormationAllowed},
    {kWorldMapButtonId, 13, 120, 10, 11, 12, WorldMapAllowed},
};

struct WatchedLabelRow {
  int32_t id, x, y;
  const char* format;
  int32_t* (*value)();
};
int32_t* Money() { return reinterpret_cast<int32_t*>(&GameState.partyMoney); }
int32_t* Hours() { return reinterpret_cast<int32_t*>(&GameState.playTime.hours); }
int32_t* Minutes() { return reinterpret_cast<int32_t*>(&GameState.playTime.minutes); }
int32_t* Seconds() { return reinterpret_cast<int32_t*>(&GameState.playTime.seconds); }
constexpr WatchedLabelRow kMainLabels[] = {
    {kMoneyLabelId, 30, 156, "%8d", Money},
    {kPlayTimeLabelId, 21, 182, "%03d", Hours},
    {kPlayTimeLabelId, 47, 182, "%02d", Minutes},
    {kPlayTimeLabelId, 67, 182, "%02d", Seconds},
};

// ---- the status window ----

struct MenuButtonRow {
  int32_t id, x, y, normal, pressed, third;
};
// The equipment slots (captions: the items' names), the list tabs, the compare pages and the sort toggle.
constexpr MenuButtonRow kEquipButtons[] = {
    {205, 284, 210, 3, 4, -1}, {206, 284, 239, 3, 4, -1}, {207, 284, 268, 3, 4, -1}, {208, 284, 297, 3, 4, -1}};
constexpr MenuButtonRow kStatusButtons[] = {
    {209, 418, 56, 9, 10, -1},    {210, 514, 56, 11, 12, -1},
    {211, 418, 80, 13, 14, -1},   {212, 514, 80, 15, 16, -1},
    {5000, 416, 300, 17, 18, 19}, {5001, 461, 300, 20, 21, 22},
    {5002, 506, 300, 23, 24, 25}, {kSortButtonId, 595, 299, 26, 27, -1},
};
// The member tabs 201..204 (light grey, captions: the members' short names).
constexpr int32_t kMemberTabX[kPartyPositions] = {40, 176, 312, 448};
constexpr int32_t kMemberTabY = 8;

// The record's values the labels watch, and the status page's own.
struct StatusLabelRow {
  int32_t id, x, y;
  const char* format;
  size_t offset;      // into the CharacterRecord, or
  int32_t* computed;  // one of the status page's values
  bool inverse;
};
constexpr int32_t kSmallDigits = 0;  // the labels' style
constexpr StatusLabelRow kStatusLabels[] = {
    {220, 256, 128, "%3d", offsetof(CharacterRecord, level), nullptr, false},
    {221, 255, 215, "/%4d", offsetof(CharacterRecord, maxHp), nullptr, false},
    {222, 255, 241, "/%4d", offsetof(CharacterRecord, maxMp), nullptr, false},
    {226, 216, 215, "%4d", offsetof(CharacterRecord, hp), nullptr, false},
    {227, 216, 241, "%4d", offsetof(CharacterRecord, mp), nullptr, false},
    {224, 254, 154, "%8d", offsetof(CharacterRecord, exp), nullptr, false},
    {225, 254, 180, "%8d", 0, &StatusExpNeeded, false},
    {230, 401, 55, "%3d", 0, &StatusStrTenths, false},
    {231, 401, 71, "%3d", 0, &StatusDexTenths, false},
    {232, 401, 87, "%3d", 0, &StatusIntTenths, false},
    {233, 401, 103, "%3d", 0, &StatusAttack, false},
    {234, 401, 119, "%3d", offsetof(CharacterRecord, sp), nullptr, false},
    {235, 401, 135, "%3d", offsetof(CharacterRecord, ac), nullptr, false},
    {236, 401, 151, "%3d", offsetof(CharacterRecord, mr), nullptr, false},
    {237, 401, 167, "%3d", offsetof(CharacterRecord, waitBase), nullptr, true},
};

// The three gauges, not enabled: value of maximum.
struct GaugeRow {
  int32_t id, left, top, right, bottom;
};
constexpr GaugeRow kHpGauge = {228, 161, 231, 261, 236};
constexpr GaugeRow kMpGauge = {229, 161, 257, 261, 262};
constexpr GaugeRow kStateGauge = {223, 161, 297, 261, 302};

// ---- the system window ----

struct SystemButtonRow {
  int32_t id, x, y, hover, pressed;
};
constexpr SystemButtonRow kSystemButtons[] = {
    {kSaveButtonId, 19, 35, 1, 2},
    {kLoadButtonId, 107, 35, 3, 4},
    {kTitleButtonId, 14, 221, 15, 16},
    {kQuitButtonId, 14, 239, 17, 18},
};
constexpr MenuButtonRow kWallpaperButtons[kWallpaperCount] = {
    {510, 104, 142, 5, 6, -1}, {511, 149, 142, 7, 8, -1}, {512, 104, 164, 9, 10, -1}, {513, 149, 164, 11, 12, -1}};
constexpr MenuButtonRow kBackdropButton = {kBackdropButtonId, 104, 189, 13, 14, -1};

// ---- the formation window ----

struct FormationRow {
  int32_t position, x, y;
};
// In the order the buttons are built.
constexpr FormationRow kFormationButtons[kFormationPositions] = {
    {1, 72, 112}, {2, 120, 80}, {0, 72, 80}, {3, 24, 80}, {4, 72, 48}};

// The shown character's name in party position p (a copy of the 12-byte field), empty when none.
bool PartyMember(int32_t position, char (&id)[13]) {
  std::memset(id, 0, sizeof id);
  std::memcpy(id, MapState.partySlots[position], sizeof MapState.partySlots[position]);
  return id[0] != 0;
}

CharacterRecord& MemberRecord(int32_t position) {
  char id[13];
  PartyMember(position, id);
  return GameState.records[FindRosterIndex(id)];
}

// A record's short name as a caption (its field may lack the terminator).
void ShortName(const CharacterRecord& record, char (&out)[sizeof(CharacterRecord::shortName) + 1]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, record.shortName, strnlen(record.shortName, sizeof record.shortName));
}

// The portrait of the party position loaded again into its cache; when shown is given it shows the new one.
// The old slot is freed once nothing shows it.
int32_t LoadPortrait(int32_t position, ImageWindow* shown = nullptr) {
  const int32_t old = g_portraits[position];
  g_portraits[position] = -1;
  char id[13];
  if (PartyMember(position, id)) {
    char name[16];
    PortraitFileName(id, MapState.zone, position == 0, name);
    g_portraits[position] = LoadDirectSpriteLibrary(name);
    HoldSpriteSlot(g_portraits[position]);
    if (shown) shown->SetImage(g_portraits[position], 0);
  }
  if (old >= 0) ReleaseSpriteSlot(old);
  return g_portraits[position];
}

Window* Top(int32_t id) { return WindowRoot ? WindowRoot->FindChild(id) : nullptr; }

void BuildMainMenu() {
  auto* menu = new ZoomPanel(WindowRoot, kMainMenuId, 0, 0, g_banks.menu, 0);
  for (const MainButtonRow& b : kMainButtons) {
    if (b.allowed && !b.allowed()) {
      new PictureWindow(menu, -1, b.x, b.y, g_banks.menu, b.standIn);
      continue;
    }
    new CaptionButton(menu, b.id, b.x, b.y, "", CampCream(), g_banks.menu, kNone, b.hover, b.pressed);
  }
  for (const WatchedLabelRow& l : kMainLabels) {
    new ValueLabel(menu, l.id, l.value(), 0, l.format, l.x, l.y, CampCream(), 0);
  }
}

void BuildStatusWindow() {
  auto* status = new CampMenuPanel(WindowRoot, kStatusWindowId, 0, 48, g_banks.status, 0);
  CharacterRecord& record = MemberRecord(0);
  char name[sizeof(CharacterRecord::shortName) + 1];
  ShortName(record, name);
  new MenuItemButton(status, kFirstMemberTabId, kMemberTabX[0], kMemberTabY, name, CampLightGrey(), g_banks.status,
                     1, 2);
  for (int slot = 0; slot < kEquipSlots; ++slot) {
    const MenuButtonRow& b = kEquipButtons[slot];
    char item[sizeof(ItemRecord::name) + 1] = {};
    std::string_view n = GetWeaponName(record.equipment[slot]);
    if (n.data()) std::memcpy(item, n.data(), n.size() < sizeof item - 1 ? n.size() : sizeof item - 1);
    new MenuItemButton(status, b.id, b.x, b.y, item, CampCream(), g_banks.status, b.normal, b.pressed);
  }
  for (const MenuButtonRow& b : kStatusButtons) {
    auto* button =
        new MenuItemButton(status, b.id, b.x, b.y, "", CampCream(), g_banks.status, b.normal, b.pressed);
    if (b.third >= 0) {
      button->thirdIndex = b.third;
      button->look = 3;
    }
  }
  static_cast<MenuItemButton*>(status->FindChild(kFirstListTabId))->look = 2;
  // The values are printed in the small digits, 8 pixels a character: the current HP and MP end where the "/" of
  // their maximum begins (at 10 pixels a character the "/" would cover the last digit of the value before it).
  for (const StatusLabelRow& l : kStatusLabels) {
    int32_t* value =
        l.computed ? l.computed : reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(&record) + l.offset);
    if (l.inverse) {
      new InverseValueLabel(status, l.id, value, kSmallDigits, l.format, l.x, l.y, CampLightGrey(), 1);
    } else {
      new ValueLabel(status, l.id, value, kSmallDigits, l.format, l.x, l.y, CampLightGrey(), 1);
    }
  }
  new BarGauge(status, kHpGauge.id, kHpGauge.left, kHpGauge.top, kHpGauge.right, kHpGauge.bottom, record.maxHp,
               record.hp, 0);
  new BarGauge(status, kMpGauge.id, kMpGauge.left, kMpGauge.top, kMpGauge.right, kMpGauge.bottom, record.maxMp,
               record.mp, 0);
  new BarGauge(status, kStateGauge.id, kStateGauge.left, kStateGauge.top, kStateGauge.right, kStateGauge.bottom,
               100, record.gauge, 0);
  char text[sizeof(CharacterRecord::text) + 1] = {};
  std::memcpy(text, record.text, strnlen(record.text, sizeof record.text));
  new TextLabel(status, 242, text, 134, 90, CampLightGrey(), 2);
  new ImageWindow(status, kPortraitId, 11, 69, g_portraits[0], 0);
  char id[13];
  PartyMember(0, id);
  new ImageWindow(status, kMemberNameId, 12, 39, g_banks.names, FindRosterIndex(id));
  auto* list =
      new ItemList(status, kStatusListId, 409, 128, 8, 188, g_banks.icons, g_banks.status, 8, MagicRowText);
  list->AttachSlider(-1, 191, 0, 1, 123, 7, g_banks.status, 5, 7, 6);
  for (int position = 1; position < kPartyPositions; ++position) {
    auto* tab = new MenuItemButton(status, kFirstMemberTabId + position, kMemberTabX[position], kMemberTabY, "",
                                   CampLightGrey(), g_banks.status, 1, 2);
    char member[13];
    if (PartyMember(position, member)) {
      ShortName(MemberRecord(position), name);
      tab->SetCaption(name);
    } else {
      tab->state = WindowState::Hidden;
    }
  }
  // The values the labels watch that the record does not hold.
  StatusStrTenths = record.str / 10;
  StatusDexTenths = record.dex / 10;
  StatusIntTenths = record.intel / 10;
  StatusAttack = StatusStrTenths + GetWeaponAttack(record.equipment[0]) + GetWeaponAttack(record.equipment[1]);
  const int32_t level = record.level < 0 ? 0 : record.level > kMaxLevel ? kMaxLevel : record.level;
  StatusExpNeeded = level >= kMaxLevel ? 0 : ExpTable[level] - record.exp;
  SortCandidates = 0;
  SelectInfoWeapon(record.equipment[0], record.durability[0]);
  static_cast<MenuItemButton*>(status->FindChild(kFirstMemberTabId))->look = 2;
}

void BuildItemsWindow() {
  auto* items = new ZoomPanel(WindowRoot, kItemsWindowId, 100, 72, g_banks.items, 0);
  auto* list = new ItemList(items, kItemListId, 7, 24, 14, 321, g_banks.icons, g_banks.items, 4, ItemRowText);
  list->AttachSlider(-1, 321, 0, 1, 222, 0, g_banks.items, 1, 3, 2);
  new TextLabel(items, -1, "", 12, 328, CampCream(), 2);
}

void BuildSystemWindow() {
  auto* system = new ZoomPanel(WindowRoot, kSystemWindowId, 0, 0, g_banks.system, 0);
  for (const SystemButtonRow& b : kSystemButtons) {
    new CaptionButton(system, b.id, b.x, b.y, "", CampCream(), g_banks.system, kNone, b.hover, b.pressed);
  }
  new BarGauge(system, kVolumeGaugeId, 39, 97, 169, 115, 65535, static_cast<int32_t>(GetVolumeBase()), 1);
  for (int n = 0; n < kWallpaperCount; ++n) {
    const MenuButtonRow& b = kWallpaperButtons[n];
    auto* button =
        new MenuItemButton(system, b.id, b.x, b.y, "", CampCream(), g_banks.system, b.normal, b.pressed);
    if (WallpaperNumber == n + 1) button->look = 2;
  }
  auto* backdrop =
      new MenuItemButton(system, kBackdropButton.id, kBackdropButton.x, kBackdropButton.y, "", CampCream(),
                         g_banks.system, kBackdropButton.normal, kBackdropButton.pressed);
  if (WallpaperBlend) backdrop->look = 2;
  new WallpaperWindow(system, kWallpaperPreviewId, 20, 132);
}

}  // namespace

uint16_t CampCream() { return PixelFormat == 15 ? 0x7FBA : 0xFF5A; }
uint16_t CampLightGrey() { return PixelFormat == 15 ? 0x6F7B : 0xDEDB; }

bool FormationAllowed() { return ZoneNumber != 1 && ZoneNumber != 3; }

bool WorldMapAllowed() {
  if (ZoneNumber < 4) return false;
  for (const char* map : {"fl04_s02", "fl05_s02", "fl05_s2b"}) {
    if (strncmp(MapState.fieldMap, map, sizeof MapState.fieldMap) == 0) return false;
  }
  return true;
}

void PortraitFileName(const char* characterId, const char* zone, bool leader, char* out) {
  constexpr size_t kNameRoom = 16, kIdBytes = 12;
  // A character is known by the first six characters of its id, whatever follows them.
  constexpr size_t kCharacterBytes = 6;
  if (leader && strncmp(characterId, "00CYRA", kCharacterBytes) == 0) {
    if (strncmp(zone, "01", 12) == 0) {
      std::snprintf(out, kNameRoom, "s00cyray._sp");
      return;
    }
    if (strncmp(zone, "02", 12) == 0) {
      std::snprintf(out, kNameRoom, "s00cyraj._sp");
      return;
    }
  }
  // "s" and "._sp" leave 10 bytes of the name for the id; a longer id is cut.
  constexpr int kIdRoom = static_cast<int>(kNameRoom - 1 - 1 - 4);
  int n = static_cast<int>(strnlen(characterId, kIdBytes));
  std::snprintf(out, kNameRoom, "s%.*s._sp", n < kIdRoom ? n : kIdRoom, characterId);
}

int32_t CachedPortrait(int32_t position) {
  return position >= 0 && position < kPartyPositions ? g_portraits[position] : -1;
}

int32_t CampSmallPortraitSlot() { return g_banks.smallPortraits; }

void BuildCampMenu() {
  if (!WindowRoot) return;
  plat::Trace("camp-menu build zone %d", ZoneNumber);
  // The slots of the previous map were freed with it.
  for (int32_t& slot : g_portraits) slot = -1;
  g_banks.menu = LoadSpriteLibrary("menu._sp", "menu._pa");
  g_banks.status = LoadSpriteLibrary("status._sp", "status._pa");
  g_banks.items = LoadSpriteLibrary("itemp._sp", "itemp._pa");
  g_banks.system = LoadSpriteLibrary("sysm._sp", "sysm._pa");
  g_banks.formation = LoadSpriteLibrary("arrange._sp", "arrange._pa");
  g_banks.worldMap = LoadSpriteLibrary("worldmap._sp", "worldmap._pa");
  g_banks.mapIcons = LoadSpriteLibrary("mapicon._sp", "mapicon._pa");
  g_banks.names = LoadSpriteLibrary("charname._sp", "charname._pa");
  g_banks.icons = LoadSpriteLibrary("icon._sp", "icon._pa");
  g_banks.smallPortraits = LoadSpriteLibrary("schar._sp", "schar._pa");
  for (int position = 0; position < kPartyPositions; ++position) LoadPortrait(position);

  BuildMainMenu();
  new WorldMapWindow(WindowRoot, kWorldMapId, 0, 0, g_banks.worldMap, g_banks.mapIcons);
  // The help panel's slot went with the previous map's; it is loaded again for this one.
  BattleHelpPanel.slot = -1;
  CreateBattleHelpPanel();
  BuildStatusWindow();
  BuildItemsWindow();
  BuildSystemWindow();
  BuildFormationWindow();
}

void BuildFormationWindow() {
  if (!WindowRoot) return;
  if (!Top(kFormationWindowId)) {
    auto* formation = new ZoomPanel(WindowRoot, kFormationWindowId, 216, 168, g_banks.formation, 0);
    for (const FormationRow& b : kFormationButtons) {
      auto* button = new MenuItemButton(formation, kFirstFormationButtonId + b.position, b.x, b.y, nullptr,
                                        kNoFormationSlot, g_banks.formation, kNone, 1);
      new ImageWindow(button, -1, 24, 16, g_banks.smallPortraits, kNoPortraitSprite);
    }
  }
  RefreshFormationIcons();
}

void RefreshFormationIcons() {
  plat::Trace("camp-menu refresh formation");
  Window* formation = Top(kFormationWindowId);
  Window* menu = Top(kMainMenuId);
  if (!formation || !menu || !menu->FindChild(kFormationButtonId)) return;
  for (int32_t position = 0; position < kFormationPositions; ++position) {
    auto* button = static_cast<MenuItemButton*>(formation->FindChild(kFirstFormationButtonId + position));
    if (!button || !button->firstChild) continue;
    // The button stands for the party slot whose place this is, held or empty: a swap onto an empty slot's
    // place moves that slot too, so no two slots ever share a place.
    int32_t slot = kNoFormationSlot, sprite = kNoPortraitSprite;
    for (int32_t s = 0; s < kPartyPositions; ++s) {
      if (FormationSlots[s] != position) continue;
      slot = s;
      char id[13];
      if (PartyMember(s, id)) sprite = FindRosterIndex(id) + 12;
      break;
    }
    button->captionColour = static_cast<uint16_t>(slot);
    static_cast<ImageWindow*>(button->firstChild)->SetImage(g_banks.smallPortraits, sprite);
  }
}

void RefreshPartyPortraits() {
  plat::Trace("camp-menu refresh portraits");
  Window* status = Top(kStatusWindowId);
  if (!status) return;
  char name[sizeof(CharacterRecord::shortName) + 1];
  ShortName(MemberRecord(0), name);
  if (auto* tab = static_cast<MenuItemButton*>(status->FindChild(kFirstMemberTabId))) tab->SetCaption(name);
  auto* portrait = static_cast<ImageWindow*>(status->FindChild(kPortraitId));
  for (int position = 1; position < kPartyPositions; ++position) {
    auto* tab = static_cast<MenuItemButton*>(status->FindChild(kFirstMemberTabId + position));
    if (!tab) continue;
    char id[13];
    if (!PartyMember(position, id)) {
      tab->state = WindowState::Hidden;
      continue;
    }
    ShortName(MemberRecord(position), name);
    tab->SetCaption(name);
    tab->state = WindowState::Shown;
    LoadPortrait(position, portrait);
  }
  FieldMenuHandler(kFirstMemberTabId, kWindowPress, 0, 0);
}
