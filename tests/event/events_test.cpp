// The runner: when each command takes its first step, how CALL, SYNC, WAIT, END and BATTLE hold an event,
// the 100 slots, the start of events by their runs, the pending start and Call_Event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/music.h"
#include "tests/event/fixture.h"

namespace {

using vyktest::kHold;
using writers::EventBlockWriter;

class RunnerTest : public vyktest::EventTest {};

// An auto-start event (once) with the commands the lambda adds.
template <typename F>
EventBlockWriter Auto(int32_t number, F commands) {
  EventBlockWriter w;
  w.Event(number, 1).Cond(1);
  commands(w);
  return w;
}

// Each case: the block, frames run, the first steps logged, and event 0's runs after each frame.
TEST_F(RunnerTest, FrameTimingOfEveryRunnerCommand) {
  const struct {
    const char* name;
    EventBlockWriter block;
    int frames;
    const char* log;
    const char* runs;
  } cases[] = {
      {"events issue in table order, each command to the lowest free slot, its first step in that frame",
       [] {
         EventBlockWriter w = Auto(1, [](EventBlockWriter& w) { w.CmdN(kHold, {2, 1}).CmdN(kHold, {1, 2}); });
         w.Event(2, 1).Cond(1).CmdN(EventOp::WAIT, {1}).CmdN(kHold, {1, 3});
         return w;
       }(),
       3, "0:1@0 0:2@1 1:3@1", "001"},
      {"a run whose last command still holds its slot finishes in the frame after the slot is freed",
       Auto(1,
            [](EventBlockWriter& w) {
              w.CmdN(kHold, {3, 1});
            }),
       5, "0:1@0", "00011"},
      {"WAIT 1 goes on in the next frame",
       Auto(1,
            [](EventBlockWriter& w) {
              w.CmdN(kHold, {1, 1}).CmdN(EventOp::WAIT, {1}).CmdN(kHold, {1, 2});
            }),
       3, "0:1@0 1:2@0", "001"},
      {"WAIT 3 goes on in the third frame after the one that loaded it",
       Auto(1,
            [](EventBlockWriter& w) {
              w.CmdN(kHold, {1, 1}).CmdN(EventOp::WAIT, {3}).CmdN(kHold, {1, 2});
            }),
       5, "0:1@0 3:2@0", "00001"},
      {"WAIT 0 never goes on",
       Auto(1,
            [](EventBlockWriter& w) {
              w.CmdN(EventOp::WAIT, {0}).CmdN(kHold, {1, 2});
            }),
       6, "", "000000"},
      {"SYNC holds the event until its 3-frame command has left its slot",
       Auto(1,
            [](EventBlockWriter& w) {
              w.CmdN(kHold, {3, 1}).CmdN(EventOp::SYNC).CmdN(kHold, {1, 2});
            }),
       5, "0:1@0 3:2@0", "00001"},
      {"CALL runs the called event at once and stops the caller for the frame",
       [] {
         EventBlockWriter w = Auto(1, [](EventBlockWriter& w) {
           w.CmdN(kHold, {1, 1}).CmdN(EventOp::CALL, {7}).CmdN(kHold, {1, 2});
         });
         w.Event(7, 1).CmdN(kHold, {1, 3});
         return w;
       }(),
       3, "0:1@0 0:3@1 1:2@0", "001"},
      {"END frees the slot its event still holds and finishes the run at once",
       Auto(1,
            [](EventBlockWriter& w) {
              w.CmdN(kHold, {5, 1}).CmdN(EventOp::WAIT, {2}).CmdN(EventOp::END).CmdN(kHold, {1, 2});
            }),
       4, "0:1@0", "0011"},
      {"BATTLE stops the runner's walk for the frame",
       Auto(1,
            [](EventBlockWriter& w) {
              w.CmdN(EventOp::BATTLE, {1, 1}).CmdN(kHold, {1, 2});
            }),
       3, "0:1@0 1:2@0", "001"},
      {"opcode 0 is passed over; an opcode of no command, or of a family not built, is dropped at its first run",
       Auto(1,
            [](EventBlockWriter& w) {
              w.CmdN(0).CmdN(276).CmdN(1).CmdN(EventOp::SYNC).CmdN(kHold, {1, 2});
            }),
       3, "1:2@0", "001"},
  };
  for (const auto& c : cases) {
    Reset();
    Load(c.block);
    std::string runs;
    for (int f = 0; f < c.frames; ++f) {
      Frames(1);
      runs += std::to_string(EventTable.events[0].runs);
    }
    EXPECT_EQ(Log(), c.log) << c.name;
    EXPECT_EQ(runs, c.runs) << c.name;
    // The counts always agree with the slots.
    int held = 0;
    for (const CommandSlot& s : CommandSlotTable.slots) held += s.opcode != 0;
    EXPECT_EQ(CommandSlotTable.occupied, held) << c.name;
  }
}

// The 100th command of a frame gets slot 99; the 101st is lost, the event goes on, and the counts come back
// to 0 when the slots are freed.
TEST_F(RunnerTest, TheHundredAndFirstCommandOfAFrameIsDropped) {
  EventBlockWriter w;
  w.Event(1, 1).Cond(1);
  for (int32_t tag = 1; tag <= 101; ++tag) w.CmdN(kHold, {2, tag});
  w.CmdN(EventOp::SYNC).CmdN(kHold, {1, 500});
  Load(w);
  Frames(1);
  EXPECT_EQ(CommandSlotTable.occupied, 100);
  EXPECT_EQ(EventTable.events[0].occupiedSlots, 100);
  EXPECT_EQ(calls_[100], 1);
  EXPECT_EQ(log_[99], "0:100@99");
  EXPECT_EQ(calls_.count(101), 0u);
  EXPECT_EQ(EventTable.events[0].pc, 101) << "past the lost command, held by SYNC";
  Frames(3);
  EXPECT_EQ(calls_.count(101), 0u);
  EXPECT_EQ(log_.back(), "2:500@0");
  EXPECT_EQ(CommandSlotTable.occupied, 0);
  EXPECT_EQ(EventTable.events[0].occupiedSlots, 0);
  EXPECT_EQ(EventTable.events[0].runs, 1);
}

// A direct call issues the commands after BATTLE in the same call; the runner's walk stops at it.
TEST_F(RunnerTest, ADirectCallIssuesTheCommandsAfterBattleAtOnce) {
  EventBlockWriter w;
  w.Event(5, 1000).CmdN(EventOp::BATTLE, {1, 1}).CmdN(kHold, {1, 2});
  Load(w);
  Call_Event(5);
  EXPECT_EQ(CommandSlotTable.slots[0].opcode, EventOp::BATTLE);
  EXPECT_EQ(CommandSlotTable.slots[1].opcode, kHold);
  RunCommandSlots();
  EXPECT_EQ(Log(), "0:1@0 0:2@1");
}

// Calling a running event frees its slots, counts a run and starts it again from its first command, with its
// WAIT waited in full.
TEST_F(RunnerTest, CallingARunningEventRestartsIt) {
  EventBlockWriter w;
  w.Event(1, 1000).Cond(1).CmdN(kHold, {10, 1}).CmdN(EventOp::WAIT, {3}).CmdN(kHold, {1, 2});
  Load(w);
  Frames(2);  // frame 0: command 0 issued, WAIT loaded; frame 1: one frame waited
  ASSERT_EQ(EventTable.events[0].waitCounter, 2);
  Call_Event(1);  // as a talk does, after the frame's runner
  EXPECT_EQ(EventTable.events[0].runs, 1);
  EXPECT_EQ(EventTable.events[0].running, 1);
  EXPECT_EQ(EventTable.events[0].pc, 1);
  EXPECT_EQ(EventTable.events[0].occupiedSlots, 1);
  EXPECT_EQ(EventTable.events[0].waitCounter, 3);
  Frames(3);
  EXPECT_EQ(Log(), "0:1@0 2:1@0 4:2@1");
  EXPECT_EQ(calls_[1], 2 + 3) << "the first run's command stopped after its second frame";
}

// Max runs against the runs an event completes while its condition holds: 0 or less never, 1000 without end.
TEST_F(RunnerTest, MaxRunsLimitTheStartsByCondition) {
  const struct { int32_t maxRuns, runs; } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {999, 4}, {1000, 4}};
  for (const auto& c : cases) {
    Reset();
    FlagBankA[10] = 1;
    EventBlockWriter w;
    w.Event(1, c.maxRuns).Cond(51, {10, 1}).CmdN(kHold, {1, 1});
    Load(w);
    Frames(8);  // starts in frames 0, 2, 4, 6 (each run ends in the frame after its start)
    EXPECT_EQ(EventTable.events[0].runs, c.runs) << c.maxRuns;
  }
}

