// The shop's and the inn's set-up commands (301..307, 351..357) and the shop stock on any field map file (the
// plain image). A map the check accepts has its event block loaded into the event table; then every shop and
// inn command of every event, in order, is issued into a command slot and run by its handler as the runner runs
// it (whatever the event's conditions: the open-shop and inn commands themselves need a keeper and windows and
// are left out). After each, the slot must be free again and the stock hold at most its 50 rows, each of a
// known class; then every row's buy, sell (at full durability and worn) and repair prices are formed with the
// shop's rate, as the shop panel forms them, each in tens. The master
// tables are the target's own: a weapon, an armour, a usable and an other item, the demo town's goods among
// them, at prices up to the largest a table can hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/master.h"
#include "data/roster.h"
#include "event/commands.h"
#include "event/events.h"
#include "field/map.h"
#include "fuzz/support.h"
#include "menu/shop.h"
#include "platform/headless/control.h"
#include "tools/writers/master_tables.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the shop %s\n", what);
  std::abort();
}

bool ShopOrInnSetUp(int32_t opcode) {
  return (opcode >= EventOp::ClearShopStock && opcode <= EventOp::SetShopFarewell) ||
         (opcode >= EventOp::ClearInnSetup && opcode <= EventOp::SetInnMorning);
}

void Tables() {
  writers::ItemMaster items;
  items.weapons = {{.id = "WSHORT", .name = "short", .icon = 1, .price = 120, .durability = 40},
                   {.id = "WLONG", .name = "long", .icon = 2, .price = 0xFFFFFFFFu, .durability = 60},
                   {.id = "WFREE", .name = "free", .price = 0}};
  items.armour = {{.id = "AMAIL", .name = "mail", .price = 2147483647u}};
  items.usable = {{.id = "POTION", .name = "herb", .line1 = "heals", .price = 15}};
  items.other = {{.id = "OKEY", .name = "key", .price = 1}};
  if (!writers::WriteMasterTables(fuzz::UseProgramFolder(), items, {})) Finding("found no place for its tables");
  LoadMasterTables();
}

void CheckStock() {
  if (ShopGoodsList.count > static_cast<uint32_t>(kShopStockRows)) Finding("stock holds more than its rows");
  for (uint32_t i = 0; i < ShopGoodsList.count; ++i) {
    const ShopGoodsRow& row = ShopGoodsList.rows[i];
    if (row.itemClass > 3 && row.itemClass != 255) Finding("stock row has no class");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    Tables();
    RegisterShopCommands();
    RegisterInnCommands();
    return true;
  }();
  (void)once;
  if (size > (256u << 10)) return 0;
  MapFileView view{};
  if (ParseMapFile(data, static_cast<uint32_t>(size), &view)) return 0;
  ClearEventTable();
  ClearCommandSlots();
  ClearShopStock();
  LoadEventBlock(view.events, view.eventBytes, "FUZZ._AC");
  for (int32_t e = 0; e < EventTable.count; ++e) {
    const MapEvent& event = EventTable.events[e];
    for (int32_t k = 0; k < event.commandCount; ++k) {
      const int32_t opcode = event.commands[k].opcode;
      if (!ShopOrInnSetUp(opcode)) continue;
      const int32_t slot = IssueEventCommand(e, k);
      if (slot < 0) Finding("found no free slot for a command");
      const EventOpcode* row = FindEventOpcode(opcode);
      if (!row || !row->handler) Finding("has a set-up command of no handler");
      row->handler(slot);
      if (SlotOf(slot).opcode != 0) Finding("set-up command kept its slot");
      CheckStock();
    }
  }
  // The prices the panel shows and charges for every row, and the inn's question of money.
  for (uint32_t i = 0; i < ShopGoodsList.count; ++i) {
    const ShopGoodsRow& row = ShopGoodsList.rows[i];
    const int32_t prices[] = {
        ShopBuyPrice(row.price, ShopSetup.rate), ShopSellPrice(row.price, ShopSetup.rate, false),
        ShopSellPrice(row.price, ShopSetup.rate, true), ShopRepairPrice(row.price, ShopSetup.rate)};
    for (int32_t p : prices) {
      if (p % 10 != 0) Finding("formed a price that is not in tens");
    }
    (void)WornWeaponPayment(prices[0]);
  }
  ClearShopStock();
  ClearCommandSlots();
  ClearEventTable();
  plat::headless::ClearTrace();
  return 0;
}
