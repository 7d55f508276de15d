// The status and equipment page: the shown member's values, equipment and list in window 200, equipping and
// unequipping, the compare pages, and the info area drawn under the window each field frame.
#include "menu/statuspage.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "data/inventory.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/stats.h"
#include "field/zone.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "menu/campmenu.h"
#include "platform/system.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/pictures.h"
#include "ui/uidraw.h"
#include "ui/window.h"

// Keeps the status window in step with the character records and the inventory. The looks of the
// buttons are themselves the page's state: RefreshStatusPage finds the member from the pressed
// tab, and FillStatusList finds what to list from the pressed slot or tab, so looks are set before
// either runs. FillStatusList also notes which inventory entry each row stands for, and
// EquipFromList goes back through that note to swap items. The Select functions copy names and
// values into file-level storage, which DrawCampInfoText later draws without searching the tables
// again.
int32_t SelectedMember = 0;
// 0 to 3 is the equipment slot being compared. 4 makes the info area show the candidate alone,
// without the equipped weapon's line.
int32_t InfoSlot = -1;
// The compare page: 0 weapons the member can hold, 1 kind 3 weapons, 2 armour, -1 none.
// FillStatusList filters by it when neither of the first two slot buttons is pressed.
int32_t CompareKind = -1;
// Nonzero makes the info area draw the chosen ability, be it a magic, an attack or a skill, in
// place of the item values.
uint8_t StatusListIsMagic = 1;
// Orders the rows only; the inventory itself keeps its order.
uint8_t SortCandidates = 0;
// Null means there is nothing to draw. Otherwise these name pointers lead into the Text buffers
// below, whose contents the next selection overwrites.
const char* WeaponInfoName = nullptr;
const char* CandidateName = nullptr;
const char* AbilityName = nullptr;
const char* AbilityDescription = nullptr;
const char* AbilitySecondText = nullptr;
InfoValues WeaponInfo;
InfoValues CandidateInfo;
int32_t StatusStrTenths = 0, StatusDexTenths = 0, StatusIntTenths = 0, StatusAttack = 0, StatusExpNeeded = 0;

