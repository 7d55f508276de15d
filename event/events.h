// The event table, its runner and the command slots.
//
// A map's events come from its event block: records of i32 number (-1 ends the block), spare, max runs,
// condition count c (0..10), command count n, then c conditions and n commands of 44 bytes each. A record
// with no commands is not kept. The kept events, at most 200, are the map's event table in block order; an
// event's index is its place there, its number what conditions, commands and people name it by.
//
// Each frame RunEvents starts the idle events whose conditions hold, walks every running event's commands
// from its pc and issues them into the lowest free of the 100 command slots (CALL, SYNC, WAIT and END it
// carries out itself), then RunCommandSlots runs the handler of every occupied slot once: a command issued in a
// frame takes its first step in that frame. A handler that is done frees its slot; one that is not is called
// again in the next frame.
//
// ParseMapFile refuses a map whose block CheckEventBlock refuses, so a bad block is the fatal error naming the
// map. A run whose last command still holds a slot finishes in the frame after that slot is freed. Where the
// game's rules leave room or would break: a command issued when all 100 slots are taken is lost and the event goes
// on (data may rely on it; the counts stay right); a command of opcode 0 is passed over, never issued; a finished
// or restarted event has no WAIT pending; CALL moves the caller past itself before the call, so a call that
// restarts the caller leaves it where the new run stopped. Texts in commands and conditions are read bounded by
// their fields (EventItemText). The conditions read the player through FieldPlayerObject (field/player.h). vykdata
// events DIR MAP lists a map's events through the same command table.
#pragma once
#include <cstdint>

// MapMusicBytes, the map's music bytes the runner keeps, live with the music (sound/music.h).

inline constexpr int32_t kMaxMapEvents = 200;
inline constexpr int32_t kMaxEventConditions = 10;
inline constexpr int32_t kCommandSlots = 100;
inline constexpr int32_t kUnlimitedRuns = 1000;

// i32 kind, then p1..p10; kinds 21, 22, 101 and 102 hold a text at byte 4 instead (at most 40 bytes, its
// NUL included when it is shorter).
struct EventCondition {
  int32_t kind;
  int32_t params[10];  // p1 is params[0]
};
static_assert(sizeof(EventCondition) == 44);

// i32 opcode at byte 0, then 40 bytes of operands in one of four layouts: ten i32 (p1 at 4 ... p10 at 40); a
// name at 4 (10 bytes) with i32 values at 14, 18, ... (unaligned); a name at 4 and a second text at 14 (30
// bytes); NPCANIM's p1 at 4, name at 8 (20 bytes) and frame count at 28.
struct EventCommand {
  int32_t opcode;
  uint8_t operands[40];
};
static_assert(sizeof(EventCommand) == 44);

// p1..p10 of a command or condition (n from 1); the i32 at byte offset 4..40 of a command.
int32_t CommandParam(const EventCommand& command, int n);
int32_t CommandValueAt(const EventCommand& command, uint32_t offset);
// The text at byte offset of a 44-byte item, at most size bytes of it (the field's size: it ends at its
// first NUL or at the field's end), copied into out with a NUL after it (out holds size + 1 bytes).
void EventItemText(const void* item, uint32_t offset, uint32_t size, char* out);

struct MapEvent {
  int32_t number;
  int32_t spare;    // read from the map, used by nothing
  int32_t maxRuns;  // kUnlimitedRuns: no limit; 0 or less never starts by its conditions
  int32_t conditionCount;
  int32_t commandCount;
  int32_t runs;  // completed runs
  EventCondition conditions[kMaxEventConditions];
  EventCommand* commands;  // commandCount commands (MemAlloc), freed by FreeEventCommands
  int32_t reserved;        // saved and restored, otherwise unused
  int32_t waitCounter;     // frames left of the current WAIT, 0 for none
  int32_t occupiedSlots;   // slots holding commands this event issued
  int32_t running;
  int32_t pc;  // the next command to issue
};

