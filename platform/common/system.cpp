// The system service: start-up of the platform layer (installing a backend), the clock and sleeping (the
// backend's), and leaving the process.
#include "platform/system.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/display.h"

namespace plat {
namespace {

constexpr uintptr_t kPage = 4096;

std::unique_ptr<detail::Backend> g_backend;

}  // namespace

namespace detail {

Backend& Current() {
  if (!g_backend) StartupWith(kFallbackBackend);
  return *g_backend;
}
bool Installed() { return g_backend != nullptr; }

}  // namespace detail

namespace {

void Install(BackendKind kind, bool mayFallBack) {
  if (g_backend) detail::CloseAudioAtExit();  // a fresh platform has no timers and no sound device
  detail::ReopenTrace();
  detail::ResetWindowState();
  detail::ResetInputState();
  if (g_backend) CloseDisplay();
  g_backend.reset();
  g_backend = detail::MakeBackend(kind, mayFallBack);
}

// Memory the program frees stays with it for the next load: large blocks come from the heap, not from maps of
// their own, and the heap is not given back. A block mapped again is cleared by the kernel one page fault at a
// time, which costs more than the loading itself (a zone's first frame touches about 700 pages).
void KeepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMapBytes));
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// Reads a byte of each page in [from, to) (page-aligned). The bytes read may lie in a sanitizer's guard zones
// around a block: this read is not one of the program's own.
__attribute__((no_sanitize("address"))) void ReadEachPage(uintptr_t from, uintptr_t to) {
  for (uintptr_t page = from; page < to; page += kPage) (void)*reinterpret_cast<const volatile uint8_t*>(page);
}

}  // namespace

void StartupWith(BackendKind kind) { Install(kind, true); }

// The program's zero-initialised tables (about 2 MB) and its code are left to come in as they are first used.
// Measured both ways on the demo's scenes (headless, 36 runs of each): mapping the tables and reading the code
// in at the start spared a first frame at most 0.13 ms on this virtual machine (the town's 1.63 ms to 1.50 ms,
// a battle's set-up 0.66 to 0.61, the shop's 0.48 to 0.44), where a page fault costs several times what it does
// on an ordinary desktop, and held 1-2 MB more from the start: it does not pay.
void Startup() {
  KeepFreedMemory();
  MapHeapGrowth();  // from here on
  Install(detail::BackendAskedFor(), false);
  g_backend->ProgramStarted();
}

void MapPagesNow(void* p, size_t bytes) {
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
  if (!p || to <= from) return;
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  // Under a hypervisor that keeps shadow page tables the first access from the program to each page still
  // stops the processor for the hypervisor (several microseconds a page), whatever the kernel has mapped: one
  // read a page takes that here, once. A read changes nothing, whatever another thread writes there meanwhile.
  ReadEachPage(from, to);
}

// A sanitizer's own allocator keeps no heap of ours to grow.
bool HeapReservable() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#endif
#endif
  return true;
}

void ReserveHeap(size_t bytes) {
  if (!HeapReservable()) return;
  KeepFreedMemory();
  void* block = std::malloc(bytes);
  // The block is used only for its pages: the empty statement that takes it keeps the compiler from leaving
  // the allocation out.
  asm volatile("" : : "r"(block) : "memory");
  MapHeapGrowth();
  std::free(block);
}

void MapHeapGrowth() {
  static std::mutex lock;
  static uintptr_t mapped = 0;  // the heap's end as the last call left it
  std::lock_guard<std::mutex> guard(lock);
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
  if (end == static_cast<uintptr_t>(-1)) return;
  if (mapped != 0 && end > mapped) MapPagesNow(reinterpret_cast<void*>(mapped), end - mapped);
  mapped = end;
}

BackendKind CurrentBackend() { return detail::Current().Kind(); }

uint32_t Millis() { return detail::Current().Millis(); }
void Sleep(uint32_t ms) { detail::Current().Sleep(ms); }
int64_t WallSeconds() { return detail::Current().WallSeconds(); }
int64_t detail::Backend::WallSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
LocalTime LocalNow() {
  const std::time_t now = static_cast<std::time_t>(WallSeconds());
  std::tm t{};
  if (!localtime_r(&now, &t)) return {1970, 1, 1, 0, 0, 0};
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

void ExitProcess(int code) {
  // No timer thread or audio callback may outlive the statics they use.
  detail::CloseAudioAtExit();
  Trace("exit %d", code);
  detail::RunExitHooks();
  std::exit(code);
}

void ParkThread() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace plat