namespace {

constexpr int32_t kFirstSlotButton = kFirstEquipButtonId;
constexpr int32_t kEquipmentRow = 1002;
constexpr int32_t kFieldMagicRow = 1000;
constexpr int32_t kAbilityRow = -1;
// The light school: the one field magic is cast from.
constexpr uint8_t kFieldMagicSchool = 4;
constexpr const char* kFieldMagics[] = {"ML_HEAL", "ML_WIDE", "ML_RECO", "ML_WIND"};
// The picture of the character with roster index 5 from zone 15 on.
constexpr int32_t kLateZone = 15, kLateNameMember = 5, kLateNameSprite = 12;

// Texts the info area and the captions use, NUL-terminated copies of the tables' fixed fields.
struct Text {
  char s[100] = {};
  // A view without data gives an empty text, and one longer than 99 bytes is cut. The result
  // points into this object, so it lasts no longer than the object does.
  const char* Set(std::string_view v) {
    const size_t n = v.data() ? std::min(v.size(), sizeof s - 1) : 0;
    if (n > 0) std::memcpy(s, v.data(), n);
    s[n] = 0;
    return s;
  }
};
// One buffer for each info text, because several are on screen together and must outlive the call
// that selected them.
Text g_weaponName, g_candidateName, g_candidateDescription, g_abilityName, g_abilityDescription, g_abilitySecond;

// For each row of list 216, the inventory entry it stands for (-1: none).
int32_t g_rowEntry[kListRowCapacity];

Window* StatusWindow() { return WindowRoot ? WindowRoot->FindChild(kStatusWindowId) : nullptr; }

// The cast is unchecked: T must be the real class of the control with this id. Null when the
// window or the control does not exist.
template <class T>
T* Control(int32_t id) {
  Window* w = StatusWindow();
  return w ? static_cast<T*>(w->FindChild(id)) : nullptr;
}

// 2 is the pressed button and 3 one out of use, which SelectComparePage turns back to 1 when its
// page applies; -1 means there is no such control.
int32_t Look(int32_t id) {
  auto* b = Control<MenuItemButton>(id);
  return b ? b->look : -1;
}

void SetLook(int32_t id, int32_t look) {
  if (auto* b = Control<MenuItemButton>(id)) b->look = look;
}

// A 12-byte id field as a NUL-terminated text.
struct Id {
  char s[13] = {};
  // Always reads 12 bytes, so the pointer must lead to a full id field and not to a shorter
  // string. The thirteenth byte stays zero and ends an id that fills the field.
  explicit Id(const char* field) { std::memcpy(s, field, 12); }
};

// An empty or unknown id gives a view without data, which Text::Set turns into an empty caption. A
// found name still points into the table.
std::string_view ItemName(const char* id) {
  int32_t itemClass = -1, row = -1;
  if (!id[0] || !FindItemRecord(id, &itemClass, &row)) return {};
  switch (itemClass) {
    case kItemWeapon:
      return FieldText(WeaponTable.rows[row].name);
    case kItemArmour:
      return FieldText(ArmourTable.rows[row].name);
    case kItemUsable:
      return FieldText(UsableTable.rows[row].name);
    default:
      return FieldText(OtherTable.rows[row].name);
  }
}

// The description of an armour, usable or other record: the text from byte 60 to its NUL (48 bytes at most).
std::string_view ItemDescription(const ItemRecord& r) {
  const char* at = reinterpret_cast<const char*>(&r) + offsetof(ItemRecord, line1);
  // The two lines lie one after the other, so a text that fills the first runs on into the second
  // and is read as one.
  return {at, FieldLength(at, sizeof r.line1 + sizeof r.line2)};
}

void SetCaption(int32_t slot, const char* field) {
  auto* b = Control<MenuItemButton>(kFirstSlotButton + slot);
  if (!b) return;
  Text name;
  b->SetCaption(name.Set(ItemName(Id(field).s)));
}

const WeaponRecord* Weapon(const char* field) {
  const int32_t row = FindWeaponIndex(Id(field).s);
  return row < 0 ? nullptr : &WeaponTable.rows[row];
}

// The order is that of the columns in kValuesHeader, with the full durability first as the figure
// after the slash. The current durability is left to the caller, since it belongs to the piece and
// not to the table.
void WeaponValues(const WeaponRecord& w, InfoValues* info) {
  info->weapon = true;
  info->values[0] = w.fullDurability;
  info->values[1] = w.attack;
  info->values[2] = w.guardCut;
  info->values[3] = w.guardAbsorb;
  info->values[4] = w.hitBonus;
}

// The sort key of an inventory entry: its class x 1000 + its table row; ids of no table last.
int32_t SortKey(int32_t entry) {
  int32_t itemClass = -1, row = -1;
  if (!FindItemRecord(GameState.inventory[entry].id, &itemClass, &row)) return 1 << 30;
  // Table rows must stay below 1,000 for the classes to keep apart: armour (class 1) in row 7
  // gives 1007, after the weapons of rows 0 to 999.
  return itemClass * 1000 + row;
}

int32_t InventoryInUse() {
  const int32_t n = GameState.inventoryCount;
  // Clamped so that loops over the inventory, and FillStatusList's order array, stay within
  // kInventorySize whatever the count says.
  return n < 0 ? 0 : n > kInventorySize ? kInventorySize : n;
}

bool IsFieldMagic(const char* code) {
  for (const char* m : kFieldMagics) {
    if (std::strcmp(code, m) == 0) return true;
  }
  return false;
}

// A code slot of a character record as a NUL-terminated text.
struct Code {
  char s[kCodeSize + 1] = {};
  // n may be at most kCodeSize, or the copy would overwrite the byte kept for the terminator.
  Code(const char* field, size_t n) { std::memcpy(s, field, n); }
};

void DrawName(int32_t x, int32_t y, std::string_view name) {
  Text t;
  UiDraw.outlinedText(x, y, t.Set(name));
}

uint16_t InfoColour() { return PixelFormat == 15 ? 0x7BDE : 0xF79E; }
uint16_t HighlightColour() { return PixelFormat == 15 ? 0x7A63 : 0xF4C3; }

constexpr const char* kValuesHeader = "　ＨＰ　　攻撃力　　防御力　　限界力　　命中率";

void DrawValues(int32_t x, int32_t y, const InfoValues& v) {
  char line[96];
  std::snprintf(line, sizeof line, " %2d/%2d      %4d      %4d      %4d      %4d", v.durability, v.values[0],
                v.values[1], v.values[2], v.values[3], v.values[4]);
  UiDraw.outlinedText(x, y, line);
}

void DrawTitled(const char* name) {
  char line[128];
  std::snprintf(line, sizeof line, "%s：", name);
  SetTextColor(HighlightColour());
  UiDraw.outlinedText(24, 391, line);
  // Only the title is highlighted; the callers draw their description next and rely on the normal
  // colour being back.
  SetTextColor(InfoColour());
}

// The item back into the inventory with the slot's durability, and the slot emptied; false (nothing changed)
// when the inventory has no room for it.
bool ReturnToInventory(CharacterRecord& r, int32_t slot) {
  if (InventoryInUse() >= kInventorySize) return false;
  const Id id(r.equipment[slot]);
  // The slot is emptied only after the item has been accepted, so a refused item is never lost.
  if (!AddItem(id.s, static_cast<int32_t>(r.durability[slot]))) return false;
  std::memset(r.equipment[slot], 0, sizeof r.equipment[slot]);
  r.durability[slot] = 0;
  return true;
}

void AfterEquipmentChange() {
  // The order matters: the derived values are computed first, then shown, and the list comes last
  // because the change may have moved the inventory entries its rows stand for.
  RecomputeCharacter(0);
  RefreshStatusPage();
  FillStatusList();
}

}  // namespace

