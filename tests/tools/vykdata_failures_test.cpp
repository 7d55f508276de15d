// Every vykdata command refuses a wrong command line (kToolUsageError) and data it cannot read, draw or write
// (kToolFailed) with one line on standard error and nothing on standard output.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tests/tools/samples.h"
#include "tools/exit_status.h"
#include "tools/writers/archive.h"
#include "tools/writers/bytes.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/picture.h"
#include "tools/writers/sprites.h"

namespace {

struct Case {
  std::vector<std::string> args;  // "$D" stands for the test's folder, "$ARJ" for the ARJ fixtures' folder
  int code;
  const char* message = "";  // a part of the error line
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << "vykdata";
  for (const std::string& a : c.args) *os << " " << a;
}

const Case kCases[] = {
    // No command, or one vykdata does not have: the list of commands.
    {{}, kToolUsageError},
    {{"nosuchcommand"}, kToolUsageError},

    {{"unscramble", "$D/missing.bin"}, kToolFailed},
    {{"unscramble", "$D"}, kToolFailed},
    {{"unscramble"}, kToolUsageError},
    {{"unscramble", "a", "b"}, kToolUsageError},

    // Archive 1 in $D holds a.bin.
    {{"archive", "$D", "2"}, kToolFailed},
    {{"archive", "$D"}, kToolUsageError},
    {{"archive", "$D", "x"}, kToolUsageError},
    {{"unpack", "$D", "1", "b.bin"}, kToolFailed},
    {{"unpack", "$D", "1", "A.BIN"}, kToolFailed},
    {{"unpack", "$D", "1"}, kToolUsageError},
    {{"unarj", "$ARJ/text_m4.arj"}, kToolFailed},
    {{"unarj", "$ARJ/text.bin"}, kToolFailed},
    {{"unarj", "$D/missing.arj"}, kToolFailed},
    {{"unarj", "$D"}, kToolFailed},  // a folder opens as a stream, but cannot be read
    {{"unarj"}, kToolUsageError},
    {{"pack", "$D", "1"}, kToolUsageError},
    {{"pack", "$D", "1", "$D/missing"}, kToolFailed},
    {{"pack", "$D", "1", "$D/a_name_of_16_byt"}, kToolUsageError},

    // Archive 0 in $D holds ok._sp (one sprite), cut._sp (short by its last byte), x._pa and short._pa (700
    // bytes): the game's loaders judge them, and say why in the error line.
    {{"sprite", "$D", "cut._sp", "x._pa", "0", "$D/o.png"},
     kToolFailed,
     "sprite: cut._sp, x._pa: Broken File : cut._sp"},
    {{"sprite", "$D", "ok._sp", "short._pa", "0", "$D/o.png"}, kToolFailed, "LoadPalLib"},
    {{"sprite", "$D", "ok._sp", "x._pa", "1", "$D/o.png"}, kToolFailed, "ok._sp has 1 sprites"},
    {{"sprite", "$D", "missing._sp", "x._pa", "0", "$D/o.png"}, kToolFailed, "missing._sp"},
    {{"sprite", "$D/maps", "ok._sp", "x._pa", "0", "$D/o.png"}, kToolFailed, "[vyk_dat0.hdr]"},  // no archive
    {{"sprite", "$D/a.bin", "ok._sp", "x._pa", "0", "$D/o.png"}, kToolFailed, "a.bin: not a folder"},
    {{"sprite", "$D", "ok._sp", "x._pa", "one", "$D/o.png"}, kToolUsageError},
    {{"sprite", "$D", "ok._sp"}, kToolUsageError},
    {{"palette", "$D", "short._pa", "$D/o.png"}, kToolFailed, "palette: short._pa: LoadPalLib"},
    {{"cursor", "$D", "cut._sp", "x._pa", "0", "$D/o.png"}, kToolFailed, "cursor: cut._sp: Broken File"},
    {{"shadow", "$D", "cut._sp", "x._pa", "0", "1", "10", "$D/o.png"}, kToolFailed, "Broken File : cut._sp"},
    {{"shadow", "$D", "ok._sp", "x._pa", "1", "1", "10", "$D/o.png"}, kToolFailed, "ok._sp has 1 sprites"},

    // maps/bad.ark has a ground tile 2 of 2 tiles; maps/noarj.ark is no ARJ file.
    {{"tiles", "$D", "bad.arj", "$D/o.png"}, kToolFailed, "a ground tile number beyond its tiles"},
    {{"tiles", "$D", "noarj.arj", "$D/o.png"}, kToolFailed, "no ARJ main header"},
    {{"tiles", "$D", "missing.arj", "$D/o.png"}, kToolFailed, "cannot read"},
    {{"tiles", "$D", "../bad.arj", "$D/o.png"}, kToolUsageError, "not a plain tile-set name"},
    {{"tiles", "$D"}, kToolUsageError, "usage"},

    {{"text"}, kToolUsageError},
    {{"text", "abc"}, kToolUsageError},
    {{"text", "abc", "$D/out.png", "extra"}, kToolUsageError},
    {{"text", "abc", "$D/no/such/folder/out.png"}, kToolFailed},

    {{"message", "A"}, kToolUsageError},
    {{"message", "A", "$D/none.png", "$D/a.png"}, kToolFailed},
    {{"message", "A", "$D/no/such/dir/a.png"}, kToolFailed},
    {{"message", "A/7c", "$D/a.png"}, kToolFailed},
    {{"message", "/1234567890c", "$D/a.png"}, kToolFailed},
    {{"message", "A/", "$D/a.png"}, kToolFailed},

    {{"window"}, kToolUsageError},
    {{"window", "$D/a.png", "888"}, kToolUsageError},
    {{"window", "$D/no/such/dir/a.png"}, kToolFailed},

    {{"widgets"}, kToolUsageError},
    {{"widgets", "$D/a.png", "888"}, kToolUsageError},
    {{"widgets", "$D/no/dir/a.png"}, kToolFailed},

    // Archive 0 in $D holds ok._sp, cut._sp, x._pa, short._pa, a picture short by a byte (cut._bm) and a
    // damaged entry (damaged._bm); maps/ holds no archive.
    {{"draw", "$D", "565", "$D/o.png", "sprite=cut._sp,x._pa,0,0,0"},
     kToolFailed,
     "draw: sprite=cut._sp,x._pa,0,0,0: Broken File : cut._sp"},
    {{"draw", "$D", "555", "$D/o.png", "record=cut._sp,-,0,0,0"}, kToolFailed, "Broken File : cut._sp"},
    {{"draw", "$D", "565", "$D/o.png", "sprite=ok._sp,short._pa,0,0,0"},
     kToolFailed,
     "short._pa,0,0,0: LoadPalLib"},
    {{"draw", "$D", "565", "$D/o.png", "picture=cut._bm"}, kToolFailed, "cut._bm is not a whole picture"},
    {{"draw", "$D", "565", "$D/o.png", "picture=damaged._bm"},
     kToolFailed,
     "vyk_dat0.lib: damaged._bm: damaged entry"},
    {{"draw", "$D", "565", "$D/o.png", "fill=000000", "picture=none._bm"},
     kToolFailed,
     // The retry screen's lines, in UTF-8 ("ファイル[none._bm]の ..."), as the reason.
     "picture=none._bm: \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB[none._bm]"},
    {{"draw", "$D/maps", "565", "$D/o.png", "sprite=ok._sp,x._pa,0,0,0"}, kToolFailed, "[vyk_dat0.hdr]"},
    {{"draw", "$D/a.bin", "565", "$D/o.png", "fill=000000"}, kToolFailed, "a.bin: not a folder"},
    {{"draw", "$D", "565", "$D/no/dir/o.png", "fill=000000"}, kToolFailed, "cannot write"},
    {{"draw", "$D", "565", "$D/o.png"}, kToolUsageError, "usage: vykdata draw DIR 555|565 OUT.png OP..."},
    {{"draw", "$D", "888", "$D/o.png", "fill=000000"}, kToolUsageError, "555 or 565"},
    {{"draw", "$D", "565", "$D/o.png", "blur=3"}, kToolUsageError, "blur=3: not fill="},
    {{"draw", "$D", "565", "$D/o.png", "fill=00000"}, kToolUsageError, "RRGGBB"},
    {{"draw", "$D", "565", "$D/o.png", "fill=00000g"}, kToolUsageError, "RRGGBB"},
    {{"draw", "$D", "565", "$D/o.png", "picture="}, kToolUsageError, "no picture name"},
    {{"draw", "$D", "565", "$D/o.png", "sprite=ok._sp,x._pa,0,0"}, kToolUsageError, "LIB,PAL,INDEX,X,Y"},
    {{"draw", "$D", "565", "$D/o.png", "record=,x._pa,0,0,0"}, kToolUsageError, "LIB,PAL,INDEX,X,Y"},
    {{"draw", "$D", "565", "$D/o.png", "sprite=ok._sp,x._pa,0,65536,0"}, kToolUsageError, "-65535 to 65535"},
    {{"draw", "$D", "565", "$D/o.png", "sprite=ok._sp,x._pa,0,0,-65536"}, kToolUsageError, "-65535 to 65535"},
    {{"draw", "$D", "565", "$D/o.png", "sprite=ok._sp,x._pa,1x,0,0"}, kToolUsageError, "whole numbers"},
};

class VykdataFailures : public ::testing::TestWithParam<Case> {
 protected:
  // The files the cases name, in a folder of their own.
  static void SetUpTestSuite() {
    folder_ = vyktest::MakeTempDir("vykdata-failures");
    const std::string& d = folder_;
    ASSERT_TRUE(writers::SaveFile(d + "/a.bin", {1, 2, 3}));
    ASSERT_TRUE(writers::SaveFile(d + "/a_name_of_16_byt", {1}));
    ASSERT_TRUE(writers::WriteArchive(d, 1, {{"a.bin", {1, 2, 3}}}));
    std::vector<uint8_t> lib = writers::WriteSpriteFile({vyktest::TwoByTwo()}, 1);
    ASSERT_TRUE(writers::SaveFile(d + "/ok._sp", lib));
    lib.resize(lib.size() - 1);
    ASSERT_TRUE(writers::SaveFile(d + "/cut._sp", lib));
    ASSERT_TRUE(writers::SaveFile(d + "/x._pa", writers::WritePaletteFile(vyktest::RedGreen())));
    ASSERT_TRUE(writers::SaveFile(d + "/short._pa", std::vector<uint8_t>(700)));
    ASSERT_TRUE(writers::SaveFile(d + "/maps/bad.ark", writers::WriteMapChipArchive(vyktest::NumberedTileSet(2))));
    ASSERT_TRUE(writers::SaveFile(d + "/maps/noarj.ark", {1, 2, 3}));
    std::vector<uint8_t> picture = writers::PlainPictureFile(0x808080);
    picture.pop_back();
    ASSERT_TRUE(
        writers::WriteArchive(d, 0,
                              {{"ok._sp", writers::WriteSpriteFile({vyktest::TwoByTwo()}, 1)},
                               {"cut._sp", lib},
                               {"x._pa", writers::WritePaletteFile(vyktest::RedGreen())},
                               {"short._pa", std::vector<uint8_t>(700)},
                               {"cut._bm", picture},
                               // A back-copy before the start of the output.
                               {"damaged._bm", {}, writers::Pack::kMethodA, {0x04, 0x00, 0x80, 0x05, 0x00}}}));
  }

  static std::vector<std::string> Arguments(const Case& c) {
    const std::string arj = std::string(VYK_SOURCE_DIR) + "/tests/base/data/arj";
    std::vector<std::string> out;
    for (std::string a : c.args) {
      if (a.rfind("$ARJ", 0) == 0) a = arj + a.substr(4);
      if (a.rfind("$D", 0) == 0) a = folder_ + a.substr(2);
      out.push_back(a);
    }
    return out;
  }

  static std::string folder_;
};
std::string VykdataFailures::folder_;

TEST_P(VykdataFailures, FailsCleanly) {
  const Case& c = GetParam();
  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, Arguments(c));
  EXPECT_EQ(r.exitCode, c.code) << r.err;
  EXPECT_EQ(r.out, "");
  if (c.args.empty()) {
    EXPECT_EQ(r.err.rfind("usage: vykdata COMMAND", 0), 0u) << r.err;
    return;
  }
  EXPECT_EQ(r.err.rfind("vykdata: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
}

// Cases are named by their command and place in the table (the place tells cases of one command apart).
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return (info.param.args.empty() ? std::string("none") : info.param.args[0]) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Commands, VykdataFailures, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
