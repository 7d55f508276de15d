// The program's view of the operating system: start-up of the platform layer, paths, the millisecond clock,
// sleeping, the trace of observable events, and leaving the process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

enum class BackendKind { Headless, Sdl };

// Installs the backend named by VYKRAN_PLATFORM ("headless" or "sdl"; by default sdl when a display is present).
// Without a display and without VYKRAN_PLATFORM, or when the SDL window system cannot be opened, the process
// ends with status 1 and one line on stderr. The first call of every program that uses the layer.
void Startup();
// Installs the given backend (tests call this for a fresh headless platform).
void StartupWith(BackendKind kind);
BackendKind CurrentBackend();

// Full path of the program file. With VYKRAN_HOME set, a program file inside that folder.
std::string ProgramPath();
// Full path of the running program file itself, whatever VYKRAN_HOME says.
std::string ExecutablePath();
char PathSeparator();
std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& folder);

// Milliseconds since an arbitrary start; wraps like a 32-bit counter. Virtual in the headless backend.
uint32_t Millis();
// Sleeps; in the headless backend the virtual clock jumps at once.
void Sleep(uint32_t ms);
// A periodic timer: calls fn(arg) every periodMs milliseconds, on a thread of its own in the sdl backend; in
// the headless backend on the thread whose sleep carries the virtual clock past each period, so that tests
// step it exactly. Returns 0 when no timer can be had.
uint32_t StartPeriodicTimer(uint32_t periodMs, void (*fn)(void*), void* arg);
// Stops a timer; once it returns the callback is not running and never runs again. False for an unknown id.
bool StopPeriodicTimer(uint32_t id);
// Seconds since the epoch (the random seed).
int64_t WallSeconds();
// The local date and time of WallSeconds (the TZ setting applies): the year in full, month 1..12, day 1..31.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime LocalNow();

// One line of the trace (VYKRAN_TRACE names the file; headless tests read it back). Text is UTF-8.
void Trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool TraceEnabled();

// Brings the pages wholly inside [p, p + bytes) into memory by one call, writable, and reads a byte of each, so
// that the first writes to fresh memory take no page fault each (a fault costs more than clearing its page, and
// under a hypervisor the first access to a page costs several microseconds more). The contents stay as they
// are; a hint only: nothing happens where the system cannot.
void MapPagesNow(void* p, size_t bytes);
// A block of at least this many bytes has a map of its own (Startup); smaller ones come from the heap.
inline constexpr size_t kOwnMapBytes = size_t{32} << 20;
// The same for the pages the heap has grown by since the last call: the heap keeps what it grows by (Startup),
// so each of its pages is fresh once, and the blocks later taken from it find their pages in memory.
void MapHeapGrowth();
// Grows the heap by bytes now and maps its pages (MapHeapGrowth): blocks taken later from those bytes find their
// pages in memory, whichever frame takes them. Nothing where the heap is not ours (HeapReservable).
void ReserveHeap(size_t bytes);
// False under a sanitizer, whose allocator keeps a heap of its own.
bool HeapReservable();

// Ends the process with the code, running static destructors.
[[noreturn]] void ExitProcess(int code);

}  // namespace plat

namespace plat {
// Blocks the calling thread until the process ends (a second thread reaching the exit waits for the first).
[[noreturn]] void ParkThread();
}  // namespace plat