// Returns the roster index of the selected party slot, or -1 when the selection is outside 0..3 or
// the slot is empty. Callers test for a negative result before they index the records.
int32_t CurrentStatusMember() {
  if (SelectedMember < 0 || SelectedMember > 3 || MapState.partySlots[SelectedMember][0] == 0) return -1;
  return FindRosterIndex(Id(MapState.partySlots[SelectedMember]).s);
}

bool CanEquipWeapon(int32_t member, int32_t weaponRow) {
  if (member < 0 || member >= kRosterSize || weaponRow < 0 || weaponRow >= WeaponTable.count) return false;
  const CharacterRecord& r = GameState.records[member];
  const WeaponRecord& w = WeaponTable.rows[weaponRow];
  const int32_t k = r.weaponKind;
  if (k < 0 || k > 3) return false;
  // weaponKind 3 goes with weapon kind 4, and the others with their own number. A kind 3 weapon
  // therefore passes for no member here; FillStatusList lists those through a filter of their own.
  if (w.kind != (k == 3 ? 4 : k)) return false;
  // The requirements are stored in the order STR, INT, DEX, hence index 2 for DEX and 1 for INT.
  return r.str >= w.shown[0] && r.dex >= w.shown[2] && r.intel >= w.shown[1];
}

void SelectInfoWeapon(const char* weaponId, uint32_t durability) {
  // Cleared before the checks, so a null, empty or unknown id leaves the weapon's line blank
  // instead of showing the last weapon.
  WeaponInfo = InfoValues{};
  WeaponInfoName = nullptr;
  if (!weaponId) return;
  const WeaponRecord* w = Weapon(weaponId);
  if (!w) return;
  WeaponInfoName = g_weaponName.Set(FieldText(w->name));
  WeaponInfo.durability = static_cast<int32_t>(durability);
  WeaponValues(*w, &WeaponInfo);
}

void SelectInfoItem(const char* itemId, int32_t value) {
  CandidateInfo = InfoValues{};
  CandidateName = nullptr;
  if (!itemId) return;
  const Id id(itemId);
  int32_t itemClass = -1, row = -1;
  if (!FindItemRecord(id.s, &itemClass, &row)) return;
  if (itemClass == kItemWeapon) {
    const WeaponRecord& w = WeaponTable.rows[row];
    CandidateName = g_candidateName.Set(FieldText(w.name));
    CandidateInfo.durability = value;
    // This also sets the weapon flag, by which DrawCampInfoText chooses between the value columns
    // and the description. For other classes the flag stays false.
    WeaponValues(w, &CandidateInfo);
    return;
  }
  const ItemRecord& r = itemClass == kItemArmour   ? ArmourTable.rows[row]
                        : itemClass == kItemUsable ? UsableTable.rows[row]
                                                   : OtherTable.rows[row];
  CandidateName = g_candidateName.Set(FieldText(r.name));
  CandidateInfo.durability = value;
  CandidateInfo.description = g_candidateDescription.Set(ItemDescription(r));
}

