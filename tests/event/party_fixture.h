// The party, character and item commands' tests: the roster of twelve records with the party of the first four,
// and one command run in an auto-start event.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "data/inventory.h"
#include "data/stats.h"
#include "event/party.h"
#include "tests/data/fixture.h"
#include "tests/event/fixture.h"

namespace vyktest::party {

using writers::EventBlockWriter;

class PartyTest : public vyktest::EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    if (!PackedBuffer) AllocWorkBlock();
    FreeMasterTables();
    Roster();
  }
  void TearDown() override {
    FreeMasterTables();
    EventTest::TearDown();
  }
  // The twelve records with their ids, level 1, and the party of the first four.
  static void Roster() {
    std::memset(&GameState, 0, sizeof GameState);
    for (int k = 0; k < kRosterSize; ++k) {
      std::strcpy(GameState.records[k].id, kRoster[k].id);
      GameState.records[k].level = 1;
    }
    for (int s = 0; s < 4; ++s) std::strcpy(MapState.partySlots[s], kRoster[s].id);
  }
  // One command in an auto-start event, run for a frame.
  static void Run(const EventBlockWriter& w) {
    Load(w);
    Frames(1);
    EXPECT_EQ(CommandSlotTable.occupied, 0) << "the command finishes in its frame";
  }
  static void Value(int32_t opcode, const char* id, int32_t value) {
    Run(EventBlockWriter().Event(1, 1).Cond(1).CmdS(opcode, id, {value}));
  }
  static void Text(int32_t opcode, const char* id, const std::string& text) {
    Run(EventBlockWriter().Event(1, 1).Cond(1).CmdSS(opcode, id, text));
  }
  static std::vector<uint8_t> Block() {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&GameState);
    return std::vector<uint8_t>(p, p + sizeof GameState);
  }
};

}  // namespace vyktest::party
