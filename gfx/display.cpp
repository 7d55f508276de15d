#include "gfx/display.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "base/errors.h"
#include "base/program.h"
#include "platform/system.h"

uint16_t* BackBufferPixels = nullptr;
uint8_t FrameLocked = 0;
uint8_t WaitForVblank = 0;
int32_t PixelFormat = 0;
int32_t RequestedWidth = 0, RequestedHeight = 0, RequestedBits = 0;
int32_t ModeWidth = 0, ModeHeight = 0;
Surface PrimarySurface = plat::kNoSurface;
Surface BackBuffer = plat::kNoSurface;

namespace {

bool g_displayOpen = false;

// The frame lock: held from LockFrame to UnlockFrame, from LockSurface to UnlockSurface, and through each
// present, blit and fill, so that two threads (the game and the loading indicator) never draw or present at
// once. Recursive: the thread that holds it may lock again. Timed: a hold may be waited for with a limit.
std::recursive_timed_mutex& FrameMutex() {
  // Never destroyed: other threads may present during the exit.
  static std::recursive_timed_mutex* m = new std::recursive_timed_mutex;
  return *m;
}

// Surfaces locked with LockSurface, each holding the frame lock once for the thread that locked it.
struct HeldLock {
  Surface surface = plat::kNoSurface;
  std::thread::id owner;
};
HeldLock g_held[16];

// A busy blitter is asked again at once, but not forever.
constexpr int kBusyRetries = 1000;

}  // namespace

bool DisplayHasPrimary() { return PrimarySurface != plat::kNoSurface; }
bool PrimarySurfaceLost() { return PrimarySurface != plat::kNoSurface && plat::SurfaceLost(PrimarySurface); }
bool RestorePrimarySurface() { return plat::RestoreSurface(PrimarySurface) == plat::kDisplayOk; }
bool BackBufferLost() { return BackBuffer != plat::kNoSurface && plat::SurfaceLost(BackBuffer); }
bool RestoreBackBuffer() { return plat::RestoreSurface(BackBuffer) == plat::kDisplayOk; }

int DisplayInit(int width, int height, int bits) {
  RequestedWidth = ModeWidth = width;
  RequestedHeight = ModeHeight = height;
  RequestedBits = bits;
  if (int32_t r = plat::OpenDisplay()) FatalDisplayError(r, "DirectDrawCreate");
  g_displayOpen = true;
  if (int32_t r = plat::TakeScreen()) FatalDisplayError(r, "SetCooperativeLevel");
  if (plat::SetDisplayMode(width, height, bits) != plat::kDisplayOk) {
    // One retry at twice the size: the picture then fills the top-left quarter of the screen.
    ModeWidth = width * 2;
    ModeHeight = height * 2;
    if (int32_t r = plat::SetDisplayMode(ModeWidth, ModeHeight, bits)) FatalDisplayError(r, "SetDisplayMode");
  }
  if (int32_t r = plat::CreatePrimarySurface(&PrimarySurface)) FatalDisplayError(r, "Create Priamry");
  if (int32_t r = plat::CreateSurface(width, height, &BackBuffer)) FatalDisplayError(r, "Create Offscreen");
  FrameLocked = 0;
  WaitForVblank = 0;
  plat::PixelMasks masks;
  if (plat::GetPixelMasks(PrimarySurface, &masks) != plat::kDisplayOk || masks.bits != 16) {
    FatalDisplayError(0, "Current Color Depth : 16bit");
  }
  if (masks.red == 0xF800 && masks.green == 0x07E0 && masks.blue == 0x001F) {
    PixelFormat = 16;
  } else if (masks.red == 0x7C00 && masks.green == 0x03E0 && masks.blue == 0x001F) {
    PixelFormat = 15;
  }
  if (LockFrame()) {
    std::memset(BackBufferPixels, 0, static_cast<size_t>(kBackBufferWidth) * kBackBufferHeight * 2);
    UnlockFrame();
  }
  UpdatePrimary();
  return 1;
}

