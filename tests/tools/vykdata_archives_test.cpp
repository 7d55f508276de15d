// vykdata archive, unpack, pack and unarj: round trips through the game's readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tools/writers/bytes.h"
#include "tools/writers/samples.h"

namespace {

// Built from the iterator range, so zero bytes inside the data are kept and the result compares
// byte for byte with a tool's captured output.
std::string Str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(VykdataArchives, PackThenUnpackRoundTripsAnyFiles) {
  std::string dir = vyktest::MakeTempDir("vykdata-pack");
  struct File {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  // The last two are the edge cases: a member of no bytes, and one whose single byte is zero,
  // which must come back as one byte and not as an empty string.
  std::vector<File> files = {{"text._AC", writers::SampleText(70000)},
                             {"sprites._sp", writers::SampleSprites(300000)},
                             {"noise.OBC", writers::SampleNoise(9000)},
                             {"empty", {}},
                             {"one", {0}}};
  std::vector<std::string> args = {"pack", dir + "/out", "5"};
  for (const File& f : files) {
    ASSERT_TRUE(writers::SaveFile(dir + "/in/" + f.name, f.bytes));
    // Packed by full path but unpacked below by f.name alone, so a member has to be findable by
    // the path's last part.
    args.push_back(dir + "/in/" + f.name);
  }
  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const File& f : files) {
    r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"unpack", dir + "/out", "5", f.name});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A plain truth check keeps a mismatch from printing up to 300000 bytes of binary data.
    EXPECT_TRUE(r.out == Str(f.bytes)) << f.name;
  }
  r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"archive", dir + "/out", "5"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("sprites._sp"), std::string::npos);
  // The listing has to show the member's unpacked size.
  EXPECT_NE(r.out.find("300000"), std::string::npos) << r.out;
}

TEST(VykdataArchives, UnarjGivesTheMembersArjPacked) {
  std::string data = std::string(VYK_SOURCE_DIR) + "/tests/base/data/arj/";
  for (const char* name : {"text_m1", "text_m2", "text_m3", "tiles_m1", "tiles_m3", "noise_m1", "empty_m1"}) {
    // The part before the underscore names the expected file: text_m1, text_m2 and text_m3 are all
    // compared with text.bin.
    std::string source = std::string(name).substr(0, std::string(name).find('_')) + ".bin";
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"unarj", data + name + ".arj"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out == vyktest::ReadFile(data + source)) << name;
  }
}

}  // namespace
