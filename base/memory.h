// Memory blocks, the ordinary heap, and the work block through which archive entries and files load.
#pragma once
#include <cstddef>
#include <cstdint>

struct MemBlock;
void InitMemBlock(MemBlock* block);
void ReleaseMemBlock(MemBlock* block);

// A held block stays allocated until it is freed or the holder is destroyed.
struct MemBlock {
  uint32_t held = 0;
  void* handle = nullptr;
  uint8_t* pointer = nullptr;

  MemBlock() { InitMemBlock(this); }
  ~MemBlock() { ReleaseMemBlock(this); }
  MemBlock(const MemBlock&) = delete;
  MemBlock& operator=(const MemBlock&) = delete;
};

// Frees a block already held, then allocates size rounded up to 16 bytes (zero-filled). Out of memory ends
// the program with its notice.
uint8_t* AllocMemBlock(MemBlock* block, uint32_t size);
void FreeMemBlock(MemBlock* block);
// The size of what AllocMemBlock allocates for a request.
uint32_t RoundBlockSize(uint32_t size);

void* MemAlloc(uint32_t size);
// MemAlloc for a block whose size bytes the caller writes at once (a copy, a whole picture): they are not
// cleared first; the rounding's bytes behind them are.
void* MemAllocUncleared(uint32_t size);
void MemFree(void* pointer, uint32_t size);

inline constexpr uint32_t kWorkBlockSize = 2400000;
inline constexpr uint32_t kWorkHalfSize = 1200000;
extern MemBlock WorkBlock;
// First half: an archive entry as stored, or a whole file parsed in place.
extern uint8_t* PackedBuffer;
// Second half: the unpacked bytes of the last loaded archive entry.
extern uint8_t* FileBuffer;
void AllocWorkBlock();

// The out-of-memory exit shared by every allocator.
[[noreturn]] void OutOfMemory();
