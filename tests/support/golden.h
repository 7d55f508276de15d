// Golden images: pictures compared pixel for pixel with PNG files kept beside the tests.
// VYK_UPDATE_GOLDEN=1 rewrites the files from what the tests draw (after a deliberate change).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/image.h"

namespace vyktest {

// The 5-bit channels of a picture's pixel, as "r,g,b".
inline std::string Channels5(const plat::Picture& picture, int x, int y) {
  const uint8_t* p = &picture.rgba[static_cast<size_t>(y * picture.width + x) * 4];
  return std::to_string(p[0] >> 3) + "," + std::to_string(p[1] >> 3) + "," + std::to_string(p[2] >> 3);
}

inline ::testing::AssertionResult MatchesGolden(const std::string& path, const plat::Picture& picture) {
  const char* update = std::getenv("VYK_UPDATE_GOLDEN");
  if (update && *update == '1') {
    if (!plat::WritePng(path, picture)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  plat::Picture expected;
  if (!plat::ReadPng(path, &expected)) {
    return ::testing::AssertionFailure() << "no golden image " << path << " (VYK_UPDATE_GOLDEN=1 writes it)";
  }
  if (expected.width != picture.width || expected.height != picture.height) {
    return ::testing::AssertionFailure() << path << ": size " << picture.width << "x" << picture.height
                                         << ", expected " << expected.width << "x" << expected.height;
  }
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    if (std::memcmp(&picture.rgba[i], &expected.rgba[i], 4) != 0) {
      size_t n = i / 4;
      return ::testing::AssertionFailure()
             << path << ": first difference at (" << n % picture.width << ", " << n / picture.width << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vyktest
