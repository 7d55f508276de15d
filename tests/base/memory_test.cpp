#include "base/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/system.h"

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

// Blocks on both sides of the size whose pages are mapped at once: each zero-filled, also when it takes the
// memory of a freed block that was written all over.
TEST(MemBlockTest, LargeBlocksAreZeroFilledAsSmallOnesAre) {
  for (uint32_t size : {65535u, 65536u, 614400u}) {
    auto* dirty = static_cast<uint8_t*>(MemAlloc(size));
    std::memset(dirty, 0xA5, size);
    MemFree(dirty, size);
    auto* p = static_cast<uint8_t*>(MemAlloc(size));
    std::vector<uint8_t> zeros(size);
    EXPECT_EQ(std::memcmp(p, zeros.data(), size), 0) << size;
    MemFree(p, size);
  }
}

// A block the caller fills: the rounding's bytes behind its size are cleared, also when it takes the memory of
// a freed block that was written all over (a size of 0 gives 16 cleared bytes).
TEST(MemBlockTest, UnclearedBlocksClearTheirRounding) {
  for (uint32_t size : {0u, 1u, 17u, 32u, 65535u}) {
    const uint32_t rounded = size ? RoundBlockSize(size) : 16;
    auto* dirty = static_cast<uint8_t*>(MemAlloc(rounded));
    std::memset(dirty, 0xA5, rounded);
    MemFree(dirty, rounded);
    auto* p = static_cast<uint8_t*>(MemAllocUncleared(size));
    ASSERT_NE(p, nullptr);
    for (uint32_t i = size; i < rounded; ++i) EXPECT_EQ(p[i], 0) << size << ": " << i;
    MemFree(p, size);
  }
}

// Mapping pages leaves what is written where it was, for ranges that start and end inside pages or hold none
// whole, and for the heap's growth (the vector's own block among it); a null range is ignored.
TEST(MemBlockTest, MappingPagesKeepsTheContents) {
  std::vector<uint8_t> bytes(5 * 4096 + 100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> before = bytes;
  struct Range {
    size_t from, length;
  } ranges[] = {{0, bytes.size()}, {1, 4096}, {100, 10}, {3, 3 * 4096 + 5}, {0, 0}};
  for (const Range& r : ranges) {
    plat::MapPagesNow(bytes.data() + r.from, r.length);
    EXPECT_EQ(bytes, before) << r.from << " " << r.length;
  }
  plat::MapPagesNow(nullptr, 8192);
  plat::MapHeapGrowth();
  std::vector<uint8_t> grown(3 * 1024 * 1024, 0x5A);
  plat::MapHeapGrowth();
  EXPECT_EQ(bytes, before);
  EXPECT_EQ(std::count(grown.begin(), grown.end(), 0x5A), static_cast<long>(grown.size()));
}

// A reserved heap serves the blocks taken after it without growing again (so without fresh pages), and each
// block still comes cleared.
TEST(MemBlockTest, AReservedHeapServesLaterBlocksWithoutGrowing) {
  if (!plat::HeapReservable()) GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
  plat::ReserveHeap(size_t{4} << 20);
  const void* end = sbrk(0);
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < 2000; ++i) {
    auto* p = static_cast<uint8_t*>(MemAlloc(1000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p, p + 1000, 0), 1000) << i;
    std::memset(p, 0xA5, 1000);
    blocks.push_back(p);
  }
  EXPECT_EQ(sbrk(0), end);
  for (uint8_t* p : blocks) MemFree(p, 1000);
}

}  // namespace
