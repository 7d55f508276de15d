// The event block on any bytes. The first byte is the number of frames to run (0 to 15); the rest is the
// plain block. A block the check accepts is loaded into the event table, which must hold the block's records
// with commands in order, its conditions and commands byte for byte; then, when no CALL names an event the
// block lacks and no chain of CALLs can loop (both the game's fatal errors), the runner runs the frames (the
// flag commands for real, every other family dropped) and the slot counts must agree with the slots after
// each one. The event state is then saved and restored into the same table, which must take it back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bytereader.h"
#include "base/files.h"
#include "base/program.h"
#include "event/commands.h"
#include "event/events.h"
#include "fuzz/support.h"
#include "platform/files.h"
#include "platform/headless/control.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the event runner %s\n", what);
  std::abort();
}

int32_t IndexOf(int32_t number) {
  for (int32_t i = 0; i < EventTable.count; ++i) {
    if (EventTable.events[i].number == number) return i;
  }
  return -1;
}

// True when every CALL names a loaded event and the calls form no cycle.
bool CallsAreSafe() {
  const int32_t n = EventTable.count;
  std::vector<std::vector<int32_t>> calls(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const MapEvent& e = EventTable.events[i];
    for (int32_t k = 0; k < e.commandCount; ++k) {
      if (e.commands[k].opcode != EventOp::CALL) continue;
      const int32_t to = IndexOf(CommandParam(e.commands[k], 1));
      if (to < 0) return false;
      calls[static_cast<size_t>(i)].push_back(to);
    }
  }
  std::vector<int> mark(static_cast<size_t>(n), 0);  // 0 new, 1 on the path, 2 done
  std::vector<std::pair<int32_t, size_t>> stack;
  for (int32_t start = 0; start < n; ++start) {
    if (mark[static_cast<size_t>(start)]) continue;
    stack.push_back({start, 0});
    mark[static_cast<size_t>(start)] = 1;
    while (!stack.empty()) {
      auto& [at, next] = stack.back();
      if (next < calls[static_cast<size_t>(at)].size()) {
        const int32_t to = calls[static_cast<size_t>(at)][next++];
        if (mark[static_cast<size_t>(to)] == 1) return false;
        if (mark[static_cast<size_t>(to)] == 0) {
          mark[static_cast<size_t>(to)] = 1;
          stack.push_back({to, 0});
        }
      } else {
        mark[static_cast<size_t>(at)] = 2;
        stack.pop_back();
      }
    }
  }
  return true;
}

void CountsAgree() {
  int32_t table = 0;
  std::vector<int32_t> per(static_cast<size_t>(EventTable.count), 0);
  for (const CommandSlot& s : CommandSlotTable.slots) {
    if (s.opcode == 0) continue;
    if (s.eventIndex < 0 || s.eventIndex >= EventTable.count) Finding("filled a slot for no event");
    ++table;
    ++per[static_cast<size_t>(s.eventIndex)];
  }
  if (table != CommandSlotTable.occupied) Finding("lost count of the occupied slots");
  for (int32_t i = 0; i < EventTable.count; ++i) {
    if (per[static_cast<size_t>(i)] != EventTable.events[i].occupiedSlots)
      Finding("lost count of an event's slots");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz::UseProgramFolder();
  if (size < 1 || size > (256u << 10)) return 0;
  // The event movies are the movie player's to read: the safe start plays none.
  SafeMode = 1;
  plat::headless::ForgetUnansweredBoxes();
  const uint8_t* block = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  uint32_t used = 0;
  if (CheckEventBlock(block, length, &used)) return 0;
  ClearEventTable();
  LoadEventBlock(block, length, "FUZZ._AC");

  // The table holds the records with commands, in order, as the block has them.
  ByteReader r(block, used);
  int32_t k = 0;
  for (;;) {
    const int32_t number = r.I32();
    if (number == -1) break;
    r.Skip(8);
    const int32_t c = r.I32(), n = r.I32();
    const uint8_t* items = r.Take((static_cast<size_t>(c) + static_cast<size_t>(n)) * 44);
    if (n == 0) continue;
    if (k >= EventTable.count) Finding("dropped a record with commands");
    const MapEvent& e = EventTable.events[k++];
    if (e.number != number || e.conditionCount != c || e.commandCount != n)
      Finding("kept a record's counts wrong");
    if (std::memcmp(e.conditions, items, static_cast<size_t>(c) * 44) != 0 ||
        std::memcmp(e.commands, items + static_cast<size_t>(c) * 44, static_cast<size_t>(n) * 44) != 0) {
      Finding("kept bytes that are not the block's");
    }
  }
  if (k != EventTable.count) Finding("kept more events than the block has");

  if (CallsAreSafe()) {
    // Only the flag commands run: the other families need a map, windows and data of their own.
    ResetEventOpcodes();
    for (int32_t op = 0; op < kEventOpcodeCount; ++op) {
      if (op < EventOp::FLAGSET || op > EventOp::FLAGCADD) EventOpcodes[static_cast<size_t>(op)].handler = nullptr;
    }
    for (int f = 0; f < (data[0] & 15); ++f) {
      RunEvents();
      CountsAgree();
    }
    const std::string path = folder + "/events.sav";
    int32_t file = plat::OpenFile(path, plat::FileMode::CreateWrite);
    if (!SaveEventState(file)) Finding("could not save its state");
    CloseFile(file);
    const CommandSlotTableRecord slots = CommandSlotTable;
    file = plat::OpenFile(path, plat::FileMode::Read);
    if (!LoadEventState(file)) Finding("refused the state it saved");
    CloseFile(file);
    if (std::memcmp(&slots, &CommandSlotTable, sizeof slots) != 0) Finding("restored other slots than it saved");
    CountsAgree();
  }
  ClearEventTable();
  plat::headless::ClearTrace();
  return 0;
}