void ClearInfoValues() {
  CandidateName = nullptr;
  CandidateInfo = InfoValues{};
}

void SelectInfoAbility(const char* code, size_t codeBytes) {
  AbilityName = AbilityDescription = AbilitySecondText = nullptr;
  if (!code) return;
  const Code c(code, std::min(codeBytes, size_t{kCodeSize}));
  // Every table is searched; the last match wins.
  const int32_t magic = FindMagicRecord(c.s);
  if (magic >= 0) {
    const MagicRecord& m = MagicTable.rows[magic];
    AbilityName = g_abilityName.Set(FieldText(m.name));
    AbilityDescription = g_abilityDescription.Set(MagicDescription(m));
    AbilitySecondText = g_abilitySecond.Set(MagicAreaText(m));
  }
  const int32_t attack = FindAttackRecord(c.s);
  if (attack >= 0) {
    const AttackRecord& a = AttackTable.rows[attack];
    AbilityName = g_abilityName.Set(FieldText(a.name));
    AbilityDescription = g_abilityDescription.Set(AttackDescription(a));
    // Reset so that the second text of a magic with the same code does not stay beside the
    // attack's description.
    AbilitySecondText = nullptr;
  }
  const int32_t skill = FindSkillRecord(c.s);
  if (skill >= 0) {
    const SkillRecord& k = SkillTable.rows[skill];
    AbilityName = g_abilityName.Set(FieldText(k.name));
    const char* lines = k.lines[0];
    AbilityDescription = g_abilityDescription.Set({lines, FieldLength(lines, sizeof k.lines + sizeof k.line4)});
    AbilitySecondText = nullptr;
  }
}

void RefreshStatusPage() {
  Window* status = StatusWindow();
  if (!status) return;
  // The pressed tab decides the member; with none pressed, the earlier SelectedMember stays.
  for (int32_t p = 0; p < kPartyPositions; ++p) {
    if (Look(kFirstMemberTabId + p) == 2) {
      SelectedMember = p;
      break;
    }
  }
  const int32_t m = CurrentStatusMember();
  if (m < 0) return;
  CharacterRecord& r = GameState.records[m];

  // The equipment slots.
  for (int32_t slot = 0; slot < kEquipSlots; ++slot) SetCaption(slot, r.equipment[slot]);
  SelectInfoWeapon(r.equipment[0], r.durability[0]);
  const WeaponRecord* weapon = Weapon(r.equipment[0]);
  if (auto* second = Control<MenuItemButton>(kFirstSlotButton + 1)) {
    // The second slot can be reached only while the first holds a kind 2 weapon. Hiding the button
    // leaves whatever the slot holds in the record.
    second->state = weapon && weapon->kind == 2 ? WindowState::Shown : WindowState::Hidden;
  }

  // The labels and gauges, on this member's record.
  const struct {
    int32_t id;
    int32_t* value;
  } watched[] = {{220, &r.level}, {221, &r.maxHp}, {222, &r.maxMp}, {226, &r.hp}, {227, &r.mp},
                 {224, &r.exp},   {234, &r.sp},    {235, &r.ac},    {236, &r.mr}, {237, &r.waitBase}};
  // Each label is given the address of the record's field and not a number, so the addresses must
  // be set again whenever another member is shown.
  for (const auto& w : watched) {
    if (auto* label = Control<ValueLabel>(w.id)) label->SetValuePointer(w.value);
  }
  if (auto* text = Control<TextLabel>(242)) {
    Text t;
    text->SetText(t.Set(FieldText(r.text)));
  }
  if (auto* g = Control<BarGauge>(228)) g->SetRange(r.maxHp, r.hp);
  if (auto* g = Control<BarGauge>(229)) g->SetRange(r.maxMp, r.mp);
  if (auto* g = Control<BarGauge>(223)) g->SetRange(100, r.gauge);
  // Clamped before it indexes ExpTable. At the top level there is no next one, so the need is 0;
  // below it, a table entry of 900 with 640 earned leaves 260.
  const int32_t level = std::clamp(r.level, 0, kMaxLevel);
  StatusExpNeeded = level >= kMaxLevel ? 0 : ExpTable[level] - r.exp;
  StatusStrTenths = r.str / 10;
  StatusDexTenths = r.dex / 10;
  StatusIntTenths = r.intel / 10;
  // Both slots count. With a STR of 87 and attacks of 30 and 5 the sum is 8 + 30 + 5 = 43, as the
  // division by ten drops the remainder.
  StatusAttack = StatusStrTenths + GetWeaponAttack(Id(r.equipment[0]).s) + GetWeaponAttack(Id(r.equipment[1]).s);

  // The portrait and the name picture.
  if (auto* portrait = Control<ImageWindow>(kPortraitId)) portrait->SetImage(CachedPortrait(SelectedMember), 0);
  if (auto* name = Control<ImageWindow>(kMemberNameId)) {
    name->SetImage(name->bank, ZoneNumber >= kLateZone && m == kLateNameMember ? kLateNameSprite : m);
  }
}

