// vykdata archive, unpack, pack and unarj: the data archives and the ARJ tile sets, through the game's readers
// and the project's archive writer.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/archive.h"
#include "base/arj.h"
#include "base/bytereader.h"
#include "base/memory.h"
#include "base/unpack.h"
#include "tools/vykdata/commands.h"
#include "tools/writers/archive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// With n at 0 the fwrite is skipped, so p may then be null. The flush belongs to the result:
// stdout is buffered, and a full disk or closed pipe may only show up there.
bool WriteOut(const uint8_t* p, size_t n) {
  if (n && std::fwrite(p, 1, n, stdout) != n) return false;
  return std::fflush(stdout) == 0;
}

// Takes one or two decimal digits, so 0 to 99: "7" and "07" both give 7, while "", "-1" and "123"
// are refused. The length limit also keeps atoi far from overflow. *n is written only on success.
bool ParseNumber(const char* s, int* n) {
  if (!*s || std::strlen(s) > 2) return false;
  for (const char* p = s; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  *n = std::atoi(s);
  return true;
}

// The unpacked size of a stored entry, or -1 when it does not unpack (a raw entry, or damage).
int64_t UnpackedSize(const Bytes& data, uint32_t offset, uint32_t size, Bytes* out) {
  // The offset is tested first so that the subtraction cannot wrap. With 100 bytes of data and
  // offset 90, a size of 20 exceeds the 10 left and gives -1. A size of 0 gives 0 whatever the
  // offset, and leaves out untouched.
  if (offset > data.size() || size > data.size() - offset || size == 0) return size == 0 ? 0 : -1;
  // The buffer keeps this full length after unpacking, so only the returned count tells how many
  // of its bytes belong to the entry.
  out->assign(kWorkHalfSize, 0);
  const uint8_t* src = data.data() + offset;
  uint8_t* dst = out->data();
  int32_t n = ArchiveUnpack(&src, src + size, &dst, out->data() + out->size());
  return n;
}

}  // namespace

int VykdataArchive(int, char** argv) {
  int number;
  if (!ParseNumber(argv[1], &number)) return VykdataUsage("archive");
  std::string dir = argv[0];
  Bytes index, data;
  if (!VykdataReadFile(dir + "/" + writers::ArchiveIndexName(number), &index))
    return VykdataFail(kToolFailed, "archive: cannot read " + dir + "/" + writers::ArchiveIndexName(number));
  if (!VykdataReadFile(dir + "/" + writers::ArchiveDataName(number), &data))
    return VykdataFail(kToolFailed, "archive: cannot read " + dir + "/" + writers::ArchiveDataName(number));
  std::printf("%-16s %10s %10s %10s\n", "name", "offset", "stored", "unpacked");
  Bytes scratch;
  // The sum stays on the right because index.size() - pos would wrap for an index shorter than its
  // header. Such an index lists nothing, and an incomplete last record is left out.
  for (size_t pos = kArchiveIndexHeaderSize; index.size() >= pos + kArchiveRecordSize; pos += kArchiveRecordSize) {
    ByteReader r(index.data() + pos, kArchiveRecordSize);
    char name[kArchiveNameSize + 1];
    r.Text(name, sizeof name, kArchiveNameSize);
    // Declarators are evaluated left to right, so the offset is read from the record before the
    // size.
    const uint32_t offset = r.U32(), size = r.U32();
    int64_t unpacked = UnpackedSize(data, offset, size, &scratch);
    // This also covers an entry whose range falls outside the data file, since UnpackedSize
    // returns -1 for that too.
    if (unpacked < 0) {
      std::printf("%-16s %10u %10u %10s\n", name, offset, size, "raw");
    } else {
      std::printf("%-16s %10u %10u %10lld\n", name, offset, size, static_cast<long long>(unpacked));
    }
  }
  return std::fflush(stdout) == 0 ? 0 : VykdataFail(kToolFailed, "archive: cannot write the output");
}

