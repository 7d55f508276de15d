/*
 * Generates pixel, text and noise data from a small pseudo-random generator. Each call seeds its
 * own generator, so calls share no state, but within one call an added or removed draw changes
 * everything after it. The sprite and text functions produce whole units until the size is
 * reached, then cut the excess.
 */
#include "tools/writers/samples.h"

#include <string>

namespace writers {

namespace {

struct Rng {
  uint32_t s;
  uint32_t Next() {
    // A linear congruential step modulo 2^32, relying on unsigned wraparound. The low bits of such
    // a generator repeat soonest, so the shift drops 8 of them and leaves a 24-bit result.
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  // n must not be 0.
  uint32_t Below(uint32_t n) { return Next() % n; }
};

}  // namespace

std::vector<uint8_t> SampleSprites(size_t size, uint32_t seed) {
  Rng rng{seed};
  std::vector<uint8_t> out;
  // Room for one extra sprite of 6,144 bytes, since the last one may overshoot the size.
  out.reserve(size + 48 * 64 * 2);
  while (out.size() < size) {
    uint16_t palette[6];
    // Sets the lowest bit of red, green and blue, so no palette colour is 0, the transparent
    // value.
    for (uint16_t& c : palette) c = static_cast<uint16_t>(rng.Next() | 0x0821);
    int cx = 24, cy = 32, rx = 12 + static_cast<int>(rng.Below(10)), ry = 18 + static_cast<int>(rng.Below(12));
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 48; ++x) {
        int dx = x - cx, dy = y - cy;
        uint16_t px = 0;  // transparent
        // The ellipse equation multiplied out to stay in integers. The largest radii, 21 and 29,
        // keep it inside the 48 x 64 cell.
        if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry) {
          // Rows 0 to 63 give bands 0 to 5, matching the six palette entries.
          int band = (y * 6) / 64;
          px = palette[band];
          // Halves all three channels at once; the mask clears the bit each channel would shift
          // into the one below.
          if (x > cx + rx / 2) px = static_cast<uint16_t>((px >> 1) & 0x7BEF);  // shade
          if (rng.Below(16) == 0) px = palette[rng.Below(6)];                   // dither
        }
        out.push_back(static_cast<uint8_t>(px));
        out.push_back(static_cast<uint8_t>(px >> 8));
      }
    }
  }
  out.resize(size);
  return out;
}

std::vector<uint8_t> SampleText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"\x82\xb1\x82\xcc",
                                       "\x90\xed\x93\xac",
                                       "\x96\x82\x96\x40",
                                       "\x8f\xe9",
                                       "\x82\xcd",
                                       "\x82\xf0",
                                       "\x8e\x9f\x82\xcc\x92\xac\x82\xd6",
                                       "\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4",
                                       "\x81\x42",
                                       "\x81\x41",
                                       "Vykran",
                                       "HP",
                                       "MP",
                                       "\x83\x8a\x83\x4c\x83\x8b",
                                       "\x83\x41\x83\x43\x83\x65\x83\x80",
                                       "\x82\xe6\x82\xa4\x82\xb1\x82\xbb",
                                       "\x95\x90\x8a\xed",
                                       "\x96\x68\x8b\xef"};
  Rng rng{seed};
  std::string s;
  while (s.size() < size) {
    // About one pass in six writes a table line instead of dialogue.
    if (rng.Below(6) == 0) {
      s += "#" + std::to_string(rng.Below(1000)) + "\t" + std::to_string(rng.Below(65536)) + "\r\n";
      continue;
    }
    int words = 3 + static_cast<int>(rng.Below(12));
    for (int i = 0; i < words; ++i) s += kWords[rng.Below(sizeof kWords / sizeof kWords[0])];
    s += "\r\n";
  }
  // The cut can fall inside a double-byte character or a line end.
  s.resize(size);
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> SampleNoise(size_t size, uint32_t seed) {
  Rng rng{seed};
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng.Next());
  return out;
}

}  // namespace writers
