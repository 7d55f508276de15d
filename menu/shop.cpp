// The shop: its set-up commands, the visit, the shop panel and its handler, prices, and the yes/no panel.
#include "menu/shop.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/errors.h"
#include "base/sjis.h"
#include "base/truncate.h"
#include "data/inventory.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "event/commands.h"
#include "event/dialogue.h"
#include "event/events.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/npc.h"
#include "field/placed.h"
#include "field/player.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "menu/campmenu.h"
#include "platform/input.h"
#include "platform/system.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/message.h"
#include "ui/panels.h"
#include "ui/window.h"

// The set-up commands fill ShopGoodsList and ShopSetup before OpenShop runs. ClearShopStock resets
// these two, while ShopVisit is reset by OpenShopPanel, so one stock can serve several visits.
ShopGoodsListRecord ShopGoodsList{};
ShopSetupRecord ShopSetup{};
ShopVisitRecord ShopVisit{};

namespace {

constexpr int32_t kGreetingWrap = 340;
constexpr int32_t kClickHold = 30;
// kThird widened to double lies slightly above one third, so an exact multiple of three does not
// fall one short when RoundToTen truncates it.
constexpr float kHalf = 0.5f, kQuarter = 0.25f, kThird = 0.33333334f;

// The panel's watched weapon values: durability, attack, defence, limit, hit.
int32_t g_weaponValues[5] = {};
// The five weapon labels take ids 320 to 324 in the order of g_weaponValues and the held count
// takes 325. The ids must stay consecutive, because ClearShopLabels walks the whole range.
constexpr int32_t kFirstWeaponLabelId = 320, kHeldLabelId = 325;

// Set by BuildPanel and cleared in step 3 of RunOpenShop. Closing the panel hides it but leaves
// this pointer set until that step destroys it.
ZoomPanel* g_panel = nullptr;
int32_t g_shopSlot = -1, g_iconSlot = -1;
// Where the pointer was at the last report of the list, for putting it back after a purchase or a sale.
int32_t g_mouseX = 0, g_mouseY = 0;
// The list's rows by tab: the stock row or the inventory index each shows.
int32_t g_rowSource[kListRowCapacity] = {};
// The tab the list was last filled for. It decides how g_rowSource is read: stock rows for the buy
// tab, inventory indices for the sell and repair tabs.
int32_t g_tab = kBuyTabId;

// Colours are packed for the display's pixel layout: 5-5-5 bits when PixelFormat is 15, otherwise
// 5-6-5. The grey is 27,27,27 in the first and 27,54,27 in the second, green having twice the
// range.
uint16_t Grey() { return PixelFormat == 15 ? 0x6F7B : 0xDEDB; }
uint16_t Cyan() { return PixelFormat == 15 ? 0x03FF : 0x07DF; }

// The cast is unchecked, so kGoodsListId must stay the id of the ItemList made in BuildPanel.
// Callers have to allow for null while no panel exists.
ItemList* GoodsList() { return g_panel ? static_cast<ItemList*>(g_panel->FindChild(kGoodsListId)) : nullptr; }

// The description and the six value labels emptied; the weapon comparison stays.
void ClearShopLabels() {
  if (!g_panel) return;
  if (auto* d = static_cast<TextLabel*>(g_panel->FindChild(kShopDescriptionId))) d->SetText("");
  for (int32_t label = kFirstWeaponLabelId; label <= kHeldLabelId; ++label) {
    if (auto* l = static_cast<ValueLabel*>(g_panel->FindChild(label))) l->SetValuePointer(nullptr);
  }
}

}  // namespace

// The keeper of a shop or an inn: a person of the map. Any other number is broken map data.
FieldNpc* Keeper(int32_t index, const char* command) {
  if (index >= 0 && index < MapContents.peopleCount && MapContents.people) {
    FieldObject* o = MapContents.people[index];
    if (o && o->placedKind == static_cast<int32_t>(PlacedKind::kPerson)) return static_cast<FieldNpc*>(o);
  }
  // One byte longer than the field and zeroed, so the map's name is terminated even when it fills
  // the whole field.
  char map[sizeof MapState.fieldMap + 1] = {};
  std::memcpy(map, MapState.fieldMap, sizeof MapState.fieldMap);
  char why[64];
  std::snprintf(why, sizeof why, "%s: no person %d", command, index);
  // Nothing is returned after this call, so the function depends on FatalBrokenFile not coming
  // back. Callers dereference the result without a check.
  FatalBrokenFile(map, why);
}

// Keeper and player turn to face each other, their columns compared first.
void FaceKeeper(FieldNpc& keeper) {
  // `mine` is the facing given to the keeper and `theirs` the player's. 1 looks towards greater
  // tileX, 3 towards lesser, 2 towards greater tileY and 0 towards lesser. With the player at 12,7
  // and the keeper at 10,9 the columns differ, so the keeper gets 1 and the player 3, and the rows
  // are not compared.
  if (!Player) return;
  int32_t mine = -1, theirs = -1;
  if (Player->tileX > keeper.tileX) {
    mine = 1, theirs = 3;
  } else if (Player->tileX < keeper.tileX) {
    mine = 3, theirs = 1;
  } else if (Player->tileY > keeper.tileY) {
    mine = 2, theirs = 0;
  } else if (Player->tileY < keeper.tileY) {
    mine = 0, theirs = 2;
  }
  // On the same tile there is no direction to choose, so both keep their facing and the player is
  // not stopped.
  if (mine < 0) return;
  SetNpcFacing(&keeper, mine);
  Player->facing = theirs;
  StopPlayer();
}

