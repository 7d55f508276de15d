// The event part of a saved game: its bytes, a running event saved and restored mid-run, and each restored
// word that does not fit the map refused.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/files.h"
#include "tests/event/fixture.h"
#include "tools/writers/scrambled.h"

namespace {

using vyktest::kHold;
using writers::EventBlockWriter;

// Event 1 starts at once: a 6-frame command, a 3-frame one, WAIT 4, then a last command. Event 2 waits for flag
// 20 and an auto start that has not fired; event 3 is idle.
EventBlockWriter Scene() {
  EventBlockWriter w;
  w.Event(1, 1).Cond(1).CmdN(kHold, {6, 1}).CmdN(kHold, {3, 2}).CmdN(EventOp::WAIT, {4}).CmdN(kHold, {1, 3});
  w.Event(2, 1).Cond(51, {20, 1}).Cond(1).CmdN(kHold, {1, 9});
  w.Event(3, 1000).CmdN(kHold, {1, 10}).CmdN(EventOp::SYNC);
  return w;
}

class StateTest : public vyktest::EventTest {
 protected:
  std::vector<uint8_t> Save() {
    const std::string path = Path("events.bin");
    int32_t file = plat::OpenFile(path, plat::FileMode::CreateWrite);
    EXPECT_TRUE(SaveEventState(file));
    CloseFile(file);
    std::string stored = vyktest::ReadFile(path);
    std::vector<uint8_t> plain(stored.begin(), stored.end());
    UnscrambleCopy(plain.data(), plain.data(), static_cast<uint32_t>(plain.size()));
    return plain;
  }
  bool Restore(const std::vector<uint8_t>& plain) {
    const std::string path = Path("events.bin");
    std::vector<uint8_t> stored = writers::Scramble(plain);
    vyktest::WriteFile(path, std::string(stored.begin(), stored.end()));
    int32_t file = plat::OpenFile(path, plat::FileMode::Read);
    bool ok = LoadEventState(file);
    CloseFile(file);
    return ok;
  }
};

TEST_F(StateTest, TheBytesOfTheEventPart) {
  Load(Scene());
  Frames(2);
  std::vector<uint8_t> b = Save();
  ASSERT_EQ(b.size(), 3u * 24 + 2400 + 24 + 4);
  const int32_t* words = reinterpret_cast<const int32_t*>(b.data());
  // Event 1: runs, reserved, wait counter, occupied slots, running, pc.
  EXPECT_EQ(std::vector<int32_t>(words, words + 6), (std::vector<int32_t>{0, 0, 3, 2, 1, 2}));
  const CommandSlot* slots = reinterpret_cast<const CommandSlot*>(b.data() + 72);
  EXPECT_EQ(slots[1].opcode, kHold);
  EXPECT_EQ(slots[1].step, 2);
  EXPECT_EQ(slots[1].commandIndex, 1);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 72 + 2400, b.begin() + 72 + 2424), std::vector<uint8_t>(24, 0));
  EXPECT_EQ(words[(72 + 2424) / 4], -1) << "no pending start";
}

// Saved after two frames and restored into a freshly loaded map, the events go on frame for frame as they
// would have, their slots running from the first frame; the auto start that had not fired stays off.
TEST_F(StateTest, ARunningEventGoesOnAfterARestore) {
  Load(Scene());
  Frames(8);
  const std::string straight = Log();
  EXPECT_EQ(straight, "0:1@0 0:2@1 4:3@1");

  Reset();
  Load(Scene());
  Frames(2);
  std::vector<uint8_t> saved = Save();
  const std::map<int32_t, int> callsBefore = calls_;
  Reset();
  Load(Scene());
  ASSERT_TRUE(Restore(saved));
  EXPECT_EQ(CommandSlotTable.occupied, 2);
  EXPECT_EQ(EventTable.events[0].occupiedSlots, 2);
  EXPECT_EQ(EventTable.events[1].conditions[1].kind, 0) << "auto starts are off after a restore";
  frame_ = 2;
  FlagBankA[20] = 1;
  Frames(4);
  EXPECT_EQ(Log(), "4:3@1");
  EXPECT_EQ(calls_[1] + callsBefore.at(1), 6) << "the 6-frame command ran its remaining 4 frames";
  EXPECT_EQ(calls_[2], 1) << "and the 3-frame one its last";
  EXPECT_EQ(EventTable.events[0].runs, 0);
  Frames(1);
  EXPECT_EQ(EventTable.events[0].runs, 1);
  EXPECT_EQ(calls_.count(9), 0u) << "event 2's auto start fired";
}

// Restored occupied counts are counted from the slots, whatever the file says; a free slot's other words are
// cleared.
TEST_F(StateTest, OccupiedCountsComeFromTheSlots) {
  Load(Scene());
  Frames(1);
  std::vector<uint8_t> saved = Save();
  saved[12] = 77;                                     // event 1's occupied count
  std::memset(saved.data() + 72 + 5 * 24, 0x5A, 24);  // slot 5: free (opcode 0 after the patch below)
  std::memset(saved.data() + 72 + 5 * 24 + 4, 0, 4);
  ASSERT_TRUE(Restore(saved));
  EXPECT_EQ(EventTable.events[0].occupiedSlots, 2);
  EXPECT_EQ(CommandSlotTable.occupied, 2);
  EXPECT_EQ(CommandSlotTable.slots[5].step, 0);
  EXPECT_EQ(CommandSlotTable.slots[5].eventIndex, 0);
}

// Each restored word that does not fit the loaded map: the restore is refused and the state left as it was.
TEST_F(StateTest, ARestoreThatDoesNotFitTheMapIsRefused) {
  Load(Scene());
  Frames(2);
  const std::vector<uint8_t> saved = Save();
  auto with = [&](size_t offset, int32_t v) {
    std::vector<uint8_t> b = saved;
    std::memcpy(b.data() + offset, &v, 4);
    return b;
  };
  const size_t slot1 = 72 + 24;  // the 3-frame command's slot
  const size_t pending = 72 + 2424;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a pc past the commands", with(20, 5)},
      {"a negative pc", with(20, -1)},
      {"running 2", with(16, 2)},
      {"a slot of no event", with(slot1 + 12, 3)},
      {"a slot of event -1", with(slot1 + 12, -1)},
      {"a slot of an idle event", with(slot1 + 12, 2)},
      {"a slot past its event's commands", with(slot1 + 8, 4)},
      {"a slot of a command not yet issued", with(slot1 + 8, 3)},
      {"a negative command index", with(slot1 + 8, -1)},
      {"a slot whose opcode is not its command's", with(slot1 + 4, 71)},
      {"a pending start past the events", with(pending, 3)},
      {"a pending start of -2", with(pending, -2)},
      {"cut short", std::vector<uint8_t>(saved.begin(), saved.end() - 1)},
  };
  for (const auto& c : cases) {
    const EventTableRecord table = EventTable;
    const CommandSlotTableRecord slots = CommandSlotTable;
    plat::headless::ClearTrace();
    EXPECT_FALSE(Restore(c.bytes)) << c.name;
    EXPECT_EQ(std::memcmp(&EventTable, &table, sizeof table), 0) << c.name;
    EXPECT_EQ(std::memcmp(&CommandSlotTable, &slots, sizeof slots), 0) << c.name;
  }
  EXPECT_TRUE(Restore(with(pending, 2))) << "a pending start of the last event";
  EXPECT_TRUE(Restore(saved));
}

}  // namespace
