// Items and field magic: the items window's list, the two target pickers over the field (a panel for each party
// member), and the item or magic applied to the chosen member when its effect has been shown.
#include "menu/fielditems.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "data/inventory.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "field/zone.h"
#include "gfx/sprite.h"
#include "menu/campmenu.h"
#include "menu/statuspage.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/slots.h"
#include "ui/window.h"

int32_t MagicTargetsAll = 0;
uint8_t MagicCostPending = 0;

namespace {

constexpr int32_t kUsableRow = 1001;
constexpr int32_t kOtherRow = -1;
constexpr int32_t kPanelWidth = 120, kPanelY = 180, kPanelRowWidth = 624;
constexpr int32_t kEffectFrames = 48;
constexpr int32_t kEffectX = 65, kEffectY = 30;
constexpr const char* kEffectObject = "OITEM";
constexpr const char* kEffectSound = "Light1";
// The first attributes that make an item usable from the camp menu.
constexpr const char* kUsableFirst[] = {"HP+", "MP+", "MP%", "XP+"};
// The leader's face in the item picker in zones 2 and 3.
constexpr int32_t kLeaderEarlyFace = 24;
constexpr int32_t kGaugeMax = 100;

// The item (or the magic) the open picker uses, bound when it opened; and how many of the effects started on
// its panels are still to be applied. No new effect starts while one is pending, so an effect that outlasts
// the 48 frames is never overtaken by a second one.
char g_boundItem[13] = {};
char g_boundMagic[kCodeSize + 1] = {};
int32_t g_pendingEffects = 0;
// The text of the description label of the items window.
char g_description[64] = {};

Window* Top(int32_t id) { return WindowRoot ? WindowRoot->FindChild(id) : nullptr; }

ItemList* ItemsList() {
  Window* items = Top(kItemsWindowId);
  return items ? static_cast<ItemList*>(items->FindChild(kItemListId)) : nullptr;
}

const InventoryEntry* RowEntry(const ItemList* list, int32_t row) {
  if (!list || row < 0 || row >= list->rowCount || !list->rows[row].text) return nullptr;
  return reinterpret_cast<const InventoryEntry*>(list->rows[row].text);
}

// A 12-byte id field as a NUL-terminated text.
void CopyId(const char* field, char (&out)[13]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, field, 12);
}

const ItemRecord* UsableRecord(const char* id) {
  int32_t itemClass = -1, row = -1;
  if (!FindItemRecord(id, &itemClass, &row) || itemClass != kItemUsable) return nullptr;
  return &UsableTable.rows[row];
}

bool UsableFromCamp(const ItemRecord& r) {
  for (const char* a : kUsableFirst) {
    if (FieldEquals(r.attributes[0], a)) return true;
  }
  return false;
}

// The roster index of the member at a party position, -1 when the position is empty.
int32_t MemberAt(int32_t position) {
  if (position < 0 || position >= kPartyPositions || MapState.partySlots[position][0] == 0) return -1;
  char id[13];
  CopyId(MapState.partySlots[position], id);
  return FindRosterIndex(id);
}

void AddTo(int32_t& value, int32_t amount, int32_t max) {
  value = std::clamp(value + amount, 0, std::max(max, 0));
}

Window* Panel(int32_t group, int32_t id) {
  Window* g = Top(group);
  return g ? g->FindChild(id) : nullptr;
}

void StartEffectOn(Window* panel) {
  if (!panel) return;
  auto* effect = new AnimationWindow(panel, kEffectX, kEffectY, kEffectObject);
  panel->BringToFront(effect);
  ++g_pendingEffects;
}

void EffectStarted() {
  PlaySoundEffect(kEffectSound);
  UseEffectTimer = kEffectFrames;
}

bool EffectRefused() { return UseEffectTimer != 0 || g_pendingEffects > 0; }

