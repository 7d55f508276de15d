// The display's surfaces: plain 16-bit pixel memory shared by both backends. The primary surface is the
// screen image; every write to it is handed to the backend to show.
#include "platform/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/common/services.h"
#include "platform/frametimes.h"
#include "platform/system.h"

namespace plat {
namespace {

// A surface's pixels, cleared. They come from the heap, so that a surface freed leaves its memory for the next
// load; the pages not yet in memory are brought in by one call before the clearing, not by one page fault each
// (a fault costs more than clearing the page, and a 640 x 480 surface is 150 pages).
class PixelMemory {
 public:
  PixelMemory() = default;
  // The pointer is owned and freed in the destructor, so a copy would free the same block twice.
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;
  ~PixelMemory() { std::free(data_); }
  // Replaces the block and does not keep the old pixels; pointers taken from data() before the
  // call are dead after it. The new block is zeroed whatever the second argument.
  void assign(size_t count, uint16_t zero) {
    (void)zero;
    std::free(data_);
    // At least one pixel is asked for, because malloc may answer a zero size with null, which
    // would be taken for a failure.
    const size_t bytes = (count ? count : 1) * sizeof(uint16_t);
    data_ = static_cast<uint16_t*>(std::malloc(bytes));
    if (!data_) std::abort();  // as a vector that cannot grow would end the program
    MapPagesNow(data_, bytes);
    std::memset(data_, 0, bytes);
  }
  uint16_t* data() { return data_; }
  const uint16_t* data() const { return data_; }

