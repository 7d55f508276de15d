// The event block: what the table keeps of it, each check at its limit, and the operand layouts the writer's
// helpers produce as the game reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/event/fixture.h"

namespace {

using vyktest::kHold;
using writers::EventBlockWriter;

// Writes event blocks with EventBlockWriter and checks both ends of their path into the game:
// CheckEventBlock judges the raw bytes and measures the block, LoadEventBlock turns them into
// EventTable, and the operand readers take single values out of the kept conditions and commands.
// The tests share the global EventTable, so each one loads its own block before it looks. The
// writer's own refusals are tested apart, without the fixture, because they need no game state.
class BlockTest : public vyktest::EventTest {};

TEST_F(BlockTest, TheTableKeepsTheEventsWithCommandsInBlockOrder) {
  Load(EventBlockWriter());
  EXPECT_EQ(EventTable.count, 0) << "a block that begins with -1";
  Frames(1);  // only the slots run

  EventBlockWriter w;
  // The numbers differ in every field (7, 3, 99, kinds 51 and 1), so a value read from a
  // neighbouring field would show up below.
  w.Event(7, 3, 99).Cond(51, {1, 2}).Cond(1).CmdN(kHold, {1, 70}).CmdN(EventOp::END);
  w.Event(8, 1).Cond(1);  // no commands: not kept
  w.Event(9, 1000).CmdN(kHold, {1, 90});
  Load(w);
  ASSERT_EQ(EventTable.count, 2);
  const MapEvent& a = EventTable.events[0];
  EXPECT_EQ(a.number, 7);
  EXPECT_EQ(a.spare, 99);
  EXPECT_EQ(a.maxRuns, 3);
  EXPECT_EQ(a.conditionCount, 2);
  EXPECT_EQ(a.conditions[0].kind, 51);
  EXPECT_EQ(a.conditions[0].params[1], 2);
  EXPECT_EQ(a.commandCount, 2);
  EXPECT_EQ(a.commands[1].opcode, EventOp::END);
  const MapEvent& b = EventTable.events[1];
  EXPECT_EQ(b.number, 9) << "the next record takes the dropped one's place";
  // Event 8 had one condition of kind 1 and event 9 has none, so a 1 here would mean the dropped
  // record had not been cleared before its place was reused.
  EXPECT_EQ(b.conditionCount, 0);
  EXPECT_EQ(b.conditions[0].kind, 0) << "nothing of the dropped record is left";
  // The call goes by the event's number, 9, though its index is now 1; the log's 1 and 90 are the
  // parameters of that event's own command.
  Call_Event(9);
  RunCommandSlots();
  EXPECT_EQ(Log(), "1:90@0");  // after the one frame above
}

// Each rule of the check, at its limit and one past it.
TEST_F(BlockTest, EveryCheckOfTheBlock) {
  // Kept events are numbered from 0 and empty ones from 1000, so after a load the last kept number
  // tells which records survived. The empty ones come last, to show that a full table still
  // accepts them.
  auto events = [](int kept, int empty) {
    EventBlockWriter w;
    for (int i = 0; i < kept; ++i) w.Event(i, 1).CmdN(kHold);
    for (int i = 0; i < empty; ++i) w.Event(1000 + i, 1);
    return w.Bytes();
  };
  auto conditions = [](int n) {
    EventBlockWriter w;
    w.Event(1, 1);
    for (int i = 0; i < n; ++i) w.Cond(51, {i, 0});
    w.CmdN(kHold);
    return w.Bytes();
  };
  // Overwrites one 32-bit field, low byte first, to make counts the writer would not produce
  // itself. The vector comes by value, so the shared block stays whole for the next case.
  auto patched = [](std::vector<uint8_t> b, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // 68 bytes: a 20-byte header with the condition count at 12 and the command count at 16, one
  // 44-byte command, and the closing -1 in 4 bytes. A count of 2 would need 108 bytes before the
  // -1. With 0x7FFFFFFF, count times 44 wraps to -44 in 32 bits, so a check on the wrapped size
  // could pass. Cutting at 14 splits the condition count.
  const std::vector<uint8_t> one = EventBlockWriter().Event(1, 1).CmdN(kHold).Bytes();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;  // null: accepted
  } cases[] = {
      {"200 events", events(200, 0), nullptr},
      {"200 events and one without commands", events(200, 1), nullptr},
      {"201 events", events(201, 0), "more than 200 events"},
      {"10 conditions", conditions(10), nullptr},
      {"11 conditions", conditions(11), "a condition count outside 0 to 10"},
      {"a negative condition count", patched(one, 12, 0xFFFFFFFFu), "a condition count outside 0 to 10"},
      {"a negative command count", patched(one, 16, 0xFFFFFFFFu), "a negative command count"},
      {"a command count past the end", patched(one, 16, 2), "an event cut off"},
      {"a huge command count", patched(one, 16, 0x7FFFFFFF), "an event cut off"},
      {"a record cut in its counts", std::vector<uint8_t>(one.begin(), one.begin() + 14), "an event cut off"},
      {"no -1", std::vector<uint8_t>(one.begin(), one.end() - 4), "no end of the events"},
      {"nothing", {}, "no end of the events"},
  };
  for (const auto& c : cases) {
    uint32_t length = 0;
    const char* why = CheckEventBlock(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &length);
    if (c.why) {
      EXPECT_STREQ(why, c.why) << c.name;
    } else {
      EXPECT_EQ(why, nullptr) << c.name << ": " << why;
      EXPECT_EQ(length, c.bytes.size()) << c.name;
    }
  }
  // The length ends at the -1: what follows is the map's.
  std::vector<uint8_t> more = one;
  // Three bytes cannot form another record header, so the check must stop at the -1 and report 68,
  // not 71.
  more.insert(more.end(), {1, 2, 3});
  uint32_t length = 0;
  EXPECT_EQ(CheckEventBlock(more.data(), static_cast<uint32_t>(more.size()), &length), nullptr);
  EXPECT_EQ(length, one.size());
  // A block with 200 events loads whole.
  std::vector<uint8_t> full = events(200, 1);
  // 201 records go in, and the empty one takes no place in the table, so the last index, 199,
  // holds number 199.
  LoadEventBlock(full.data(), static_cast<uint32_t>(full.size()), "TEST._AC");
  EXPECT_EQ(EventTable.count, 200);
  EXPECT_EQ(EventTable.events[199].number, 199);
}

// A block the check refuses is the fatal error naming the map.
TEST_F(BlockTest, LoadingABrokenBlockIsFatal) {
  std::vector<std::string> trace = vyktest::TraceOfErrorExit([] {
    // Headless, the error box becomes a trace line, which is where the message is looked for
    // afterwards.
    plat::StartupWith(plat::BackendKind::Headless);
    EventBlockWriter w;
    w.Event(1, 1);
    for (int i = 0; i < 11; ++i) w.Cond(1);
    std::vector<uint8_t> b = w.CmdN(kHold).Bytes();
    LoadEventBlock(b.data(), static_cast<uint32_t>(b.size()), "FL02_S03._AC");
  });
  int box = vyktest::FindLine(trace, "msgbox ");
  ASSERT_GE(box, 0);
  EXPECT_NE(trace[box].find("Broken File : FL02_S03._AC (a condition count outside 0 to 10)"), std::string::npos)
      << trace[box];
}

// What each helper writes, read back through the game's own operand readers.
TEST_F(BlockTest, EachOperandLayoutReadsBack) {
  EventBlockWriter w;
  w.Event(1, 1).CondText(101, std::string(39, 'z'));
  w.CmdN(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, -10});
  // The name takes 10 bytes from offset 4, so the values start unaligned at 14 and step by 4: the
  // seventh lies at 14 + 6 * 4 = 38.
  w.CmdS(6, "fl01_s02x", {-5, 6, 7, 8, 9, 10, 11});
  w.CmdSS(505, "00KANA1F", std::string(29, 't'));
  w.CmdAnim(3, std::string(19, 'a'), 60);
  Load(w);
  const MapEvent& e = EventTable.events[0];
  // One byte more than the widest field read here, 40, leaving room for the closing zero.
  char text[41];
  EventItemText(&e.conditions[0], 4, 40, text);
  EXPECT_EQ(std::string(text), std::string(39, 'z'));
  // Parameters count from 1, after the 4-byte opcode; the tenth ends exactly at the item's 44
  // bytes.
  EXPECT_EQ(CommandParam(e.commands[0], 1), 1);
  EXPECT_EQ(CommandParam(e.commands[0], 10), -10);
  EventItemText(&e.commands[1], 4, kCommandNameBytes, text);
  EXPECT_STREQ(text, "fl01_s02x");
  EXPECT_EQ(CommandValueAt(e.commands[1], 14), -5);
  EXPECT_EQ(CommandValueAt(e.commands[1], 38), 11);
  EventItemText(&e.commands[2], 4, kCommandNameBytes, text);
  EXPECT_STREQ(text, "00KANA1F");
  EventItemText(&e.commands[2], kCommandTextOffset, kCommandTextBytes, text);
  EXPECT_EQ(std::string(text), std::string(29, 't'));
  EXPECT_EQ(CommandParam(e.commands[3], 1), 3);
  EventItemText(&e.commands[3], kAnimationNameOffset, kAnimationNameBytes, text);
  EXPECT_EQ(std::string(text), std::string(19, 'a'));
  EXPECT_EQ(CommandValueAt(e.commands[3], kAnimationFramesOffset), 60);
  // A text that fills its field ends at the field's end.
  writers::EventItem full{};
  // No zero is left after the first 4 bytes, so only the width passed in can end the text.
  std::fill(full.begin() + 4, full.end(), 'x');
  EventItemText(full.data(), 4, kCommandNameBytes, text);
  EXPECT_EQ(std::string(text), std::string(10, 'x'));
  EventItemText(full.data(), kCommandTextOffset, kCommandTextBytes, text);
  EXPECT_EQ(std::string(text), std::string(30, 'x'));
}

