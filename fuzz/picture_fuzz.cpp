// The full-screen picture reader on any bytes, through data archive 0 as the title loads its pictures. The
// first byte chooses the display (bit 0: 5-6-5, else 5-5-5) and the surface's pitch (bits 1-7: 8 pixels each
// beyond the picture's 640); the rest is the entry "1._bm" as stored in the archive (packed data: a whole
// picture packs small). An entry that unpacks into the work block and whose length the picture's check accepts
// is loaded into a surface allocated to the byte; the pixels past each row's 640 must be left as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/memory.h"
#include "base/unpack.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "menu/screens.h"
#include "platform/headless/control.h"

namespace {

constexpr uint16_t kUntouched = 0xA5A5;

// The entry's unpacked length, or -1 when it does not unpack into the work block's half, as the loader's.
int32_t UnpackedLength(const uint8_t* stored, size_t size) {
  static std::vector<uint8_t> out(kWorkHalfSize);
  const uint8_t* src = stored;
  uint8_t* dst = out.data();
  const int32_t n = ArchiveUnpack(&src, stored + size, &dst, out.data() + out.size());
  return n < 0 ? -1 : n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size < 1 || size - 1 > kWorkHalfSize) return 0;
  const uint8_t how = data[0];
  const std::vector<uint8_t> stored(data + 1, data + size);
  const int32_t n = UnpackedLength(stored.data(), stored.size());
  if (n < 0 || !ValidFullScreenPicture(static_cast<uint32_t>(n))) return 0;
  fuzz::PutArchive(0, {{"1._bm", {}, writers::Pack::kAuto, stored}});
  PixelFormat = how & 1 ? 16 : 15;
  const int pitch = kPictureWidth + 8 * (how >> 1);
  std::vector<uint16_t> surface(static_cast<size_t>(pitch) * kPictureHeight, kUntouched);
  LoadFullScreenPicture("1._bm", surface.data(), pitch);
  for (int row = 0; row < kPictureHeight; ++row) {
    for (int x = kPictureWidth; x < pitch; ++x) {
      if (surface[static_cast<size_t>(row) * pitch + x] != kUntouched) {
        std::fputs("fuzz: the picture wrote past its row\n", stderr);
        std::abort();
      }
    }
  }
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
