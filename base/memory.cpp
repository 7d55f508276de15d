#include "base/memory.h"

#include <cstdlib>
#include <cstring>

#include "base/program.h"
#include "platform/dialog.h"
#include "platform/system.h"

MemBlock WorkBlock;
uint8_t* PackedBuffer = nullptr;
uint8_t* FileBuffer = nullptr;

void InitMemBlock(MemBlock* block) {
  block->held = 0;
  block->handle = nullptr;
  block->pointer = nullptr;
}

uint32_t RoundBlockSize(uint32_t size) { return (size + 15u) & ~15u; }

void OutOfMemory() {
  plat::MessageBox("メモリが足りません。", "ラノヴァを終了します。", plat::BoxButtons::Ok, plat::BoxIcon::None,
                   plat::BoxOwner::None);
  QuitProgramWithError();
}

uint8_t* AllocMemBlock(MemBlock* block, uint32_t size) {
  FreeMemBlock(block);
  uint32_t rounded = RoundBlockSize(size);
  if (rounded < size) OutOfMemory();  // the rounding wrapped
  void* p = std::calloc(rounded ? rounded : 16, 1);
  if (!p) OutOfMemory();
  block->handle = p;
  block->pointer = static_cast<uint8_t*>(p);
  block->held = 1;
  return block->pointer;
}

void FreeMemBlock(MemBlock* block) {
  if (!block->held) return;
  std::free(block->handle);
  InitMemBlock(block);
}

void ReleaseMemBlock(MemBlock* block) { FreeMemBlock(block); }

namespace {

// The block of size bytes rounded up (a block of 0 bytes has 16), its rounded size in *roundedOut.
void* HeapBlock(uint32_t size, bool cleared, uint32_t* roundedOut) {
  uint32_t rounded = RoundBlockSize(size);
  if (rounded < size) OutOfMemory();
  if (rounded == 0) rounded = 16;
  *roundedOut = rounded;
  void* p = cleared ? std::calloc(rounded, 1) : std::malloc(rounded);
  if (!p) OutOfMemory();
  // A block is written soon after (a picture, a sprite's pixels, a grid): where the heap grew for it, its fresh
  // pages come in by one call instead of one page fault each (with the heap's growth ahead of it, for the next
  // blocks). A block taken from what the heap already holds finds its pages in memory; only a block with a map
  // of its own is fresh whole.
  plat::MapHeapGrowth();
  if (rounded >= plat::kOwnMapBytes) plat::MapPagesNow(p, rounded);
  return p;
}

}  // namespace

void* MemAlloc(uint32_t size) {
  uint32_t rounded = 0;
  return HeapBlock(size, true, &rounded);
}

void* MemAllocUncleared(uint32_t size) {
  uint32_t rounded = 0;
  uint8_t* p = static_cast<uint8_t*>(HeapBlock(size, false, &rounded));
  // The rounding's bytes behind the caller's are cleared all the same.
  std::memset(p + size, 0, rounded - size);
  return p;
}

void MemFree(void* pointer, uint32_t) {
  if (pointer) std::free(pointer);
}

void AllocWorkBlock() {
  uint8_t* p = AllocMemBlock(&WorkBlock, kWorkBlockSize);
  PackedBuffer = p;
  FileBuffer = p + kWorkHalfSize;
}