// The picker group and a panel for each party member: its current and max HP and MP, their bars, its face.
void OpenPicker(int32_t groupId, int32_t panelBase, int32_t row, bool earlyLeaderFace) {
  if (!WindowRoot) return;
  const int32_t panelSlot = LoadSpriteLibrary("usp._sp", "usp._pa");
  auto* group = new PickerGroup(WindowRoot, groupId);
  WindowRoot->BringToFront(group);
  int32_t n = 0;
  for (int32_t p = 0; p < kPartyPositions; ++p) n += MemberAt(p) >= 0 ? 1 : 0;
  const int32_t x0 = (kPanelRowWidth - kPanelWidth * n) / 2;
  const int32_t faceSlot = LoadSpriteLibrary("schar._sp", "schar._pa");
  const uint16_t grey = CampLightGrey();
  int32_t x = x0;
  for (int32_t p = 0; p < kPartyPositions; ++p) {
    const int32_t r = MemberAt(p);
    if (r < 0) continue;
    CharacterRecord& c = GameState.records[r];
    auto* panel = new PickerPanel(group, panelBase + p, x, kPanelY, panelSlot, 0, row);
    new ValueLabel(panel, -1, &c.hp, 0, "%4d", 59, 89, grey, 1);
    new ValueLabel(panel, -1, &c.maxHp, 0, "%4d", 106, 89, grey, 1);
    new WatchBarGauge(panel, -1, 26, 103, 110, 107, &c.maxHp, &c.hp, 0);
    new ValueLabel(panel, -1, &c.mp, 0, "%4d", 59, 108, grey, 1);
    new ValueLabel(panel, -1, &c.maxMp, 0, "%4d", 106, 108, grey, 1);
    new WatchBarGauge(panel, -1, 26, 123, 110, 127, &c.maxMp, &c.mp, 0);
    const int32_t face = earlyLeaderFace && r == 0 && (ZoneNumber == 2 || ZoneNumber == 3) ? kLeaderEarlyFace : r;
    new ImageWindow(panel, -1, 60, 68, faceSlot, face);
    panel->Open();
    x += kPanelWidth;
  }
  // The panels and faces hold the two slots; with nobody to show, nothing does.
  if (SpriteSlotHolders(panelSlot) == 0) ReleaseSpriteSlot(panelSlot);
  if (SpriteSlotHolders(faceSlot) == 0) ReleaseSpriteSlot(faceSlot);
  g_pendingEffects = 0;
  plat::Trace("picker %d members %d", groupId, n);
}

}  // namespace

void FillItemList() {
  ItemList* list = ItemsList();
  if (!list) return;
  const int32_t first = list->firstRow;
  list->Clear();
  const int32_t n = std::clamp(GameState.inventoryCount, 0, kInventorySize);
  for (int32_t i = 0; i < n; ++i) {
    InventoryEntry& e = GameState.inventory[i];
    int32_t itemClass = -1, row = -1;
    if (!FindItemRecord(e.id, &itemClass, &row)) continue;
    const char* text = reinterpret_cast<const char*>(&e);
    if (itemClass == kItemUsable) {
      const ItemRecord& r = UsableTable.rows[row];
      list->AddRow(kUsableRow, r.icon, text, UsableFromCamp(r) ? 0 : 1);
    } else if (itemClass == kItemOther) {
      list->AddRow(kOtherRow, OtherTable.rows[row].icon, text, 1);
    }
  }
  list->ScrollBy(first);
  if (list->slider) list->slider->SetValue(first);
}

const char* ItemRowDescription(int32_t row) {
  const InventoryEntry* e = RowEntry(ItemsList(), row);
  if (!e) return nullptr;
  char id[13];
  CopyId(e->id, id);
  int32_t itemClass = -1, index = -1;
  if (!FindItemRecord(id, &itemClass, &index) || (itemClass != kItemUsable && itemClass != kItemOther))
    return nullptr;
  const ItemRecord& r = itemClass == kItemUsable ? UsableTable.rows[index] : OtherTable.rows[index];
  // The description runs from byte 60 to its NUL, over both of the record's lines.
  const char* at = reinterpret_cast<const char*>(&r) + offsetof(ItemRecord, line1);
  const size_t n = std::min(FieldLength(at, sizeof r.line1 + sizeof r.line2), sizeof g_description - 1);
  std::memcpy(g_description, at, n);
  g_description[n] = 0;
  return g_description;
}

void OpenItemTargetPicker(int32_t row) {
  const InventoryEntry* e = RowEntry(ItemsList(), row);
  std::memset(g_boundItem, 0, sizeof g_boundItem);
  if (e) CopyId(e->id, g_boundItem);
  OpenPicker(kItemPickerGroup, kFirstItemPanelId, row, true);
}

void OpenMagicTargetPicker(int32_t row) {
  Window* status = Top(kStatusWindowId);
  auto* list = status ? static_cast<ItemList*>(status->FindChild(kStatusListId)) : nullptr;
  std::memset(g_boundMagic, 0, sizeof g_boundMagic);
  if (list && row >= 0 && row < list->rowCount && list->rows[row].text) {
    std::memcpy(g_boundMagic, list->rows[row].text, kCodeSize);
  }
  OpenPicker(kMagicPickerGroup, kFirstMagicPanelId, row, false);
  MagicTargetsAll = std::strcmp(g_boundMagic, "ML_HEAL") == 0 || std::strcmp(g_boundMagic, "ML_RECO") == 0 ? 0 : 1;
}

