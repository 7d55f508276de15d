// The event command table once the program has started: the menus' commands are in it beside the events' own.
#include "event/commands.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_swap.h"

namespace {

TEST(EventCommandTable, EveryRowHasAHandlerOrARunnerStepOnceTheProgramStarted) {
  ResetEventOpcodes();
  int32_t rows = 0;
  for (int32_t opcode = 0; opcode < kEventOpcodeCount; ++opcode) {
    const EventOpcode* row = FindEventOpcode(opcode);
    if (!row) continue;
    ++rows;
    // Comparing the two null checks with NE demands exactly one of the pair: a row with both set,
    // or with neither, fails.
    EXPECT_NE(row->handler == nullptr, row->runnerStep == nullptr) << row->name;
    EXPECT_EQ(RunnerOpcode(opcode), row->runnerStep != nullptr) << row->name;
  }
  // Opcodes without a row are skipped above, so only this count notices a row that was lost or
  // added.
  EXPECT_EQ(rows, 121);
}

TEST(EventCommandTable, TheShopsAndInnsHandlersStayWhenTheTableIsPutBack) {
  const CommandHandler openShop = FindEventOpcode(EventOp::OpenShop)->handler;
  ASSERT_NE(openShop, nullptr);
  vyktest::ScopedSwap table(EventOpcodes);
  (*table)[EventOp::OpenShop].handler = nullptr;
  (*table)[EventOp::RunInn].handler = nullptr;
  // Both handlers were cleared just before, so what is found afterwards can only have come from
  // this call.
  ResetEventOpcodes();
  EXPECT_EQ(FindEventOpcode(EventOp::OpenShop)->handler, openShop);
  EXPECT_NE(FindEventOpcode(EventOp::RunInn)->handler, nullptr);
}

TEST(EventCommandTable, OnlyAMenuRowTakesARegisteredHandler) {
  const CommandHandler openShop = FindEventOpcode(EventOp::OpenShop)->handler;
  // One row with a handler of its own, one with none, an opcode without a row, and the two values
  // just outside 0 to kEventOpcodeCount - 1.
  for (int32_t opcode : {int32_t{EventOp::FLAGSET}, int32_t{EventOp::CALL}, 276, -1, kEventOpcodeCount}) {
    EXPECT_FALSE(RegisterEventCommand(opcode, openShop)) << opcode;
  }
  EXPECT_EQ(FindEventOpcode(EventOp::FLAGSET)->handler, &RunFlagSet);
  EXPECT_EQ(FindEventOpcode(EventOp::CALL)->handler, nullptr);
  EXPECT_EQ(FindEventOpcode(276), nullptr);
}

}  // namespace
