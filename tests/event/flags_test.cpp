// The trigger conditions (does the event start?) and the flag commands (which byte of the game's state
// changes, and nothing else).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/program.h"
#include "field/map.h"
#include "field/npc.h"
#include "field/object.h"
#include "tests/event/fixture.h"

namespace {

using vyktest::kHold;
using writers::EventBlockWriter;

// Each test writes a small event block, loads it and looks at what the runner leaves behind.
// Conditions are judged from outside: the event's single kHold command logs its first step only if
// the event started. Flag commands keep their real handlers, because the fixture puts its spy on
// NOP and BATTLE alone, and are judged by the bytes they leave in MapState and PlaceSets.
class FlagsTest : public vyktest::EventTest {};

// Each case: what the world holds, one condition, and whether its event starts in the next frame.
TEST_F(FlagsTest, EachConditionKind) {
  // Declared outside the table because the world lambdas hold a reference to it and run later, in
  // the loop.
  FieldObject player(nullptr);
  // Builds a setup step for one position. x and y are copied since this call's parameters are gone
  // when the step runs; a case that uses none instead keeps the null player left by Reset.
  auto at = [&](int32_t x, int32_t y) {
    return [&player, x, y] {
      player.tileX = x, player.tileY = y;
      FieldPlayerObject = &player;
    };
  };
  auto none = [] {};
  auto item = [](const char* id) {
    return [id] {
      std::strcpy(GameState.inventory[0].id, id);
      GameState.inventory[0].value = 1;
      GameState.inventoryCount = 1;
    };
  };
  std::string forty(40, 'H');  // a text that fills its field: no NUL
  const struct {
    const char* name;
    std::function<void()> world;
    std::function<void(EventBlockWriter&)> condition;
    bool starts;
  } cases[] = {
      {"rectangle, one corner", at(2, 3),
       [](auto& w) {
         // The corners are given larger first, yet (2, 3) must count as inside: their order does
         // not matter and the edges belong to the rectangle.
         w.Cond(11, {5, 9, 2, 3});
       },
       true},
      {"rectangle, the other corner", at(5, 9),
       [](auto& w) {
         w.Cond(11, {5, 9, 2, 3});
       },
       true},
      {"rectangle, inside", at(4, 4),
       [](auto& w) {
         w.Cond(11, {5, 9, 2, 3});
       },
       true},
      {"rectangle, one column right", at(6, 4),
       [](auto& w) {
         w.Cond(11, {5, 9, 2, 3});
       },
       false},
      {"rectangle, one row up", at(4, 2),
       [](auto& w) {
         // Here the corners come smaller first. Row 2 lies just above the rows 3 to 9, while
         // column 4 is within 2 to 5, so the row alone decides.
         w.Cond(11, {2, 3, 5, 9});
       },
       false},
      {"outside the rectangle", at(6, 4),
       [](auto& w) {
         w.Cond(12, {5, 9, 2, 3});
       },
       true},
      {"not outside", at(4, 4),
       [](auto& w) {
         w.Cond(12, {5, 9, 2, 3});
       },
       false},
      {"no player: outside every rectangle", none,
       [](auto& w) {
         w.Cond(12, {0, 0, 100, 100});
       },
       true},
      {"item held", item("HERB"), [](auto& w) { w.CondText(21, "HERB"); }, true},
      {"item not held", item("HERB"), [](auto& w) { w.CondText(22, "HERB"); }, false},
      {"another item", item("HERB"), [](auto& w) { w.CondText(21, "HERBS"); }, false},
      {"an id that fills the field is read to its end", none,
       [&](auto& w) {
         // Built by hand so that the text takes all 40 bytes from offset 4 with no NUL after it.
         // The inventory is empty after Reset, so "not held" (kind 22) must hold.
         writers::EventItem raw{};
         raw[0] = 22;
         std::memcpy(raw.data() + 4, forty.data(), 40);
         w.RawCond(raw);
       },
       true},
      {"flag = (bank A reads 0 to 255)", [] { FlagBankA[10] = 200; },
       [](auto& w) {
         w.Cond(51, {10, 200});
       },
       true},
      {"flag !=", [] { FlagBankA[10] = 200; },
       [](auto& w) {
         w.Cond(52, {10, 200});
       },
       false},
      {"flag >", [] { FlagBankA[10] = 200; },
       [](auto& w) {
         // Tells the signedness of the read: as a signed byte 200 would be -56 and not above 100.
         w.Cond(53, {10, 100});
       },
       true},
      {"flag <", [] { FlagBankA[10] = 200; },
       [](auto& w) {
         w.Cond(54, {10, 201});
       },
       true},
      {"bank B reads signed: 130 is -126, not > 0", [] { PlaceSets.visitedCells[300 - 136] = 130; },
       [](auto& w) {
         // Flag 300 lands in cell 300 - 136 = 164. The byte 130 read signed is 130 - 256 = -126,
         // so the comparison with 0 fails; read unsigned it would hold.
         w.Cond(53, {300, 0});
       },
       false},
      {"bank B: -126 =", [] { PlaceSets.visitedCells[300 - 136] = 130; },
       [](auto& w) {
         w.Cond(51, {300, -126});
       },
       true},
      {"flag 399 is known-place byte 7", [] { PlaceSets.knownPlaces[7] = 5; },
       [](auto& w) {
         w.Cond(51, {399, 5});
       },
       true},
      {"flag 400 has no storage", none,
       [](auto& w) {
         // Uses "not equal" on purpose: if a flag without storage were read as 0, then 0 != 1
         // would hold and the event would start. The condition must fail instead.
         w.Cond(52, {400, 1});
       },
       false},
      {"flag -1 has no storage", none,
       [](auto& w) {
         w.Cond(52, {-1, 1});
       },
       false},
      {"bank C =", [] { FlagBankC[5] = 7; },
       [](auto& w) {
         w.Cond(55, {5, 7});
       },
       true},
      {"bank C !=", [] { FlagBankC[5] = 7; },
       [](auto& w) {
         w.Cond(56, {5, 7});
       },
       false},
      {"bank C >", [] { FlagBankC[255] = 250; },
       [](auto& w) {
         // The last entry of the bank, read unsigned: 250 > 249 holds, whereas a signed read would
         // give -6.
         w.Cond(57, {255, 249});
       },
       true},
      {"bank C <", [] { FlagBankC[0] = 250; },
       [](auto& w) {
         // Equal values do not satisfy "less than". A signed read would make this -6 < 250 and
         // start the event.
         w.Cond(58, {0, 250});
       },
       false},
      {"bank C 256 has no storage", none,
       [](auto& w) {
         w.Cond(56, {256, 1});
       },
       false},
      {"zone equal", [] { std::strcpy(MapState.zone, "03"); }, [](auto& w) { w.CondText(101, "03"); }, true},
      {"zone: a longer text differs", [] { std::strcpy(MapState.zone, "03"); },
       [](auto& w) { w.CondText(101, "030"); }, false},
      {"zone different", [] { std::strcpy(MapState.zone, "03"); }, [](auto& w) { w.CondText(102, "3"); }, true},
      {"every condition must hold", [] { FlagBankA[1] = 1; },
       [](auto& w) {
         // Flag 2 is 0 after Reset, so the first condition holds and the second does not.
         w.Cond(51, {1, 1}).Cond(51, {2, 1});
       },
       false},
      {"an auto-start condition holds at once, whatever follows", none,
       [](auto& w) {
         w.Cond(1).Cond(51, {2, 1});
       },
       true},
      {"but only after those before it", none,
       [](auto& w) {
         // Conditions are taken in order: the failing flag test ends the check before the
         // auto-start condition is reached.
         w.Cond(51, {2, 1}).Cond(1);
       },
       false},
      {"kind 0", none, [](auto& w) { w.Cond(0); }, false},
      {"a kind of no condition", none, [](auto& w) { w.Cond(103); }, false},
  };
  for (const auto& c : cases) {
    Reset();
    // Must follow Reset, which would wipe the flags, inventory, zone and player set here.
    c.world();
    EventBlockWriter w;
    w.Event(1, 1);
    c.condition(w);
    w.CmdN(kHold, {1, 1});
    Load(w);
    Frames(1);
    // The log has to be exactly frame 0, tag 1, slot 0. An empty log counts as not started.
    EXPECT_EQ(Log() == "0:1@0", c.starts) << c.name;
  }
  // The player ends with this function, so the global must not keep its address.
  FieldPlayerObject = nullptr;
}

// An auto-start condition fires once a map load: it turns itself off.
TEST_F(FlagsTest, AnAutoStartFiresOnce) {
  EventBlockWriter w;
  // 1000 runs means no limit, so the run count cannot be what stops a second start. Without the
  // switch-off the event would start again in frame 2, the frame after its first run ended.
  w.Event(1, 1000).Cond(1).CmdN(kHold, {1, 1});
  Load(w);
  Frames(6);
  EXPECT_EQ(Log(), "0:1@0");
  // The loaded condition itself is changed to kind 0, which never holds.
  EXPECT_EQ(EventTable.events[0].conditions[0].kind, 0);
}

// The talk condition plants its event on a talking person and never starts the event itself.
TEST_F(FlagsTest, TheTalkConditionPlantsTheEventOnThePerson) {
  FieldNpc talking(nullptr), idle(nullptr);
  talking.state = 3;
  FieldObject* people[] = {&talking, &idle};
  MapContents.people = people;
  MapContents.peopleCount = 2;
  EventBlockWriter w;
  // The parameter is an index into the people: 0 is the talking one, 1 the idle one, and 2 and -1
  // lie just outside the two entries and must be passed over.
  w.Event(40, 1000).Cond(13, {0}).CmdN(kHold, {1, 1});
  w.Event(41, 1000).Cond(13, {1}).CmdN(kHold, {1, 2});
  w.Event(42, 1000).Cond(13, {2}).CmdN(kHold, {1, 3});
  w.Event(43, 1000).Cond(13, {-1}).CmdN(kHold, {1, 4});
  Load(w);
  Frames(3);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(talking.eventNumber, 40);
  EXPECT_EQ(idle.eventNumber, -1);
  // The array and both people live on this function's stack, so the map must let go of them before
  // it returns.
  MapContents.people = nullptr;
  MapContents.peopleCount = 0;
}

// Each flag command as one command of a called event: the bytes it changes, and nothing else.
TEST_F(FlagsTest, FlagCommandsChangeTheirByteAndNothingElse) {
  // Copies of both blocks that hold flag bytes. Comparing them whole also catches a write to a
  // wrong neighbour, which a check of the one expected byte would miss.
  struct State {
    MapStateRecord map;
    PlaceSetsBlock places;
  };
  // Sums keep their low 8 bits: 250 + 10 = 260 leaves 4, and 255 + 2 = 257 leaves 1. Flags 256 to
  // 391 go to visited cell flag - 136, flags 392 to 399 to known-place byte flag - 392.
  const struct {
    const char* name;
    std::function<void()> before;
    int32_t opcode, p1, p2;
    std::function<void(State&)> after;
  } cases[] = {
      {"FLAGSET bank A", [] {}, EventOp::FLAGSET, 10, 200, [](State& s) { s.map.flagBankA[10] = 200; }},
      {"only the low byte", [] {}, EventOp::FLAGSET, 255, 0x1234, [](State& s) { s.map.flagBankA[255] = 0x34; }},
      {"256 is visited-cell byte 120", [] {}, EventOp::FLAGSET, 256, 1,
       [](State& s) { s.places.visitedCells[120] = 1; }},
      {"391 is visited-cell byte 255", [] {}, EventOp::FLAGSET, 391, 2,
       [](State& s) { s.places.visitedCells[255] = 2; }},
      {"392 is known-place byte 0", [] {}, EventOp::FLAGSET, 392, 1,
       [](State& s) { s.places.knownPlaces[0] = 1; }},
      {"399 is known-place byte 7", [] {}, EventOp::FLAGSET, 399, 0x80,
       [](State& s) { s.places.knownPlaces[7] = 0x80; }},
      {"400 has no storage", [] {}, EventOp::FLAGSET, 400, 1, [](State&) {}},
      {"-1 has no storage", [] {}, EventOp::FLAGSET, -1, 1, [](State&) {}},
      {"FLAGADD wraps at 8 bits", [] { FlagBankA[10] = 250; }, EventOp::FLAGADD, 10, 10,
       [](State& s) { s.map.flagBankA[10] = 4; }},
      {"FLAGADD on bank B", [] { PlaceSets.visitedCells[164] = 127; }, EventOp::FLAGADD, 300, 1,
       [](State& s) { s.places.visitedCells[164] = 128; }},
      {"FLAGADD on 400", [] {}, EventOp::FLAGADD, 400, 1, [](State&) {}},
      {"FLAGCSET", [] {}, EventOp::FLAGCSET, 5, 9, [](State& s) { s.map.flagBankC[5] = 9; }},
      {"FLAGCSET 256 has no storage", [] {}, EventOp::FLAGCSET, 256, 9, [](State&) {}},
      {"FLAGCSET -1 has no storage", [] {}, EventOp::FLAGCSET, -1, 9, [](State&) {}},
      {"FLAGCADD wraps", [] { FlagBankC[255] = 255; }, EventOp::FLAGCADD, 255, 2,
       [](State& s) { s.map.flagBankC[255] = 1; }},
      {"FLAGCADD 256", [] {}, EventOp::FLAGCADD, 256, 2, [](State&) {}},
  };
  for (const auto& c : cases) {
    Reset();
    c.before();
    // Taken after the case's setup and before the command runs, so it holds the starting bytes;
    // after() then makes the one expected change, or none where the flag has no storage.
    State want{MapState, PlaceSets};
    c.after(want);
    EventBlockWriter w;
    w.Event(1, 1).CmdN(c.opcode, {c.p1, c.p2});
    Load(w);
    // The event has no condition, so it is called directly. The call only puts the command in a
    // slot; RunCommandSlots then gives it its step.
    Call_Event(1);
    RunCommandSlots();
    EXPECT_EQ(std::memcmp(&MapState, &want.map, sizeof want.map), 0) << c.name;
    EXPECT_EQ(std::memcmp(&PlaceSets, &want.places, sizeof want.places), 0) << c.name;
    // A command whose flag has no storage must free its slot as well, or its event would never
    // finish.
    EXPECT_EQ(CommandSlotTable.occupied, 0) << c.name << ": done in its first frame";
    EXPECT_TRUE(Lines("event-movie").empty()) << c.name;
  }
}

// Entry 255 of FlagBankC names the event movie: FLAGCSET plays it inside the command, FLAGCADD does not. In
// safe mode the movie is passed over and its number stays.
TEST_F(FlagsTest, FlagCSet255PlaysTheEventMovie) {
  SafeMode = 1;
  EventBlockWriter w;
  // Both commands are issued by the one call and run in slot order, so the add works on the 3 just
  // set.
  w.Event(1, 1000).CmdN(EventOp::FLAGCSET, {255, 3}).CmdN(EventOp::FLAGCADD, {255, 1});
  Load(w);
  Call_Event(1);
  RunCommandSlots();
  // Put back before the checks, since the fixture's Reset does not touch it and later tests would
  // inherit it.
  SafeMode = 0;
  EXPECT_EQ(Lines("event-movie").size(), 1u);
  EXPECT_EQ(Lines("event-movie 3: off").size(), 1u) << "the movie's number is the byte set";
  // 3 + 1. Outside safe mode playing sets the byte back to 0, so a 4 shows that the number was
  // kept.
  EXPECT_EQ(FlagBankC[255], 4);
}

// Setting a flag of 392 to 399 marks eight world places at once.
TEST_F(FlagsTest, KnownPlaceFlagsAreTheWorldMapsPlaces) {
  EventBlockWriter w;
  // Place n is bit n % 8 of byte n / 8. The value 1 in byte 0 marks place 0 alone, and 0xFF in
  // byte 1 marks places 8 to 15. FLAGSET replaces the whole byte, so a bit left 0 in the value
  // makes its place unknown.
  w.Event(1, 1).CmdN(EventOp::FLAGSET, {392, 1}).CmdN(EventOp::FLAGSET, {393, 0xFF});
  Load(w);
  Call_Event(1);
  RunCommandSlots();
  EXPECT_TRUE(IsPlaceKnown(0));
  EXPECT_FALSE(IsPlaceKnown(1));
  for (int32_t place = 8; place < 16; ++place) EXPECT_TRUE(IsPlaceKnown(place)) << place;
}

}  // namespace
