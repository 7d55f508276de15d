// The item commands: ITEMGIVE (531) one piece, ITEMTAKE (532) one piece, ITEMTAKEALL (533) the first entry of
// the id whole.
#include "data/inventory.h"
#include "event/commands.h"
#include "event/party.h"
#include "platform/system.h"

void RunItemCommand(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  char id[kCommandNameBytes + 1];
  EventItemText(&c, 4, kCommandNameBytes, id);
  switch (c.opcode) {
    case 531:
      // A full inventory (or an id of no table) takes nothing; the event goes on.
      plat::Trace(AddOneItem(id) ? "event-item %s" : "event-item-refused %s", id);
      break;
    case 532:
      RemoveItem(id, 1);
      break;
    case 533:
      RemoveItem(id, 0);
      break;
    default:
      break;
  }
  FreeCommandSlot(slot);
}
