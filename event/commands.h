// The command opcodes: one row per opcode with its name, its operand layout and its slot handler.
//
// CALL, SYNC, WAIT and END (51 to 54) are carried out by the runner and never sit in a slot. Every other
// opcode with a row is issued into a slot and run by its handler; a row whose handler is still empty belongs
// to a command family not built yet, or to one of the menus above that the program did not register (a
// program without the menus), and its slot is freed the first time it runs, as is the slot of an opcode with
// no row (276, 277, 281, ...).
#pragma once
#include <array>
#include <cstdint>

#include "event/events.h"

using CommandHandler = void (*)(int32_t slot);

enum class CommandLayout : uint8_t {
  kNumbers,    // p1..p10 at 4, 8, ..., 40
  kName,       // a name at 4 (10 bytes), i32 values at 14, 18, ...
  kNameText,   // a name at 4, a second text at 14 (30 bytes)
  kAnimation,  // p1 at 4, a name at 8 (20 bytes), the frame count at 28
};

inline constexpr uint32_t kCommandNameBytes = 10;
inline constexpr uint32_t kCommandTextOffset = 14;
inline constexpr uint32_t kCommandTextBytes = 30;
inline constexpr uint32_t kAnimationNameOffset = 8;
inline constexpr uint32_t kAnimationNameBytes = 20;
inline constexpr uint32_t kAnimationFramesOffset = 28;

struct EventOpcode {
  const char* name = nullptr;  // null: no command has the opcode
  CommandLayout layout = CommandLayout::kNumbers;
  bool inputLock = false;  // while it holds a slot, InputLock is kept at 10
  CommandHandler handler = nullptr;
};

inline constexpr int32_t kEventOpcodeCount = 606;  // opcodes 0 to 605
extern std::array<EventOpcode, kEventOpcodeCount> EventOpcodes;
// The row of an opcode, or null for an opcode outside the table or with no command.
const EventOpcode* FindEventOpcode(int32_t opcode);
// A command family of a room above the events (the menus' shops and inns) puts its handler into its row; the
// opcode must have a row. ResetEventOpcodes keeps it.
void RegisterEventCommand(int32_t opcode, CommandHandler handler);
// The rows as built with the registered handlers, for whoever changed a handler (tests) to put them back.
void ResetEventOpcodes();

inline constexpr int32_t kOpCall = 51, kOpSync = 52, kOpWait = 53, kOpEnd = 54;
inline constexpr int32_t kOpFlagSet = 71, kOpFlagAdd = 72, kOpFlagCSet = 73, kOpFlagCAdd = 74;
inline constexpr int32_t kOpBattle = 181;

// What a handler reaches through its slot: the slot, and the command it runs.
CommandSlot& SlotOf(int32_t slot);
const EventCommand& SlotCommand(int32_t slot);