// The start event of a map entry: auto-start events stay off, the start event runs without conditions; one
// whose runs are used up does not run and stays pending. The map-music bytes are set either way.
TEST_F(RunnerTest, TheStartEventOfAMapEntry) {
  EventBlockWriter w;
  w.Event(1, 1).Cond(1).CmdN(kHold, {1, 1});
  w.Event(2, 1).CmdN(kHold, {1, 2});
  MapMusicBytes[0] = MapMusicBytes[1] = 0;
  Load(w);
  MapState.startEvent = 2;
  SelectStartEvent();
  EXPECT_EQ(MapMusicBytes[0], 1);
  EXPECT_EQ(MapMusicBytes[1], 1);
  EXPECT_EQ(EventRunner.pendingStartIndex, 1);
  Frames(3);
  EXPECT_EQ(Log(), "0:2@0");
  EXPECT_EQ(EventRunner.pendingStartIndex, -1);

  Reset();
  Load(w);
  EventTable.events[1].runs = 1;
  MapState.startEvent = 2;
  SelectStartEvent();
  Frames(2);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(EventRunner.pendingStartIndex, 1);

  // Without a start event the auto-start event runs; the bytes are set all the same.
  Reset();
  MapMusicBytes[0] = 0;
  Load(w);
  MapState.startEvent = -1;
  SelectStartEvent();
  EXPECT_EQ(MapMusicBytes[0], 1);
  Frames(2);
  EXPECT_EQ(Log(), "0:1@0");
}