namespace {

// A message beside the keeper, waited for by the slot; false when no window could open (tried again later).
bool OpenKeeperMessage(int32_t slot, FieldNpc& keeper, int32_t message) {
  const char* text = DialogueText(message, "OpenShop");
  // Returning before anything is opened leaves RunOpenShop's step as it was, so the same message
  // is tried on the next call.
  if (!DialogueWindowFree()) return false;
  int32_t w = 0, h = 0;
  MeasureMessageText(text, &w, &h, kGreetingWrap);
  w += 16;
  // Map pixels less the scroll give the keeper's place on the screen, which is what
  // PlaceBesidePerson and the window work in.
  const int32_t px = keeper.pixelX - FieldGround.scrollX, py = keeper.pixelY - FieldGround.scrollY;
  int32_t x = 0, y = 0;
  PlaceBesidePerson(px, py, w, h, &x, &y);
  const int32_t window = OpenMessageWindow(px, py, x, y, w, h, text, 1, kClickHold, -1, 0, 1, kNoColourOverride);
  if (window < 0) return false;
  // Ties the window to the command's slot. RunOpenShop asks DialogueWindowOpen about the same slot
  // to learn when the player has finished reading.
  EnterDialogueWindow(slot, window);
  return true;
}

// Returns null when the id is not a weapon's. `row`, if given, receives the search result either
// way, so it is negative on a miss.
const WeaponRecord* WeaponOf(const char* id, int32_t* row = nullptr) {
  const int32_t i = FindWeaponIndex(id);
  if (row) *row = i;
  return i >= 0 ? &WeaponTable.rows[i] : nullptr;
}

// The record of an armour, usable or other item found at the row of its class's table; null for a weapon.
const ItemRecord* ItemAt(int32_t itemClass, int32_t row) {
  // The row is not range-checked here. It must come from a FindItemRecord call that succeeded for
  // the same class.
  switch (itemClass) {
    case kItemArmour:
      return &ArmourTable.rows[row];
    case kItemUsable:
      return &UsableTable.rows[row];
    case kItemOther:
      return &OtherTable.rows[row];
    default:
      return nullptr;
  }
}

const ItemRecord* ItemOf(const char* id, int32_t* itemClass) {
  int32_t c = -1, row = -1;
  // A null result has two meanings, told apart by the class: -1 for an id no table has,
  // kItemWeapon for a weapon, whose record is not an ItemRecord.
  if (!FindItemRecord(id, &c, &row)) {
    *itemClass = -1;
    return nullptr;
  }
  *itemClass = c;
  return ItemAt(c, row);
}

// A stock row's or an entry's id with its terminator.
void IdOf(const char* field, size_t n, char (&out)[13]) {
  // At most 12 bytes are taken, leaving room for the terminator in the 13-byte buffer. The stored
  // ids may fill their field with no terminator, so they have to pass through here before use as
  // strings.
  const size_t k = FieldLength(field, n < 12 ? n : 12);
  std::memcpy(out, field, k);
  out[k] = 0;
}

// The master price of an inventory entry's item and whether it may be sold.
uint32_t EntryPrice(const InventoryEntry& e, bool* forSale, bool* weapon, bool* worn) {
  char id[13];
  IdOf(e.id, sizeof e.id, id);
  *weapon = false;
  *worn = false;
  // Weapons are tried first, and a weapon's value is held against its full durability: 30 of 40 is
  // worn, 40 of 40 is not. An id in no table ends up not for sale at price 0.
  if (const WeaponRecord* w = WeaponOf(id)) {
    *weapon = true;
    *forSale = w->notForSale == 0;
    *worn = e.value < w->fullDurability;
    return w->price;
  }
  int32_t c = -1;
  const ItemRecord* r = ItemOf(id, &c);
  *forSale = r && r->notForSale == 0;
  return r ? r->price : 0;
}

void DrawName(int32_t x, int32_t y, const char* name) { DrawString(x, y, name); }

void DrawPrice(int32_t right, int32_t y, int32_t price) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", price);
  DrawString(right - CaptionWidth(text), y, text);
}

// A name field as a terminated text.
template <size_t N>
void NameOf(const char (&field)[N], char (&out)[N + 1]) {
  // The output's size is tied to the field's by the template, so a buffer without room for the
  // terminator does not compile.
  const size_t n = FieldLength(field, N);
  std::memcpy(out, field, n);
  out[n] = 0;
}

// The entry's item name alone, as the quantity box shows it (the id for an item no table has); the weapon
// or the item class it was found as, for the lists' labels.
const WeaponRecord* EntryName(const InventoryEntry& e, char* out, size_t size, int32_t* itemClass = nullptr) {
  char id[13];
  IdOf(e.id, sizeof e.id, id);
  int32_t c = -1;
  // Stays -1 for a weapon as well as for an unknown id. The returned record is what tells a caller
  // that the entry is a weapon.
  if (itemClass) *itemClass = -1;
  if (const WeaponRecord* w = WeaponOf(id)) {
    char name[sizeof w->name + 1];
    NameOf(w->name, name);
    std::snprintf(out, size, "%s", name);
    return w;
  }
  if (const ItemRecord* r = ItemOf(id, &c)) {
    char name[sizeof r->name + 1];
    NameOf(r->name, name);
    std::snprintf(out, size, "%s", name);
    if (itemClass) *itemClass = c;
  } else {
    std::snprintf(out, size, "%s", id);
  }
  return nullptr;
}

// The entry's name as the lists show it ("%s(x%d)", "%s(%d/%d)" or the name).
void EntryLabel(const InventoryEntry& e, char* out, size_t size) {
  // Sized for the longest text EntryName can give: a weapon's name, an item's name, or a bare
  // 12-byte id.
  char name[std::max({sizeof(WeaponRecord::name), sizeof(ItemRecord::name), size_t{12}}) + 1];
  int32_t c = -1;
  if (const WeaponRecord* w = EntryName(e, name, sizeof name, &c)) {
    // For weapons of kind 3 the value is shown as a number of pieces, such as (x5). For the others
    // it is durability against the full value, such as (30/40).
    if (w->kind == 3) {
      std::snprintf(out, size, "%s(x%d)", name, e.value);
    } else {
      std::snprintf(out, size, "%s(%d/%d)", name, e.value, w->fullDurability);
    }
  } else if (c == kItemUsable) {
    std::snprintf(out, size, "%s(x%d)", name, e.value);
  } else {
    std::snprintf(out, size, "%s", name);
  }
}

// What one piece of a stock row costs.
int32_t BuyUnitPrice(const ShopGoodsRow& row) { return ShopBuyPrice(row.price, ShopSetup.rate); }

