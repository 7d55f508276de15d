/*
 * Expands the opcode list into a table indexed by opcode and answers lookups from it. Two copies
 * exist: the live one that FindEventOpcode reads, and a second that a reset copies back over it.
 * Registering a menu handler writes both, which is why it outlasts a reset, while a change made to
 * the live table alone does not.
 */
#include "event/commands.h"

#include <cstddef>

namespace {

struct OpcodeRow {
  int32_t opcode;
  EventOpcode row;
  bool menu = false;  // the handler is registered by the menus
};

constexpr OpcodeRow kRows[] = {
#define VYK_RUNNER_ROW(name, opcode, step) {opcode, {#name, CommandLayout::kNumbers, false, nullptr, step}},
#define VYK_SLOT_ROW(name, opcode, layout, inputLock, handler) \
  {opcode, {#name, CommandLayout::k##layout, inputLock, handler}},
#define VYK_MENU_ROW(name, opcode, layout, inputLock) {opcode, {#name, CommandLayout::k##layout, inputLock}, true},
    VYK_EVENT_OPCODES(VYK_RUNNER_ROW, VYK_SLOT_ROW, VYK_MENU_ROW)
#undef VYK_RUNNER_ROW
#undef VYK_SLOT_ROW
#undef VYK_MENU_ROW
};

// Every opcode in the table's range with one row only.
constexpr bool RowsAreDistinct() {
  // Each row is compared only with the rows before it, which covers every pair once. A duplicate
  // would otherwise let the later row silently replace the earlier one in Built.
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (kRows[i].opcode <= 0 || kRows[i].opcode >= kEventOpcodeCount) return false;
    for (size_t k = 0; k < i; ++k) {
      if (kRows[k].opcode == kRows[i].opcode) return false;
    }
  }
  return true;
}
static_assert(RowsAreDistinct(), "an opcode outside 1..605 or with two rows");

constexpr std::array<EventOpcode, kEventOpcodeCount> Built() {
  std::array<EventOpcode, kEventOpcodeCount> table{};
  // Opcodes without a row keep a null name, which FindEventOpcode takes as "no command": 276 lies
  // in range yet gives null.
  for (const OpcodeRow& r : kRows) table[static_cast<size_t>(r.opcode)] = r.row;
  return table;
}

constexpr const OpcodeRow* RowOf(int32_t opcode) {
  for (const OpcodeRow& r : kRows) {
    if (r.opcode == opcode) return &r;
  }
  return nullptr;
}

// The table as built plus the handlers registered at start-up: what ResetEventOpcodes puts back.
constinit std::array<EventOpcode, kEventOpcodeCount> g_registered = Built();

}  // namespace

constinit std::array<EventOpcode, kEventOpcodeCount> EventOpcodes = Built();

bool RegisterEventCommand(int32_t opcode, CommandHandler handler) {
  // The lookup goes through the row list because the menu mark is not carried into the table.
  const OpcodeRow* r = RowOf(opcode);
  if (!r || !r->menu) return false;
  g_registered[static_cast<size_t>(opcode)].handler = handler;
  EventOpcodes[static_cast<size_t>(opcode)].handler = handler;
  return true;
}

bool RunnerOpcode(int32_t opcode) {
  const EventOpcode* row = FindEventOpcode(opcode);
  return row && row->runnerStep;
}

void ResetEventOpcodes() { EventOpcodes = g_registered; }

const EventOpcode* FindEventOpcode(int32_t opcode) {
  if (opcode < 0 || opcode >= kEventOpcodeCount || !EventOpcodes[opcode].name) return nullptr;
  return &EventOpcodes[opcode];
}

CommandSlot& SlotOf(int32_t slot) { return CommandSlotTable.slots[slot]; }

const EventCommand& SlotCommand(int32_t slot) {
  // The slot must be occupied: a free one holds indices of 0 and would lead to the first command
  // of event 0.
  const CommandSlot& s = CommandSlotTable.slots[slot];
  return EventTable.events[s.eventIndex].commands[s.commandIndex];
}