// A talk or scene command in a slot keeps EventRunner.inputLock at 10; the field loop counts it down.
TEST_F(RunnerTest, TalkAndSceneCommandsKeepTheInputLock) {
  for (int32_t opcode : {7, 8, 22, 401, 406, 411, 416, 451, 456, 481, 483}) {
    Reset();
    SpyOn(opcode);
    EventBlockWriter w;
    w.Event(1, 1).Cond(1).CmdN(opcode, {2, 1});
    Load(w);
    Frames(1);
    EXPECT_EQ(EventRunner.inputLock, 10) << opcode;
    EventRunner.inputLock = 3;
    Frames(1);
    EXPECT_EQ(EventRunner.inputLock, 10) << opcode << ": still held in its second frame";
    EventRunner.inputLock = 3;
    Frames(1);
    EXPECT_EQ(EventRunner.inputLock, 3) << opcode << ": gone";
  }
  for (int32_t opcode : {6, 21, 308, 358, 400, 407, 417, 457, 480, 484}) {
    Reset();
    SpyOn(opcode);
    EventBlockWriter w;
    w.Event(1, 1).Cond(1).CmdN(opcode, {2, 1});
    Load(w);
    Frames(1);
    EXPECT_EQ(EventRunner.inputLock, 0) << opcode;
  }
}

// Numbers no event has, and calls that never stop, are fatal errors with the game's words.
TEST_F(RunnerTest, BrokenScriptDataIsFatal) {
  const struct {
    const char* name;
    EventBlockWriter block;
    int32_t startEvent;
    bool calls;
    int32_t call;
    const char* box;
  } cases[] = {
      {"a call of no event", EventBlockWriter().Event(1, 1).CmdN(kHold), -1, true, 2,
       "Call_Event : WrongEvent Num"},
      {"a call with no events", EventBlockWriter(), -1, true, 0, "Call_Event : WrongEvent Num"},
      {"a CALL of no event", EventBlockWriter().Event(1, 1).CmdN(EventOp::CALL, {9}), -1, true, 1,
       "Call_Event : WrongEvent Num"},
      {"an event that calls itself before it stops", EventBlockWriter().Event(1, 1).CmdN(EventOp::CALL, {1}), -1,
       true, 1, "Call_Event : Call Loop"},
      {"two events that call each other",
       EventBlockWriter().Event(1, 1).CmdN(EventOp::CALL, {2}).Event(2, 1).CmdN(EventOp::CALL, {1}), -1, true, 1,
       "Call_Event : Call Loop"},
      {"a start event no event has", EventBlockWriter().Event(1, 1).CmdN(kHold), 3, false, 0,
       "Wrong Start Event Num"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> trace = vyktest::TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      Load(c.block);
      MapState.startEvent = c.startEvent;
      SelectStartEvent();
      if (c.calls) Call_Event(c.call);
    });
    int box = vyktest::FindLine(trace, "msgbox ");
    ASSERT_GE(box, 0) << c.name;
    EXPECT_NE(trace[box].find(c.box), std::string::npos) << c.name << ": " << trace[box];
  }
  // An event that calls another in a chain of 200 calls is no loop.
  EventBlockWriter chain;
  for (int32_t n = 0; n < 200; ++n) {
    chain.Event(n, 1);
    if (n < 199) chain.CmdN(EventOp::CALL, {n + 1});
    chain.CmdN(kHold, {1, n});
  }
  Load(chain);
  Call_Event(0);
  EXPECT_EQ(CommandSlotTable.occupied, 1) << "only the last event issued before every caller stopped";
}

}  // namespace