void FormatBuyRow(int32_t x, int32_t y, int32_t right, const char* data) {
  // The row data is the pointer FillShopList gave to AddRow, cast back here. Each formatter
  // expects its own record type, so drawRowText has to be changed together with the rows.
  const auto* row = reinterpret_cast<const ShopGoodsRow*>(data);
  char name[sizeof row->name + 1];
  NameOf(row->name, name);
  DrawName(x, y, name);
  DrawPrice(right, y, BuyUnitPrice(*row));
}

void FormatSellRow(int32_t x, int32_t y, int32_t right, const char* data) {
  const auto* e = reinterpret_cast<const InventoryEntry*>(data);
  char label[96];
  EntryLabel(*e, label, sizeof label);
  DrawName(x, y, label);
  bool forSale = false, weapon = false, worn = false;
  const uint32_t price = EntryPrice(*e, &forSale, &weapon, &worn);
  // An item that may not be sold still gets its row and name but shows no price. Worn weapons are
  // shown at the quarter rate.
  if (forSale) DrawPrice(right, y, ShopSellPrice(price, ShopSetup.rate, weapon && worn));
}

void FormatRepairRow(int32_t x, int32_t y, int32_t right, const char* data) {
  const auto* e = reinterpret_cast<const InventoryEntry*>(data);
  char label[96];
  EntryLabel(*e, label, sizeof label);
  DrawName(x, y, label);
  bool forSale = false, weapon = false, worn = false;
  DrawPrice(right, y, ShopRepairPrice(EntryPrice(*e, &forSale, &weapon, &worn), ShopSetup.rate));
}

int32_t InventoryInUse() {
  // The stored count is brought into 0 to kInventorySize, so it can bound an index or be
  // subtracted from the capacity.
  const int32_t n = GameState.inventoryCount;
  return n < 0 ? 0 : n > kInventorySize ? kInventorySize : n;
}

// The new inventory entries n pieces of the item take: one each for weapons and armour, one for a usable or
// other item not held yet.
int32_t EntriesNeeded(const char* id, int32_t itemClass, int32_t n) {
  if (itemClass == kItemWeapon || itemClass == kItemArmour) return n;
  return HasItem(id) ? 0 : 1;
}

// The purchase of the visit's quantity of its stock row at its unit price.
void BuyConfirmed(ShopVisitRecord& visit) {
  // For a purchase visit.row is an index into the stock, not a list row. ActivateRow has already
  // translated it.
  if (visit.row < 0 || static_cast<uint32_t>(visit.row) >= ShopGoodsList.count) return;
  const ShopGoodsRow& row = ShopGoodsList.rows[visit.row];
  char id[13];
  IdOf(row.id, sizeof row.id, id);
  // Worked out in 64 bits, because a unit price can reach 2,147,483,640 and a quantity of 2 would
  // already overflow 32.
  const int64_t total = int64_t{visit.unitPrice} * visit.quantity;
  int32_t itemClass = -1;
  const bool known = FindItemRecord(id, &itemClass, nullptr);
  // Nothing is paid for what would not fit, nor for an id no table has.
  if (!known || visit.quantity < 1 || total > GameState.partyMoney ||
      EntriesNeeded(id, itemClass, visit.quantity) > kInventorySize - InventoryInUse()) {
    plat::Trace("shop-buy-refused %s x%d", id, visit.quantity);
  } else {
    // Pieces are added one at a time, and the money is taken afterwards. The checks above have
    // already compared the total with the party's money and the new entries with the free space.
    for (int32_t i = 0; i < visit.quantity; ++i) AddOneItem(id);
    SpendMoney(static_cast<uint32_t>(total));
    plat::Trace("shop-buy %s x%d for %lld money %u", id, visit.quantity, static_cast<long long>(total),
                GameState.partyMoney);
  }
  // ShowConfirmPanel moved the pointer to its own button. This puts it back over the list where
  // the player last clicked.
  plat::SetCursorPosition(g_mouseX, g_mouseY);
  ItemList* list = GoodsList();
  // The scroll position is read before the refill clears the list and set again after it, so the
  // player stays at the same place in the stock. A refused purchase goes through this too.
  const int32_t top = list ? list->firstRow : 0;
  FillShopList(kBuyTabId);
  if (list) list->SetTopRow(top);
  visit.quantityBoxOpen = 0;
}

// The sale of the visit's list row (its quantity of an item, or the weapon) at its unit price.
void SellConfirmed(ShopVisitRecord& visit) {
  // The kind of shop decides which entries the sell tab lists, so the same test must pick the
  // search here. That list skips no matching entry, so list row 0 is the first match, and the
  // searches count from 1.
  if (WeaponShop()) {
    const int32_t index = FindNthWeaponEntry(visit.row + 1);
    if (index >= 0) {
      char id[13];
      // The id is copied out first because the trace still needs it after the entry has been
      // removed.
      IdOf(GameState.inventory[index].id, sizeof GameState.inventory[index].id, id);
      const WeaponRecord* w = WeaponOf(id);
      const bool full = w && GameState.inventory[index].value >= w->fullDurability;
      // ActivateRow stored the price of an undamaged weapon, so the deduction for wear is made
      // here. A master price of 1000 at rate 1 gives a unit price of 500, and a worn weapon pays
      // 250.
      const int32_t pay = full ? visit.unitPrice : WornWeaponPayment(visit.unitPrice);
      AddMoney(static_cast<uint32_t>(pay));
      RemoveItemAt(index, 0);
      plat::Trace("shop-sell %s for %d money %u", id, pay, GameState.partyMoney);
    }
  } else {
    const int32_t index = FindNthOtherEntry(visit.row + 1);
    if (index >= 0 && visit.quantity >= 1) {
      char id[13];
      IdOf(GameState.inventory[index].id, sizeof GameState.inventory[index].id, id);
      const int64_t pay = int64_t{visit.unitPrice} * visit.quantity;
      AddMoney(static_cast<uint32_t>(pay));
      RemoveItemAt(index, visit.quantity);
      plat::Trace("shop-sell %s x%d for %lld money %u", id, visit.quantity, static_cast<long long>(pay),
                  GameState.partyMoney);
    }
  }
  plat::SetCursorPosition(g_mouseX, g_mouseY);
  ItemList* list = GoodsList();
  const int32_t top = list ? list->firstRow : 0;
  FillShopList(kSellTabId);
  if (list) list->SetTopRow(top);
  visit.quantityBoxOpen = 0;
}

