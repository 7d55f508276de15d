// vykdata unscramble: the inverse of the scrambled-file writer, and clean failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tools/exit_status.h"
#include "tools/writers/scrambled.h"

namespace {

TEST(VykdataUnscramble, InvertsTheWriter) {
  std::string dir = vyktest::MakeTempDir("vykdata");
  std::vector<uint8_t> every(256);
  for (int i = 0; i < 256; ++i) every[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> large(150000);
  uint32_t state = 1;
  for (uint8_t& b : large) {
    state = state * 214013u + 2531011u;
    b = static_cast<uint8_t>(state >> 16);
  }
  for (const std::vector<uint8_t>& plain : {std::vector<uint8_t>{}, every, large}) {
    ASSERT_TRUE(writers::SaveScrambled(dir + "/data.bin", plain));
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"unscramble", dir + "/data.bin"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string(plain.begin(), plain.end())) << plain.size();
    EXPECT_EQ(r.err, "");
  }
}

TEST(VykdataUnscramble, FailsCleanly) {
  std::string dir = vyktest::MakeTempDir("vykdata");
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"unscramble", dir + "/missing.bin"}, kToolFailed},
      {{"unscramble", dir}, kToolFailed},
      {{"unscramble"}, kToolUsageError},
      {{"unscramble", "a", "b"}, kToolUsageError},
      {{"nosuchcommand"}, kToolUsageError},
      {{}, kToolUsageError},
  };
  for (const Case& c : cases) {
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.exitCode, c.code) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_FALSE(r.err.empty()) << what;
    if (!c.args.empty()) {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
  }
}

}  // namespace
