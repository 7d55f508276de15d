#include "tools/demo/canvas.h"

#include <array>
#include <cstring>

#include "gfx/text.h"

namespace demo {

// Which pixels of a text our text drawer covers: a mask of len x 8 by 16.
std::vector<uint8_t> TextMask(const char* text, int* w) {
  *w = static_cast<int>(std::strlen(text)) * 8;
  std::vector<uint16_t> pixels(static_cast<size_t>(*w) * 16, 0);
  TextTarget target;
  target.pixels = pixels.data();
  target.pitch = target.width = *w;
  target.height = 16;
  SetTextColor(0xFFFF);
  DrawStringInto(target, 0, 0, text);
  std::vector<uint8_t> mask(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) mask[i] = pixels[i] != 0;
  return mask;
}

// The text scaled by sx, sy (nearest) with its top-left at (x, y), in colour, with a one-pixel dark outline.
void Text(Canvas* c, int x, int y, const char* text, double sx, double sy, uint32_t colour, uint32_t outline) {
  int w = 0;
  std::vector<uint8_t> mask = TextMask(text, &w);
  int dw = static_cast<int>(w * sx), dh = static_cast<int>(16 * sy);
  auto covered = [&](int dx, int dy) {
    if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) return false;
    return mask[static_cast<size_t>(dy / sy) * w + static_cast<int>(dx / sx)] != 0;
  };
  for (int dy = -1; dy <= dh; ++dy)
    for (int dx = -1; dx <= dw; ++dx) {
      if (covered(dx, dy)) {
        c->Put(x + dx, y + dy, colour);
      } else if (covered(dx - 1, dy) || covered(dx + 1, dy) || covered(dx, dy - 1) || covered(dx, dy + 1)) {
        c->Put(x + dx, y + dy, outline);
      }
    }
}

// The text centred on x.
void TextCentred(Canvas* c, int cx, int y, const char* text, double sx, double sy, uint32_t colour) {
  int w = static_cast<int>(std::strlen(text)) * 8;
  Text(c, cx - static_cast<int>(w * sx) / 2, y, text, sx, sy, colour);
}

// The word's horizontal scale: narrowed to fit the width.
double FitScale(const char* word, int w) {
  const double natural = 8.0 * static_cast<double>(std::strlen(word));
  return natural > w - 4 ? (w - 4) / natural : 1.0;
}

// 0xRRGGBB to the 6-bit palette entry.
writers::Rgb6 Six(uint32_t c) {
  return writers::Rgb6{static_cast<uint8_t>((c >> 18) & 63), static_cast<uint8_t>((c >> 10) & 63),
                       static_cast<uint8_t>((c >> 2) & 63)};
}

namespace {

// A sprite of the canvas's size and offsets, its pixels still 0.
writers::SpriteImage SpriteSized(const Canvas& c, int xOffset, int yOffset) {
  writers::SpriteImage s;
  s.width = c.width;
  s.height = c.height;
  s.xOffset = xOffset;
  s.yOffset = yOffset;
  s.pixels.resize(c.rgb.size());
  return s;
}

}  // namespace

// A sprite of palette indices from a canvas: colour `key` is transparent, other colours map through `colours`.
writers::SpriteImage SpriteOf(const Canvas& c, uint32_t key, const std::vector<uint32_t>& colours, int xOffset,
                              int yOffset) {
  writers::SpriteImage s = SpriteSized(c, xOffset, yOffset);
  s.covered.resize(c.rgb.size());
  for (size_t i = 0; i < c.rgb.size(); ++i) {
    s.covered[i] = c.rgb[i] != key;
    uint16_t index = 0;
    for (size_t k = 0; k < colours.size(); ++k)
      if (colours[k] == c.rgb[i]) index = static_cast<uint16_t>(k);
    s.pixels[i] = index;
  }
  return s;
}

std::vector<uint8_t> Palette(const std::vector<uint32_t>& colours) {
  std::array<writers::Rgb6, 256> p{};
  for (size_t i = 0; i < colours.size() && i < 256; ++i) p[i] = Six(colours[i]);
  return writers::WritePaletteFile(p);
}

writers::SpriteImage CentredSquareSprite(int size) {
  const size_t n = static_cast<size_t>(size) * size;
  return writers::SpriteImage{
      size, size, -size / 2, -size / 2, std::vector<uint16_t>(n, 0), std::vector<uint8_t>(n, 0)};
}

writers::SpriteImage DirectSpriteOf(const Canvas& c, int xOffset, int yOffset) {
  writers::SpriteImage s = SpriteSized(c, xOffset, yOffset);
  for (size_t i = 0; i < c.rgb.size(); ++i) {
    const uint32_t p = c.rgb[i];
    s.pixels[i] = static_cast<uint16_t>(((p >> 19) & 31) | ((p >> 11) & 31) << 5 | ((p >> 3) & 31) << 10);
  }
  return s;
}

}  // namespace demo