// The repair of the visit's list row.
void RepairConfirmed(const ShopVisitRecord& visit) {
  ItemList* list = GoodsList();
  // visit.row is a list row here and g_rowSource turns it into an inventory index. That holds only
  // while the repair tab is the one filled, hence the check on g_tab.
  if (g_tab != kRepairTabId || !list || visit.row < 0 || visit.row >= list->rowCount) return;
  const int32_t index = g_rowSource[visit.row];
  if (index < 0 || index >= InventoryInUse()) return;
  InventoryEntry& e = GameState.inventory[index];
  char id[13];
  IdOf(e.id, sizeof e.id, id);
  const WeaponRecord* w = WeaponOf(id);
  if (!w) return;
  const int32_t price = ShopRepairPrice(w->price, ShopSetup.rate);
  // A negative price would turn into a huge amount when cast to unsigned, so it is stopped first.
  // If SpendMoney refuses, the durability is left as it was.
  if (price < 0 || !SpendMoney(static_cast<uint32_t>(price))) {
    plat::Trace("shop-repair-refused %s", id);
    return;
  }
  e.value = w->fullDurability;
  plat::Trace("shop-repair %s for %d money %u", id, price, GameState.partyMoney);
  const int32_t top = list->firstRow;
  list->RemoveRow(visit.row);
  // The weapon now has full durability, so the refill leaves it out. The affordable marks of the
  // remaining rows are worked out again from the reduced money.
  FillShopList(kRepairTabId);
  list->SetTopRow(top);
}

// A press on a row: what the row holds is shown, and the comparison.
void ShowRowInfo(int32_t row) {
  // Cleared before the row is checked, so a press outside the rows leaves the labels and the
  // comparison empty.
  ClearShopInfo();
  ItemList* list = GoodsList();
  if (!list || row < 0 || row >= list->rowCount) return;
  char id[13] = {};
  const WeaponRecord* w = nullptr;
  // weaponRow keeps -1 for stock that is not a weapon, and ComputeCompareArrows receives it in
  // that form together with the class.
  int32_t weaponRow = -1, durability = 0;
  const char* description = nullptr;
  char text[sizeof ItemRecord::line1 + 1] = {};
  char stockText[sizeof ShopGoodsRow::text + 1] = {};
  int32_t itemClass = -1;
  if (g_tab == kBuyTabId) {
    const ShopGoodsRow& s = ShopGoodsList.rows[g_rowSource[row]];
    IdOf(s.id, sizeof s.id, id);
    w = s.itemClass == kItemWeapon ? WeaponOf(id, &weaponRow) : nullptr;
    // Goods in stock are shown as new, with full durability. An entry the party owns shows its
    // present value instead.
    if (w) durability = w->fullDurability;
    NameOf(s.text, stockText);
    description = stockText;
    itemClass = s.itemClass;
  } else {
    const InventoryEntry& e = GameState.inventory[g_rowSource[row]];
    IdOf(e.id, sizeof e.id, id);
    w = WeaponOf(id, &weaponRow);
    durability = e.value;
    if (w) {
      itemClass = kItemWeapon;
    } else if (const ItemRecord* r = ItemOf(id, &itemClass)) {
      NameOf(r->line1, text);
      description = text;
    }
  }
  // Counts pieces in the inventory and pieces worn by the party. ActivateRow reads this count for
  // its purchase limit, so it relies on the row having been pressed, and so shown here,
  // beforehand.
  ShopVisit.heldCount = CountItem(id) + CountEquipped(id);
  if (auto* held = static_cast<ValueLabel*>(g_panel->FindChild(kHeldLabelId)))
    held->SetValuePointer(&ShopVisit.heldCount);
  if (w) {
    // The order must match kWeaponCaptions and the label ids, since all three are indexed by the
    // same k.
    const int32_t values[5] = {durability, w->attack, w->guardCut, w->guardAbsorb, w->hitBonus};
    for (int k = 0; k < 5; ++k) {
      // The labels keep a pointer to the number they show, so the values go into g_weaponValues,
      // which outlives this call, rather than staying in the local array.
      g_weaponValues[k] = values[k];
      if (auto* l = static_cast<ValueLabel*>(g_panel->FindChild(kFirstWeaponLabelId + k))) {
        l->SetValuePointer(&g_weaponValues[k]);
      }
    }
    ShopVisit.weaponStatsShown = 1;
  } else {
    if (auto* d = static_cast<TextLabel*>(g_panel->FindChild(kShopDescriptionId)))
      d->SetText(description ? description : "");
    ShopVisit.weaponStatsShown = 0;
  }
  ComputeCompareArrows(weaponRow, itemClass);
}

