// A fresh headless display for the graphics tests, in either pixel format.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/winmain.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "platform/image.h"
#include "platform/system.h"

namespace vyktest {

inline void FreshDisplay(const plat::PixelMasks& masks) {
  DisplayShutdown();
  plat::StartupWith(plat::BackendKind::Headless);
  plat::headless::ChooseScreenMasks(masks);
  WindowMinimised = 0;
  PixelFormat = 0;
  DisplayInit(640, 480, 16);
}

// The formats as test parameters.
struct Format {
  const char* name;
  plat::PixelMasks masks;
  int pixelFormat;
};
inline const Format kFormats[] = {{"565", plat::kMasks565, 16}, {"555", plat::kMasks555, 15}};
inline std::string FormatName(const ::testing::TestParamInfo<Format>& info) { return info.param.name; }

// A part of the back buffer as a picture (the frame must be locked).
inline plat::Picture BackBufferPart(int left, int top, int width, int height) {
  return plat::PictureFrom16(BackBufferPixels + top * 640 + left, width, height, 640,
                             PixelFormat == 16 ? plat::kMasks565 : plat::kMasks555);
}

inline std::string GoldenPath(const std::string& name) {
  return std::string(VYK_SOURCE_DIR) + "/tests/gfx/golden/" + name + ".png";
}

}  // namespace vyktest
