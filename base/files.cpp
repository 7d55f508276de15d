#include "base/files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/bytereader.h"
#include "base/errors.h"
#include "base/memory.h"
#include "base/program.h"
#include "base/sjis.h"
#include "platform/files.h"
#include "platform/system.h"

uint8_t RetryScreenActive = 0;
uint32_t ScrambleHeapStagings = 0;

namespace {

// The handle whose written bytes are summed (kNoHandle: none), the sum and the count.
int32_t g_sumHandle = kNoHandle;
uint8_t g_sum = 0;
uint64_t g_sumBytes = 0;

void AddToWriteSum(int32_t handle, const void* bytes, uint32_t n) {
  if (handle != g_sumHandle || handle == kNoHandle) return;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  uint32_t sum = g_sum;
  for (uint32_t i = 0; i < n; ++i) sum += b[i];
  g_sum = static_cast<uint8_t>(sum);
  g_sumBytes += n;
}

constexpr const char* kNameLine = "ファイル[%s]の";
constexpr const char* kReadOpenFailed = "読み込みオープンに失敗しました";
constexpr const char* kWriteOpenFailed = "書き込みオープンに失敗しました";
constexpr const char* kReadWriteOpenFailed = "読み書きオープンに失敗しました";
constexpr const char* kLibraryFailed = "ライブラリファイルのオープンに失敗しました";

void CopyName(char (&out)[80], const char* name) { FitRetryLine(out, sizeof out, name ? name : ""); }

// The retry screen for a file that cannot be opened: the name, what failed, and how to answer.
bool RetryOpen(const char* name, const char* failure) {
  char line[kMaxFilePath + 32];  // the whole name: the line's fitting keeps the name's end
  std::snprintf(line, sizeof line, kNameLine, name ? name : "");
  return RetryScreen(line, failure, "", kRetryClickLine);
}

// Names of the raw family are taken from the program folder (the current directory) or from a drive of the
// drive table ("q:\..."); an absolute name or one with a ".." part is refused like a missing file.
bool RawNameAllowed(const char* name) {
  if (!name || !*name) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  return !plat::NameHasParentPart(name);
}

int32_t OpenRaw(const char* name, plat::FileMode mode) {
  if (!RawNameAllowed(name)) return kNoHandle;
  return plat::OpenFile(name, mode);
}

// Opens or shows the retry screen until the file opens; a right click ends the program.
int32_t OpenRawRetrying(const char* name, plat::FileMode mode, const char* failure) {
  for (;;) {
    int32_t handle = OpenRaw(name, mode);
    if (handle != kNoHandle) return handle;
    if (!RetryOpen(name, failure)) QuitProgramWithError();
  }
}

bool TransferSize(uint32_t size, uint32_t count, uint32_t* total) {
  uint64_t bytes = static_cast<uint64_t>(size) * count;
  if (bytes > 0x7FFFFFFFu) return false;
  *total = static_cast<uint32_t>(bytes);
  return true;
}

// The staging buffer of the scrambled routines: the local buffer up to kScrambleLocalSize bytes, else one
// from the heap (FreeStaging gives it back).
uint8_t* StagingBuffer(uint8_t* local, uint32_t size) {
  if (size <= kScrambleLocalSize) return local;
  ++ScrambleHeapStagings;
  return static_cast<uint8_t*>(MemAlloc(size));
}

void FreeStaging(uint8_t* stage, uint8_t* local, uint32_t size) {
  if (stage != local) MemFree(stage, size);
}

// Compares a directory name (16 bytes, not always NUL-terminated) with a member name, ignoring ASCII case.
bool MemberNameMatches(const char* entry, const char* member) {
  for (uint32_t i = 0; i < kLibraryNameSize; ++i) {
    unsigned char a = static_cast<unsigned char>(entry[i]), b = static_cast<unsigned char>(member[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    if (a != b) return false;
    if (a == 0) return true;
  }
  return member[kLibraryNameSize] == 0;
}

// Looks the member up in the open library; the offset of its data, or false when it is not there (or its
// offset lies past the end of the file).
bool FindMember(int32_t handle, const char* member, uint32_t* offset) {
  uint8_t count[4];
  uint32_t got = 0;
  if (!plat::ReadFile(handle, count, 4, &got) || got != 4) return false;
  int64_t length = plat::FileSize(handle);
  const uint32_t n = ByteReader(count, sizeof count).U32();
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t entry[kLibraryEntrySize];
    if (!plat::ReadFile(handle, entry, kLibraryEntrySize, &got) || got != kLibraryEntrySize) return false;
    ByteReader r(entry, sizeof entry);
    const char* name = reinterpret_cast<const char*>(r.Take(kLibraryNameSize));
    if (MemberNameMatches(name, member)) {
      *offset = r.U32();
      return *offset <= length;
    }
  }
  return false;
}

}  // namespace

// ---- files named relative to the program folder ----

bool BuildFilePath(const FileHandle* file, char* out, size_t outSize, const char* name) {
  if (!out || outSize == 0) return false;
  out[0] = 0;
  if (!name || !*name) return false;
  int n;
  if (file->programRelative) {
    if (plat::NameLeavesFolder(name)) return false;
    n = std::snprintf(out, outSize, "%s\\%s", ProgramFolder.c_str(), name);
  } else {
    if (plat::NameHasParentPart(name)) return false;
    n = std::snprintf(out, outSize, "%s", name);
  }
  if (n < 0 || static_cast<size_t>(n) >= outSize) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool OpenFileHandle(FileHandle* file, const char* name) {
  CloseFileHandle(file);
  CopyName(file->name, name);
  char path[kMaxFilePath];
  if (!BuildFilePath(file, path, sizeof path, name)) return false;
  file->handle = plat::OpenFile(path, plat::FileMode::Read);
  return file->handle != kNoHandle;
}

bool OpenFileRetrying(FileHandle* file, const char* name) {
  for (;;) {
    if (OpenFileHandle(file, name)) return true;
    if (!RetryOpen(name, kRetryOpenFailedLine)) return false;
  }
}

uint32_t ReadFileData(FileHandle* file, void* buffer, uint32_t count, uint32_t capacity) {
  if (file->handle == kNoHandle) return 0;
  uint32_t want = count;
  if (count == 0) {
    int64_t length = plat::FileSize(file->handle);
    if (length < 0) return 0;
    if (length > capacity) {
      char text[200];
      std::snprintf(text, sizeof text, "ReadFileData : File Too Large [%s] %lld > %u", file->name,
                    static_cast<long long>(length), capacity);
      FatalError(text);
    }
    want = static_cast<uint32_t>(length);
  } else if (count > capacity) {
    char text[200];
    std::snprintf(text, sizeof text, "ReadFileData : Buffer Too Small [%s] %u > %u", file->name, count, capacity);
    FatalError(text);
  }
  if (want == 0) return 0;
  uint32_t got = 0;
  if (!plat::ReadFile(file->handle, buffer, want, &got)) return 0;
  return got;
}

uint32_t GetFileLength(const FileHandle* file) {
  int64_t length = plat::FileSize(file->handle);
  return length < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(length);
}

bool SeekFileHandle(FileHandle* file, int32_t offset, int origin) {
  if (origin < 0 || origin > 2) return false;
  return plat::SeekFile(file->handle, offset, static_cast<plat::SeekFrom>(origin)) >= 0;
}

void CloseFileHandle(FileHandle* file) {
  if (file->handle == kNoHandle) return;
  plat::CloseFile(file->handle);
  file->handle = kNoHandle;
}

bool ProgramFileExists(const char* name, uint32_t programRelative) {
  FileHandle probe;
  probe.programRelative = programRelative;
  bool open = OpenFileHandle(&probe, name);
  CloseFileHandle(&probe);
  return open;
}

bool CopyProgramFile(const char* from, const char* to) {
  FileHandle relative;
  char fromPath[kMaxFilePath], toPath[kMaxFilePath];
  if (!BuildFilePath(&relative, fromPath, sizeof fromPath, from)) return false;
  if (!BuildFilePath(&relative, toPath, sizeof toPath, to)) return false;
  return plat::CopyFile(fromPath, toPath);
}

// ---- raw files ----

int32_t OpenForRead(const char* name) { return OpenRawRetrying(name, plat::FileMode::Read, kReadOpenFailed); }

int32_t CreateForWrite(const char* name) {
  return OpenRawRetrying(name, plat::FileMode::CreateWrite, kWriteOpenFailed);
}

int32_t CreateUniqueForWrite(const char* name, char* created, size_t size) {
  for (;;) {
    std::string made;
    int32_t handle = RawNameAllowed(name) ? plat::CreateUniqueFile(name, &made) : kNoHandle;
    if (handle != kNoHandle && made.size() < size) {
      std::memcpy(created, made.c_str(), made.size() + 1);
      return handle;
    }
    if (handle != kNoHandle) {
      plat::CloseFile(handle);
      plat::RemoveFile(made);
    }
    if (!RetryOpen(name, kWriteOpenFailed)) QuitProgram();
  }
}

int32_t OpenReadWrite(const char* name) {
  return OpenRawRetrying(name, plat::FileMode::OpenReadWrite, kReadWriteOpenFailed);
}

bool FileExists(const char* path) {
  int32_t handle = OpenRaw(path, plat::FileMode::Read);
  if (handle == kNoHandle) return false;
  plat::CloseFile(handle);
  return true;
}

void CloseFile(int32_t handle) {
  if (handle != kNoHandle) plat::CloseFile(handle);
}

bool ReadFromFile(void* buffer, uint32_t size, uint32_t count, int32_t handle) {
  uint32_t total;
  if (!TransferSize(size, count, &total)) return false;
  return plat::ReadFile(handle, buffer, total, nullptr);
}

bool WriteToFile(const void* buffer, uint32_t size, uint32_t count, int32_t handle) {
  uint32_t total;
  if (!TransferSize(size, count, &total)) return false;
  uint32_t put = 0;
  bool ok = plat::WriteFile(handle, buffer, total, &put);
  AddToWriteSum(handle, buffer, put);
  return ok;
}

int32_t SeekFile(int32_t handle, int32_t offset, int origin) {
  if (origin < 0 || origin > 2) return -1;
  int64_t pos = plat::SeekFile(handle, offset, static_cast<plat::SeekFrom>(origin));
  return pos < 0 || pos > 0x7FFFFFFF ? -1 : static_cast<int32_t>(pos);
}

bool ReadScrambled(void* buffer, uint32_t size, uint32_t count, int32_t handle) {
  uint32_t total;
  if (!TransferSize(size, count, &total)) return false;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint8_t local[kScrambleLocalSize];
  uint8_t* stage = StagingBuffer(local, total);
  uint32_t got = 0;
  bool ok = plat::ReadFile(handle, stage, total, &got);
  for (uint32_t i = 0; i < got; ++i) out[i] = UnscrambleByte(stage[i]);
  if (got < total) std::memset(out + got, 0, total - got);
  FreeStaging(stage, local, total);
  return ok && got == total;
}

bool WriteScrambled(const void* buffer, uint32_t size, uint32_t count, int32_t handle) {
  uint32_t total;
  if (!TransferSize(size, count, &total)) return false;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  uint8_t local[kScrambleLocalSize] = {};
  uint8_t* stage = StagingBuffer(local, total);
  for (uint32_t i = 0; i < total; ++i) stage[i] = ScrambleByte(in[i]);
  uint32_t put = 0;
  bool ok = plat::WriteFile(handle, stage, total, &put);
  AddToWriteSum(handle, stage, put);
  FreeStaging(stage, local, total);
  return ok;
}

void UnscrambleCopy(void* destination, const void* source, uint32_t count) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  const uint8_t* in = static_cast<const uint8_t*>(source);
  for (uint32_t i = 0; i < count; ++i) out[i] = UnscrambleByte(in[i]);
}

void StartWriteSum(int32_t handle) {
  g_sumHandle = handle;
  g_sum = 0;
  g_sumBytes = 0;
}

uint8_t StopWriteSum(uint64_t* bytes) {
  if (bytes) *bytes = g_sumBytes;
  g_sumHandle = kNoHandle;
  return g_sum;
}

int32_t OpenLibraryMember(const char* library, const char* member) {
  const char* wanted = member ? member : "";
  for (;;) {
    int32_t handle = OpenForRead(library);
    uint32_t offset = 0;
    if (FindMember(handle, wanted, &offset) && SeekFile(handle, static_cast<int32_t>(offset), 0) >= 0) {
      return handle;
    }
    CloseFile(handle);
    if (!RetryOpen(wanted, kLibraryFailed)) QuitProgramWithError();
  }
}

// ---- notice lines ----

namespace {

// Where the path in brackets lies: the first '[' and the last separator ('\\' or '/') before the ']' that
// closes it. Only whole characters are looked at, so a trail byte 0x5C is never taken for a separator. False
// when the line has no such path (no brackets, or no folder in them).
bool FindBracketedPath(const char* t, size_t* open, size_t* separator) {
  size_t o = SIZE_MAX, s = SIZE_MAX;
  for (size_t i = 0; t[i]; i += SjisCharBytes(t + i)) {
    if (o == SIZE_MAX) {
      if (t[i] == '[') o = i;
    } else if (t[i] == ']') {
      if (s == SIZE_MAX) return false;
      *open = o;
      *separator = s;
      return true;
    } else if (t[i] == '\\' || t[i] == '/') {
      s = i;
    }
  }
  return false;
}

}  // namespace

void FitRetryLine(char* out, size_t outSize, const char* text) {
  if (!out || outSize == 0) return;
  size_t limit = outSize - 1 < kRetryLineMax ? outSize - 1 : kRetryLineMax;
  const char* t = text ? text : "";
  size_t length = std::strlen(t);
  size_t open = 0, separator = 0;
  constexpr size_t kMark = sizeof kRetryCutMark - 1;
  if (length > limit && FindBracketedPath(t, &open, &separator)) {
    size_t head = open + 1;            // the text up to and with the '['
    size_t tail = length - separator;  // the last separator, the name, the ']' and what follows
    if (head + kMark + tail <= limit) {
      // The folder keeps its end: from the first whole character after which the rest fits.
      size_t room = limit - head - kMark - tail;
      size_t from = head;
      while (separator - from > room) from += SjisCharBytes(t + from);
      size_t n = 0;
      std::memcpy(out, t, head);
      n += head;
      std::memcpy(out + n, kRetryCutMark, kMark);
      n += kMark;
      std::memcpy(out + n, t + from, length - from);
      n += length - from;
      out[n] = 0;
      return;
    }
  }
  size_t n = 0;
  while (t[n]) {
    size_t step = SjisCharBytes(t + n);
    if (n + step > limit) break;
    n += step;
  }
  std::memcpy(out, t, n);
  out[n] = 0;
}