// A second click on an enabled row.
void ActivateRow(int32_t value, int32_t row) {
  ItemList* list = GoodsList();
  if (!list || row < 0 || row >= list->rowCount) return;
  ShopVisitRecord& visit = ShopVisit;
  // One piece unless the quantity box changes it. Purchases that go straight to the yes/no panel
  // rely on this.
  visit.quantity = 1;
  if (value == kBuyRowValue && g_tab == kBuyTabId) {
    const ShopGoodsRow& s = ShopGoodsList.rows[g_rowSource[row]];
    visit.unitPrice = BuyUnitPrice(s);
    // A purchase stores the stock index. The sale and repair branches store the list row instead,
    // and their confirm functions read it that way.
    visit.row = g_rowSource[row];
    if (s.itemClass == kItemUsable) {
      char name[sizeof s.name + 1];
      NameOf(s.name, name);
      // The party may hold 99 of a usable item, counting those equipped: with 95 held the box
      // offers at most 4.
      OpenQuantityBox(kBuyConfirmed, row, 99 - visit.heldCount, name, s.icon);
      visit.quantityBoxOpen = 1;
    } else {
      ShowConfirmPanel("本当に買いますか？", "", kBuyConfirmed, -1);
    }
  } else if (value == kSellRowValue && g_tab == kSellTabId) {
    const InventoryEntry& e = GameState.inventory[g_rowSource[row]];
    bool forSale = false, weapon = false, worn = false;
    const uint32_t price = EntryPrice(e, &forSale, &weapon, &worn);
    char name[96];
    EntryName(e, name, sizeof name);
    char id[13];
    IdOf(e.id, sizeof e.id, id);
    int32_t itemClass = -1, icon = 0, r = -1;
    // r is valid only after a successful search. Once the class is known not to be a weapon,
    // ItemOf finds the same item again and cannot return null.
    if (FindItemRecord(id, &itemClass, &r))
      icon = itemClass == kItemWeapon ? WeaponTable.rows[r].icon : ItemOf(id, &itemClass)->icon;
    OpenQuantityBox(kSellConfirmed, row, e.value, name, icon);
    // The worn flag is passed as false on purpose: SellConfirmed looks at the weapon's durability
    // itself and would otherwise reduce the price twice.
    visit.unitPrice = ShopSellPrice(price, ShopSetup.rate, false);
    visit.row = row;
    // A weapon's value is durability, not a count, so a sword at 30 must not be treated as 30
    // pieces. Weapons and single pieces go to the yes/no question.
    if (e.value > 1 && !weapon) {
      visit.quantityBoxOpen = 1;
    } else {
      ShowConfirmPanel("この品物を売ってもいいですか？", "", kSellConfirmed, -1);
    }
  } else if (value == kRepairRowValue && g_tab == kRepairTabId) {
    ShowConfirmPanel("この武器を修理してもいいですか？", "", kRepairConfirmed, -1);
    visit.row = row;
  }
}

constexpr const char* kHeldCaption = "所持数";
constexpr const char* kWeaponCaptions[5] = {"武器HP", "攻撃力", "防御力", "限界力", "命中率"};

// The texts the panel shows as it opens (its name, captions, the goods' names and descriptions), queued for the
// glyph cache while the keeper greets, so that the panel's first frame does not render them all at once.
void PrepareShopPanelGlyphs() {
  // Has to follow the set-up commands, as it reads the shop's name and stock. RunOpenShop calls it
  // once, after the greeting has opened.
  if (const char* name = MapMessage(ShopSetup.name)) PrepareGlyphs(name);
  PrepareGlyphs(kHeldCaption);
  if (WeaponShop()) {
    for (const char* caption : kWeaponCaptions) PrepareGlyphs(caption);
    PrepareCompareGlyphs();
  }
  for (uint32_t i = 0; i < ShopGoodsList.count; ++i) {
    const ShopGoodsRow& r = ShopGoodsList.rows[i];
    char name[sizeof r.name + 1], text[sizeof r.text + 1];
    NameOf(r.name, name);
    NameOf(r.text, text);
    PrepareGlyphs(name);
    PrepareGlyphs(text);
  }
}

void BuildPanel() {
  // Both sprite slots must be loaded before this, because their numbers are handed to the children
  // as they are made. Children needed later are found by id; those given -1 are not looked up
  // again.
  g_panel = new ZoomPanel(WindowRoot, kShopPanelId, 109, 24, g_shopSlot, 0);
  new ShopWindow(g_panel, kQuantityBoxId, 0, 0, g_shopSlot);
  const bool weaponShop = WeaponShop();
  new MenuItemButton(g_panel, kBuyTabId, 298, 94, "", Grey(), g_shopSlot, 6, 7);
  new MenuItemButton(g_panel, kSellTabId, 298, 116, "", Grey(), g_shopSlot, 8, 9);
  // Other shops have no repair tab, so a search for kRepairTabId can return null and ShopHandler
  // has to allow for it.
  if (weaponShop) new MenuItemButton(g_panel, kRepairTabId, 298, 138, "", Grey(), g_shopSlot, 10, 11);
  char name[128] = {};
  if (const char* text = MapMessage(ShopSetup.name)) CopyTextBounded(name, sizeof name, text, std::strlen(text));
  new TextLabel(g_panel, -1, name, 34, 10, Cyan(), 2);
  // The label watches the party's money itself, so a purchase or a sale shows here without another
  // call.
  new ValueLabel(g_panel, -1, reinterpret_cast<int32_t*>(&GameState.partyMoney), 2, "%8d", 412, 42, Grey(), 1);
  new CaptionButton(g_panel, kLeaveButtonId, 298, 168, "", Grey(), g_shopSlot, kNoSprite, 12, 13);
  // Starts with the buy formatter because the buy tab is filled first. FillShopList replaces it on
  // each change of tab.
  auto* list = new ItemList(g_panel, kGoodsListId, 6, 30, 16, 258, g_iconSlot, g_shopSlot, 2, FormatBuyRow);
  list->AttachSlider(-1, 261, 2, 1, 262, 0, g_shopSlot, 3, 5, 4);
  new TextLabel(g_panel, kShopDescriptionId, "", 7, 375, Grey(), 2);
  new TextLabel(g_panel, -1, kHeldCaption, 303, 222, Grey(), 2);
  if (weaponShop) {
    for (int k = 0; k < 5; ++k) new TextLabel(g_panel, -1, kWeaponCaptions[k], 303, 245 + 23 * k, Grey(), 2);
  }
  new ValueLabel(g_panel, kHeldLabelId, nullptr, 0, "%3d", 421, 222, Grey(), 1);
  // These exist in every shop, at the heights of the weapon captions: 245, 268, 291, 314 and 337.
  // They have no value to show until ShowRowInfo gives them one.
  for (int k = 0; k < 5; ++k) {
    new ValueLabel(g_panel, kFirstWeaponLabelId + k, nullptr, 0, "%3d", 421, 245 + 23 * k, Grey(), 1);
  }
  // Look 2 marks the tab being shown. ShopHandler reads it back to learn which tab was open.
  static_cast<MenuItemButton*>(g_panel->FindChild(kBuyTabId))->look = 2;
  ShopVisit.weaponStatsShown = weaponShop ? 1 : 0;
}

}  // namespace

// ---- prices ----

