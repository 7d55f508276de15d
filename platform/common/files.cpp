// Open files on top of the resolver: open, read, write, seek, size, close, copy, sync, rename, remove and
// folders, with the faults a backend injects (Backend::FileFault and FileWriteLimit: a file that cannot be
// opened, a file whose writes fail at once or after some bytes, as on a full disk, a rename that fails).
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/frametimes.h"
#include "platform/system.h"

namespace plat {
namespace {

std::mutex g_faultyLock;
// Open files whose writes fail once the bytes left are used up (a write fault: none left; a write limit).
std::map<int, uint64_t> g_writeBudget;

// Files are used before any start-up too (tools): without a backend nothing is refused.
bool Refused(detail::FileOp op, const std::string& host) {
  return detail::Installed() && detail::Current().FileFault(op, host);
}

bool OpenFault(const std::string& host) {
  if (!Refused(detail::FileOp::Open, host)) return false;
  Trace("file-fault open %s", host.c_str());
  return true;
}

bool WriteFault(const std::string& host) { return Refused(detail::FileOp::Write, host); }

// The bytes an open file may still take before its writes fail (-1: no limit).
int64_t WriteBudgetFor(const std::string& host) {
  if (WriteFault(host)) return 0;
  uint64_t limit = 0;
  if (detail::Installed() && detail::Current().FileWriteLimit(host, &limit)) return static_cast<int64_t>(limit);
  return -1;
}

void NoteWriteBudget(int fd, int64_t budget) {
  std::lock_guard<std::mutex> guard(g_faultyLock);
  if (budget >= 0) {
    g_writeBudget[fd] = static_cast<uint64_t>(budget);
  } else {
    g_writeBudget.erase(fd);
  }
}

// How many of n bytes the file may take now (all of them without a fault), and uses them up.
uint32_t TakeWriteBudget(int fd, uint32_t n) {
  std::lock_guard<std::mutex> guard(g_faultyLock);
  auto it = g_writeBudget.find(fd);
  if (it == g_writeBudget.end()) return n;
  uint32_t allowed = it->second < n ? static_cast<uint32_t>(it->second) : n;
  it->second -= allowed;
  return allowed;
}

// The folder part of a host path ("." for a bare name).
std::string HostFolder(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
}

void SyncFolder(const std::string& folder) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

bool IsRegular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

namespace detail {

// Opens without waiting: a named pipe, a device or a socket in place of a file would otherwise hold open()
// until someone opens its other end. Anything but a regular file is a file that cannot be opened.
int OpenRegularFile(const std::string& host, int flags, unsigned mode) {
  int fd;
  do {
    fd = open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (!IsRegular(fd) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int LockWithin(int fd, int waitMs) {
  // The wait is measured on the monotonic clock, not counted in polls: on a busy machine a poll's pause
  // lasts longer than asked, and counted pauses would add up to far more than the wait.
  constexpr long kPollNs = 20 * 1000000L;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t deadline = (int64_t{now.tv_sec} * 1000000000 + now.tv_nsec) + int64_t{waitMs} * 1000000;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t left = deadline - (int64_t{now.tv_sec} * 1000000000 + now.tv_nsec);
    if (left <= 0) return EWOULDBLOCK;
    timespec pause{0, left < kPollNs ? static_cast<long>(left) : kPollNs};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace detail

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool NameHasParentPart(std::string_view name) {
  size_t i = 0;
  while (i <= name.size()) {
    size_t end = i;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(i, end - i) == "..") return true;
    i = end + 1;
  }
  return false;
}

bool NameLeavesFolder(std::string_view name) {
  if (!name.empty() && IsSeparator(name[0])) return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  return NameHasParentPart(name);
}

int OpenFile(std::string_view gamePath, FileMode mode) {
  ZoneTimer zone(kZoneFiles);
  NoteFileOpened();
  std::string host;
  if (gamePath.empty() || !ResolvePath(gamePath, &host)) return kNoFile;
  if (OpenFault(host)) return kNoFile;
  int flags = 0;
  switch (mode) {
    case FileMode::Read:
      flags |= O_RDONLY;
      break;
    case FileMode::CreateWrite:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case FileMode::OpenReadWrite:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  int fd = detail::OpenRegularFile(host, flags, 0644);
  if (fd < 0) return kNoFile;
  NoteWriteBudget(fd, mode == FileMode::Read ? -1 : WriteBudgetFor(host));
  return fd;
}

bool ReadFile(int file, void* buffer, uint32_t n, uint32_t* done) {
  ZoneTimer zone(kZoneFiles);
  uint32_t got = 0;
  bool ok = file >= 0;
  while (ok && got < n) {
    ssize_t r = read(file, static_cast<char*>(buffer) + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    got += static_cast<uint32_t>(r);
  }
  if (done) *done = got;
  return ok;
}

bool WriteFile(int file, const void* buffer, uint32_t n, uint32_t* done) {
  ZoneTimer zone(kZoneFiles);
  uint32_t put = 0;
  bool ok = file >= 0;
  // An injected fault lets only part of the bytes through (none for "write:PATH"), as a full disk would.
  uint32_t allowed = ok ? TakeWriteBudget(file, n) : 0;
  while (ok && put < allowed) {
    ssize_t w = write(file, static_cast<const char*>(buffer) + put, allowed - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    put += static_cast<uint32_t>(w);
  }
  if (done) *done = put;
  return ok && put == n;
}

int64_t SeekFile(int file, int64_t offset, SeekFrom from) {
  if (file < 0) return -1;
  int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
  off_t pos = lseek(file, static_cast<off_t>(offset), whence);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int64_t FileSize(int file) {
  struct stat st;
  if (file < 0 || fstat(file, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int OpenMemoryFile(const void* bytes, uint32_t n) {
  int fd = memfd_create("vykran-image", MFD_CLOEXEC);
  if (fd < 0) return kNoFile;
  uint32_t put = 0;
  while (put < n) {
    ssize_t w = write(fd, static_cast<const char*>(bytes) + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    put += static_cast<uint32_t>(w);
  }
  if (put != n || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

void CloseFile(int file) {
  if (file < 0) return;
  NoteWriteBudget(file, -1);
  close(file);
}

namespace {

// Copies the open file from over the host file target through a unique temporary file beside it (hidden,
// named after the target) renamed into place. The copy takes the mode given, or the target's own (a new
// file: read and write for its owner, read for others) when mode is -1, and the access and modification times
// given (none: the time of the copy). Closes from.
bool CopyOver(int from, const std::string& target, int mode, const struct timespec* times = nullptr) {
  if (OpenFault(target)) {
    CloseFile(from);
    return false;
  }
  size_t slash = target.rfind('/');
  std::string folder = HostFolder(target);
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." +
                     target.substr(slash == std::string::npos ? 0 : slash + 1) + ".copy-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  int to = mkostemp(name.data(), O_CLOEXEC);
  if (to < 0) {
    CloseFile(from);
    return false;
  }
  bool ok = !WriteFault(target);
  char chunk[65536];
  while (ok) {
    uint32_t got = 0;
    if (!ReadFile(from, chunk, sizeof chunk, &got)) ok = false;
    if (!ok || got == 0) break;
    ok = WriteFile(to, chunk, got, nullptr);
  }
  CloseFile(from);
  struct stat st;
  if (mode < 0) mode = stat(target.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : 0644;
  fchmod(to, static_cast<mode_t>(mode));
  if (ok && times) ok = futimens(to, times) == 0;
  ok = ok && fsync(to) == 0;
  ok = close(to) == 0 && ok;
  if (ok) ok = rename(name.data(), target.c_str()) == 0;
  if (!ok) {
    unlink(name.data());
    return false;
  }
  SyncFolder(folder);
  return true;
}

// The folder part of a game path as given, with its separator ("" for a bare name).
std::string_view GameFolderPart(std::string_view gamePath) {
  size_t cut = gamePath.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string_view() : gamePath.substr(0, cut + 1);
}

}  // namespace

bool CopyFile(std::string_view fromGamePath, std::string_view toGamePath) {
  std::string target;
  if (toGamePath.empty() || !ResolvePath(toGamePath, &target)) return false;
  int from = OpenFile(fromGamePath, FileMode::Read);
  if (from < 0) return false;
  // The copy takes the permissions of the file it replaces, not the private mode of the temporary file.
  return CopyOver(from, target, -1);
}

bool BackupFile(std::string_view fromGamePath, std::string_view toGamePath) {
  std::string source, target;
  if (fromGamePath.empty() || toGamePath.empty()) return false;
  if (!ResolvePath(fromGamePath, &source) || !ResolvePath(toGamePath, &target)) return false;
  if (OpenFault(source)) return false;
  int from;
  do {
    from = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (from < 0 && errno == EINTR);
  if (from < 0) return false;
  struct stat st;
  if (fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(from);
    return false;
  }
  // The backup is the file as it was, modified when it was: a slot's row shows the time its game was saved.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return CopyOver(from, target, static_cast<int>(st.st_mode & 07777), times);
}

namespace {

// A fresh ending for a unique name ("-xxxxxx"); false when the system has no random bytes to give.
bool UniqueEnding(std::string* ending) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) return false;
  *ending = "-";
  for (int i = 0; i < 6; ++i, bits /= 36) *ending += kLetters[bits % 36];
  return true;
}

// The game path of a new name made beside the game path's resolved host path `nominal`: the folder part as
// the caller gave it, the new part spelt exactly as created.
std::string CreatedGamePath(std::string_view gamePath, const std::string& nominal, const std::string& ending) {
  size_t slash = nominal.rfind('/');
  return std::string(GameFolderPart(gamePath)) + nominal.substr(slash == std::string::npos ? 0 : slash + 1) +
         ending;
}

}  // namespace

int CreateUniqueFile(std::string_view gamePath, std::string* createdGamePath) {
  std::string nominal;
  if (gamePath.empty() || !ResolvePath(gamePath, &nominal)) return kNoFile;
  if (OpenFault(nominal)) return kNoFile;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string ending;
    if (!UniqueEnding(&ending)) return kNoFile;
    int fd;
    do {
      fd = open((nominal + ending).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return kNoFile;
    NoteWriteBudget(fd, WriteBudgetFor(nominal));
    *createdGamePath = CreatedGamePath(gamePath, nominal, ending);
    return fd;
  }
  return kNoFile;
}

bool CopyToUniqueFile(std::string_view fromGamePath, std::string_view besideGamePath,
                      std::string* createdGamePath) {
  int from = OpenFile(fromGamePath, FileMode::Read);
  if (from < 0) return false;
  struct stat st;
  std::string created;
  int to = fstat(from, &st) == 0 ? CreateUniqueFile(besideGamePath, &created) : kNoFile;
  if (to < 0) {
    CloseFile(from);
    return false;
  }
  bool ok = true;
  char chunk[65536];
  for (;;) {
    uint32_t got = 0;
    if (!ReadFile(from, chunk, sizeof chunk, &got)) ok = false;
    if (!ok || got == 0) break;
    if (!WriteFile(to, chunk, got, nullptr)) ok = false;
    if (!ok) break;
  }
  CloseFile(from);
  ok = ok && fchmod(to, st.st_mode & 07777) == 0 && SyncFile(to);
  CloseFile(to);
  if (!ok) {
    RemoveFile(created);
    return false;
  }
  *createdGamePath = created;
  return true;
}

bool LinkToUniqueFile(std::string_view gamePath, std::string* createdGamePath) {
  std::string host;
  if (gamePath.empty() || !ResolvePath(gamePath, &host)) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string ending;
    if (!UniqueEnding(&ending)) return false;
    if (link(host.c_str(), (host + ending).c_str()) == 0) {
      SyncFolder(HostFolder(host));
      *createdGamePath = CreatedGamePath(gamePath, host, ending);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

int RemoveFilesStartingWith(std::string_view gameFolder, std::string_view prefix) {
  std::string folder;
  if (prefix.empty() || !ResolvePath(gameFolder.empty() ? std::string_view(".") : gameFolder, &folder)) return 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> doomed;
  while (dirent* e = readdir(dir)) {
    if (std::string_view(e->d_name).substr(0, prefix.size()) != prefix) continue;
    std::string host = folder + "/" + e->d_name;
    struct stat st;
    if (lstat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) doomed.push_back(host);
  }
  closedir(dir);
  int removed = 0;
  for (const std::string& host : doomed) removed += unlink(host.c_str()) == 0 ? 1 : 0;
  if (removed > 0) SyncFolder(folder);
  return removed;
}

PathKind ExaminePath(std::string_view gamePath, int64_t* modified) {
  std::string host;
  if (gamePath.empty() || !ResolvePath(gamePath, &host)) return PathKind::Missing;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return PathKind::Missing;
  if (modified) *modified = static_cast<int64_t>(st.st_mtime);
  if (S_ISLNK(st.st_mode)) return PathKind::Link;
  return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
}

int LockFile(std::string_view gamePath) {
  std::string host;
  if (gamePath.empty() || !ResolvePath(gamePath, &host)) return kNoFile;
  if (OpenFault(host)) return kNoFile;
  int fd;
  for (int attempt = 0;; ++attempt) {
    do {
      fd = open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    // A link planted as the lock is nobody's lock: it goes, and the lock is made afresh.
    if (fd >= 0 || errno != ELOOP || attempt > 0 || unlink(host.c_str()) != 0) break;
  }
  if (fd < 0) return kNoFile;
  // Another program that holds the lock (a second game stopped in the middle of its save) is waited for only
  // so long: the save then fails, and says so, rather than freeze the game.
  if (!IsRegular(fd) || detail::LockWithin(fd, detail::kLockWaitMs) != 0) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

void UnlockFile(int lock) {
  if (lock < 0) return;
  flock(lock, LOCK_UN);
  close(lock);
}

bool SyncFile(int file) {
  if (file < 0) return false;
  int r;
  do {
    r = fsync(file);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool ReplaceFile(std::string_view fromGamePath, std::string_view toGamePath) {
  std::string from, to;
  if (fromGamePath.empty() || toGamePath.empty()) return false;
  if (!ResolvePath(fromGamePath, &from) || !ResolvePath(toGamePath, &to)) return false;
  if (Refused(detail::FileOp::Rename, to)) {
    Trace("file-fault rename %s", to.c_str());
    return false;
  }
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  SyncFolder(HostFolder(to));
  return true;
}

bool RemoveFile(std::string_view gamePath) {
  std::string host;
  if (gamePath.empty() || !ResolvePath(gamePath, &host)) return false;
  return unlink(host.c_str()) == 0;
}

bool MakeFolder(std::string_view gamePath) {
  std::string host;
  if (gamePath.empty() || !ResolvePath(gamePath, &host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (mkdir(host.c_str(), 0755) != 0 && errno != EEXIST) return false;
  SyncFolder(HostFolder(host));
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileModifiedTime(std::string_view gamePath, int64_t* seconds) {
  std::string host;
  if (gamePath.empty() || !ResolvePath(gamePath, &host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *seconds = static_cast<int64_t>(st.st_mtime);
  return true;
}

}  // namespace plat
