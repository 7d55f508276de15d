/*
 * Loads a map's events, walks the running ones each frame and runs the commands they issue. A walk
 * carries out runner commands on the spot and puts the others into a slot table shared by all
 * events, where handlers work on them over later frames until they free their slots. Each event's
 * count of occupied slots links the two halves: SYNC and the end of a run wait for it to reach 0.
 * The saved state holds only progress, not the events themselves, so the same map's events must be
 * loaded before it is restored.
 */
#include "event/events.h"

#include <cstdio>
#include <cstring>

#include "base/bytereader.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/memory.h"
#include "data/mapstate.h"
#include "event/commands.h"
#include "event/flags.h"
#include "gfx/cursor.h"
#include "platform/system.h"
#include "sound/music.h"

EventTableRecord EventTable{};
CommandSlotTableRecord CommandSlotTable{};
EventRunnerRecord EventRunner{};

namespace {

// The events below this one may have been written since the table was last cleared; those above are still
// zero, so a clear and the freeing of the commands touch only what a map used of the table's 100 kilobytes.
int32_t g_writtenEvents = 0;

// A small map loaded after a large one must not shrink the range: after 50 events and then 10,
// this still gives 50, so a clear also reaches the 40 old entries.
int32_t WrittenEvents() {
  const int32_t n = g_writtenEvents > EventTable.count ? g_writtenEvents : EventTable.count;
  return n < 0 ? 0 : n > kMaxMapEvents ? kMaxMapEvents : n;
}

constexpr uint32_t kItemBytes = 44;
constexpr int32_t kInputLockFrames = 10;
constexpr int32_t kAutoStart = 1;
constexpr uint32_t kSavedEventBytes = 24;
constexpr uint32_t kSlotAreaBytes = sizeof(CommandSlot) * kCommandSlots + 24;
constexpr uint32_t kMaxStateBytes = kSavedEventBytes * kMaxMapEvents + kSlotAreaBytes + 4;

// How deep Call_Event is nested: deeper than there are events, some event was called again before it
// stopped, and such a loop never ends.
int32_t g_callDepth = 0;

void FreeEventSlots(int32_t eventIndex) {
  for (int32_t s = 0; s < kCommandSlots; ++s) {
    if (CommandSlotTable.slots[s].opcode != 0 && CommandSlotTable.slots[s].eventIndex == eventIndex) {
      FreeCommandSlot(s);
    }
  }
}

// Issues event i's commands from its pc until one stops it for the frame, it ends, or its commands run out;
// in a direct call (Call_Event) BATTLE does not stop it.
void WalkEvent(int32_t i, bool direct) {
  MapEvent& e = EventTable.events[i];
  while (e.pc < e.commandCount) {
    const EventCommand& c = e.commands[e.pc];
    const EventOpcode* row = FindEventOpcode(c.opcode);
    // A runner step moves the pc itself, so the loop must not advance it again. On false the event
    // stays where the step left it, and the next frame's walk resumes there.
    if (row && row->runnerStep) {
      if (!row->runnerStep(i)) return;
      continue;
    }
    IssueEventCommand(i, e.pc);  // with every slot taken the command is lost, and the event goes on
    ++e.pc;
    // The pc is already past BATTLE here, so the next walk starts with the command after it.
    if (c.opcode == EventOp::BATTLE && !direct) return;
  }
  // Every command issued: the run ends once its last command has left its slot.
  if (e.occupiedSlots == 0) FinishEvent(i);
}

}  // namespace

// Parameters count from 1, because offsets are measured from the start of the command and the
// opcode takes the first four bytes: p1 is at 4, p10 at 40.
int32_t CommandParam(const EventCommand& command, int n) {
  return CommandValueAt(command, 4u * static_cast<uint32_t>(n));
}

int32_t CommandValueAt(const EventCommand& command, uint32_t offset) {
  if (offset < 4 || offset > sizeof(EventCommand) - 4) return 0;
  return static_cast<int32_t>(LoadU32LE(command.operands + (offset - 4)));
}