int32_t RoundToTen(double x) {
  // A table's price (any u32) times any rate reaches past the int32 range: the whole part is held where the
  // rounding still fits (2,147,483,640 at the top).
  constexpr int32_t kHighest = INT32_MAX - 5;
  // The fraction is dropped before rounding to the nearest ten, halves going up: 124.9 becomes 124
  // and then 120, while 125 becomes 130.
  const int32_t t = std::min(TruncateToInt32(x), kHighest);
  return (t + 5) / 10 * 10;
}

// Multiplied as doubles, which hold any 32-bit price exactly. A price of 250 at rate 1.5 is 375
// and rounds to 380.
int32_t ShopBuyPrice(uint32_t price, float rate) { return RoundToTen(double(price) * double(rate)); }

int32_t ShopSellPrice(uint32_t price, float rate, bool wornWeapon) {
  // The minimum of 10 applies only to worn weapons. At rate 1 a worn weapon priced 100 gives 25
  // and so 30, and one priced 12 gives 3, which rounds to 0 and is raised to 10.
  if (!wornWeapon) return RoundToTen(double(price) * double(rate) * double(kHalf));
  const int32_t p = RoundToTen(double(price) * double(rate) * double(kQuarter));
  return p < 10 ? 10 : p;
}

int32_t WornWeaponPayment(int32_t unitPrice) {
  // Integer division rounds down to a ten here, unlike RoundToTen: 250 halves to 125 and pays 120.
  // A unit price of 10 would come to 0 and is raised to 10.
  const int32_t p = unitPrice / 2 / 10 * 10;
  return p < 10 ? 10 : p;
}

int32_t ShopRepairPrice(uint32_t price, float rate) {
  // The cost does not depend on how much durability is missing. A price of 45 at rate 1 comes to
  // just over 15, is cut to 15 and rounds to 20.
  return RoundToTen(double(price) * double(rate) * double(kThird));
}

// ---- shared ----

void CopyTextBounded(char* out, size_t size, const char* text, size_t textLength) {
  if (size == 0) return;
  size_t n = 0;
  while (n < textLength && text[n]) {
    const size_t step = IsSjisLeadByte(static_cast<uint8_t>(text[n])) ? 2 : 1;
    // A two-byte character is copied whole or not at all, and one byte is kept for the terminator.
    // Three such characters into a 6-byte buffer stop after 4 bytes, since 6 would exceed 5. A
    // lead byte with nothing after it is dropped as well.
    if (n + step > textLength || n + step > size - 1 || (step == 2 && text[n + 1] == 0)) break;
    n += step;
  }
  std::memcpy(out, text, n);
  // Everything after the text is zeroed, which both terminates it and leaves no old bytes in a
  // record's field.
  std::memset(out + n, 0, size - n);
}

void PlaceBesidePerson(int32_t px, int32_t py, int32_t w, int32_t h, int32_t* x, int32_t* y) {
  *y = py - h - 72;
  // The window sits 72 pixels above the person's position and is held at the top edge: py 100 with
  // h 60 gives -32, so 0.
  if (*y < 0) *y = 0;
  // People left of 400 get the window on their right, the others on their left. At px 300 a window
  // 400 wide would start at 324 and is pulled back to 220, so that it ends at 620.
  if (px < 400) {
    *x = px + 24;
    if (*x > 620 - w) *x = 620 - w;
  } else {
    *x = px - w - 24;
    if (*x < 5) *x = 5;
  }
}

// ---- the stock ----

void ClearShopStock() {
  std::memset(&ShopGoodsList, 0, sizeof ShopGoodsList);
  // Assigned from a fresh record rather than zeroed, so any defaults the record declares come
  // back. The step of RunOpenShop is reset with it.
  ShopSetup = ShopSetupRecord{};
}

bool AddShopGoods(const char* id) {
  // A full stock drops the new goods and reports false. RunAddShopGoods ignores the result, so the
  // event simply goes on.
  if (ShopGoodsList.count >= kShopStockRows) {
    plat::Trace("shop-stock-full %s", id);
    return false;
  }
  ShopGoodsRow& row = ShopGoodsList.rows[ShopGoodsList.count];
  std::memset(&row, 0, sizeof row);
  // An id as long as the field is stored without a terminator, so readers go through IdOf.
  std::memcpy(row.id, id, strnlen(id, sizeof row.id));
  int32_t itemClass = -1, index = -1;
  // An id not found still takes a row, with the empty name and price 0 left by the memset.
  // BuyConfirmed later refuses to sell it.
  FindItemRecord(id, &itemClass, &index);
  row.itemClass = static_cast<uint8_t>(itemClass);
  if (itemClass == kItemWeapon) {
    const WeaponRecord& w = WeaponTable.rows[index];
    row.icon = w.icon;
    CopyTextBounded(row.name, sizeof row.name, w.name, FieldLength(w.name, sizeof w.name));
    row.price = w.price;
  } else if (const ItemRecord* r = itemClass >= 0 ? ItemAt(itemClass, index) : nullptr) {
    row.icon = r->icon;
    CopyTextBounded(row.name, sizeof row.name, r->name, FieldLength(r->name, sizeof r->name));
    CopyTextBounded(row.text, sizeof row.text, r->line1, FieldLength(r->line1, sizeof r->line1));
    row.price = r->price;
  }
  ++ShopGoodsList.count;
  return true;
}

// The first stock row alone decides the kind of shop, and with it the repair tab, the captions and
// what can be sold. In a mixed stock the order of the AddShopGoods commands therefore matters, and
// an empty stock is not a weapon shop.
bool WeaponShop() { return ShopGoodsList.count > 0 && ShopGoodsList.rows[0].itemClass == kItemWeapon; }

