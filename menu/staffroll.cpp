#include "menu/staffroll.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/program.h"
#include "field/loop.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/fade.h"
#include "gfx/rlewalk.h"
#include "gfx/sprite.h"
#include "platform/frametimes.h"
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
// With marks, the walk starts at the last mark whose place lies before the buffer.
template <uint32_t kPixelBytes, class Span>
void WalkRuns(const SpriteRecord* r, int64_t start, const RollRunMarks* marks, Span span) {
  const uint8_t* p = r->data;
  uint32_t runs = LoadU16LE(p);
  p += 2;
  int64_t place = start;
  if (marks && !marks->empty() && start + marks->front().place <= 0) {
    const auto after = std::upper_bound(marks->begin(), marks->end(), -start,
                                        [](int64_t v, const RollRunMark& m) { return v < m.place; });
    const RollRunMark& m = *(after - 1);  // the last with start + place <= 0
    p = r->data + m.offset;
    runs = m.runs;
    place = start + m.place;
  }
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
void DrawDirect(int x, int y, int slot, int index, const RollRunMarks* marks, Span span) {
  const SpriteRecord* r = RecordOf(slot, index);
  if (!r || !BackBufferPixels) return;
  const int64_t top = static_cast<int64_t>(y) + r->yOffset;
  if (top + r->height <= 0) return;  // wholly above the buffer
  WalkRuns<2>(r, top * kBackBufferWidth + r->xOffset + x, marks,
              [&](int64_t place, const uint8_t* data, uint32_t n) { span(BackBufferPixels + place, data, n); });
}

constexpr uint32_t kRunsAMark = 32;

}  // namespace

RollRunMarks MarkRollRuns(int slot, int index, uint32_t pixelBytes) {
  RollRunMarks marks;
  const SpriteRecord* r = RecordOf(slot, index);
  if (!r) return marks;
  const uint8_t* p = r->data;
  uint32_t runs = LoadU16LE(p);
  p += 2;
  int64_t place = 0;
  for (uint32_t k = 0; runs; ++k, --runs) {
    if (k % kRunsAMark == 0) marks.push_back({place, static_cast<uint32_t>(p - r->data), runs});
    const uint32_t n = p[2] * 4u + p[3];
    place += LoadU16LE(p) + static_cast<int64_t>(n);
    p += 4 + n * pixelBytes;
  }
  return marks;
}

void DrawStaffSprite(int x, int y, int slot, int index, const RollRunMarks* marks) {
  const SpriteRecord* r = RecordOf(slot, index);
  if (!r || !r->palette || !BackBufferPixels) return;
  rlewalk::PreparePalettePairs(r->palette, static_cast<int64_t>(r->width) * r->height);
  const uint32_t* pairs = rlewalk::PalettePairs(r->palette);
  const int64_t start = (static_cast<int64_t>(y) + r->yOffset) * kBackBufferWidth + r->xOffset + x;
  WalkRuns<1>(r, start, marks, [&](int64_t place, const uint8_t* data, uint32_t n) {
    rlewalk::ReadPalette(BackBufferPixels + place, data, n, r->palette, pairs);
  });
}

void DrawRollPicture(int x, int y, int slot, int index, const RollRunMarks* marks) {
  DrawDirect(x, y, slot, index, marks, [](uint16_t* d, const uint8_t* data, uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(d, data, static_cast<size_t>(n) * 2);
    } else {
      for (uint32_t i = 0; i < n; ++i) d[i] = LoadU16LE(data + 2 * i);
    }
  });
}

void DrawRollPictureFaded(int x, int y, int slot, int index, int level, const RollRunMarks* marks) {
  const bool format555 = PixelFormat == 15;
  DrawDirect(x, y, slot, index, marks, [format555, level](uint16_t* d, const uint8_t* data, uint32_t n) {
    FadeSpanToBlack(format555, level, data, d, n);
  });
}

void StaffRollJob(int variant) {
  const int set = variant < 0 || variant > 2 ? 2 : variant + 1;
  plat::Trace("staff-roll %d", variant);
  ChangeBgm(kBgmSilence, 1000, 0);
  plat::NoteLoad();
  // The strips and the list stand mostly above the screen: their draws start at the last mark before it. Each
  // is marked as soon as it is read, while its bytes are still in the processor's cache.
  int staff = -1, strips[4];
  RollRunMarks listMarks, stripMarks[4];
  {
    // The six files come from one archive, opened once.
    ArchiveSession archives;
    staff = LoadSpriteLibrary("staff._sp", "staff._pa");
    listMarks = MarkRollRuns(staff, 0, 1);
    for (int s = 0; s < 4; ++s) {
      char name[16];
      std::snprintf(name, sizeof name, "ed%02d_%d._sp", set, s);
      strips[s] = LoadDirectSpriteLibrary(name);
      stripMarks[s] = MarkRollRuns(strips[s], 0, 2);
    }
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
          DrawRollPicture(8, sy, strips[s], 0, &stripMarks[s]);
        } else {
          DrawRollPictureFaded(8, sy, strips[s], 0, level, &stripMarks[s]);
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
      DrawStaffSprite(8, list, staff, 0, &listMarks);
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
