// vykdata unscramble: the inverse of the scrambled-file writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tools/writers/scrambled.h"

namespace {

// The three inputs are an empty file, each byte value once in order, and a long mixed run.
TEST(VykdataUnscramble, InvertsTheWriter) {
  std::string dir = vyktest::MakeTempDir("vykdata");
  std::vector<uint8_t> every(256);
  for (int i = 0; i < 256; ++i) every[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> large(150000);
  uint32_t state = 1;
  for (uint8_t& b : large) {
    // The unsigned product wraps modulo 2 to the 32nd, and the fixed start gives the same bytes on
    // each run; the first is 2745024 >> 16 = 41.
    state = state * 214013u + 2531011u;
    b = static_cast<uint8_t>(state >> 16);
  }
  for (const std::vector<uint8_t>& plain : {std::vector<uint8_t>{}, every, large}) {
    ASSERT_TRUE(writers::SaveScrambled(dir + "/data.bin", plain));
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"unscramble", dir + "/data.bin"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Built from a range, the string keeps its zero bytes.
    EXPECT_EQ(r.out, std::string(plain.begin(), plain.end())) << plain.size();
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