namespace {

// A set-up command: p1 into the set-up's word.
void SetShopWord(int32_t slot, int32_t ShopSetupRecord::*word) {
  // The parameter is read before the slot is given back, since it is taken from the slot's
  // command.
  ShopSetup.*word = CommandParam(SlotCommand(slot), 1);
  FreeCommandSlot(slot);
}

void RunClearShopStock(int32_t slot) {
  ClearShopStock();
  FreeCommandSlot(slot);
}

void RunSetShopKeeper(int32_t slot) { SetShopWord(slot, &ShopSetupRecord::keeper); }
void RunSetShopGreeting(int32_t slot) { SetShopWord(slot, &ShopSetupRecord::greeting); }
void RunSetShopName(int32_t slot) { SetShopWord(slot, &ShopSetupRecord::name); }
void RunSetShopFarewell(int32_t slot) { SetShopWord(slot, &ShopSetupRecord::farewell); }

// p1 per cent.
void RunSetShopPriceRate(int32_t slot) {
  // A parameter of 150 gives a rate of about 1.5, which scales buying, selling and repair prices
  // alike.
  ShopSetup.rate = static_cast<float>(CommandParam(SlotCommand(slot), 1)) * 0.01f;
  FreeCommandSlot(slot);
}

void RunAddShopGoods(int32_t slot) {
  char id[kCommandNameBytes + 1];
  EventItemText(&SlotCommand(slot), 4, kCommandNameBytes, id);
  AddShopGoods(id);
  FreeCommandSlot(slot);
}

void RunOpenShop(int32_t slot) {
  // Each call does the work of one step and returns, and the command stays in its slot until the
  // last step frees it. The steps are greeting, waiting, opening the panel, waiting for it to hide
  // and clearing it away, farewell, and waiting again.
  switch (ShopSetup.step) {
    case 0: {
      FieldNpc& keeper = *Keeper(ShopSetup.keeper, "OpenShop");
      // The field's control mode stays 0 for the whole visit and goes back to 1 in the last step,
      // after the farewell has closed.
      FieldScene.controlMode = 0;
      // While no window can open the step stays 0. Turning the two to face each other and queuing
      // the glyphs therefore happen once, after the greeting is up.
      if (!OpenKeeperMessage(slot, keeper, ShopSetup.greeting)) return;
      FaceKeeper(keeper);
      PrepareShopPanelGlyphs();
      ShopSetup.step = 1;
      return;
    }
    case 1:
      if (!DialogueWindowOpen(slot)) ShopSetup.step = 2;
      return;
    case 2:
      OpenShopPanel();
      ShopSetup.step = 3;
      return;
    case 3:
      // The panel is destroyed here and not in ShopHandler, which may be running on behalf of one
      // of the panel's own buttons. If no panel was built, g_panel is null and the visit goes on
      // to the farewell.
      if (g_panel && g_panel->state != WindowState::Hidden) return;
      if (g_panel) g_panel->Destroy(1);
      g_panel = nullptr;
      // The panel freed its own picture's slot; the icons go with it.
      if (g_iconSlot >= 0) FreeSpriteSlot(g_iconSlot);
      g_shopSlot = g_iconSlot = -1;
      ShopVisit.quantityBoxOpen = 0;
      plat::Trace("shop-closed money %u", GameState.partyMoney);
      ShopSetup.step = 4;
      return;
    case 4: {
      FieldNpc& keeper = *Keeper(ShopSetup.keeper, "OpenShop");
      if (!OpenKeeperMessage(slot, keeper, ShopSetup.farewell)) return;
      ShopSetup.step = 5;
      return;
    }
    default:
      if (DialogueWindowOpen(slot)) return;
      FieldScene.controlMode = 1;
      // The step is put back to 0 so the next OpenShop starts with the greeting. Stock and set-up
      // are kept.
      ShopSetup.step = 0;
      FreeCommandSlot(slot);
      return;
  }
}

}  // namespace

void RegisterShopCommands() {
  RegisterEventCommand(EventOp::ClearShopStock, RunClearShopStock);
  RegisterEventCommand(EventOp::SetShopKeeper, RunSetShopKeeper);
  RegisterEventCommand(EventOp::SetShopGreeting, RunSetShopGreeting);
  RegisterEventCommand(EventOp::SetShopPriceRate, RunSetShopPriceRate);
  RegisterEventCommand(EventOp::AddShopGoods, RunAddShopGoods);
  RegisterEventCommand(EventOp::SetShopName, RunSetShopName);
  RegisterEventCommand(EventOp::SetShopFarewell, RunSetShopFarewell);
  RegisterEventCommand(EventOp::OpenShop, RunOpenShop);
}

// ---- the panel ----

bool ShopPanelOpen() { return g_panel != nullptr; }
int32_t ShopSpriteSlot() { return g_shopSlot; }
int32_t ShopIconSlot() { return g_iconSlot; }

// The order matters: the sprites are loaded before BuildPanel uses their slots, and the list is
// filled last because FillShopList finds it through g_panel. Without a root window nothing is
// built.
void OpenShopPanel() {
  if (!WindowRoot) return;
  ClearCompareArrows();
  ShopVisit.Reset();
  ArchiveSession archives;
  g_shopSlot = LoadSpriteLibrary("Shop._sp", "Shop._pa");
  g_iconSlot = LoadSpriteLibrary("icon._sp", "icon._pa");
  BuildPanel();
  g_panel->Open();
  WindowRoot->BringToFront(g_panel);
  FillShopList(kBuyTabId);
  plat::Trace("shop-open rows %u money %u", ShopGoodsList.count, GameState.partyMoney);
}

