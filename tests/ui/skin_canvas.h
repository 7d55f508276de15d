// A small 16-bit picture for the skin to draw into, with a guard band around it inside its pitch.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/wallpaper.h"

namespace vyktest {

class SkinCanvas {
 public:
  static constexpr uint16_t kBlank = 0x4210;
  static constexpr uint16_t kGuard = 0xA5A5;
  static constexpr int kBand = 24;

  // Points SkinDrawTarget at itself until it goes.
  SkinCanvas(int width, int height, uint16_t fill = kBlank);
  ~SkinCanvas();
  SkinCanvas(const SkinCanvas&) = delete;
  SkinCanvas& operator=(const SkinCanvas&) = delete;

  uint16_t At(int x, int y) const { return pixels_[(y + kBand) * pitch_ + x + kBand]; }
  // True when nothing outside the target was written.
  bool GuardIntact() const;
  const uint16_t* Pixels() const { return target_.pixels; }
  int width() const { return target_.width; }
  int height() const { return target_.height; }
  int pitch() const { return pitch_; }

 private:
  int pitch_;
  std::vector<uint16_t> pixels_;
  SkinTarget target_;
};

// Loads a tile of 5-5-5 pixels into the wallpaper buffer as a loaded tile file (converted for PixelFormat).
void LoadTestTile(const std::vector<uint16_t>& pixels555);

}  // namespace vyktest