// Gives -1 for a row outside the list and for the rows of magics, techniques and skills, which
// stand for no inventory entry. The answer holds until the list is next filled.
int32_t StatusListEntry(int32_t row) {
  auto* list = Control<ItemList>(kStatusListId);
  if (!list || row < 0 || row >= list->rowCount) return -1;
  return g_rowEntry[row];
}

void FillStatusList() {
  plat::Trace("status list");
  auto* list = Control<ItemList>(kStatusListId);
  if (!list) return;
  // The pressed equipment slot, else the pressed list tab.
  int32_t active = -1;
  // Scans upward and stops at the first pressed control, so the slot buttons win because their ids
  // are the lowest.
  for (int32_t id = kFirstSlotButton; id <= kCandidateTabId && active < 0; ++id) {
    if (Look(id) == 2) active = id;
  }
  // The list and its entries are emptied before the checks below, so a missing member or no
  // pressed control gives an empty list and not the old rows.
  list->Clear();
  for (int32_t& e : g_rowEntry) e = -1;
  const int32_t m = CurrentStatusMember();
  if (m < 0 || active < 0) return;
  const CharacterRecord& r = GameState.records[m];

  auto add = [&](int32_t value, int32_t icon, const char* text, int32_t disabled, int32_t entry) {
    const int32_t before = list->rowCount;
    // The entry is noted only when the count has grown: a row the list did not take must not leave
    // an entry behind. The new row's index is the count from before.
    if (list->AddRow(value, icon, text, disabled) > before) g_rowEntry[before] = entry;
  };

  if (active >= kFirstListTabId && active < kCandidateTabId) {
    if (active == kFirstListTabId) {
      // The row text is the record's raw field and not a caption. The formatter set here must be
      // the one that reads that layout, so the two have to be changed together.
      list->drawRowText = MagicRowText;
      for (const char(&field)[kCodeSize] : r.magic) {
        const Code code(field, kCodeSize);
        if (!code.s[0]) continue;
        const int32_t row = FindMagicRecord(code.s);
        bool enabled = false;
        if (row >= 0) {
          const MagicRecord& magic = MagicTable.rows[row];
          // A magic can be chosen only if it is of the light school and in kFieldMagics, and the
          // member has the INT and the MP for it. Others are still listed, but disabled.
          enabled = magic.school == kFieldMagicSchool && IsFieldMagic(code.s) && r.intel >= magic.intNeed &&
                    r.mp >= magic.mpCost;
        }
        add(kFieldMagicRow, -1, field, enabled ? 0 : 1, -1);
      }
    } else if (active == kFirstListTabId + 1) {
      list->drawRowText = TechniqueRowText;
      for (const char(&field)[kCodeSize] : r.techniques) {
        const Code code(field, kCodeSize);
        if (code.s[0] == 'S' && FindAttackRecord(code.s) >= 0) add(kAbilityRow, -1, field, 0, -1);
      }
    } else {
      list->drawRowText = SkillRowText;
      for (const char(&field)[kCodeSize] : r.skills) {
        // The byte at kSkillFlagByte is left out, as it is no part of the code that the skill
        // table is searched by. SkillRowText cuts the field at the same place.
        const Code code(field, kSkillFlagByte);
        if (code.s[0] == 'K' && FindSkillRecord(code.s) >= 0) add(kAbilityRow, -1, field, 0, -1);
      }
    }
    return;
  }

  // Equipment candidates, in inventory order or sorted by class and table row.
  list->drawRowText = ItemRowText;
  const int32_t n = InventoryInUse();
  int32_t order[kInventorySize];
  for (int32_t i = 0; i < n; ++i) order[i] = i;
  if (SortCandidates) {
    // Sorts positions and not entries, so each row can still name its true inventory entry. Being
    // stable, it keeps pieces of the same item in inventory order.
    std::stable_sort(order, order + n, [](int32_t a, int32_t b) { return SortKey(a) < SortKey(b); });
  }
  // What the pressed control lists: weapons the member can hold, kind-3 weapons, or by the compare page.
  enum { kNothing, kHoldable, kKindThree, kArmour } filter = kNothing;
  // The first two slots fix the filter themselves. Any other pressed control follows CompareKind,
  // and -1 there lists nothing.
  if (active == kFirstSlotButton) {
    filter = kHoldable;
  } else if (active == kFirstSlotButton + 1) {
    filter = kKindThree;
  } else {
    filter = CompareKind == 0 ? kHoldable : CompareKind == 1 ? kKindThree : CompareKind == 2 ? kArmour : kNothing;
  }
  // On the candidate tab the rows are for looking at only; equipping needs a pressed slot, which
  // EquipFromList asks for as well.
  const int32_t disabled = active == kCandidateTabId ? 1 : 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = order[k];
    InventoryEntry& e = GameState.inventory[i];
    int32_t itemClass = -1, row = -1;
    if (!FindItemRecord(e.id, &itemClass, &row)) continue;
    bool listed = false;
    int32_t icon = -1;
    if (itemClass == kItemWeapon) {
      const WeaponRecord& w = WeaponTable.rows[row];
      icon = w.icon;
      listed =
          (filter == kHoldable && w.kind != 3 && CanEquipWeapon(m, row)) || (filter == kKindThree && w.kind == 3);
    } else if (itemClass == kItemArmour) {
      icon = ArmourTable.rows[row].icon;
      listed = filter == kArmour;
    }
    // Passes i, the place in the inventory, and not k, which is only the place in the sorted
    // order.
    if (listed) add(kEquipmentRow, icon, reinterpret_cast<const char*>(&e), disabled, i);
  }
}

