// The demo's drawing: a canvas of 0xRRGGBB pixels, the game's own text drawer scaled onto it, and the canvas
// made into sprites of palette indices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/writers/sprites.h"

namespace demo {

// The colour of a canvas that a sprite made of it leaves uncovered.
inline constexpr uint32_t kKey = 0xFF00FF;

struct Canvas {
  int width, height;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, top row first
  Canvas(int w, int h, uint32_t colour = 0) : width(w), height(h), rgb(static_cast<size_t>(w) * h, colour) {}
  void Put(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) rgb[static_cast<size_t>(y) * width + x] = c;
  }
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
  void Fill(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Put(x, y, c);
  }
  // A frame `thick` pixels wide inside the rectangle.
  void Frame(int x0, int y0, int x1, int y1, int thick, uint32_t c) {
    Fill(x0, y0, x1, y0 + thick, c);
    Fill(x0, y1 - thick, x1, y1, c);
    Fill(x0, y0, x0 + thick, y1, c);
    Fill(x1 - thick, y0, x1, y1, c);
  }
  void Disc(int cx, int cy, int r, uint32_t c) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r) Put(cx + x, cy + y, c);
  }
  // A vertical gradient between two colours.
  void Gradient(uint32_t top, uint32_t bottom) {
    for (int y = 0; y < height; ++y) {
      uint32_t c = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        int a = (top >> shift) & 255, b = (bottom >> shift) & 255;
        c |= static_cast<uint32_t>(a + (b - a) * y / (height - 1)) << shift;
      }
      Fill(0, y, width, y + 1, c);
    }
  }
};

// Which pixels of a text our text drawer covers: a mask of len x 8 by 16.
std::vector<uint8_t> TextMask(const char* text, int* w);
// The text scaled by sx, sy (nearest) with its top-left at (x, y), in colour, with a one-pixel dark outline.
void Text(Canvas* c, int x, int y, const char* text, double sx, double sy, uint32_t colour,
          uint32_t outline = 0x000000);
// The text centred on x.
void TextCentred(Canvas* c, int cx, int y, const char* text, double sx, double sy, uint32_t colour);
// The word's horizontal scale: narrowed to fit the width.
double FitScale(const char* word, int w);

// 0xRRGGBB to the 6-bit palette entry.
writers::Rgb6 Six(uint32_t c);
// A sprite of palette indices from a canvas: colour `key` is transparent, other colours map through `colours`.
writers::SpriteImage SpriteOf(const Canvas& c, uint32_t key, const std::vector<uint32_t>& colours, int xOffset,
                              int yOffset);
// A square sprite of the size with nothing covered yet, its base point at its centre: the effects' pictures
// (discs, stars, sparkles) are drawn into it.
writers::SpriteImage CentredSquareSprite(int size);
// A direct-colour sprite of the canvas (stored pixels: red in bits 0..4, green 5..9, blue 10..14).
writers::SpriteImage DirectSpriteOf(const Canvas& c, int xOffset = 0, int yOffset = 0);
// The palette file of the colours.
std::vector<uint8_t> Palette(const std::vector<uint32_t>& colours);

}  // namespace demo
