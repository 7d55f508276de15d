// The file layer: scrambled I/O, whole-file reads, library members, names that leave the program folder.
#include "base/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "tests/support/headless_fixture.h"
#include "tools/writers/bytes.h"
#include "tools/writers/library.h"
#include "tools/writers/scrambled.h"

namespace {

// The factor 7 is odd, so every full stretch of 256 bytes holds each value once, and i / 256
// shifts the next stretch by one: v[0] is 0, v[256] is 1. A buffer filled by repeating one
// 256-byte stretch therefore compares unequal.
std::vector<uint8_t> AllBytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return v;
}

class FilesTest : public HeadlessTest {};

TEST_F(FilesTest, ScrambledWriteThenReadGivesEveryByteBack) {
  std::vector<uint8_t> plain(256);
  std::iota(plain.begin(), plain.end(), 0);
  std::vector<uint8_t> copy = plain;
  int32_t out = CreateForWrite("scr.bin");
  ASSERT_NE(out, kNoHandle);
  // Written as 256 items of one byte and read back below as 16 items of 16: just the product of
  // size and count has to agree between writer and reader.
  EXPECT_TRUE(WriteScrambled(plain.data(), 1, 256, out));
  CloseFile(out);
  EXPECT_EQ(plain, copy) << "the caller's buffer is not changed";

  // The stored bytes are the writer's, so the tools' data reads the same way.
  std::string stored = vyktest::ReadFile(Path("scr.bin"));
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), writers::Scramble(plain));

  std::vector<uint8_t> back(256, 0xCC);
  int32_t in = OpenForRead("scr.bin");
  EXPECT_TRUE(ReadScrambled(back.data(), 16, 16, in));
  CloseFile(in);
  EXPECT_EQ(back, plain);
}

// The sizes sit on both sides of the limit: 1024 bytes still need no heap staging, 1025 need one,
// and 70000 also need just one, not one for each piece.
TEST_F(FilesTest, ScrambledStagingLocalUpTo1024BytesThenHeap) {
  struct Case {
    uint32_t size;
    uint32_t heapStagings;
  };
  for (Case c : {Case{1, 0}, Case{1024, 0}, Case{1025, 1}, Case{70000, 1}}) {
    std::vector<uint8_t> plain = AllBytes(c.size);
    writers::SaveScrambled(Path("s.bin"), plain);
    std::vector<uint8_t> back(c.size);
    // The counter is not reset between reads, so each case compares the difference and not the
    // value itself.
    uint32_t before = ScrambleHeapStagings;
    int32_t in = OpenForRead("s.bin");
    EXPECT_TRUE(ReadScrambled(back.data(), c.size, 1, in));
    CloseFile(in);
    EXPECT_EQ(ScrambleHeapStagings - before, c.heapStagings) << c.size;
    EXPECT_EQ(back, plain) << c.size;
  }
}

TEST_F(FilesTest, ShortScrambledReadUnscramblesOnlyWhatWasReadAndClearsTheRest) {
  std::vector<uint8_t> plain = {1, 2, 3, 250, 0, 77, 9, 8, 7, 6};
  writers::SaveScrambled(Path("short.bin"), plain);
  // The file holds 10 bytes. 16 and 2000 both ask for more, one below and one above the 1024-byte
  // staging limit, so the short read is checked with local and with heap staging.
  for (uint32_t want : {16u, 2000u}) {
    std::vector<uint8_t> back(want, 0xCC);
    int32_t in = OpenForRead("short.bin");
    EXPECT_FALSE(ReadScrambled(back.data(), 1, want, in)) << "a short read is reported";
    CloseFile(in);
    std::vector<uint8_t> expect = plain;
    // Ten plain bytes, then zeros up to the requested size; a 0xCC left in the tail would mean the
    // reader did not clear it.
    expect.resize(want, 0);
    EXPECT_EQ(back, expect) << want;
  }
}

TEST_F(FilesTest, UnscrambleCopyInvertsTheWriter) {
  std::vector<uint8_t> plain = AllBytes(300);
  std::vector<uint8_t> stored = writers::Scramble(plain), back(300);
  UnscrambleCopy(back.data(), stored.data(), 300);
  EXPECT_EQ(back, plain);
}

TEST_F(FilesTest, WholeFileReadTakesTheCapacity) {
  vyktest::WriteFile(Path("empty.dat"), "");
  vyktest::WriteFile(Path("ten.dat"), "0123456789");
  FileHandle file;
  char buf[10];
  ASSERT_TRUE(OpenFileHandle(&file, "empty.dat"));
  // A count of 0 asks for the whole file, with the buffer's size as the limit. An empty file gives
  // 0 and is no error.
  EXPECT_EQ(ReadFileData(&file, buf, 0, sizeof buf), 0u);
  ASSERT_TRUE(OpenFileHandle(&file, "TEN.DAT"));
  EXPECT_EQ(GetFileLength(&file), 10u);
  EXPECT_EQ(ReadFileData(&file, buf, 0, sizeof buf), 10u);
  EXPECT_EQ(std::memcmp(buf, "0123456789", 10), 0);
  // Origin 2 counts from the end: 10 - 4 puts the position at 6, so the next three bytes are "678"
  // and the position is then 9.
  EXPECT_TRUE(SeekFileHandle(&file, -4, 2));
  EXPECT_EQ(ReadFileData(&file, buf, 3, sizeof buf), 3u);
  EXPECT_EQ(std::memcmp(buf, "678", 3), 0);
  // Origin 1 counts from the current position, and 9 - 20 lies before the file's start.
  EXPECT_FALSE(SeekFileHandle(&file, -20, 1));
  CloseFileHandle(&file);
  EXPECT_EQ(file.handle, kNoHandle);
}