void EquipFromList(int32_t row) {
  int32_t slot = -1;
  for (int32_t s = 0; s < kEquipSlots; ++s) {
    if (Look(kFirstSlotButton + s) == 2) slot = s;
  }
  const int32_t m = CurrentStatusMember();
  const int32_t entry = StatusListEntry(row);
  if (slot < 0 || m < 0 || entry < 0 || entry >= InventoryInUse()) return;
  CharacterRecord& r = GameState.records[m];
  // The chosen entry is taken before anything changes the inventory or the list; the old item then takes the
  // room the new one leaves, so a swap needs no free entry.
  const InventoryEntry chosen = GameState.inventory[entry];
  const Id old(r.equipment[slot]);
  const uint32_t oldDurability = r.durability[slot];
  RemoveItemAt(entry, 0);
  if (old.s[0] && !AddItem(old.s, static_cast<int32_t>(oldDurability))) {
    // The old item cannot go back (no table holds it): the chosen one is put back and nothing changes.
    AddItem(Id(chosen.id).s, chosen.value);
    plat::Trace("status equip refused %s", Id(chosen.id).s);
    return;
  }
  std::memset(r.equipment[slot], 0, sizeof r.equipment[slot]);
  std::memcpy(r.equipment[slot], chosen.id, sizeof r.equipment[slot]);
  r.durability[slot] = static_cast<uint32_t>(chosen.value);
  SetCaption(slot, r.equipment[slot]);
  if (slot == 0) {
    const WeaponRecord* w = Weapon(r.equipment[0]);
    if (auto* second = Control<MenuItemButton>(kFirstSlotButton + 1); second && w && w->kind == 2) {
      second->state = WindowState::Shown;
    }
    // The candidate is now in the slot and appears on the weapon's own line, so its line for
    // comparison is dropped.
    ClearInfoValues();
  }
  plat::Trace("status equip %d %s", slot, Id(r.equipment[slot]).s);
  AfterEquipmentChange();
}

