// The wallpaper tile reader on any bytes, through data archive 0 as the game loads it. The first byte chooses
// the display (bit 0: 5-6-5, else 5-5-5) and the drawing (bit 1: averaged with the picture behind); four i16
// give the window's corners; the rest is the entry "wall02._vi" as stored in the archive (packed data, so
// that the unpacker's bound on the tile's buffer is fuzzed too). An entry that unpacks and whose length the
// tile's check accepts is loaded; on 5-5-5 the tile must hold the file's pixels as they stand. Then the
// wallpaper is drawn inside the window, clipped to the back buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/bytereader.h"
#include "base/unpack.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "platform/headless/control.h"
#include "ui/wallpaper.h"

namespace {

uint16_t g_backBuffer[kBackBufferWidth * kBackBufferHeight];

// The entry's unpacked length, or -1 when it does not unpack into a buffer one byte larger than a tile file.
int32_t UnpackedLength(const uint8_t* stored, size_t size, std::vector<uint8_t>* out) {
  out->assign(kWallpaperFileSize + 1, 0);
  const uint8_t* src = stored;
  uint8_t* dst = out->data();
  const int32_t n = ArchiveUnpack(&src, stored + size, &dst, out->data() + out->size());
  return n < 0 ? -1 : n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::UseProgramFolder();
    AllocWallpaper();
    return true;
  }();
  (void)once;
  ByteReader in(data, size);
  const uint8_t how = in.U8();
  const int32_t x0 = in.I16(), y0 = in.I16(), x1 = in.I16(), y1 = in.I16();
  if (!in.ok() || in.remaining() > (1u << 20)) return 0;
  const std::vector<uint8_t> stored(data + in.position(), data + size);
  std::vector<uint8_t> plain;
  const int32_t n = UnpackedLength(stored.data(), stored.size(), &plain);
  if (n < 0 || !ValidWallpaperTile(static_cast<uint32_t>(n))) return 0;
  fuzz::PutArchive(0, {{"wall02._vi", {}, writers::Pack::kAuto, stored}});
  const bool is565 = how & 1;
  PixelFormat = is565 ? 16 : 15;
  LoadWallpaper(2);
  if (!is565) {
    ByteReader pixels(plain.data() + kWallpaperHeaderSize, kWallpaperPixels * 2);
    for (uint32_t i = 0; i < kWallpaperPixels; ++i) {
      if (WallpaperTile()[i] != pixels.U16()) {
        std::fputs("fuzz: the tile does not hold the file's pixels\n", stderr);
        std::abort();
      }
    }
  }
  BackBufferPixels = g_backBuffer;
  SkinDrawTarget = nullptr;
  WallpaperBlend = (how >> 1) & 1;
  if (is565) {
    (WallpaperBlend ? BlendWallpaper565 : DrawWallpaper565)(x0, y0, x1, y1);
  } else {
    (WallpaperBlend ? BlendWallpaper555 : DrawWallpaper555)(x0, y0, x1, y1);
  }
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
