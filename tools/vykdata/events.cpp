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
    {23, 23, 2},    // MPCPOS: the tile
    {51, 51, 1},    // CALL: the event
    {53, 53, 1},    // WAIT: the frames
    {71, 74, 2},    // the flag commands: the flag and its value
    {251, 251, 1},  // MPCFACE: the facing
    {252, 252, 2},  // MPCWARP: the tile
    {254, 255, 2},  // MPCWALK, MPCWALKBY: the tile or the offset
    {271, 271, 2},  // NPCFACE: the person and the facing
    {272, 275, 3},  // NPCWARP to NPCWALKBY: the person and a tile or an offset
    {278, 278, 1},  // NPCSTOP: the person
    {279, 279, 5},  // NPCAREA: the person and the corners
    {282, 282, 4},  // NPCMOVE: the person, the pixels a frame and the frames
    {283, 283, 3},  // NPCFRAME: the person, the frame and the value added
    {401, 406, 1},  // the leader's talk: the message
    {411, 416, 2},  // a person's talk: the person and the message
    {451, 456, 1},  // narration: the message
    {601, 601, 5},  // OBJEFFECT: the object, the tile and the offsets
    {602, 602, 4},  // OBJMOVE: the object, the pixels a frame and the frames
    {603, 605, 1},  // OBJHIDE, DOORSET, BOXRESET: the object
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