void DisplayShutdown() {
  if (!g_displayOpen) return;
  std::lock_guard<std::recursive_timed_mutex> guard(FrameMutex());
  if (FrameLocked) UnlockFrame();
  if (BackBuffer != plat::kNoSurface) plat::ReleaseSurface(BackBuffer);
  BackBuffer = plat::kNoSurface;
  if (PrimarySurface != plat::kNoSurface) plat::ReleaseSurface(PrimarySurface);
  PrimarySurface = plat::kNoSurface;
  plat::CloseDisplay();
  g_displayOpen = false;
  BackBufferPixels = nullptr;
}

namespace {

int LockBackBuffer(bool failureIsFatal) {
  CheckLostSurfaces();
  if (WindowMinimised) return 0;
  FrameMutex().lock();
  if (FrameLocked) {
    FrameMutex().unlock();
    return 1;
  }
  uint16_t* pixels = nullptr;
  int32_t r;
  do {
    r = plat::LockSurface(BackBuffer, &pixels, nullptr);
  } while (r == plat::kDisplayStillDrawing);
  if (r != plat::kDisplayOk) {
    FrameMutex().unlock();
    if (!failureIsFatal) return 0;
    FatalDisplayError(r, "Locking Offscreen");
  }
  FrameLocked = 1;
  BackBufferPixels = pixels;
  return 1;  // the frame lock stays held until UnlockFrame
}

}  // namespace

int LockFrame() { return LockBackBuffer(true); }
int TryLockFrame() { return LockBackBuffer(false); }

void UnlockFrame() {
  std::lock_guard<std::recursive_timed_mutex> guard(FrameMutex());
  if (!FrameLocked) return;
  plat::UnlockSurface(BackBuffer);
  FrameLocked = 0;
  FrameMutex().unlock();  // LockFrame's hold
}

namespace {

// Waits for vertical blank when the pacer asked for it; a wait that fails counts as done.
void MaybeWaitForVblank() {
  if (WaitForVblank == 1) plat::WaitVerticalBlank();
}

}  // namespace

DisplayHold::DisplayHold() : held_(true) { FrameMutex().lock(); }
DisplayHold::DisplayHold(uint32_t waitMs) : held_(FrameMutex().try_lock_for(std::chrono::milliseconds(waitMs))) {}
DisplayHold::~DisplayHold() {
  if (held_) FrameMutex().unlock();
}

int UpdatePrimary() {
  std::lock_guard<std::recursive_timed_mutex> guard(FrameMutex());
  SurfaceRect rect{0, 0, RequestedWidth, RequestedHeight};
  for (int attempt = 0; attempt < kBusyRetries; ++attempt) {
    MaybeWaitForVblank();
    int32_t r = plat::Blit(BackBuffer, &rect, PrimarySurface, 0, 0);
    if (r == plat::kDisplayOk) return 1;
    if (r == plat::kDisplaySurfaceLost) {
      // One attempt: while the program is inactive the restore keeps failing, and the frame loops wait.
      RestoreSurfaces();
      return 0;
    }
    if (r != plat::kDisplayStillDrawing) return 0;
  }
  return 0;
}

Surface CreateWorkSurface(int width, int height) {
  Surface s = plat::kNoSurface;
  if (plat::CreateSurface(width, height, &s) != plat::kDisplayOk) FatalError("Create New Surface");
  return s;
}

void ReleaseSurface(Surface surface) {
  std::lock_guard<std::recursive_timed_mutex> guard(FrameMutex());
  plat::ReleaseSurface(surface);
}