void EventItemText(const void* item, uint32_t offset, uint32_t size, char* out) {
  const uint8_t* p = static_cast<const uint8_t*>(item);
  // The offset is clamped before the size, so the subtraction cannot wrap: offset 30 with size 30
  // leaves 14 bytes. The text may fill its field without a terminator, so out needs room for size
  // + 1 bytes.
  if (offset > kItemBytes) offset = kItemBytes;
  if (size > kItemBytes - offset) size = kItemBytes - offset;
  const size_t n = strnlen(reinterpret_cast<const char*>(p + offset), size);
  std::memcpy(out, p + offset, n);
  out[n] = 0;
}

void ClearEventTable() {
  // The commands go first, since the memset wipes the pointers to them, and both steps need the
  // written range before it is reset below.
  FreeEventCommands();
  std::memset(EventTable.events, 0, static_cast<size_t>(WrittenEvents()) * sizeof(MapEvent));
  EventTable.count = 0;
  g_writtenEvents = 0;
  ClearCommandSlots();
  EventRunner.pendingStartIndex = -1;
}

void ClearCommandSlots() { std::memset(&CommandSlotTable, 0, sizeof CommandSlotTable); }

// Walks the whole block without storing anything. Each record is five 32-bit words followed by its
// conditions and commands of 44 bytes each, and the number -1 ends the list. Returns null for a
// well-formed block, with length counting the end mark too, or else the reason for refusing it.
const char* CheckEventBlock(const uint8_t* block, uint32_t available, uint32_t* length) {
  ByteReader r(block, available);
  int32_t kept = 0;
  for (;;) {
    const int32_t number = r.I32();
    if (!r.ok()) return "no end of the events";
    if (number == -1) break;
    r.Skip(8);
    const int32_t conditions = r.I32(), commands = r.I32();
    if (!r.ok()) return "an event cut off";
    if (conditions < 0 || conditions > kMaxEventConditions) return "a condition count outside 0 to 10";
    if (commands < 0) return "a negative command count";
    // The sum and product are taken in 64 bits, so a huge command count cannot wrap to a small
    // size. Two conditions and three commands need 220 bytes.
    if ((static_cast<uint64_t>(conditions) + static_cast<uint64_t>(commands)) * kItemBytes > r.remaining()) {
      return "an event cut off";
    }
    r.Skip((static_cast<size_t>(conditions) + static_cast<size_t>(commands)) * kItemBytes);
    // Events without commands do not count towards the limit, because LoadEventBlock does not keep
    // them either.
    if (commands > 0 && ++kept > kMaxMapEvents) return "more than 200 events";
  }
  if (length) *length = static_cast<uint32_t>(r.position());
  return nullptr;
}

void LoadEventBlock(const uint8_t* block, uint32_t size, const char* mapName) {
  // Freeing needs the old pointers and command counts, so it comes before any entry is
  // overwritten. The reading loop below makes no checks of its own and relies on CheckEventBlock
  // having passed the block.
  FreeEventCommands();
  EventTable.count = 0;
  if (const char* why = CheckEventBlock(block, size, nullptr)) FatalBrokenFile(mapName, why);
  ByteReader r(block, size);
  int32_t k = 0;
  for (;;) {
    const int32_t number = r.I32();
    if (number == -1) break;
    const int32_t spare = r.I32(), maxRuns = r.I32(), conditions = r.I32(), commands = r.I32();
    const size_t conditionBytes = static_cast<size_t>(conditions) * kItemBytes;
    if (commands == 0) {  // not kept: the next record takes its place
      r.Skip(conditionBytes);
      continue;
    }
    MapEvent& e = EventTable.events[k++];
    if (k > g_writtenEvents) g_writtenEvents = k;
    e = MapEvent{};
    e.number = number;
    e.spare = spare;
    e.maxRuns = maxRuns;
    e.conditionCount = conditions;
    e.commandCount = commands;
    r.Bytes(e.conditions, conditionBytes);
    const uint32_t bytes = static_cast<uint32_t>(commands) * kItemBytes;
    e.commands = static_cast<EventCommand*>(MemAlloc(bytes));
    r.Bytes(e.commands, bytes);
  }
  EventTable.count = k;
}

