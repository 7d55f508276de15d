#include "base/memory.h"

#include <gtest/gtest.h>

namespace {

TEST(MemBlockTest, SizesRoundUpToSixteen) {
  struct Case {
    uint32_t asked, got;
  } cases[] = {{1, 16}, {16, 16}, {17, 32}, {25600, 25600}, {2400000, 2400000}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundBlockSize(c.asked), c.got) << c.asked;
}

TEST(MemBlockTest, AllocatingAgainFreesTheOldBlockFirst) {
  MemBlock block;
  uint8_t* first = AllocMemBlock(&block, 100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(block.held, 1u);
  first[111] = 7;  // the rounded size is usable
  uint8_t* second = AllocMemBlock(&block, 40);
  EXPECT_EQ(block.pointer, second);
  EXPECT_EQ(block.held, 1u);
  EXPECT_EQ(second[39], 0);  // fresh blocks are zero-filled
  FreeMemBlock(&block);
  EXPECT_EQ(block.held, 0u);
  EXPECT_EQ(block.pointer, nullptr);
  FreeMemBlock(&block);  // not held: nothing happens
  EXPECT_EQ(block.held, 0u);
}

TEST(MemBlockTest, WorkBlockHalves) {
  AllocWorkBlock();
  ASSERT_TRUE(WorkBlock.held);
  EXPECT_EQ(PackedBuffer, WorkBlock.pointer);
  EXPECT_EQ(FileBuffer, WorkBlock.pointer + kWorkHalfSize);
  PackedBuffer[kWorkHalfSize - 1] = 1;
  FileBuffer[kWorkHalfSize - 1] = 2;
  FreeMemBlock(&WorkBlock);
}

TEST(MemBlockTest, MemAllocRoundsAndFreeIgnoresNull) {
  uint8_t* p = static_cast<uint8_t*>(MemAlloc(17));
  ASSERT_NE(p, nullptr);
  p[31] = 1;  // 32 bytes are there
  MemFree(p, 17);
  MemFree(nullptr, 0);
}

}  // namespace
