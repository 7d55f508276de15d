// Small files for the vykdata tests, made by the project's writers: a sprite, a palette, a tile set.
#pragma once
#include <array>

#include "tools/writers/mapchip.h"
#include "tools/writers/sprites.h"

namespace vyktest {

// A 3 x 2 sprite of palette entries 1 and 2 with one uncovered pixel (2, 0), placed at (-5, 7).
inline writers::SpriteImage TwoByTwo() {
  writers::SpriteImage s;
  s.width = 3;
  s.height = 2;
  s.xOffset = -5;
  s.yOffset = 7;
  s.pixels = {1, 2, 1, 2, 1, 2};
  s.covered = {1, 1, 0, 1, 1, 1};
  return s;
}

// Black but for entry 1 (red) and entry 2 (green).
inline std::array<writers::Rgb6, 256> RedGreen() {
  std::array<writers::Rgb6, 256> p{};
  p[1] = {63, 0, 0};
  p[2] = {0, 63, 0};
  return p;
}

// A tile set of numbered tiles on a 2 x 2 map whose ground uses tiles 0, 1 and 2.
inline writers::MapChipImage NumberedTileSet(int tiles) {
  writers::MapChipImage image;
  for (int t = 0; t < tiles; ++t) image.tiles.push_back(writers::NumberedTile(t));
  image.width = image.height = 2;
  image.ground = {0, 1, 2, 0};
  return image;
}

}  // namespace vyktest