void FreeEventCommands() {
  for (int32_t i = 0, n = WrittenEvents(); i < n; ++i) {
    MapEvent& e = EventTable.events[i];
    // The size is worked out again from commandCount, so that count must stay as loaded for as
    // long as the commands live.
    if (e.commands) MemFree(e.commands, static_cast<uint32_t>(e.commandCount) * kItemBytes);
    // The null pointer lets a second call pass over the entry, as when a clear is followed by a
    // load.
    e.commands = nullptr;
  }
}

void SelectStartEvent() {
  MapMusicBytes[0] = 1;
  MapMusicBytes[1] = 1;
  // Without a chosen start event the auto-start conditions stay armed. With one they are all
  // disarmed, so that the chosen event starts in their place.
  if (MapState.startEvent == -1) return;
  for (MapEvent& e : EventTable.events) {
    for (EventCondition& c : e.conditions) {
      if (c.kind == kAutoStart) c.kind = 0;
    }
  }
  EventRunner.pendingStartIndex = -1;
  for (int32_t i = 0; i < EventTable.count; ++i) {
    if (EventTable.events[i].number == MapState.startEvent) {
      EventRunner.pendingStartIndex = i;
      return;
    }
  }
  FatalError("Wrong Start Event Num");
}

// Events are walked before the slots run, so a command issued in this frame also gets its first
// handler call in this frame. A slot freed in that second half is noticed by its event only at the
// next walk.
void RunEvents() {
  for (int32_t i = 0; i < EventTable.count; ++i) {
    MapEvent& e = EventTable.events[i];
    if (!e.running) {
      if (!CheckEventConditions(i)) continue;
      e.running = 1;
      plat::Trace("event-start %d", e.number);
      SetMouseCursorShape(0);
    }
    WalkEvent(i, false);
  }
  RunCommandSlots();
}

// Answering can use up the start: the pending index and an auto-start condition are both consumed
// when they give true, so call this only when the event will then be started. The run limit comes
// first and holds even for the pending event.
bool CheckEventConditions(int32_t i) {
  MapEvent& e = EventTable.events[i];
  if (e.maxRuns != kUnlimitedRuns && e.runs >= e.maxRuns) return false;
  if (i == EventRunner.pendingStartIndex) {
    EventRunner.pendingStartIndex = -1;
    return true;
  }
  // An event without conditions never starts by itself, only through a call or as the pending
  // start.
  if (e.conditionCount == 0) return false;
  for (int32_t k = 0; k < e.conditionCount; ++k) {
    EventCondition& c = e.conditions[k];
    // Conditions must all hold up to this point, but an auto-start one settles the matter and
    // those after it are not tested.
    if (c.kind == kAutoStart) {
      c.kind = 0;
      return true;
    }
    if (!TestEventCondition(i, c)) return false;
  }
  return true;
}

// Takes the lowest free slot and returns its index, or kCommandSlots when none was taken. Both
// occupancy counts rise here and fall in FreeCommandSlot, and must keep matching the slots.
int32_t IssueEventCommand(int32_t eventIndex, int32_t commandIndex) {
  MapEvent& e = EventTable.events[eventIndex];
  const int32_t opcode = e.commands[commandIndex].opcode;
  // Opcode 0 marks a free slot: such a command would hold a slot that reads as free, its count never
  // given back.
  if (opcode == 0) return kCommandSlots;
  for (int32_t s = 0; s < kCommandSlots; ++s) {
    CommandSlot& slot = CommandSlotTable.slots[s];
    if (slot.opcode != 0) continue;
    slot = CommandSlot{0, opcode, commandIndex, eventIndex, 0, 0};
    ++e.occupiedSlots;
    ++CommandSlotTable.occupied;
    return s;
  }
  plat::Trace("event-slots-full event %d command %d opcode %d", e.number, commandIndex, opcode);
  return kCommandSlots;
}

void FreeCommandSlot(int32_t s) {
  if (s < 0 || s >= kCommandSlots) return;
  CommandSlot& slot = CommandSlotTable.slots[s];
  // A slot already free is left alone, or a second free would lower both counts once too often.
  if (slot.opcode == 0) return;
  --EventTable.events[slot.eventIndex].occupiedSlots;
  --CommandSlotTable.occupied;
  slot = CommandSlot{};
}

