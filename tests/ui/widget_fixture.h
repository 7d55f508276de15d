// The widget tests' common ground: a headless display, fresh sprite slots, a root whose callback is
// recorded, sprite banks made by the writer, and frames of scripted input.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/sprite_images.h"
#include "tests/ui/recording_window.h"
#include "tools/writers/objects.h"
#include "ui/window.h"

namespace vyktest {

// Every WindowCallback call, as (id, code, value, extra).
struct Report {
  int32_t id, code, value, extra;
  bool operator==(const Report&) const = default;
};
inline std::vector<Report> Reports;
inline void RecordReport(int32_t id, int32_t code, int32_t value, int32_t extra) {
  Reports.push_back({id, code, value, extra});
}
inline std::ostream& operator<<(std::ostream& o, const Report& r) {
  return o << "(" << r.id << ", " << r.code << ", " << r.value << ", " << r.extra << ")";
}

// Palette entry i is (i, 2i, 3i) in 6-bit channels (wrapped), entry 0 black.
inline std::array<writers::Rgb6, 256> TestPalette() {
  std::array<writers::Rgb6, 256> p{};
  for (int i = 0; i < 256; ++i) {
    p[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>((2 * i) & 63), static_cast<uint8_t>((3 * i) & 63)};
  }
  return p;
}

class WidgetTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetSpriteSlots();
    Reports.clear();
    CreateWindowRoot(RecordReport);
    ResetInputAt(0, 0);
  }
  void TearDown() override {
    DestroyWindowRoot();
    FreeAllSpriteSlots();
    HeadlessTest::TearDown();
  }

  // A new slot holding the frames, through the sprite-bank reader.
  static int Bank(const std::vector<writers::SpriteImage>& frames) {
    std::vector<uint8_t> bytes = writers::WriteSpriteBank(TestPalette(), frames);
    return ReadSpriteBankFromImage(bytes.data(), static_cast<uint32_t>(bytes.size()), "test bank");
  }

  // One frame: poll, the mouse pass, the update pass.
  static void Frame(const InputFrame& f) {
    PollFrame(f);
    DispatchWindowMouse();
    UpdateWindows();
  }
  // One frame with the pointer still.
  static void Idle(bool left = false) { Frame({InputState.fieldX, InputState.fieldY, left}); }
  // The draw pass over a cleared back buffer; returns a copy of the buffer.
  static std::vector<uint16_t> Drawn(uint16_t background = 0) {
    std::vector<uint16_t> out;
    if (!LockFrame()) return out;
    for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = background;
    DrawWindows();
    out.assign(BackBufferPixels, BackBufferPixels + 640 * 480);
    UnlockFrame();
    return out;
  }
  // The display colour of test palette entry i.
  static uint16_t Colour(int i) {
    uint16_t c[256];
    std::vector<uint8_t> bytes = writers::WritePaletteFile(TestPalette());
    ConvertPaletteColours(bytes.data(), c);
    return c[i];
  }
};

}  // namespace vyktest
