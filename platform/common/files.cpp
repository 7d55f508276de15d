// Open files on top of the resolver: open, read, write, seek, size, close and copy, with the headless
// backend's injected faults (a file that cannot be opened, a file whose writes fail).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/internal.h"
#include "platform/system.h"

namespace plat {
namespace {

std::mutex g_faultyLock;
std::set<int> g_faultyWrites;  // open files whose writes fail (headless fault "write:PATH")

bool Headless() { return detail::Installed() && detail::Current().Kind() == BackendKind::Headless; }

bool OpenFault(const std::string& host) {
  if (!Headless() || !headless::FileFault("open", host)) return false;
  Trace("file-fault open %s", host.c_str());
  return true;
}

bool WriteFault(const std::string& host) { return Headless() && headless::FileFault("write", host); }

void NoteFaultyWrites(int fd, bool faulty) {
  std::lock_guard<std::mutex> guard(g_faultyLock);
  if (faulty) {
    g_faultyWrites.insert(fd);
  } else {
    g_faultyWrites.erase(fd);
  }
}

bool WritesFail(int fd) {
  std::lock_guard<std::mutex> guard(g_faultyLock);
  return g_faultyWrites.count(fd) != 0;
}

bool IsRegular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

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
  std::string host;
  if (gamePath.empty() || !ResolvePath(gamePath, &host)) return kNoFile;
  if (OpenFault(host)) return kNoFile;
  int flags = O_CLOEXEC;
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
  int fd;
  do {
    fd = open(host.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  if (!IsRegular(fd)) {
    close(fd);
    return kNoFile;
  }
  NoteFaultyWrites(fd, mode != FileMode::Read && WriteFault(host));
  return fd;
}

bool ReadFile(int file, void* buffer, uint32_t n, uint32_t* done) {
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
  uint32_t put = 0;
  bool ok = file >= 0 && !WritesFail(file);
  while (ok && put < n) {
    ssize_t w = write(file, static_cast<const char*>(buffer) + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    put += static_cast<uint32_t>(w);
  }
  if (done) *done = put;
  return ok;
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

void CloseFile(int file) {
  if (file < 0) return;
  NoteFaultyWrites(file, false);
  close(file);
}

bool CopyFile(std::string_view fromGamePath, std::string_view toGamePath) {
  std::string target;
  if (toGamePath.empty() || !ResolvePath(toGamePath, &target)) return false;
  int from = OpenFile(fromGamePath, FileMode::Read);
  if (from < 0) return false;
  if (OpenFault(target)) {
    CloseFile(from);
    return false;
  }
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".copy-XXXXXX";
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
  // The copy takes the permissions of the file it replaces (a new file: read and write for its owner,
  // read for others), not the private mode of the temporary file.
  struct stat st;
  fchmod(to, stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  ok = ok && fsync(to) == 0;
  ok = close(to) == 0 && ok;
  if (ok) ok = rename(name.data(), target.c_str()) == 0;
  if (!ok) {
    unlink(name.data());
    return false;
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace plat