// The first visit only loads the counter, and later ones count it down. WAIT 3 loads 3, then goes
// to 2 and 1 on the next two walks, and on the fourth reaches 0 and lets the same walk continue.
bool RunWait(int32_t eventIndex) {
  MapEvent& e = EventTable.events[eventIndex];
  if (e.waitCounter == 0) {
    e.waitCounter = CommandParam(e.commands[e.pc], 1);
    return false;
  }
  if (--e.waitCounter != 0) return false;
  ++e.pc;
  return true;
}

// Waits for the commands of this event alone; those of other events do not hold it.
bool RunSync(int32_t eventIndex) {
  MapEvent& e = EventTable.events[eventIndex];
  if (e.occupiedSlots != 0) return false;
  ++e.pc;
  return true;
}

bool RunEnd(int32_t eventIndex) {
  // END cuts off commands still at work, unlike running out of commands, which waits for them.
  // Left in place, they would belong to an event that is no longer running.
  FreeEventSlots(eventIndex);
  FinishEvent(eventIndex);
  return false;
}

bool RunCall(int32_t eventIndex) {
  MapEvent& e = EventTable.events[eventIndex];
  // The caller moves past its CALL first, so a call that restarts the caller itself leaves it where the
  // restarted run stopped.
  const int32_t number = CommandParam(e.commands[e.pc], 1);
  ++e.pc;
  // The called event is walked at once, up to its first stop, inside the caller's walk. The caller
  // then stops too and goes on after its CALL at its next walk, without waiting for the called
  // event to finish.
  Call_Event(number);
  return false;
}

// Leaves the slots alone, so callers must have emptied them first. A run cut short by END or by a
// restart counts towards maxRuns like a complete one.
void FinishEvent(int32_t eventIndex) {
  MapEvent& e = EventTable.events[eventIndex];
  ++e.runs;
  e.running = 0;
  e.pc = 0;
  // A restarted run waits its first WAIT in full.
  e.waitCounter = 0;
}

// Starts the first event with this number whatever its conditions and run limit say. One already
// running is dropped with its commands and begins again from its first command.
void Call_Event(int32_t number) {
  int32_t i = 0;
  while (i < EventTable.count && EventTable.events[i].number != number) ++i;
  if (i == EventTable.count) FatalError("Call_Event : WrongEvent Num");
  // An event whose first command calls itself gets here again before its walk returns, so the
  // depth climbs to the limit and ends in this error instead of a stack overflow.
  if (g_callDepth >= kMaxMapEvents) FatalError("Call_Event : Call Loop");
  ++g_callDepth;
  MapEvent& e = EventTable.events[i];
  if (e.running) {
    FreeEventSlots(i);
    FinishEvent(i);
  }
  e.running = 1;
  plat::Trace("event-call %d", number);
  WalkEvent(i, true);
  --g_callDepth;
}

void RunCommandSlots() {
  if (CommandSlotTable.occupied == 0) return;
  for (int32_t s = 0; s < kCommandSlots; ++s) {
    // The opcode is read when its turn comes, so a slot freed or filled earlier in this pass is
    // taken as it now stands.
    const int32_t opcode = CommandSlotTable.slots[s].opcode;
    if (opcode == 0) continue;
    const EventOpcode* row = FindEventOpcode(opcode);
    // Set anew in every frame the command holds its slot, and before the handler, so the frame in
    // which the command ends still gets the full count.
    if (row && row->inputLock) EventRunner.inputLock = kInputLockFrames;
    if (row && row->handler) {
      row->handler(s);
    } else {
      FreeCommandSlot(s);  // no command, or one whose family is not built: dropped
    }
  }
}

// ---- the event part of a saved game ----

bool SaveEventState(int32_t file) {
  // The layout is six words per event, the slot area, then the pending start index. Only loaded
  // events are written, so two events take 48 bytes before the slots.
  uint8_t bytes[kMaxStateBytes] = {};
  uint8_t* p = bytes;
  for (int32_t i = 0; i < EventTable.count; ++i) {
    const MapEvent& e = EventTable.events[i];
    const int32_t words[6] = {e.runs, e.reserved, e.waitCounter, e.occupiedSlots, e.running, e.pc};
    std::memcpy(p, words, sizeof words);
    p += sizeof words;
  }
  std::memcpy(p, CommandSlotTable.slots, sizeof CommandSlotTable.slots);
  p += kSlotAreaBytes;  // the 24 bytes after the slots stay 0
  std::memcpy(p, &EventRunner.pendingStartIndex, 4);
  p += 4;
  return WriteScrambled(bytes, static_cast<uint32_t>(p - bytes), 1, file);
}