 private:
  uint16_t* data_ = nullptr;
};

struct SurfaceData {
  int width = 0, height = 0;
  int pitch = 0;  // pixels from one row to the next (width, or more when the backend pads the rows)
  PixelMemory pixels;
  bool primary = false;
  // Set by NoteSurfacesLost and cleared by RestoreSurface; meanwhile locking, blitting and filling
  // are refused.
  bool lost = false;
  bool locked = false;
};

struct DisplayState {
  // Guards everything here, surfaces' pixels included. It is not recursive, so a function holding
  // it must not call another that takes it.
  std::mutex lock;
  bool open = false;
  int modeWidth = 0, modeHeight = 0, modeBits = 0;
  std::vector<std::unique_ptr<SurfaceData>> surfaces;  // handle n is entry n - 1
  Surface primary = kNoSurface;
};
DisplayState& D() {
  static DisplayState* d = new DisplayState;  // other threads may present during the exit
  return *d;
}

// Caller holds the lock.
SurfaceData* Find(Surface s) {
  DisplayState& d = D();
  // Gives null for a handle out of range, and for a released one whose slot is still empty.
  if (s == kNoSurface || s > d.surfaces.size()) return nullptr;
  return d.surfaces[s - 1].get();
}

// Zero means carry on; any other value is the error handed to the caller. It is asked before the
// display lock is taken, so a backend can call NoteSurfacesLost from inside it.
int32_t Refused(detail::DisplayOp op) { return detail::Current().DisplayFault(op); }

// Caller holds the lock.
void Show(const SurfaceData& screen) {
  {
    ZoneTimer zone(kZonePresent);
    // No pitch is passed, so the rows must lie back to back. AddSurface and SetDisplayMode keep
    // the primary's pitch equal to its width for this.
    detail::Current().ShowScreen(screen.pixels.data(), screen.width, screen.height,
                                 detail::Current().ScreenMasks());
  }
  // A plain counter is enough, since callers hold the display lock.
  static uint32_t shown = 0;
  NoteFrameShown(++shown);
  detail::NoteScreenShown();
}

// Clears the handle first, so a later failure leaves kNoSurface in it. Sides must be 1 to 8192
// pixels.
int32_t AddSurface(int width, int height, bool primary, Surface* out) {
  if (!out) return kDisplayInvalidParams;
  *out = kNoSurface;
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return kDisplayInvalidParams;
  // Padding is counted in pixels: a width of 640 with padding 16 gives a pitch of 656.
  int padding = primary ? 0 : std::clamp(detail::Current().SurfaceRowPadding(), 0, 256);
  DisplayState& d = D();
  std::lock_guard<std::mutex> guard(d.lock);
  if (!d.open) return kDisplayInvalidObject;
  auto s = std::make_unique<SurfaceData>();
  s->width = width;
  s->height = height;
  s->pitch = width + padding;
  s->primary = primary;
  s->pixels.assign(static_cast<size_t>(s->pitch) * height, 0);
  // Takes the lowest free slot. With handles 1, 2 and 3 in use, releasing 2 makes the next surface
  // 2 again, so a handle must be forgotten once released.
  size_t slot = 0;
  while (slot < d.surfaces.size() && d.surfaces[slot]) ++slot;
  if (slot == d.surfaces.size()) d.surfaces.emplace_back();
  d.surfaces[slot] = std::move(s);
  *out = static_cast<Surface>(slot + 1);
  if (primary) d.primary = *out;
  return kDisplayOk;
}

}  // namespace

int32_t OpenDisplay() {
  if (int32_t r = Refused(detail::DisplayOp::Open)) return r;
  DisplayState& d = D();
  std::lock_guard<std::mutex> guard(d.lock);
  d.open = true;
  return kDisplayOk;
}

int32_t TakeScreen() {
  if (int32_t r = Refused(detail::DisplayOp::TakeScreen)) return r;
  std::lock_guard<std::mutex> guard(D().lock);
  return D().open ? kDisplayOk : kDisplayInvalidObject;
}

// The backend changes the mode with the lock released, and the new size is recorded only if it
// agrees. An existing primary keeps its handle but gets new, zeroed pixels, which are not shown
// until the next write.
int32_t SetDisplayMode(int width, int height, int bits) {
  {
    std::lock_guard<std::mutex> guard(D().lock);
    if (!D().open) return kDisplayInvalidObject;
  }
  if (width <= 0 || height <= 0 || !detail::Current().SetDisplayMode(width, height, bits)) return kDisplayGeneric;
  DisplayState& d = D();
  std::lock_guard<std::mutex> guard(d.lock);
  d.modeWidth = width;
  d.modeHeight = height;
  d.modeBits = bits;
  // An existing screen takes the new size.
  if (SurfaceData* p = Find(d.primary)) {
    p->width = width;
    p->height = height;
    p->pitch = width;
    p->pixels.assign(static_cast<size_t>(width) * height, 0);
  }
  return kDisplayOk;
}

// Needs a mode set first, and refuses a second primary until the first is released. The size is
// copied out and the lock dropped because AddSurface takes it again.
int32_t CreatePrimarySurface(Surface* out) {
  if (int32_t r = Refused(detail::DisplayOp::CreatePrimary)) return r;
  int w, h;
  {
    std::lock_guard<std::mutex> guard(D().lock);
    if (D().modeWidth == 0) return kDisplayInvalidObject;
    if (D().primary != kNoSurface) return kDisplayGeneric;
    w = D().modeWidth;
    h = D().modeHeight;
  }
  return AddSurface(w, h, true, out);
}

int32_t CreateSurface(int width, int height, Surface* out) {
  if (int32_t r = Refused(detail::DisplayOp::CreateSurface)) return r;
  return AddSurface(width, height, false, out);
}

int32_t GetPixelMasks(Surface surface, PixelMasks* out) {
  std::lock_guard<std::mutex> guard(D().lock);
  // The handle is only checked for existence; every surface shares the screen's masks.
  if (!Find(surface) || !out) return kDisplayInvalidObject;
  *out = detail::Current().ScreenMasks();
  return kDisplayOk;
}

int32_t GetSurfaceSize(Surface surface, int* width, int* height) {
  std::lock_guard<std::mutex> guard(D().lock);
  SurfaceData* s = Find(surface);
  if (!s) return kDisplayInvalidObject;
  if (width) *width = s->width;
  if (height) *height = s->height;
  return kDisplayOk;
}

// The pixel pointer is for use until UnlockSurface; until then a second lock, a blit or a fill of
// this surface reports busy. The pitch is given in bytes, so 656 pixels become 1312.
int32_t LockSurface(Surface surface, uint16_t** pixels, int* pitchBytes) {
  if (int32_t r = Refused(detail::DisplayOp::Lock)) return r;
  std::lock_guard<std::mutex> guard(D().lock);
  SurfaceData* s = Find(surface);
  if (!s || !pixels) return kDisplayInvalidObject;
  if (s->lost) return kDisplaySurfaceLost;
  if (s->locked) return kDisplaySurfaceBusy;
  s->locked = true;
  *pixels = s->pixels.data();
  if (pitchBytes) *pitchBytes = s->pitch * 2;
  return kDisplayOk;
}

int32_t UnlockSurface(Surface surface) {
  std::lock_guard<std::mutex> guard(D().lock);
  SurfaceData* s = Find(surface);
  if (!s) return kDisplayInvalidObject;
  if (!s->locked) return kDisplayGeneric;
  s->locked = false;
  // Pixels written through the pointer reach the screen here, not as they are written. Loss is not
  // tested, so a surface lost while locked can still be unlocked.
  if (s->primary) Show(*s);
  return kDisplayOk;
}

// The source rectangle must lie inside its surface, while the destination may overhang and is cut.
// A null rectangle means the whole source.
int32_t Blit(Surface src, const SurfaceRect* rect, Surface dst, int x, int y) {
  if (int32_t r = Refused(detail::DisplayOp::Blit)) return r;
  std::lock_guard<std::mutex> guard(D().lock);
  SurfaceData* from = Find(src);
  SurfaceData* to = Find(dst);
  if (!from || !to) return kDisplayInvalidObject;
  if (from->lost || to->lost) return kDisplaySurfaceLost;
  if (from->locked || to->locked) return kDisplaySurfaceBusy;
  SurfaceRect r = rect ? *rect : SurfaceRect{0, 0, from->width, from->height};
  if (r.left < 0 || r.top < 0 || r.right > from->width || r.bottom > from->height || r.left > r.right ||
      r.top > r.bottom) {
    return kDisplayInvalidRect;
  }
  // Cut to the destination.
  if (x < 0) {
    // Moves the source edge in by the part that overhangs. Drawing a 100-wide source at x = -10
    // starts at source column 10 and copies 90 pixels to x = 0; at x = 600 on a 640-wide target
    // the width becomes 40.
    r.left -= x;
    x = 0;
  }
  if (y < 0) {
    r.top -= y;
    y = 0;
  }
  int w = std::min(r.right - r.left, to->width - x);
  int h = std::min(r.bottom - r.top, to->height - y);
  // Either size is zero or negative when nothing remains after the cut.
  if (w > 0 && h > 0) {
    const uint16_t* s0 = from->pixels.data() + static_cast<size_t>(r.top) * from->pitch + r.left;
    uint16_t* d0 = to->pixels.data() + static_cast<size_t>(y) * to->pitch + x;
    // Rows as wide as both pitches have no gaps, so the block can be copied in one go.
    if (from != to && w == from->pitch && w == to->pitch) {
      std::memcpy(d0, s0, static_cast<size_t>(w) * h * 2);
    } else if (from == to && d0 > s0) {
      for (int row = h - 1; row >= 0; --row) {
        std::memmove(d0 + static_cast<size_t>(row) * to->pitch, s0 + static_cast<size_t>(row) * from->pitch,
                     static_cast<size_t>(w) * 2);
      }
    } else {
      for (int row = 0; row < h; ++row) {
        std::memmove(d0 + static_cast<size_t>(row) * to->pitch, s0 + static_cast<size_t>(row) * from->pitch,
                     static_cast<size_t>(w) * 2);
      }
    }
  }
  if (to->primary) Show(*to);
  return kDisplayOk;
}

int32_t FillSurface(Surface surface, uint16_t colour) {
  if (int32_t r = Refused(detail::DisplayOp::Fill)) return r;
  std::lock_guard<std::mutex> guard(D().lock);
  SurfaceData* s = Find(surface);
  if (!s) return kDisplayInvalidObject;
  if (s->lost) return kDisplaySurfaceLost;
  if (s->locked) return kDisplaySurfaceBusy;
  for (int row = 0; row < s->height; ++row) {
    uint16_t* line = s->pixels.data() + static_cast<size_t>(row) * s->pitch;
    // Fills the visible width only; row padding is left as it was.
    std::fill(line, line + s->width, colour);
  }
  if (s->primary) Show(*s);
  return kDisplayOk;
}

// No display lock is held during the wait, so other threads can go on drawing.
int32_t WaitVerticalBlank() { return detail::Current().WaitVerticalBlank() ? kDisplayOk : kDisplayGeneric; }

bool SurfaceLost(Surface surface) {
  // The result is dropped; the call lets the backend mark surfaces lost before the flag is read
  // below.
  Refused(detail::DisplayOp::Check);
  std::lock_guard<std::mutex> guard(D().lock);
  SurfaceData* s = Find(surface);
  return s && s->lost;
}

// Clears the flag and nothing else; the pixels stay as they were.
int32_t RestoreSurface(Surface surface) {
  std::lock_guard<std::mutex> guard(D().lock);
  SurfaceData* s = Find(surface);
  if (!s) return kDisplayInvalidObject;
  s->lost = false;
  return kDisplayOk;
}

void ReleaseSurface(Surface surface) {
  DisplayState& d = D();
  std::lock_guard<std::mutex> guard(d.lock);
  if (!Find(surface)) return;
  // The slot is emptied, not erased, because erasing it would shift the handles of later surfaces.
  d.surfaces[surface - 1].reset();
  if (d.primary == surface) d.primary = kNoSurface;
}

// Invalidates every handle and forgets the mode, so reopening needs a mode before a primary. A
// call on a closed display does not reach the backend.
void CloseDisplay() {
  DisplayState& d = D();
  {
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.open) return;
    d.surfaces.clear();
    d.primary = kNoSurface;
    d.open = false;
    d.modeWidth = d.modeHeight = d.modeBits = 0;
  }
  detail::Current().CloseDisplay();
}

namespace detail {

// Takes the display lock itself, so it must not be called with that lock held. Released slots are
// empty and skipped.
void NoteSurfacesLost() {
  DisplayState& d = D();
  std::lock_guard<std::mutex> guard(d.lock);
  for (auto& s : d.surfaces) {
    if (s) s->lost = true;
  }
}

// Copies the primary's pixels under the lock, so no drawing call can change them midway. Without a
// primary it returns false and leaves the outputs untouched.
bool CopyScreen(std::vector<uint16_t>* pixels, int* width, int* height, PixelMasks* masks) {
  DisplayState& d = D();
  std::lock_guard<std::mutex> guard(d.lock);
  SurfaceData* p = Find(d.primary);
  if (!p) return false;
  pixels->assign(p->pixels.data(), p->pixels.data() + static_cast<size_t>(p->width) * p->height);
  *width = p->width;
  *height = p->height;
  *masks = Current().ScreenMasks();
  return true;
}

}  // namespace detail
}  // namespace plat
