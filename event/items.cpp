// The item commands: ITEMGIVE (531) one piece, ITEMTAKE (532) one piece, ITEMTAKEALL (533) the first entry of
// the id whole.
#include "data/inventory.h"
#include "event/commands.h"
#include "event/party.h"
#include "platform/system.h"

namespace {

// The item id the command names (at byte 4).
void CommandItem(int32_t slot, char (&id)[kCommandNameBytes + 1]) {
  EventItemText(&SlotCommand(slot), 4, kCommandNameBytes, id);
}

}  // namespace

// A full inventory (or an id of no table) takes nothing; the event goes on.
void RunItemGive(int32_t slot) {
  char id[kCommandNameBytes + 1];
  CommandItem(slot, id);
  plat::Trace(AddOneItem(id) ? "event-item %s" : "event-item-refused %s", id);
  FreeCommandSlot(slot);
}

void RunItemTake(int32_t slot) {
  char id[kCommandNameBytes + 1];
  CommandItem(slot, id);
  RemoveItem(id, 1);
  FreeCommandSlot(slot);
}

void RunItemTakeAll(int32_t slot) {
  char id[kCommandNameBytes + 1];
  CommandItem(slot, id);
  RemoveItem(id, 0);
  FreeCommandSlot(slot);
}