// Both ways of asking for 10 bytes with a 9-byte buffer end in the fatal message box: count 0,
// where the file's length is too much, and count 10, where the request itself is. The message
// tells the two apart.
TEST_F(FilesTest, WholeFileReadLargerThanTheBufferIsFatal) {
  vyktest::WriteFile(Path("objs/ten.dat"), "0123456789");
  struct Case {
    uint32_t count;
    const char* shown;
  };
  for (Case c : {Case{0, "ReadFileData : File Too Large [objs\\ten.dat] 10 > 9"},
                 Case{10, "ReadFileData : Buffer Too Small [objs\\ten.dat] 10 > 9"}}) {
    std::vector<std::string> lines = vyktest::TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      FileHandle file;
      // A failed open leaves before ReadFileData, so the expected message can't show up and the
      // case fails.
      if (!OpenFileHandle(&file, "objs\\ten.dat")) std::exit(4);
      char buf[9];
      ReadFileData(&file, buf, c.count, sizeof buf);
    });
    EXPECT_GE(vyktest::FindLine(lines, Utf8("msgbox 致命的なエラーです。 | ") + c.shown + " -> ok (default)"), 0)
        << c.shown;
  }
}

TEST_F(FilesTest, NamesThatLeaveTheProgramFolderAreRefused) {
  vyktest::WriteFile(Path("inner/ok.dat"), "x");
  vyktest::WriteFile(folder_ + "-outside.dat", "x");
  // For a folder /tmp/abc this is abc-outside.dat, a neighbour of the folder. The file really
  // exists, so a refusal can't be explained by a missing file, and its full path starts with the
  // folder's own path, which a bare prefix comparison would accept.
  std::string outsideName = folder_.substr(folder_.rfind('/') + 1) + "-outside.dat";
  FileHandle file;
  EXPECT_TRUE(OpenFileHandle(&file, "inner\\ok.dat"));
  CloseFileHandle(&file);
  struct Case {
    std::string name;
  };
  for (const std::string& name : {"..\\" + outsideName, "inner\\..\\..\\" + outsideName, folder_ + "-outside.dat",
                                  std::string("\\etc\\hostname"), std::string("c:ok.dat")}) {
    EXPECT_FALSE(OpenFileHandle(&file, name.c_str())) << name;
    EXPECT_FALSE(ProgramFileExists(name.c_str(), 1)) << name;
  }
  EXPECT_FALSE(FileExists(("..\\" + outsideName).c_str()));
  EXPECT_FALSE(FileExists("/etc/hostname"));
  // Not program-relative: the name is used unchanged, but a ".." part is still refused.
  file.programRelative = 0;
  EXPECT_TRUE(OpenFileHandle(&file, (folder_ + "-outside.dat").c_str()));
  CloseFileHandle(&file);
  // The path leads back into the folder and to an existing file, yet it is refused: the ".." part
  // itself decides, not where the name ends up.
  EXPECT_FALSE(OpenFileHandle(&file, (folder_ + "/inner/../inner/ok.dat").c_str()));
}

TEST_F(FilesTest, CopyProgramFileReplacesTheTarget) {
  vyktest::WriteFile(Path("Save/Vykran01.sav"), "new slot");
  // The old content is longer than the new one, so a copy that did not cut the target would leave
  // its tail behind.
  vyktest::WriteFile(Path("Save/Vykran11.sav"), "an older and longer backup");
  EXPECT_TRUE(CopyProgramFile("save\\vykran01.sav", "save\\vykran11.sav"));
  EXPECT_EQ(vyktest::ReadFile(Path("Save/Vykran11.sav")), "new slot");
  EXPECT_TRUE(CopyProgramFile("save\\vykran01.sav", "save\\Vykran12.sav")) << "a new file keeps its case";
  EXPECT_EQ(vyktest::ReadFile(Path("Save/Vykran12.sav")), "new slot");
  EXPECT_FALSE(CopyProgramFile("save\\missing.sav", "save\\vykran11.sav"));
  // The failed copy must leave the target as it was, so a missing source has to be noticed before
  // the target is emptied.
  EXPECT_EQ(vyktest::ReadFile(Path("Save/Vykran11.sav")), "new slot");
}