// Does nothing for an empty slot or a button without a caption. When the inventory cannot take the
// item, the slot, the caption and the list stay as they were.
void UnequipSlot(int32_t slot) {
  const int32_t m = CurrentStatusMember();
  if (slot < 0 || slot >= kEquipSlots || m < 0) return;
  auto* button = Control<MenuItemButton>(kFirstSlotButton + slot);
  CharacterRecord& r = GameState.records[m];
  if (!button || !button->caption || !r.equipment[slot][0]) return;
  if (!ReturnToInventory(r, slot)) {
    plat::Trace("status unequip refused %d", slot);
    return;
  }
  plat::Trace("status unequip %d", slot);
  button->SetCaption("");
  AfterEquipmentChange();
}

void SelectComparePage(int32_t member, int32_t slot) {
  constexpr int32_t kWeapons = kFirstComparePageId, kKindThree = kFirstComparePageId + 1,
                    kArmour = kFirstComparePageId + 2;
  // With the candidate shown alone there is no compare page to choose, so the looks and
  // CompareKind stay and only the contents are renewed.
  if (InfoSlot == 4) {
    RefreshStatusPage();
    FillStatusList();
    return;
  }
  if (CompareKind == -1) {
    for (int32_t id : {kWeapons, kKindThree, kArmour}) SetLook(id, 3);
    return;
  }
  const bool twoSlots = member >= 0 && member < kRosterSize && GameState.records[member].weaponKind == 2;
  if (!twoSlots) {
    // A member without a second slot cannot stay on the kind 3 page: asking for slot 3 while
    // CompareKind is 1 leads to slot 0 instead.
    if (slot == 1 || CompareKind == 1) slot = 0;
    SetLook(kKindThree, 3);
  } else if (Look(kKindThree) == 3) {
    SetLook(kKindThree, 1);
  }
  const CharacterRecord* r = member >= 0 && member < kRosterSize ? &GameState.records[member] : nullptr;
  if (slot == 0) {
    // The first slot's weapon already has its own line in the info area, so the candidate line is
    // cleared. For the other slots that line takes the equipped item.
    ClearInfoValues();
    InfoSlot = 0;
    SetLook(kWeapons, 2);
    SetLook(kKindThree, 3);
    SetLook(kArmour, 3);
  } else if (slot == 1) {
    if (r) SelectInfoItem(r->equipment[1], static_cast<int32_t>(r->durability[1]));
    InfoSlot = 1;
    SetLook(kKindThree, 2);
    SetLook(kWeapons, 3);
    SetLook(kArmour, 3);
  } else if (slot == 2 || slot == 3) {
    if (r) SelectInfoItem(r->equipment[slot], static_cast<int32_t>(r->durability[slot]));
    InfoSlot = slot;
    // Slots 2 and 3 keep the page that is pressed and only make the others available. Coming from
    // slot 0, weapons stays pressed while armour goes from 3 to 1.
    for (int32_t id : {kWeapons, kArmour}) {
      if (Look(id) == 3) SetLook(id, 1);
    }
    if (Look(kWeapons) != 2 && Look(kKindThree) != 2 && Look(kArmour) != 2) SetLook(kWeapons, 2);
  }
  // CompareKind is read back from the looks just set, and this must come before FillStatusList,
  // which filters by it.
  for (int32_t k = 0; k < 3; ++k) {
    if (Look(kFirstComparePageId + k) == 2) CompareKind = k;
  }
  RefreshStatusPage();
  FillStatusList();
}

