#include "menu/staffroll.h"

#include <cstdio>

#include "base/bytereader.h"
#include "base/program.h"
#include "field/loop.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/fade.h"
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

// The runs of a sprite from its top-left pixel's place along the 640 pitch: put(place, pixel data, i) for
// every pixel; put answers false to end the draw.
template <uint32_t kPixelBytes, class Put>
void WalkRuns(const SpriteRecord* r, int64_t start, Put put) {
  const uint8_t* p = r->data;
  uint32_t runs = LoadU16LE(p);
  p += 2;
  int64_t place = start;
  while (runs--) {
    place += LoadU16LE(p);
    const uint32_t n = p[2] * 4u + p[3];
    p += 4;
    for (uint32_t i = 0; i < n; ++i, ++place) {
      if (!put(place, p + i * kPixelBytes)) return;
    }
    p += n * kPixelBytes;
  }
}

uint16_t Faded555(uint16_t p, int l) {
  const FadeTable& t = ScreenFadeTables.black;
  return static_cast<uint16_t>(t.red[(p >> 10) & 31][l] | t.green[(p >> 5) & 31][l] | t.blue[p & 31][l]);
}
uint16_t Faded565(uint16_t p, int l) {
  const FadeTable& t = ScreenFadeTables.black;
  return static_cast<uint16_t>(t.red[(p >> 11) & 31][l] | t.green[(p >> 6) & 31][l] | t.blue[p & 31][l]);
}

template <class Pixel>
void DrawDirect(int x, int y, int slot, int index, Pixel pixel) {
  const SpriteRecord* r = RecordOf(slot, index);
  if (!r || !BackBufferPixels) return;
  const int64_t top = static_cast<int64_t>(y) + r->yOffset;
  if (top + r->height <= 0) return;  // wholly above the buffer
  WalkRuns<2>(r, top * kBackBufferWidth + r->xOffset + x, [&](int64_t place, const uint8_t* data) {
    if (place >= kBufferPixels) return false;
    if (place >= 0) BackBufferPixels[place] = pixel(LoadU16LE(data));
    return true;
  });
}

}  // namespace

void DrawStaffSprite(int x, int y, int slot, int index) {
  const SpriteRecord* r = RecordOf(slot, index);
  if (!r || !r->palette || !BackBufferPixels) return;
  const int64_t start = (static_cast<int64_t>(y) + r->yOffset) * kBackBufferWidth + r->xOffset + x;
  WalkRuns<1>(r, start, [&](int64_t place, const uint8_t* data) {
    if (place >= 0 && place < kBufferPixels) BackBufferPixels[place] = r->palette[*data];
    return true;
  });
}

void DrawRollPicture(int x, int y, int slot, int index) {
  DrawDirect(x, y, slot, index, [](uint16_t p) { return p; });
}

void DrawRollPictureFaded(int x, int y, int slot, int index, int level) {
  const int l = level < 0 ? 0 : level > 31 ? 31 : level;
  if (PixelFormat == 15) {
    DrawDirect(x, y, slot, index, [l](uint16_t p) { return Faded555(p, l); });
  } else {
    DrawDirect(x, y, slot, index, [l](uint16_t p) { return Faded565(p, l); });
  }
}

void StaffRollJob(int variant) {
  const int set = variant < 0 || variant > 2 ? 2 : variant + 1;
  plat::Trace("staff-roll %d", variant);
  ChangeBgm(kBgmSilence, 1000, 0);
  plat::NoteLoad();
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