// Each text of the writer at its longest, and one byte more, which the writer refuses.
TEST(EventBlockWriterDeathTest, TextsLongerThanTheirFieldAreRefused) {
  // Each limit is one less than the field's width, which keeps a byte for the closing zero.
  EXPECT_DEATH(EventBlockWriter().Event(1, 1).CmdS(2, "abcdefghij"), "longer than 9 bytes");
  EXPECT_DEATH(EventBlockWriter().Event(1, 1).CmdSS(505, "abcdefghij", "x"), "longer than 9 bytes");
  EXPECT_DEATH(EventBlockWriter().Event(1, 1).CmdSS(505, "a", std::string(30, 't')), "longer than 29 bytes");
  EXPECT_DEATH(EventBlockWriter().Event(1, 1).CmdAnim(0, std::string(20, 'a'), 1), "longer than 19 bytes");
  EXPECT_DEATH(EventBlockWriter().Event(1, 1).CondText(21, std::string(40, 'h')), "longer than 39 bytes");
  EXPECT_DEATH(EventBlockWriter().Event(1, 1).CmdN(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), "more than 10");
  EXPECT_DEATH(EventBlockWriter().CmdN(7), "before any event");
  // Nine letters still fit.
  EXPECT_EQ(EventBlockWriter().Event(1, 1).CmdS(2, "abcdefghi").Bytes().size(), 20u + 44 + 4);
}

}  // namespace