namespace {

// Why a restored event state does not fit the loaded map, or null.
const char* RestoredStateFault(const int32_t (*events)[6], const CommandSlot* slots, int32_t pending) {
  for (int32_t i = 0; i < EventTable.count; ++i) {
    const int32_t running = events[i][4], pc = events[i][5];
    if (running != 0 && running != 1) return "running";
    // A pc equal to the command count is valid: all is issued and the event waits for its slots.
    if (pc < 0 || pc > EventTable.events[i].commandCount) return "pc";
  }
  for (int32_t s = 0; s < kCommandSlots; ++s) {
    const CommandSlot& slot = slots[s];
    if (slot.opcode == 0) continue;
    if (slot.eventIndex < 0 || slot.eventIndex >= EventTable.count) return "slot event";
    const MapEvent& e = EventTable.events[slot.eventIndex];
    if (events[slot.eventIndex][4] == 0) return "slot of an idle event";
    // A command is issued before the pc moves past it, so one in a slot must lie below its event's
    // pc.
    if (slot.commandIndex < 0 || slot.commandIndex >= events[slot.eventIndex][5]) return "slot command";
    if (e.commands[slot.commandIndex].opcode != slot.opcode) return "slot opcode";
    if (RunnerOpcode(slot.opcode)) return "slot opcode";
  }
  if (pending != -1 && (pending < 0 || pending >= EventTable.count)) return "pending start";
  return nullptr;
}

}  // namespace

bool LoadEventState(int32_t file) {
  // The size follows from the loaded map's event count, so the map has to be in place first.
  const uint32_t size = kSavedEventBytes * static_cast<uint32_t>(EventTable.count) + kSlotAreaBytes + 4;
  uint8_t bytes[kMaxStateBytes];
  if (!ReadScrambled(bytes, size, 1, file)) return false;
  int32_t events[kMaxMapEvents][6];
  CommandSlot slots[kCommandSlots];
  int32_t pending;
  std::memcpy(events, bytes, kSavedEventBytes * static_cast<uint32_t>(EventTable.count));
  std::memcpy(slots, bytes + kSavedEventBytes * static_cast<uint32_t>(EventTable.count), sizeof slots);
  std::memcpy(&pending, bytes + size - 4, 4);
  // The check works on local copies, so a refused state leaves the running events and slots as
  // they were.
  if (const char* why = RestoredStateFault(events, slots, pending)) {
    plat::Trace("event-state refused %s", why);
    return false;
  }
  CommandSlotTable.occupied = 0;
  for (int32_t i = 0; i < EventTable.count; ++i) {
    MapEvent& e = EventTable.events[i];
    e.runs = events[i][0];
    e.reserved = events[i][1];
    e.waitCounter = events[i][2];
    e.running = events[i][4];
    e.pc = events[i][5];
    e.occupiedSlots = 0;  // counted from the slots below, as the table's count is
  }
  for (int32_t s = 0; s < kCommandSlots; ++s) {
    CommandSlot& slot = CommandSlotTable.slots[s];
    // A free slot is restored blank whatever its other words held, as FreeCommandSlot leaves it.
    slot = slots[s].opcode != 0 ? slots[s] : CommandSlot{};
    if (slot.opcode == 0) continue;
    ++EventTable.events[slot.eventIndex].occupiedSlots;
    ++CommandSlotTable.occupied;
  }
  EventRunner.pendingStartIndex = pending;
  // Auto-start conditions are fresh from the map load and would start their events again on top of
  // the restored progress.
  for (MapEvent& e : EventTable.events) {
    for (EventCondition& c : e.conditions) {
      if (c.kind == kAutoStart) c.kind = 0;
    }
  }
  return true;
}
