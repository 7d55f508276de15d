// Files named relative to the program folder, raw files, scrambled I/O and the retry screen.
//
// Every game file opens through this layer and the platform's open files: read (an existing regular file), create
// for writing (truncating) and read-write (created when missing). A copy is written beside its target and renamed
// over it, so a failed copy leaves the target whole.
//
// Names come from data files, so names that would leave the program folder are refused like files that cannot be
// opened: a program-relative name (the FileHandle family) may not be absolute, carry a drive letter or have a ".."
// part; a raw name (relative to the current directory, the program folder) may name a drive of the drive table
// ("q:\vyk_win.cd1", the disc) but not an absolute path or a ".." part; a name used unchanged may not have a ".."
// part.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- byte scrambling ----

// The scrambling constant, shared by every reader and writer of scrambled data (the game and tools/writers).
inline constexpr uint8_t kScrambleKey = 0xA7;
// A byte as stored: the complement of (b + key).
constexpr uint8_t ScrambleByte(uint8_t b) { return static_cast<uint8_t>(~static_cast<uint8_t>(b + kScrambleKey)); }
// A stored byte as read: (complement of s) - key.
constexpr uint8_t UnscrambleByte(uint8_t s) {
  return static_cast<uint8_t>(static_cast<uint8_t>(~s) - kScrambleKey);
}

// ---- files named relative to the program folder ----

inline constexpr int32_t kNoHandle = -1;
// The longest path the file layer builds (program folder, separator and name, with the NUL).
inline constexpr size_t kMaxFilePath = 4096;

struct FileHandle {
  int32_t handle = kNoHandle;
  // 1: the name is taken relative to ProgramFolder; 0: the name is used unchanged.
  uint32_t programRelative = 1;
  // The name it was opened with (cut to fit), for the errors that name the file.
  char name[80] = {};
};

// "%s\%s" of ProgramFolder and the name when program-relative, else the name unchanged. False (and an empty
// path) when a program-relative name would leave the program folder, or the path does not fit.
bool BuildFilePath(const FileHandle* file, char* out, size_t outSize, const char* name);
bool OpenFileHandle(FileHandle* file, const char* name);
// As OpenFileHandle, with the retry screen after each failure; false when the player gives up.
bool OpenFileRetrying(FileHandle* file, const char* name);
// Reads count bytes (0: the whole file) into a buffer of capacity bytes; returns the count read, 0 when the
// read fails. A read larger than the capacity is the fatal error naming the file.
uint32_t ReadFileData(FileHandle* file, void* buffer, uint32_t count, uint32_t capacity);
uint32_t GetFileLength(const FileHandle* file);
// origin: 0 begin, 1 current, 2 end. True unless the move fails.
bool SeekFileHandle(FileHandle* file, int32_t offset, int origin);
void CloseFileHandle(FileHandle* file);
bool ProgramFileExists(const char* name, uint32_t programRelative);
// Both names relative to the program folder; the copy replaces the target. True on success.
bool CopyProgramFile(const char* from, const char* to);

// ---- raw files (names relative to the current directory, the program folder) ----

// Each opens or shows the retry screen until it can; a right click there ends the program.
int32_t OpenForRead(const char* name);
int32_t CreateForWrite(const char* name);  // truncates
int32_t OpenReadWrite(const char* name);   // creates when missing
// A new file beside the name, named after it with a unique ending (plat::CreateUniqueFile: never an existing
// file, never through a link); its name goes to created (size bytes).
int32_t CreateUniqueForWrite(const char* name, char* created, size_t size);
// True when the file can be opened for reading.
bool FileExists(const char* path);
void CloseFile(int32_t handle);
// Read or write size x count bytes; true when the system call succeeded.
bool ReadFromFile(void* buffer, uint32_t size, uint32_t count, int32_t handle);
bool WriteToFile(const void* buffer, uint32_t size, uint32_t count, int32_t handle);
// origin: 0 begin, 1 current, 2 end. The new position, or -1 when the move fails.
int32_t SeekFile(int32_t handle, int32_t offset, int origin);

// Reads size x count bytes and stores them unscrambled. After a short read only the bytes read are
// unscrambled and the rest of the buffer is cleared; false unless every byte was read.
bool ReadScrambled(void* buffer, uint32_t size, uint32_t count, int32_t handle);
// Scrambles size x count bytes of the buffer (which is left as it was) and writes them; false unless every
// byte was written.
bool WriteScrambled(const void* buffer, uint32_t size, uint32_t count, int32_t handle);
void UnscrambleCopy(void* destination, const void* source, uint32_t count);

// The running sum of one file being written: from StartWriteSum on, every byte that WriteToFile and
// WriteScrambled put into that handle is added, as stored, into an 8-bit sum (a saved game's trailer is taken
// while its file is written). StopWriteSum answers the sum and the count of bytes it covers, and stops it.
void StartWriteSum(int32_t handle);
uint8_t StopWriteSum(uint64_t* bytes);
// The size up to which the scrambled routines stage their bytes in a local buffer (above it, on the heap).
inline constexpr uint32_t kScrambleLocalSize = 1024;
// How many scrambled transfers staged their bytes on the heap (a counter for tests).
extern uint32_t ScrambleHeapStagings;

// The library file (a loose pack of named members, "objs\Enemy.Enc"): u32 count, then count entries of a
// 16-byte name and a u32 offset from the start of the file. Returns the file positioned at the member's data;
// a missing member shows the retry screen (a right click ends the program).
int32_t OpenLibraryMember(const char* library, const char* member);
inline constexpr uint32_t kLibraryNameSize = 16;
inline constexpr uint32_t kLibraryEntrySize = 20;

// ---- the retry screen ----

// 1 while the retry screen is up.
extern uint8_t RetryScreenActive;
// The widest notice line in bytes (8 pixels each): longer lines are cut to it.
inline constexpr size_t kRetryLineMax = 80;
// The second line of a notice of a file that cannot be opened.
inline constexpr const char* kRetryOpenFailedLine = "ファイルのオープンに失敗しました";
// The last line of every notice of a file that cannot be opened.
inline constexpr const char* kRetryClickLine = "リトライは左クリック、終了する場合は右クリックしてください";
// The retry screen itself is the program's (base/program.h: RetryScreen).
// The notice's x for a line of len bytes: centred at 8 pixels per byte.
inline int RetryLineX(size_t len) { return 320 - 4 * static_cast<int>(len); }
// The mark that stands for the folders a notice line left out: "…" (two bytes).
inline constexpr const char kRetryCutMark[] = "…";
// Copies a notice line, cut to kRetryLineMax bytes (or what the buffer holds) without splitting a double-byte
// character. A line that names a path in brackets ("ファイル[folder\name]の") keeps the file's name and the
// text after the bracket whole: the folder part gives way from its start, and the cut mark stands where it was
// cut ("ファイル[…r\name]の"). A line without such a path, or whose name alone is too long, keeps its start.
void FitRetryLine(char* out, size_t outSize, const char* text);
