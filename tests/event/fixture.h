// The event tests: a headless platform, an empty event table and flag banks, and a spy in place of the
// handlers of NOP (559) and BATTLE (181) that holds its slot for p1 frames (at least one) and logs its first
// step as "FRAME:TAG@SLOT", TAG being its p2.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/mapstate.h"
#include "data/placesets.h"
#include "data/roster.h"
#include "event/commands.h"
#include "event/events.h"
#include "event/flags.h"
#include "field/player.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_swap.h"
#include "tools/writers/event_block.h"

namespace vyktest {

inline constexpr int32_t kHold = 559;  // the spy's opcode: CmdN(kHold, {frames, tag})

class EventTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Reset();
  }
  // A fresh table, handlers, banks and log (for each case of a table).
  void Reset() {
    ClearEventTable();
    ResetEventOpcodes();
    SpyOn(kHold);
    SpyOn(EventOp::BATTLE);
    MapState = MapStateRecord{};
    std::memset(&PlaceSets, 0, sizeof PlaceSets);
    std::memset(&GameState, 0, sizeof GameState);
    EventRunner.Reset();
    FieldPlayerObject = nullptr;
    log_.clear();
    calls_.clear();
    frame_ = 0;
  }
  void TearDown() override {
    ClearEventTable();
    ResetEventOpcodes();
    HeadlessTest::TearDown();
  }

  static void Load(const writers::EventBlockWriter& w) {
    std::vector<uint8_t> bytes = w.Bytes();
    LoadEventBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), "TEST._AC");
  }
  // Runs n frames of the runner.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i, ++frame_) RunEvents();
  }
  static std::string Log() {
    std::string s;
    for (const std::string& e : log_) s += (s.empty() ? "" : " ") + e;
    return s;
  }

  // The opcode's command runs the spy (until the next Reset; the table is put back after the test).
  void SpyOn(int32_t opcode) { (*opcodes_)[opcode].handler = Spy; }
  vyktest::ScopedSwap<std::array<EventOpcode, kEventOpcodeCount>> opcodes_{EventOpcodes};

  static void Spy(int32_t slot) {
    CommandSlot& s = SlotOf(slot);
    const EventCommand& c = SlotCommand(slot);
    const int32_t tag = CommandParam(c, 2);
    if (s.step == 0)
      log_.push_back(std::to_string(frame_) + ":" + std::to_string(tag) + "@" + std::to_string(slot));
    ++calls_[tag];
    if (++s.step >= CommandParam(c, 1)) FreeCommandSlot(slot);
  }

  static inline std::vector<std::string> log_;
  static inline std::map<int32_t, int> calls_;
  static inline int frame_ = 0;
};

}  // namespace vyktest