struct EventTableRecord {
  MapEvent events[kMaxMapEvents];
  int32_t count;
};
extern EventTableRecord EventTable;

struct CommandSlot {
  int32_t step;    // 0 when issued; the handler's counter or handle
  int32_t opcode;  // 0: the slot is free
  int32_t commandIndex;
  int32_t eventIndex;
  int32_t scratch1, scratch2;
};
static_assert(sizeof(CommandSlot) == 24);

// The count is always the number of slots whose opcode is not 0.
struct CommandSlotTableRecord {
  CommandSlot slots[kCommandSlots];
  int32_t occupied;
};
extern CommandSlotTableRecord CommandSlotTable;

// The runner's words beside its table and slots.
struct EventRunnerRecord {
  // The index of the event to start at the next trigger test, -1 for none.
  int32_t pendingStartIndex = -1;
  // Frames during which the camp menu and the player's own inputs stay off: the slot pass sets it to 10 while
  // a scene, talk, narration or question command holds a slot; the field loop takes one off a frame.
  int32_t inputLock = 0;

  // As the program starts: no pending start, no lock.
  void Reset() { *this = EventRunnerRecord{}; }
};
extern EventRunnerRecord EventRunner;

// Empties the table (any command arrays still held are freed), the slots, and the pending start.
void ClearEventTable();
void ClearCommandSlots();
// Null when the bytes from block on (at most available of them) begin with a whole event block, whose length
// then goes to *length; else what is wrong: a record or the end cut off, a condition count outside 0..10, a
// negative command count, more than 200 events with commands.
const char* CheckEventBlock(const uint8_t* block, uint32_t available, uint32_t* length);
// Replaces the table with the events of the block (from the map file mapName). A block the check refuses is
// the fatal error "Broken File : MAP (WHY)".
void LoadEventBlock(const uint8_t* block, uint32_t size, const char* mapName);
void FreeEventCommands();
// Map entry, after the block is loaded: both map-music bytes set; with a start event number in the map
// state, every auto-start condition (kind 1) is turned off and that event is the pending start. A number that
// no event has is the fatal error "Wrong Start Event Num".
void SelectStartEvent();
// The frame's trigger tests and issuing, then the slot pass.
void RunEvents();
// The trigger test of an idle event: its runs against max runs, the pending start, then its conditions in
// order (all must hold; a kind-1 condition turns itself off and holds at once).
bool CheckEventConditions(int32_t eventIndex);
// The slot the command went to, or kCommandSlots when every slot is taken (then nothing changes) or the
// command's opcode is 0 (the free-slot mark, never issued).
int32_t IssueEventCommand(int32_t eventIndex, int32_t commandIndex);
// Frees an occupied slot (its event's count and the table's go down); a free slot or an index outside the
// table: nothing.
void FreeCommandSlot(int32_t slot);
// One more completed run; idle, pc 0, no wait pending.
void FinishEvent(int32_t eventIndex);
// Starts the first event with the number now (a running one is ended first: its slots freed, a run counted)
// and issues its commands until it stops; BATTLE does not stop it here. A number no event has is the fatal
// error "Call_Event : WrongEvent Num"; calls nested deeper than there can be events (a loop of CALLs that
// never stops) are the fatal error "Call_Event : Call Loop".
void Call_Event(int32_t number);
// Runs the handler of every occupied slot once, in slot order.
void RunCommandSlots();

// The event state of a saved game: 24 bytes for each event of the map (runs, reserved, wait counter, occupied
// slots, running, pc), the 100 slots, 24 zero bytes, the pending start index; through the scrambling writer
// and reader, false unless every byte was transferred. The load takes the state only when it fits the map
// loaded: every pc inside its event, every occupied slot naming a running event's command with that opcode,
// the pending start an event or -1; otherwise it answers false and changes nothing. The occupied counts are
// counted anew from the slots, and auto-start conditions are turned off.
bool SaveEventState(int32_t file);
bool LoadEventState(int32_t file);