void UseFieldItem(int32_t position, int32_t, int32_t extra) {
  if (extra == 0) {
    if (EffectRefused()) return;
    StartEffectOn(Panel(kItemPickerGroup, kFirstItemPanelId + position));
    EffectStarted();
    return;
  }
  if (g_pendingEffects > 0) --g_pendingEffects;
  const ItemRecord* item = UsableRecord(g_boundItem);
  const int32_t m = MemberAt(position);
  if (!item || m < 0 || !HasItem(g_boundItem)) {
    PickerCloseRequest = 1;
    return;
  }
  CharacterRecord& r = GameState.records[m];
  for (int k = 0; k < 3; ++k) {
    const std::string_view id = FieldText(item->attributes[k]);
    const int32_t a = item->amounts[k];
    if (id == "HP+") {
      AddTo(r.hp, a, r.maxHp);
    } else if (id == "MP+") {
      AddTo(r.mp, a, r.maxMp);
    } else if (id == "HP%") {
      AddTo(r.hp, r.maxHp * 70 / 100, r.maxHp);
    } else if (id == "MP%") {
      AddTo(r.mp, r.maxMp * 70 / 100, r.maxMp);
    } else if (id == "XP+") {
      AddTo(r.gauge, a, kGaugeMax);
    }
  }
  plat::Trace("field item %s on %d hp %d mp %d", g_boundItem, m, r.hp, r.mp);
  if (RemoveItem(g_boundItem, 1)) PickerCloseRequest = 1;
  FillItemList();
}

void CastFieldMagic(int32_t position, int32_t, int32_t extra) {
  if (extra == 0) {
    if (EffectRefused()) return;
    MagicCostPending = 1;
    if (MagicTargetsAll) {
      for (int32_t p = 0; p < kPartyPositions; ++p)
        StartEffectOn(Panel(kMagicPickerGroup, kFirstMagicPanelId + p));
    } else {
      StartEffectOn(Panel(kMagicPickerGroup, kFirstMagicPanelId + position));
    }
    EffectStarted();
    return;
  }
  if (g_pendingEffects > 0) --g_pendingEffects;
  const int32_t target = MemberAt(position);
  const int32_t caster = CurrentStatusMember();
  if (target < 0 || caster < 0) return;
  CharacterRecord& t = GameState.records[target];
  CharacterRecord& c = GameState.records[caster];
  const std::string_view code = g_boundMagic;
  if (code == "ML_HEAL") {
    AddTo(t.hp, c.intel * 14 / 10, t.maxHp);
  } else if (code == "ML_WIDE") {
    AddTo(t.hp, c.intel * 12 / 10, t.maxHp);
  } else if (code == "ML_RECO") {
    t.hp = std::max(t.maxHp, 0);
  } else if (code == "ML_WIND") {
    AddTo(t.hp, c.intel * 20 / 10, t.maxHp);
  } else {
    return;
  }
  plat::Trace("field magic %s on %d hp %d", g_boundMagic, target, t.hp);
  const int32_t row = FindMagicRecord(g_boundMagic);
  if (MagicCostPending && row >= 0) {
    MagicCostPending = 0;
    const int32_t cost = MagicTable.rows[row].mpCost;
    c.mp = std::max(c.mp - cost, 0);
    if (c.mp < cost) PickerCloseRequest = 1;
  }
  FillStatusList();
}

namespace {

// A picker's end opens again the window that started it.
void PickerEnded(int32_t id, int32_t code, int32_t, int32_t) {
  if (code != kPickerEnded) return;
  if (Window* w = Top(id == kItemPickerGroup ? kItemsWindowId : kStatusWindowId)) w->Open();
}

void ItemPanelReport(int32_t id, int32_t code, int32_t value, int32_t extra) {
  if (code == kWindowClick) UseFieldItem(id - kFirstItemPanelId, value, extra);
}

void MagicPanelReport(int32_t id, int32_t code, int32_t value, int32_t extra) {
  if (code == kWindowClick) CastFieldMagic(id - kFirstMagicPanelId, value, extra);
}

const CampWindowRoutes kPickerRoutes{
    {kItemPickerGroup, kItemPickerGroup, PickerEnded},
    {kFirstItemPanelId, kFirstItemPanelId + kPartyPositions - 1, ItemPanelReport},
    {kMagicPickerGroup, kMagicPickerGroup, PickerEnded},
    {kFirstMagicPanelId, kFirstMagicPanelId + kPartyPositions - 1, MagicPanelReport},
};

}  // namespace