void FillShopList(int32_t tab) {
  ItemList* list = GoodsList();
  if (!list) return;
  // A refill after a purchase, a sale or a repair keeps the comparison of the weapon last pressed.
  list->Clear();
  ClearShopLabels();
  g_tab = tab;
  // Held in 64 bits so the unsigned money compares correctly with signed prices even above the
  // int32 range.
  const int64_t money = GameState.partyMoney;
  switch (tab) {
    case kBuyTabId:
      list->drawRowText = FormatBuyRow;
      for (uint32_t i = 0; i < ShopGoodsList.count; ++i) {
        const ShopGoodsRow& r = ShopGoodsList.rows[i];
        // Written before AddRow, while rowCount is still the index the new row will have.
        g_rowSource[list->rowCount] = static_cast<int32_t>(i);
        // The last argument is 1 for goods that cost more than the party has; a price equal to the
        // money still counts as affordable.
        list->AddRow(kBuyRowValue, r.icon, reinterpret_cast<const char*>(&r), BuyUnitPrice(r) > money ? 1 : 0);
      }
      break;
    case kSellTabId: {
      list->drawRowText = FormatSellRow;
      const bool weapons = WeaponShop();
      for (int32_t n = 1;; ++n) {
        // n counts matching entries from 1, and a negative index ends the list. SellConfirmed
        // repeats this search with row + 1, so the two must go on choosing the same way.
        const int32_t i = weapons ? FindNthWeaponEntry(n) : FindNthOtherEntry(n);
        if (i < 0 || list->rowCount >= kListRowCapacity) break;
        const InventoryEntry& e = GameState.inventory[i];
        bool forSale = false, weapon = false, worn = false;
        EntryPrice(e, &forSale, &weapon, &worn);
        char id[13];
        IdOf(e.id, sizeof e.id, id);
        int32_t itemClass = -1, row = -1, icon = 0;
        if (FindItemRecord(id, &itemClass, &row)) {
          icon = itemClass == kItemWeapon ? WeaponTable.rows[row].icon : ItemOf(id, &itemClass)->icon;
        }
        g_rowSource[list->rowCount] = i;
        list->AddRow(kSellRowValue, icon, reinterpret_cast<const char*>(&e), forSale ? 0 : 1);
      }
      break;
    }
    case kRepairTabId:
      list->drawRowText = FormatRepairRow;
      for (int32_t n = 1;; ++n) {
        const int32_t i = FindNthWeaponEntry(n);
        if (i < 0 || list->rowCount >= kListRowCapacity) break;
        const InventoryEntry& e = GameState.inventory[i];
        char id[13];
        IdOf(e.id, sizeof e.id, id);
        const WeaponRecord* w = WeaponOf(id);
        // Weapons of kind 3 and undamaged ones are passed over, so a row's number is not the
        // weapon's place in the inventory. RepairConfirmed goes through g_rowSource for that
        // reason.
        if (!w || w->kind == 3 || e.value >= w->fullDurability) continue;
        g_rowSource[list->rowCount] = i;
        list->AddRow(kRepairRowValue, w->icon, reinterpret_cast<const char*>(&e),
                     ShopRepairPrice(w->price, ShopSetup.rate) > money ? 1 : 0);
      }
      break;
    // The leave button also arrives here through ShopHandler. The list is then left empty while
    // the panel closes.
    default:
      break;
  }
}

void ShopHandler(int32_t id, int32_t code, int32_t value, int32_t extra) {
  if (!g_panel) return;
  switch (id) {
    case kBuyTabId:
    case kSellTabId:
    case kRepairTabId:
    case kLeaveButtonId: {
      if (id == kLeaveButtonId) g_panel->Close();
      int32_t shown = -1;
      // The loop needs the three tab ids to be consecutive. Each tab's look is read before Reset,
      // so the one shown until now can still be recognised.
      for (int32_t tab = kBuyTabId; tab <= kRepairTabId; ++tab) {
        auto* b = static_cast<MenuItemButton*>(g_panel->FindChild(tab));
        if (!b) continue;
        if (b->look == 2) shown = tab;
        b->Reset();
      }
      // Pressing the tab already shown keeps the comparison. A different tab, or the leave button,
      // clears it.
      if (shown != id) ClearShopInfo();
      if (auto* b = static_cast<MenuItemButton*>(g_panel->FindChild(id)); b && id != kLeaveButtonId) b->look = 2;
      FillShopList(id);
      return;
    }
    case kGoodsListId: {
      // Stored on every report from the list, before any panel moves the pointer, so BuyConfirmed
      // and SellConfirmed can put it back.
      g_mouseX = InputState.x;
      g_mouseY = InputState.y;
      ItemList* list = GoodsList();
      if (!list || extra < 0 || extra >= list->rowCount) return;
      // `extra` is the list row. A choice starts the purchase, sale or repair; any other report
      // from the list just shows the row's details.
      if (code == kWindowChoose) {
        ActivateRow(value, extra);
      } else {
        ShowRowInfo(extra);
      }
      return;
    }
    case kBuyConfirmed:
      BuyConfirmed(ShopVisit);
      return;
    case kSellConfirmed:
      SellConfirmed(ShopVisit);
      return;
    case kRepairConfirmed:
      RepairConfirmed(ShopVisit);
      return;
    default:
      return;
  }
}

namespace {
// The shop's rows of the field's window callback; its panel's own right-click close lets the field go on.
const CampWindowRoutes kShopRoutes{
    {kShopPanelId, kShopPanelId, CampWindowClosed},
    {kBuyTabId, kGoodsListId, ShopHandler},
    {kBuyConfirmed, kRepairConfirmed, ShopHandler},
};
}  // namespace

void ClearShopInfo() {
  ClearShopLabels();
  ClearCompareArrows();
}

// ---- the yes/no panel ----

void ShowConfirmPanel(const char* line1, const char* line2, int32_t yesId, int32_t noId) {
  if (!WindowRoot) return;
  const int32_t slot = LoadSpriteLibrary("YNP._sp", "YNP._pa");
  auto* panel = new TransientPanel(WindowRoot, -1, 144, 192, slot, 0);
  // Centres the first line in a width of 360 at 8 pixels a byte: 20 bytes take 160, so the text
  // starts at 100. The second line starts at the same x and is not centred by itself.
  const int32_t x = (360 - 8 * static_cast<int32_t>(std::strlen(line1))) / 2;
  new TextLabel(panel, -1, line1, x, 30, Grey(), 2);
  new TextLabel(panel, -1, line2, x, 48, Grey(), 2);
  // The caller's ids become the buttons' own ids, so a yes comes back to ShopHandler as
  // kBuyConfirmed, kSellConfirmed or kRepairConfirmed. The shop passes -1 for no, which
  // ShopHandler does not act on.
  new CaptionButton(panel, yesId, 64, 77, "", Grey(), slot, kNoSprite, 1, 2);
  new CaptionButton(panel, noId, 200, 77, "", Grey(), slot, kNoSprite, 3, 4);
  panel->state = WindowState::Shown;
  WindowRoot->BringToFront(panel);
  // The panel at 144,192 and the yes button at 64,77 within it put the button's corner at 208,269.
  // The pointer lands 40 right of and 10 below that corner.
  plat::SetCursorPosition(248, 279);
  plat::Trace("confirm-panel %d", yesId);
}
