#include "menu/staffroll.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "base/bytereader.h"
#include "base/program.h"
#include "field/loop.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/fade.h"
#include "gfx/rlewalk.h"
#include "gfx/sprite.h"
#include "platform/system.h"
#include "sound/music.h"

void (*StaffRollFrameProbe)(const StaffRollFrame& frame) = nullptr;

namespace {

constexpr int32_t kBufferPixels = kBackBufferWidth * kBackBufferHeight;

const SpriteRecord* RecordOf(int slot, int index) {
  if (slot < 0 || slot >= kSpriteSlots || index < 0 || index >= SpriteSlot.count[slot]) return nullptr;
  const SpriteRecord* r = &SpriteSlot.records[slot][index];
  return r->data ? r : nullptr;
}

// The runs of a sprite from its top-left pixel's place along the 640 pitch, cut to the buffer: span(first
// place, the run's pixel data from there, count) for the part of each run that lies inside the 640 x 480
// buffer (a run may cross rows along the pitch). Places only grow, so the walk ends at the first pixel past
// the buffer's end; the runs before its start are passed over whole.
template <uint32_t kPixelBytes, class Span>
void WalkRuns(const SpriteRecord* r, int64_t start, Span span) {
  const uint8_t* p = r->data;
  uint32_t runs = LoadU16LE(p);
  p += 2;
  int64_t place = start;
  while (runs--) {
    place += LoadU16LE(p);
    const uint32_t n = p[2] * 4u + p[3];
    p += 4;
    if (place >= kBufferPixels) return;
    const int64_t from = place < 0 ? -place : 0;
    const int64_t to = place + n > kBufferPixels ? kBufferPixels - place : n;
    if (from < to) {
      span(place + from, p + from * kPixelBytes, static_cast<uint32_t>(to - from));
    }
    place += n;
    p += n * kPixelBytes;
  }
}

template <class Span>
void DrawDirect(int x, int y, int slot, int index, Span span) {
  const SpriteRecord* r = RecordOf(slot, index);
  if (!r || !BackBufferPixels) return;
  const int64_t top = static_cast<int64_t>(y) + r->yOffset;
  if (top + r->height <= 0) return;  // wholly above the buffer
  WalkRuns<2>(r, top * kBackBufferWidth + r->xOffset + x,
              [&](int64_t place, const uint8_t* data, uint32_t n) { span(BackBufferPixels + place, data, n); });
}

}  // namespace

void DrawStaffSprite(int x, int y, int slot, int index) {
  const SpriteRecord* r = RecordOf(slot, index);
  if (!r || !r->palette || !BackBufferPixels) return;
  rlewalk::PreparePalettePairs(r->palette, static_cast<int64_t>(r->width) * r->height);
  const uint32_t* pairs = rlewalk::PalettePairs(r->palette);
  const int64_t start = (static_cast<int64_t>(y) + r->yOffset) * kBackBufferWidth + r->xOffset + x;
  WalkRuns<1>(r, start, [&](int64_t place, const uint8_t* data, uint32_t n) {
    rlewalk::ReadPalette(BackBufferPixels + place, data, n, r->palette, pairs);
  });
}

void DrawRollPicture(int x, int y, int slot, int index) {
  DrawDirect(x, y, slot, index, [](uint16_t* d, const uint8_t* data, uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(d, data, static_cast<size_t>(n) * 2);
    } else {
      for (uint32_t i = 0; i < n; ++i) d[i] = LoadU16LE(data + 2 * i);
    }
  });
}

void DrawRollPictureFaded(int x, int y, int slot, int index, int level) {
  const bool format555 = PixelFormat == 15;
  DrawDirect(x, y, slot, index, [format555, level](uint16_t* d, const uint8_t* data, uint32_t n) {
    FadeSpanToBlack(format555, level, data, d, n);
  });
}

void StaffRollJob(int variant) {
  const int set = variant < 0 || variant > 2 ? 2 : variant + 1;
  plat::Trace("staff-roll %d", variant);
  ChangeBgm(kBgmSilence, 1000, 0);
  const int staff = LoadSpriteLibrary("staff._sp", "staff._pa");
  int strips[4];
  for (int s = 0; s < 4; ++s) {
    char name[16];
    std::snprintf(name, sizeof name, "ed%02d_%d._sp", set, s);
    strips[s] = LoadDirectSpriteLibrary(name);
  }
  BuildFadeTables();
  FramePeriod = kRollFramePeriod;
  HideMouseCursor();
  PlayBgmTrack(kRollTrack);

  int phase = 0, k = 0, base = kRollStartBase, list = kRollListStart, endFade = 0;
  for (;;) {
    StaffRollFrame frame{phase, k, base, 0, 0, 0};
    if (phase == 3) {
      FillSurface(BackBuffer, 0);
      frame.stripLevel = 31;
    } else if (LockFrame()) {
      const int level = phase == 0 ? (15 - k) * 2 : phase == 2 ? k * 2 : 0;
      frame.stripLevel = level;
      for (int s = 0; s < 4; ++s) {
        const int sy = base - kRollStripRows + s * kRollStripRows;
        if (phase == 1) {
          DrawRollPicture(8, sy, strips[s], 0);
        } else {
          DrawRollPictureFaded(8, sy, strips[s], 0, level);
        }
      }
      UnlockFrame();
    }
    ++k;
    if (phase == 0 && k == kRollFadeFrames) {
      phase = 1;
      k = 0;
    } else if (phase == 1 && k == kRollShowFrames) {
      phase = 2;
      k = 0;
    } else if (phase == 2 && k == kRollFadeFrames) {
      phase = 3;
      k = 0;
      ChangeBgm(kBgmSilence, 1000, 0);
    } else if (phase == 3) {
      if (k >= 32) ++endFade;
      if (k == 64) break;
    }
    if (list > kRollListEnd) --list;
    if (base + 2 * kRollStripRows < 3 * kRollStripRows) ++base;
    if (endFade < 32 && LockFrame()) {
      DrawStaffSprite(8, list, staff, 0);
      UnlockFrame();
    }
    if (endFade > 0) SurfaceFadeToBlack(BackBuffer, BackBuffer, nullptr, endFade);
    frame.list = list;
    frame.endFade = endFade;
    if (StaffRollFrameProbe) StaffRollFrameProbe(frame);
    PumpMessages();
    if (WindowMinimised) WaitWhileMinimised();
    UpdatePrimary();
    FieldWaitFrame();
  }
  FreeSpriteSlot(staff);
  for (int slot : strips) FreeSpriteSlot(slot);
  FramePeriod = kFieldFramePeriod;
  plat::Trace("staff-roll end");
  SetNextJob(kJobEnding);
}
