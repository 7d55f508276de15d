/*
 * Turns 16-bit pixels into 8-bit RGBA pictures, and moves such pictures to and from PNG files
 * through libpng's simplified interface. Each colour mask is first reduced to a shift and a width,
 * by which every pixel's channel is then cut out and widened. RGBA rows are packed without
 * padding, and both PNG functions report failure as false.
 */
#include "platform/image.h"

#include <png.h>

#include <cstring>

#include "platform/frametimes.h"

namespace plat {
namespace {

struct Channel {
  int shift = 0, width = 0;
};
// Expects one unbroken run of set bits: 0x07E0 gives shift 5 and width 6. An empty mask returns
// early, as the first loop would never end on zero.
Channel ChannelOf(uint32_t mask) {
  Channel c;
  if (!mask) return c;
  while (!(mask & 1)) {
    mask >>= 1;
    ++c.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++c.width;
  }
  return c;
}

uint8_t Widen(uint32_t pixel, Channel c) {
  if (c.width == 0) return 0;
  uint32_t v = (pixel >> c.shift) & ((1u << c.width) - 1);
  if (c.width >= 8) return static_cast<uint8_t>(v >> (c.width - 8));
  uint32_t out = 0;
  // Repeats the value until at least 8 bits are filled, then keeps the top 8, so full scale
  // becomes 255. The 5-bit value 22 (10110) becomes 1011010110, and dropping 2 bits gives 181.
  for (int have = 0; have < 8; have += c.width) out = (out << c.width) | v;
  int total = ((8 + c.width - 1) / c.width) * c.width;
  return static_cast<uint8_t>(out >> (total - 8));
}

}  // namespace

Picture PictureFrom16(const uint16_t* pixels, int width, int height, int pitchPixels, const PixelMasks& masks) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgba.resize(static_cast<size_t>(width) * height * 4);
  Channel r = ChannelOf(masks.red), g = ChannelOf(masks.green), b = ChannelOf(masks.blue);
  uint8_t* out = p.rgba.data();
  for (int y = 0; y < height; ++y) {
    const uint16_t* row = pixels + static_cast<size_t>(y) * pitchPixels;
    for (int x = 0; x < width; ++x) {
      *out++ = Widen(row[x], r);
      *out++ = Widen(row[x], g);
      *out++ = Widen(row[x], b);
      *out++ = 255;
    }
  }
  return p;
}

bool WritePng(const std::string& path, const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4) {
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  int ok = png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

bool ReadPng(const std::string& path, Picture* picture) {
  ZoneTimer zone(kZoneImages);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  // The cap keeps the buffer to 1 GiB at most (16384 x 16384 x 4).
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return false;
  }
  // From here the caller's picture is overwritten, even if decoding then fails.
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->rgba.assign(PNG_IMAGE_SIZE(image), 0);
  int ok = png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace plat