TEST_F(FilesTest, ReadWriteOpenCreatesAndKeeps) {
  int32_t h = OpenReadWrite("rw.dat");
  ASSERT_NE(h, kNoHandle);
  EXPECT_TRUE(WriteToFile("abcd", 2, 2, h));
  // SeekFile returns the new position, which is why seeking 0 from the end gives the file's length
  // further down.
  EXPECT_EQ(SeekFile(h, 1, 0), 1);
  char two[2];
  EXPECT_TRUE(ReadFromFile(two, 1, 2, h));
  EXPECT_EQ(std::string(two, 2), "bc");
  CloseFile(h);
  h = OpenReadWrite("RW.DAT");
  EXPECT_EQ(SeekFile(h, 0, 2), 4) << "opening again keeps the contents";
  CloseFile(h);
  h = CreateForWrite("rw.dat");
  EXPECT_EQ(SeekFile(h, 0, 2), 0) << "create for write truncates";
  CloseFile(h);
}

// The fault is tied to one path and to writing: opening that file still succeeds, both write
// functions fail on it, and a second file in the same folder is written normally.
TEST_F(FilesTest, InjectedWriteFaultFailsTheWrites) {
  plat::headless::InjectFault("write:objs/fail.dat");
  vyktest::MakeDirs(Path("objs"));
  int32_t h = CreateForWrite("objs\\fail.dat");
  ASSERT_NE(h, kNoHandle);
  uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(WriteToFile(data, 1, 4, h));
  EXPECT_FALSE(WriteScrambled(data, 1, 4, h));
  CloseFile(h);
  int32_t other = CreateForWrite("objs\\fine.dat");
  EXPECT_TRUE(WriteToFile(data, 1, 4, other));
  CloseFile(other);
}

// ---- library members ----

class LibraryTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The first bytes 1, 4, 6 and 7 differ, so one byte tells which member was opened. The third
    // name has 16 letters and fills the whole name field, leaving no room for an end mark.
    std::vector<writers::LibraryMember> members = {
        {"GOBLIN", {1, 2, 3}}, {"Slime", {4, 5}}, {"ABCDEFGHIJKLMNOP", {6}}, {"last", {7, 8, 9, 10}}};
    writers::SaveFile(Path("objs/Enemy.Enc"), writers::BuildLibrary(members));
  }
  // The first byte of the member's data.
  int FirstByte(const char* member) {
    int32_t h = OpenLibraryMember("objs\\Enemy.Enc", member);
    // No member starts with 0, so a read that delivers nothing can't pass for a hit.
    uint8_t b = 0;
    ReadFromFile(&b, 1, 1, h);
    CloseFile(h);
    return b;
  }
};

TEST_F(LibraryTest, MembersAreFoundIgnoringCase) {
  struct Case {
    const char* member;
    int first;
  };
  for (Case c :
       {Case{"goblin", 1}, Case{"GOBLIN", 1}, Case{"sLiMe", 4}, Case{"abcdefghijklmnop", 6}, Case{"Last", 7}}) {
    EXPECT_EQ(FirstByte(c.member), c.first) << c.member;
  }
}

// "goblinx" continues a stored name and the second name has 17 letters, one more than the field
// holds; neither may match by its first part. The scripted right click answers the retry screen,
// which otherwise waits for a click.
TEST_F(LibraryTest, MissingMemberShowsTheRetryScreenAndRightClickEndsTheProgram) {
  Script("at ms 1100 button right down\n");
  EXPECT_EXIT(FirstByte("goblinx"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(FirstByte("ABCDEFGHIJKLMNOPQ"), ::testing::ExitedWithCode(1), "");
}

TEST_F(LibraryTest, HugeCountOnAShortFileStopsAtItsEnd) {
  writers::Bytes lib;
  // The count promises far more entries than the one that follows, and 4 + 16 + 4 = 24 bytes is
  // the whole file. The name looked for is not the one stored, so the search has to go on past
  // that entry and meet the end.
  lib.U32(0x7FFFFFFF);
  lib.Fixed("GOBLIN", 16);
  lib.U32(24);
  writers::SaveFile(Path("objs/Broken.Enc"), lib.data());
  Script("at ms 1100 button right down\n");
  EXPECT_EXIT(OpenLibraryMember("objs\\Broken.Enc", "Slime"), ::testing::ExitedWithCode(1), "");
}

TEST_F(LibraryTest, LibraryThatCannotBeOpenedRetriesUntilItOpens) {
  // The first click, at 1100, comes while the fault still holds, so the retry fails and the screen
  // returns. The fault goes at 1150, the button is released at 1200, and the press at 1300 is the
  // retry that succeeds.
  plat::headless::InjectFault("open:objs/Enemy.Enc");
  Script(
      "at ms 1100 button left down\nat ms 1150 clear-fault open:objs/Enemy.Enc\n"
      "at ms 1200 button left up\nat ms 1300 button left down\n");
  EXPECT_EQ(FirstByte("slime"), 4);
  std::vector<std::string> shown = Lines("retry-screen ");
  ASSERT_EQ(shown.size(), 2u) << "the first retry fails again; the second finds the file";
  EXPECT_EQ(shown[0], Utf8("retry-screen ファイル[objs\\Enemy.Enc]の | 読み込みオープンに失敗しました |  | "
                           "リトライは左クリック、終了する場合は右クリックしてください"));
}

}  // namespace
