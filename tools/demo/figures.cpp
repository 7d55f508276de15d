#include "tools/demo/figures.h"

#include <array>

#include "tools/demo/canvas.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"

namespace {

constexpr int kWidth = 24, kHeight = 48;
constexpr uint32_t kOutline = 0x100808, kEye = 0x181020;

// One figure facing d (0 up, 1 right, 2 down, 3 left), standing (step 0) or mid-step (1).
demo::Canvas Figure(const FigureLook& look, int d, int step) {
  demo::Canvas c(kWidth, kHeight, demo::kKey);
  const bool side = d % 2 == 1;
  const int swing = step ? 2 : 0;
  // Legs and boots: mid-step one leg forward (higher) and the other back; from the side they part.
  if (!look.gown || step) {
    const int leftLift = swing, rightLift = -swing / 2;
    const int lx = side ? 9 - swing : 8, rx = side ? 12 + swing : 13;
    c.Fill(lx, 33 - leftLift, lx + 3, 44 - leftLift, look.legs);
    c.Fill(rx, 33 - rightLift, rx + 3, 44 - rightLift, look.legs);
    c.Fill(lx, 44 - leftLift, lx + 3 + (d == 3 ? -1 : d == 1 ? 1 : 0), 47 - leftLift, look.boots);
    c.Fill(rx, 44 - rightLift, rx + 3 + (d == 3 ? -1 : d == 1 ? 1 : 0), 47 - rightLift, look.boots);
  }
  if (look.gown) {
    // A skirt widening to the feet; the boots show under its hem.
    for (int y = 30; y < 44; ++y) {
      const int half = 6 + (y - 30) / 3;
      c.Fill(12 - half, y, 12 + half, y + 1, look.body);
    }
    c.Fill(12 - 10, 43, 12 + 10, 44, look.trim);
    if (!step) {
      c.Fill(8, 44, 11, 47, look.boots);
      c.Fill(13, 44, 16, 47, look.boots);
    }
  }
  // The body with its trim (a belt, a scarf or an apron's edge) and the arms swinging at mid-step.
  const int bodyLeft = side ? 8 : 6, bodyRight = side ? 16 : 18;
  c.Fill(bodyLeft, 16, bodyRight, 33, look.body);
  c.Fill(bodyLeft, 29, bodyRight, 31, look.trim);
  if (d == 2) c.Fill(10, 16, 14, 20, look.trim);  // the collar, seen from the front
  if (side) {
    const int ax = d == 1 ? 10 + swing : 12 - swing;
    c.Fill(ax, 18, ax + 3, 29, look.body);
    c.Fill(ax, 29, ax + 3, 32, look.skin);
  } else {
    c.Fill(3, 17 + swing, 6, 29 + swing, look.body);
    c.Fill(18, 17, 21, 29 - swing, look.body);
    c.Fill(3, 29 + swing, 6, 32 + swing, look.skin);
    c.Fill(18, 29 - swing, 21, 32 - swing, look.skin);
  }
  // The head: the face, the hair over its top (over all of it seen from behind, down the back when long).
  c.Disc(12, 9, 6, look.skin);
  for (int y = 2; y < 16; ++y) {
    for (int x = 5; x < 20; ++x) {
      const int dx = x - 12, dy = y - 9;
      if (dx * dx + dy * dy > 40) continue;
      bool hair = y <= 6;
      if (d == 0) hair = true;
      if (d == 1 && x <= 9) hair = true;
      if (d == 3 && x >= 15) hair = true;
      if (hair) c.Put(x, y, look.hair);
    }
  }
  if (look.longHair && d != 2) c.Fill(d == 1 ? 6 : d == 3 ? 13 : 6, 8, d == 1 ? 11 : 18, 22, look.hair);
  if (look.longHair && d == 2) {
    c.Fill(5, 6, 7, 20, look.hair);
    c.Fill(17, 6, 19, 20, look.hair);
  }
  // The eyes toward the facing.
  if (d == 2) {
    c.Put(10, 10, kEye);
    c.Put(14, 10, kEye);
  } else if (d == 1) {
    c.Put(15, 10, kEye);
  } else if (d == 3) {
    c.Put(9, 10, kEye);
  }
  // A dark outline round the whole figure.
  demo::Canvas out = c;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (c.At(x, y) != demo::kKey) continue;
      const bool edge =
          (x > 0 && c.At(x - 1, y) != demo::kKey) || (x + 1 < kWidth && c.At(x + 1, y) != demo::kKey) ||
          (y > 0 && c.At(x, y - 1) != demo::kKey) || (y + 1 < kHeight && c.At(x, y + 1) != demo::kKey);
      if (edge) out.Put(x, y, kOutline);
    }
  }
  return out;
}

}  // namespace

std::vector<uint8_t> FigureBank(const FigureLook& look) {
  const std::vector<uint32_t> colours = {0x000000,  kOutline,  kEye,      look.hair, look.skin,
                                         look.body, look.trim, look.legs, look.boots};
  std::vector<writers::SpriteImage> frames;
  for (int d = 0; d < 4; ++d) {
    for (int step = 0; step < 2; ++step) {
      frames.push_back(demo::SpriteOf(Figure(look, d, step), demo::kKey, colours, -kWidth / 2, -kHeight));
    }
  }
  std::array<writers::Rgb6, 256> palette{};
  for (size_t i = 0; i < colours.size(); ++i) palette[i] = demo::Six(colours[i]);
  return writers::WriteSpriteBank(palette, frames);
}