void DrawCampInfoText() {
  Window* status = StatusWindow();
  if (!status || status->state != WindowState::Shown) return;
  SetTextColor(InfoColour());
  if (StatusListIsMagic) {
    if (!AbilityName) return;
    DrawTitled(AbilityName);
    if (AbilityDescription) UiDraw.outlinedText(56, 415, AbilityDescription);
    // The second text is drawn only when it begins with the mark '@', which is itself skipped:
    // "@abc" would show "abc".
    if (AbilitySecondText && AbilitySecondText[0] == '@') UiDraw.outlinedText(376, 415, AbilitySecondText + 1);
    return;
  }
  // Equipped weapon and candidate stand one above the other in the same columns, so that their
  // values can be compared.
  if (InfoSlot != 4) {
    UiDraw.outlinedText(176, 387, kValuesHeader);
    if (WeaponInfoName) {
      UiDraw.outlinedText(32, 403, WeaponInfoName);
      DrawValues(176, 403, WeaponInfo);
    }
    if (CandidateName) {
      UiDraw.outlinedText(32, 421, CandidateName);
      if (CandidateInfo.weapon) {
        DrawValues(176, 421, CandidateInfo);
      } else if (CandidateInfo.description) {
        UiDraw.outlinedText(192, 421, CandidateInfo.description);
      }
    }
    return;
  }
  if (!CandidateName) return;
  if (!CandidateInfo.weapon) {
    DrawTitled(CandidateName);
    if (CandidateInfo.description) UiDraw.outlinedText(56, 415, CandidateInfo.description);
    return;
  }
  UiDraw.outlinedText(32, 411, CandidateName);
  UiDraw.outlinedText(176, 387, kValuesHeader);
  DrawValues(176, 411, CandidateInfo);
}

// ---- the row formatters ----

void ItemRowText(int32_t x, int32_t y, int32_t rightLimit, const char* text) {
  if (!text) return;
  // The text is really an inventory entry, passed through a character pointer by FillStatusList. A
  // plain string must not be given here, since the entry's value is read as well.
  const auto* entry = reinterpret_cast<const InventoryEntry*>(text);
  const Id id(entry->id);
  int32_t itemClass = -1, row = -1;
  if (!FindItemRecord(id.s, &itemClass, &row)) return;
  DrawName(x, y, ItemName(id.s));
  char count[24];
  if (itemClass == kItemWeapon) {
    const WeaponRecord& w = WeaponTable.rows[row];
    // For kind 3 the value is a number of pieces, shown as x20; for other weapons it is the
    // durability left, shown as 12/20.
    if (w.kind != 3) {
      std::snprintf(count, sizeof count, "%d/%d", entry->value, w.fullDurability);
    } else {
      std::snprintf(count, sizeof count, "x%d", entry->value);
    }
  } else if (itemClass == kItemUsable) {
    std::snprintf(count, sizeof count, "x%d", entry->value);
  } else {
    // Armour and other items show their name alone.
    return;
  }
  UiDraw.outlinedTextRight(rightLimit, y, count);
}

void MagicRowText(int32_t x, int32_t y, int32_t, const char* text) {
  if (!text) return;
  // The row text is the record's code field, which may fill its space without a terminator, so it
  // is copied into a Code before the search. An unknown code draws nothing.
  const int32_t row = FindMagicRecord(Code(text, kCodeSize).s);
  if (row >= 0) DrawName(x, y, FieldText(MagicTable.rows[row].name));
}

void TechniqueRowText(int32_t x, int32_t y, int32_t, const char* text) {
  if (!text) return;
  const int32_t row = FindAttackRecord(Code(text, kCodeSize).s);
  if (row >= 0) DrawName(x, y, FieldText(AttackTable.rows[row].name));
}

void SkillRowText(int32_t x, int32_t y, int32_t, const char* text) {
  if (!text) return;
  const int32_t row = FindSkillRecord(Code(text, kSkillFlagByte).s);
  if (row >= 0) DrawName(x, y, FieldText(SkillTable.rows[row].name));
}