namespace {

// Locks the whole surface, asking again while the blitter is busy; a lost surface gives null when lostIsNull
// (nothing locked), every other failure is fatal.
uint16_t* LockWholeSurface(Surface surface, int* pitchBytes, bool lostIsNull) {
  FrameMutex().lock();
  uint16_t* pixels = nullptr;
  int32_t r;
  do {
    r = plat::LockSurface(surface, &pixels, pitchBytes);
  } while (r == plat::kDisplayStillDrawing);
  if (r == plat::kDisplaySurfaceLost && lostIsNull) {
    FrameMutex().unlock();
    return nullptr;
  }
  if (r != plat::kDisplayOk) {
    FrameMutex().unlock();
    FatalDisplayError(r, "Locking Surface");
  }
  for (HeldLock& h : g_held) {
    if (h.surface == plat::kNoSurface) {
      h.surface = surface;
      h.owner = std::this_thread::get_id();
      return pixels;  // the frame lock stays held until UnlockSurface
    }
  }
  FrameMutex().unlock();  // more surfaces locked at once than tracked: this one holds no frame lock
  return pixels;
}

}  // namespace

uint16_t* LockSurface(Surface surface, int* pitchBytes) {
  CheckLostSurfaces();
  if (WindowMinimised) {
    while (WindowMinimised) {
      PumpMessages();
      if (WindowMinimised) plat::Sleep(10);
    }
    RecoverSurfaces();
  }
  return LockWholeSurface(surface, pitchBytes, false);
}

uint16_t* LockSurfaceUnlessLost(Surface surface, int* pitchBytes) {
  return LockWholeSurface(surface, pitchBytes, true);
}

void UnlockSurface(Surface surface) {
  std::lock_guard<std::recursive_timed_mutex> guard(FrameMutex());
  if (plat::UnlockSurface(surface) != plat::kDisplayOk) return;
  for (HeldLock& h : g_held) {
    if (h.surface == surface && h.owner == std::this_thread::get_id()) {
      h.surface = plat::kNoSurface;
      FrameMutex().unlock();  // LockSurface's hold
      return;
    }
  }
}

void FillSurface(Surface surface, uint16_t colour) {
  std::lock_guard<std::recursive_timed_mutex> guard(FrameMutex());
  plat::FillSurface(surface, colour);
}

int32_t RestoreSurfaces() {
  if (int32_t r = plat::RestoreSurface(PrimarySurface)) return r;
  return plat::RestoreSurface(BackBuffer);
}

namespace {

bool WholeSurface(Surface surface, const SurfaceRect* rect, SurfaceRect* out) {
  if (rect) {
    *out = *rect;
    return true;
  }
  int w = 0, h = 0;
  if (int32_t r = plat::GetSurfaceSize(surface, &w, &h)) FatalDisplayError(r, "GetSurfaceDesc");
  *out = SurfaceRect{0, 0, w, h};
  return true;
}

}  // namespace

int BlitSurfaceToScreen(Surface surface, const SurfaceRect* rect, int x, int y) {
  int32_t r;
  {
    std::lock_guard<std::recursive_timed_mutex> guard(FrameMutex());
    SurfaceRect whole;
    WholeSurface(surface, rect, &whole);
    MaybeWaitForVblank();
    r = plat::Blit(surface, &whole, PrimarySurface, x, y);
    if (r == plat::kDisplaySurfaceLost) {
      if (RestoreSurfaces() == plat::kDisplayOk) plat::RestoreSurface(surface);
      return 0;
    }
  }
  if (r != plat::kDisplayOk) return 0;
  PumpMessages();
  return 1;
}

int BlitSurface(Surface source, const SurfaceRect* rect, Surface destination, int x, int y) {
  std::lock_guard<std::recursive_timed_mutex> guard(FrameMutex());
  SurfaceRect whole;
  WholeSurface(source, rect, &whole);
  int32_t r = plat::Blit(source, &whole, destination, x, y);
  if (r == plat::kDisplayOk) return 1;
  if (r == plat::kDisplaySurfaceLost) {
    if (plat::RestoreSurface(source) == plat::kDisplayOk) plat::RestoreSurface(destination);
  }
  return 0;
}

void Convert555To565(uint16_t* pixels, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t p = pixels[i];
    pixels[i] = static_cast<uint16_t>((p & 0x001F) + 2 * (p & 0x7FE0));
  }
}
