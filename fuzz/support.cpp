// What the fuzzed readers need from the rest of the game: the heap.
#include <cstdlib>

#include "base/memory.h"

void* MemAlloc(uint32_t size) {
  void* p = std::calloc(size ? size : 1, 1);
  if (!p) std::abort();
  return p;
}

void MemFree(void* pointer, uint32_t) { std::free(pointer); }