int VykdataUnpack(int, char** argv) {
  int number;
  if (!ParseNumber(argv[1], &number)) return VykdataUsage("unpack");
  std::string dir = argv[0];
  const char* name = argv[2];
  Bytes index, data;
  if (!VykdataReadFile(dir + "/" + writers::ArchiveIndexName(number), &index) ||
      !VykdataReadFile(dir + "/" + writers::ArchiveDataName(number), &data))
    return VykdataFail(kToolFailed, "unpack: cannot read archive " + std::to_string(number) + " in " + dir);
  uint32_t offset, size;
  if (!SearchArchiveRecords(index.data(), index.size(), name, &offset, &size))
    return VykdataFail(kToolFailed, std::string("unpack: no entry ") + name);
  // Handled before the range check, so an empty entry succeeds with no output even if its offset
  // is beyond the data.
  if (size == 0) return WriteOut(nullptr, 0) ? 0 : VykdataFail(kToolFailed, "unpack: cannot write the output");
  // UnpackedSize repeats the range test, but its -1 would be reported as damage; testing here
  // gives the range its own message.
  if (offset > data.size() || size > data.size() - offset || size > kWorkHalfSize)
    return VykdataFail(kToolFailed, std::string("unpack: entry ") + name + " lies outside the data file");
  Bytes out;
  int64_t n = UnpackedSize(data, offset, size, &out);
  if (n < 0) return VykdataFail(kToolFailed, std::string("unpack: entry ") + name + " is damaged (or raw)");
  return WriteOut(out.data(), static_cast<size_t>(n))
             ? 0
             : VykdataFail(kToolFailed, "unpack: cannot write the output");
}

int VykdataUnarj(int, char** argv) {
  Bytes file;
  if (!VykdataReadFile(argv[0], &file))
    return VykdataFail(kToolFailed, std::string("unarj: cannot read ") + argv[0]);
  uint8_t* out = nullptr;
  uint32_t size = 0;
  int result = ArjUnpack(file.data(), file.size(), &out, &size);
  if (result != kArjOk)
    return VykdataFail(kToolFailed, std::string("unarj: ") + argv[0] + ": " + ArjResultText(result));
  // The result is kept so that the buffer is freed whether or not the write succeeds.
  bool ok = WriteOut(out, size);
  MemFree(out, size);
  return ok ? 0 : VykdataFail(kToolFailed, "unarj: cannot write the output");
}

int VykdataPack(int argc, char** argv) {
  int number;
  if (!ParseNumber(argv[1], &number)) return VykdataUsage("pack");
  std::vector<writers::ArchiveItem> items;
  for (int i = 2; i < argc; ++i) {
    std::string path = argv[i];
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path. "a/b.txt" gives "b.txt"; "a/" gives an empty name, refused next.
    std::string base = path.substr(path.find_last_of('/') + 1);
    if (base.empty() || base.size() >= kArchiveNameSize)
      return VykdataFail(kToolUsageError, "pack: " + path + ": the name must be 1 to 15 bytes");
    writers::ArchiveItem item;
    item.name = base;
    if (!VykdataReadFile(path, &item.bytes)) return VykdataFail(kToolFailed, "pack: cannot read " + path);
    if (item.bytes.size() > kWorkHalfSize)
      return VykdataFail(kToolFailed, "pack: " + path + " is larger than the work block's 1,200,000 bytes");
    item.stored = writers::PackEntry(item.bytes, writers::Pack::kAuto);
    // The packed form has its own check because VykdataUnpack refuses a stored size above this
    // limit.
    if (item.stored.size() > kWorkHalfSize)
      return VykdataFail(kToolFailed, "pack: " + path + " packs to more than the work block's 1,200,000 bytes");
    items.push_back(std::move(item));
  }
  // Reached only when every input has been read and packed, so a bad path ends the command before
  // the archive is written.
  if (!writers::WriteArchive(argv[0], number, items))
    return VykdataFail(kToolFailed, std::string("pack: cannot write archive ") + argv[1] + " in " + argv[0]);
  return 0;
}
