// Pictures as PNG files: the headless frame capture, the inspector's renders and the tests' golden images.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

namespace plat {

// 8-bit red, green, blue and alpha per pixel, rows width * 4 bytes apart.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// An opaque picture from 16-bit pixels in the layout of the masks (rows pitchPixels apart). Each channel is
// widened by repeating its top bits, so full intensity becomes 255.
Picture PictureFrom16(const uint16_t* pixels, int width, int height, int pitchPixels, const PixelMasks& masks);
bool WritePng(const std::string& path, const Picture& picture);
// False when the file is missing or not a PNG.
bool ReadPng(const std::string& path, Picture* picture);

}  // namespace plat
