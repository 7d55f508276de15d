// Multimedia file I/O over the host's files.
#include "platform/mmio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/common/services.h"
#include "platform/files.h"

namespace plat {

// Reads a file through 32-bit positions and walks its RIFF chunks. MmioOpen fixes the size that
// later bounds the chunk search, while the descriptor holds the one position that reads, seeks and
// descents share. MmioDescend scans forward from that position, so finding an earlier chunk takes
// a seek back first.
struct MmioFile {
  int fd = -1;
  uint32_t size = 0;
};

MmioFile* MmioOpen(std::string_view gamePath) {
  std::string host;
  if (!ResolvePath(gamePath, &host)) return nullptr;
  int fd = detail::OpenRegularFile(host, O_RDONLY, 0);
  if (fd < 0) return nullptr;
  struct stat st;
  // A larger file would have positions that the int32_t of MmioSeek cannot return.
  if (fstat(fd, &st) != 0 || st.st_size > INT32_MAX) {
    ::close(fd);
    return nullptr;
  }
  return new MmioFile{fd, static_cast<uint32_t>(st.st_size)};
}

void MmioClose(MmioFile* file) {
  if (!file) return;
  ::close(file->fd);
  delete file;
}

// Loops over short reads, so a count below the one asked means the end of the file; an error gives
// -1 even if part of the buffer is filled.
int32_t MmioRead(MmioFile* file, void* buffer, int32_t count) {
  if (!file || count < 0) return -1;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t MmioSeek(MmioFile* file, int32_t offset, int origin) {
  if (!file) return -1;
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  off_t at = ::lseek(file->fd, offset, whence);
  return at < 0 || at > INT32_MAX ? -1 : static_cast<int32_t>(at);
}

namespace {
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

bool MmioDescend(MmioFile* file, MmioChunk* chunk, const MmioChunk* parent, MmioFind find) {
  if (!file || !chunk) return false;
  int32_t here = MmioSeek(file, 0, 1);
  if (here < 0) return false;
  uint64_t pos = static_cast<uint32_t>(here);
  uint64_t end = file->size;
  if (parent) {
    uint64_t parentEnd = static_cast<uint64_t>(parent->dataOffset) + parent->size;
    if (parentEnd < end) end = parentEnd;
  }
  while (pos + 8 <= end) {
    uint8_t header[12];
    if (MmioSeek(file, static_cast<int32_t>(pos), 0) < 0 || MmioRead(file, header, 8) != 8) return false;
    uint32_t id = Le32(header), size = Le32(header + 4);
    // Summed in 64 bits: pos 12 with size 0xFFFFFFFF gives 4294967315, which fails the bounds
    // checks rather than wrapping to a small offset.
    uint64_t dataEnd = pos + 8 + size;
    bool isRiff = id == MmioFourCC('R', 'I', 'F', 'F');
    if (find == MmioFind::Riff && isRiff) {
      if (size < 4 || dataEnd > end || MmioRead(file, header + 8, 4) != 4) return false;
      if (Le32(header + 8) == chunk->formType) {
        chunk->id = id;
        chunk->size = size;
        // Points at the form type, which size counts too, so a parent's end comes out right.
        chunk->dataOffset = static_cast<uint32_t>(pos + 8);
        return true;  // the file stands behind the form type
      }
    } else if (find == MmioFind::Chunk && id == chunk->id) {
      if (dataEnd > end) return false;
      chunk->size = size;
      chunk->formType = 0;
      chunk->dataOffset = static_cast<uint32_t>(pos + 8);
      return true;
    }
    // An odd size leaves out its pad byte: pos 12 with size 5 ends at 25, and the next header is
    // at 26.
    pos = dataEnd + (size & 1);
  }
  return false;
}

}  // namespace plat
