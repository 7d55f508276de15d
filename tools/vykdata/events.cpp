// vykdata events: a field map's events as the game's table holds them, each with its conditions and its
// commands by name and operand layout.
#include "event/events.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/bytereader.h"
#include "event/commands.h"
#include "field/map.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"

namespace {

std::string Text(const void* item, uint32_t offset, uint32_t size) {
  char text[45];
  EventItemText(item, offset, size, text);
  return "\"" + plat::Cp932ToUtf8(text) + "\"";
}

std::string Rectangle(const int32_t* p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ")-(" + std::to_string(p[2]) + ", " +
         std::to_string(p[3]) + ")";
}

std::string Condition(const EventCondition& c) {
  const int32_t* p = c.params;
  static const char* const kCompare[] = {"=", "!=", ">", "<"};
  switch (c.kind) {
    case 0:
      return "never (0)";
    case 1:
      return "auto start";
    case 11:
      return "player inside " + Rectangle(p);
    case 12:
      return "player outside " + Rectangle(p);
    case 13:
      return "person " + std::to_string(p[0]) + " talks";
    case 21:
      return "item " + Text(&c, 4, 40) + " held";
    case 22:
      return "item " + Text(&c, 4, 40) + " not held";
    case 51:
    case 52:
    case 53:
    case 54:
      return "flag " + std::to_string(p[0]) + " " + kCompare[c.kind - 51] + " " + std::to_string(p[1]);
    case 55:
    case 56:
    case 57:
    case 58:
      return "flag C" + std::to_string(p[0]) + " " + kCompare[c.kind - 55] + " " + std::to_string(p[1]);
    case 101:
      return "zone is " + Text(&c, 4, 40);
    case 102:
      return "zone is not " + Text(&c, 4, 40);
    default:
      return "kind " + std::to_string(c.kind) + " (never true)";
  }
}

// How many operands a command of numbers always reads, shown even when they are 0 (a person, a tile, a flag
// and its value, a message): the opcodes from first to last read count. Zeros after them are left out.
struct ReadOperands {
  int32_t first, last, count;
};
constexpr ReadOperands kReadOperands[] = {
    {EventOp::MPCPOS, EventOp::MPCPOS, 2},        // the tile
    {EventOp::CALL, EventOp::CALL, 1},            // the event
    {EventOp::WAIT, EventOp::WAIT, 1},            // the frames
    {EventOp::FLAGSET, EventOp::FLAGCADD, 2},     // the flag commands: the flag and its value
    {EventOp::MPCFACE, EventOp::MPCFACE, 1},      // the facing
    {EventOp::MPCWARP, EventOp::MPCWARP, 2},      // the tile
    {EventOp::MPCWALK, EventOp::MPCWALKBY, 2},    // the tile or the offset
    {EventOp::NPCFACE, EventOp::NPCFACE, 2},      // the person and the facing
    {EventOp::NPCWARP, EventOp::NPCWALKBY, 3},    // the person and a tile or an offset
    {EventOp::NPCSTOP, EventOp::NPCSTOP, 1},      // the person
    {EventOp::NPCAREA, EventOp::NPCAREA, 5},      // the person and the corners
    {EventOp::NPCMOVE, EventOp::NPCMOVE, 4},      // the person, the pixels a frame and the frames
    {EventOp::NPCFRAME, EventOp::NPCFRAME, 3},    // the person, the frame and the value added
    {EventOp::MPCTALK, EventOp::MPCTALK4, 1},     // the leader's talk: the message
    {EventOp::NPCTALK, EventOp::NPCTALK4, 2},     // a person's talk: the person and the message
    {EventOp::MSGTOP, EventOp::MSGMID2, 1},       // narration: the message
    {EventOp::OBJEFFECT, EventOp::OBJEFFECT, 5},  // the object, the tile and the offsets
    {EventOp::OBJMOVE, EventOp::OBJMOVE, 4},      // the object, the pixels a frame and the frames
    {EventOp::OBJHIDE, EventOp::BOXRESET, 1},     // the object
};

int32_t OperandsRead(int32_t opcode) {
  for (const ReadOperands& r : kReadOperands) {
    if (opcode >= r.first && opcode <= r.last) return r.count;
  }
  return 0;
}

// The i32 values at first, first + 4, ... up to the last that is not 0, and at least the first `read`.
std::string Values(const EventCommand& c, uint32_t first, int32_t read = 0) {
  uint32_t end = first + 4 * static_cast<uint32_t>(read);
  for (uint32_t at = first; at + 4 <= sizeof c; at += 4) {
    if (CommandValueAt(c, at) != 0) end = std::max(end, at + 4);
  }
  std::string s;
  for (uint32_t at = first; at < end && at + 4 <= sizeof c; at += 4)
    s += " " + std::to_string(CommandValueAt(c, at));
  return s;
}

std::string Command(const EventCommand& c) {
  const EventOpcode* row = FindEventOpcode(c.opcode);
  if (!row) return std::to_string(c.opcode) + " (no command: dropped)" + Values(c, 4);
  std::string s = row->name;
  switch (row->layout) {
    case CommandLayout::kNumbers:
      return s + Values(c, 4, OperandsRead(c.opcode));
    case CommandLayout::kName:
      return s + " " + Text(&c, 4, kCommandNameBytes) + Values(c, kCommandTextOffset);
    case CommandLayout::kNameText:
      return s + " " + Text(&c, 4, kCommandNameBytes) + " " + Text(&c, kCommandTextOffset, kCommandTextBytes);
    case CommandLayout::kAnimation:
      return s + " " + std::to_string(CommandParam(c, 1)) + " " +
             Text(&c, kAnimationNameOffset, kAnimationNameBytes) + " " +
             std::to_string(CommandValueAt(c, kAnimationFramesOffset));
  }
  return s;
}

// The records of the block, those without commands included.
int32_t Records(const uint8_t* block, uint32_t size) {
  ByteReader r(block, size);
  int32_t n = 0;
  while (r.I32() != -1 && r.ok()) {
    r.Skip(8);
    const int32_t conditions = r.I32(), commands = r.I32();
    r.Skip((static_cast<size_t>(conditions) + static_cast<size_t>(commands)) * sizeof(EventCommand));
    ++n;
  }
  return n;
}

}  // namespace

int VykdataEvents(int, char** argv) {
  std::vector<uint8_t> image;
  MapFileView v;
  std::string entry, why;
  int archive = -1;
  if (VykdataLoadMap(argv[0], argv[1], &image, &v, &entry, &archive, &why) != 0) {
    return VykdataFail(kToolFailed, "events: " + why);
  }
  ClearEventTable();
  LoadEventBlock(v.events, v.eventBytes, entry.c_str());
  const int32_t dropped = Records(v.events, v.eventBytes) - EventTable.count;
  std::printf("%s (archive %d): %d events", entry.c_str(), archive, EventTable.count);
  if (dropped > 0) std::printf(" (%d records without commands dropped)", dropped);
  std::printf("\n");
  for (int32_t i = 0; i < EventTable.count; ++i) {
    const MapEvent& e = EventTable.events[i];
    std::printf("event %d (index %d): max runs %d%s, spare %d\n", e.number, i, e.maxRuns,
                e.maxRuns == kUnlimitedRuns ? " (unlimited)" : "", e.spare);
    for (int32_t k = 0; k < e.conditionCount; ++k) std::printf("  if %s\n", Condition(e.conditions[k]).c_str());
    for (int32_t k = 0; k < e.commandCount; ++k) std::printf("  %d: %s\n", k, Command(e.commands[k]).c_str());
  }
  ClearEventTable();
  return 0;
}
