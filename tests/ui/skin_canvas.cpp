/*
 * Gives skin tests a 16-bit target inside a guarded buffer and fills the wallpaper buffer with a
 * test tile; a canvas must outlive the drawing done through SkinDrawTarget, which points into it.
 */
#include "tests/ui/skin_canvas.h"

#include <cstring>

#include "tools/writers/wallpaper.h"

namespace vyktest {

// pitch_ is declared before pixels_, so it is ready to size the buffer.
SkinCanvas::SkinCanvas(int width, int height, uint16_t fill)
    : pitch_(width + 2 * kBand), pixels_(static_cast<size_t>(pitch_) * (height + 2 * kBand), kGuard) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels_[(y + kBand) * pitch_ + x + kBand] = fill;
  target_ = {pixels_.data() + kBand * pitch_ + kBand, width, height, pitch_};
  SkinDrawTarget = &target_;
}

SkinCanvas::~SkinCanvas() {
  // A later canvas may have taken the pointer over, so only its own is cleared.
  if (SkinDrawTarget == &target_) SkinDrawTarget = nullptr;
}

bool SkinCanvas::GuardIntact() const {
  for (int y = 0; y < target_.height + 2 * kBand; ++y) {
    for (int x = 0; x < pitch_; ++x) {
      bool inside = y >= kBand && y < kBand + target_.height && x >= kBand && x < kBand + target_.width;
      if (!inside && pixels_[y * pitch_ + x] != kGuard) return false;
    }
  }
  return true;
}

void LoadTestTile(const std::vector<uint16_t>& pixels555) {
  AllocWallpaper();
  std::vector<uint8_t> file = writers::WallpaperTileFile(pixels555);
  std::memcpy(WallpaperBuffer, file.data(), file.size());
  ReadWallpaperTile(static_cast<uint32_t>(file.size()), "wall01._vi");
}

}  // namespace vyktest
