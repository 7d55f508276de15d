// Data archives in the program folder: finding entries, loading them into the
// work block, and the errors.
#include "base/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/arj.h"
#include "base/arjload.h"
#include "base/memory.h"
#include "platform/headless/control.h"
#include "tests/support/headless_fixture.h"
#include "tools/writers/archive.h"
#include "tools/writers/arj.h"
#include "tools/writers/bytes.h"
#include "tools/writers/samples.h"

namespace {

using Bytes = std::vector<uint8_t>;
using writers::ArchiveItem;
using writers::Pack;

// Archives are written to folder_, which stands for the program folder. Results come back through
// the globals FileBuffer and LoadedEntrySize; the error paths end the process, so ExitBoxes runs
// them in a child.
class ArchiveTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // A load without a buffer of the caller's own puts its result in this block, so the block must
    // exist before a test calls LoadArchiveEntry.
    AllocWorkBlock();
  }
  // The number picks the pair of files: 3 gives vyk_dat3.hdr with the index and vyk_dat3.lib with
  // the data.
  void Write(int number, const std::vector<ArchiveItem> &items) {
    ASSERT_TRUE(writers::WriteArchive(folder_, number, items));
  }
  // Copies the result of the latest load. The next load overwrites FileBuffer and LoadedEntrySize,
  // so compare before loading again.
  Bytes Loaded() const { return Bytes(FileBuffer, FileBuffer + LoadedEntrySize); }

  // Runs body in a child that must end through the program's way out of an error
  // (status 1); the trace's message-box lines.
  std::vector<std::string> ExitBoxes(const std::function<void()> &body, const std::string &script = "") {
    std::string folder = folder_;
    auto lines = vyktest::TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      // The child starts the platform afresh, so the program folder and the current directory are
      // set after StartupWith and before body opens a file.
      ProgramFolder = folder;
      plat::SetCurrentDirectory(folder);
      std::string error;
      // The script can be loaded only once the headless backend is up. Status 5 sets a script that
      // does not load apart from the status 1 of the error path.
      if (!script.empty() && !plat::headless::LoadScript(script, &error)) std::exit(5);
      body();
    });
    std::vector<std::string> out;
    for (const std::string &l : lines) {
      // rfind with position 0 is a prefix test. Other trace lines, such as the closing exit line,
      // are dropped, so a test can count boxes by the size of the result.
      if (l.rfind("msgbox ", 0) == 0 || l.rfind("retry-screen ", 0) == 0) out.push_back(l);
    }
    return out;
  }
};

TEST_F(ArchiveTest, EntriesLoadIntoTheWorkBlock) {
  Bytes text = writers::SampleText(150000), sprites = writers::SampleSprites(90000);
  Bytes raw = writers::SampleNoise(500);
  // The name fifteen_bytes.x has 15 characters, the longest that leaves room for a NUL in the
  // 16-byte name field of an index record.
  Write(3, {{"map01._AC", text, Pack::kAuto},
            {"chars._ch", sprites, Pack::kMethodA},
            {"b_only", sprites, Pack::kMethodB},
            {"fire.OBC", raw, Pack::kRaw},
            {"nothing", {}, Pack::kRaw},
            {"fifteen_bytes.x", {1, 2, 3}, Pack::kMethodA}});
  ArchiveFile archive;
  struct Case {
    const char *name;
    const Bytes *want;
  };
  Bytes small = {1, 2, 3};
  for (Case c : {Case{"map01._AC", &text}, Case{"chars._ch", &sprites}, Case{"b_only", &sprites},
                 Case{"fifteen_bytes.x", &small}}) {
    SCOPED_TRACE(c.name);
    // One ArchiveFile serves load after load, so a load has to leave it fit for the next one, with
    // its data file closed.
    EXPECT_EQ(LoadArchiveEntry(&archive, c.name, 3), 1);
    EXPECT_EQ(Loaded(), *c.want);
    EXPECT_EQ(archive.file.handle, kNoHandle) << "the data file is closed again";
  }

  // A stored size of 0 gives an empty result, whatever FileBuffer held.
  LoadArchiveEntry(&archive, "nothing", 3);
  EXPECT_EQ(LoadedEntrySize, 0u);
  EXPECT_EQ(archive.size, 0u);

  // A raw entry is read by the caller from the open data file.
  OpenArchiveEntry(&archive, "fire.OBC", 3);
  ASSERT_NE(archive.file.handle, kNoHandle);
  EXPECT_EQ(archive.size, raw.size());
  Bytes piece(100);
  // No seek is made between the open and this read, so OpenArchiveEntry must leave the file
  // standing at the entry, behind the three packed ones. Closing the file is then up to the
  // caller.
  EXPECT_EQ(ReadFileData(&archive.file, piece.data(), 100, 100), 100u);
  EXPECT_EQ(piece, Bytes(raw.begin(), raw.begin() + 100));
  CloseFileHandle(&archive.file);

  // Into the caller's buffer, within its capacity.
  Bytes wall(sprites.size());
  // The capacity equals the unpacked size exactly, the smallest buffer that must still be
  // accepted.
  LoadArchiveEntryInto(&archive, "chars._ch", wall.data(), static_cast<uint32_t>(wall.size()), 3);
  EXPECT_EQ(LoadedEntrySize, sprites.size());
  EXPECT_EQ(wall, sprites);
}

TEST_F(ArchiveTest, TheIndexIsSearchedByExactName) {
  // The sizes 1, 2 and 1 put the entries at offsets 0, 1 and 3 of the data file. The names differ
  // only in case or in being the start of another, so a loose comparison would give the wrong
  // offset.
  Write(0, {{"Wall01._vi", {9}, Pack::kRaw}, {"wall01._vi", {1, 2}, Pack::kRaw}, {"wall01", {3}, Pack::kRaw}});
  ArchiveFile archive;
  FileHandle index;
  ASSERT_TRUE(OpenFileHandle(&index, "vyk_dat0.hdr"));
  EXPECT_TRUE(SearchArchiveIndex(&archive, &index, "wall01._vi"));
  EXPECT_EQ(archive.size, 2u);
  EXPECT_EQ(archive.offset, 1u);
  EXPECT_TRUE(SearchArchiveIndex(&archive, &index, "wall01"));
  EXPECT_EQ(archive.offset, 3u);
  // These names differ in case, stop one character early, run one character on, are empty, or are
  // longer than the 16-byte name field.
  for (const char *missing : {"WALL01._VI", "wall01._v", "wall01._vix", "", "wall01._vi and then some"}) {
    // Both fields start at 7, so the zeros below show that a failed search clears them and does
    // not leave the previous entry's place behind.
    archive.offset = archive.size = 7;
    EXPECT_FALSE(SearchArchiveIndex(&archive, &index, missing)) << missing;
    EXPECT_EQ(archive.offset, 0u);
    EXPECT_EQ(archive.size, 0u);
  }
  CloseFileHandle(&index);
}

// Index 6 has no zone02._zr, so the load stops at the retry screen. The left click at 1100 ms
// makes it search again, which fails again, and the right click at 1300 ms ends the program.
TEST_F(ArchiveTest, ALeftClickSearchesAgain) {
  Write(6, {{"zone01._zr", {5, 6, 7}, Pack::kMethodA}});
  auto boxes = ExitBoxes(
      [] {
        ArchiveFile archive;
        LoadArchiveEntry(&archive, "zone02._zr", 6);
      },
      "at ms 1100 button left down\nat ms 1200 button left up\nat ms 1300 "
      "button right down\n");
  EXPECT_EQ(boxes.size(), 2u) << "shown again after the retry, given up the second time";
}

// In a session each archive's index and data file are opened once: once its files can no longer be opened,
// the session's later loads still give every entry, the data file is left to the session and not to the
// caller, and the first load after the session opens the files again (and meets the fault).
TEST_F(ArchiveTest, ASessionOpensEachArchiveOnce) {
  Bytes text = writers::SampleText(40000), sprites = writers::SampleSprites(9000), raw = writers::SampleNoise(300);
  Write(
      3,
      {{"town._sp", text, Pack::kAuto}, {"town._pa", raw, Pack::kMethodA}, {"icon._sp", sprites, Pack::kMethodB}});
  Write(4, {{"fire._ch", sprites, Pack::kMethodA}});
  {
    ArchiveSession session;
    ArchiveFile archive;
    // One load from each archive has to come before the faults, because it is the first load in
    // the session that opens the files.
    LoadArchiveEntry(&archive, "fire._ch", 4);
    LoadArchiveEntry(&archive, "town._sp", 3);
    // From here on an attempt to open one of these four files fails, so the loads below succeed
    // only through what the session already holds.
    for (const char *fault : {"open:vyk_dat3.hdr", "open:vyk_dat3.lib", "open:vyk_dat4.hdr", "open:vyk_dat4.lib"})
      ASSERT_TRUE(plat::headless::InjectFault(fault));
    struct Case {
      const char *name;
      int number;
      const Bytes *want;
    };
    for (Case c : {Case{"town._pa", 3, &raw}, Case{"icon._sp", 3, &sprites}, Case{"town._sp", 3, &text},
                   Case{"fire._ch", 4, &sprites}}) {
      SCOPED_TRACE(c.name);
      LoadArchiveEntry(&archive, c.name, c.number);
      EXPECT_EQ(Loaded(), *c.want);
      EXPECT_EQ(archive.file.handle, kNoHandle);
    }
    Bytes into(sprites.size());
    LoadArchiveEntryInto(&archive, "icon._sp", into.data(), static_cast<uint32_t>(into.size()), 3);
    EXPECT_EQ(into, sprites);
  }
  // The session has ended with its block. The faults stay in force until they are cleared, and the
  // child below injects the one it needs itself.
  for (const char *fault : {"open:vyk_dat3.hdr", "open:vyk_dat3.lib", "open:vyk_dat4.hdr", "open:vyk_dat4.lib"})
    plat::headless::ClearFault(fault);

  auto boxes = ExitBoxes(
      [] {
        {
          // The inner block ends this session before the last load. That load has to open
          // vyk_dat3.hdr anew, meets the injected fault and shows the retry screen, where the
          // right click ends the child.
          ArchiveSession session;
          ArchiveFile archive;
          LoadArchiveEntry(&archive, "town._sp", 3);
          plat::headless::InjectFault("open:vyk_dat3.hdr");
          LoadArchiveEntry(&archive, "icon._sp", 3);
        }
        ArchiveFile archive;
        LoadArchiveEntry(&archive, "town._sp", 3);
      },
      "at ms 1100 button right down\n");
  // ExitBoxes also keeps msgbox lines, so the retry screens are counted by their prefix.
  const auto retries = std::count_if(boxes.begin(), boxes.end(),
                                     [](const std::string &b) { return b.rfind("retry-screen ", 0) == 0; });
  EXPECT_EQ(retries, 1) << "only the load after the session meets the fault";
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.front().find("[vyk_dat3.hdr]"), std::string::npos) << boxes.front();
}

// An entry missing from the index shows the retry screen in a session as outside one, and the left click
// searches the index again.
TEST_F(ArchiveTest, InASessionALeftClickSearchesAgain) {
  Write(6, {{"zone01._zr", {5, 6, 7}, Pack::kMethodA}});
  auto boxes = ExitBoxes(
      [] {
        ArchiveSession session;
        ArchiveFile archive;
        // This load succeeds and makes the session open archive 6, so the failing search below,
        // and its repeat after the click, run on an index that the session already holds.
        LoadArchiveEntry(&archive, "zone01._zr", 6);
        LoadArchiveEntry(&archive, "zone02._zr", 6);
      },
      "at ms 1100 button left down\nat ms 1200 button left up\nat ms 1300 "
      "button right down\n");
  EXPECT_EQ(boxes.size(), 2u) << "shown again after the retry, given up the second time";
}

TEST_F(ArchiveTest, GivingUpOnAMissingEntryEndsTheProgram) {
  Write(6, {{"zone01._zr", {5}, Pack::kMethodA}});
  auto boxes = ExitBoxes(
      [] {
        ArchiveFile archive;
        // The name differs from the stored zone01._zr only in case, which is enough to count as
        // missing.
        LoadArchiveEntry(&archive, "ZONE01._zr", 6);
      },
      "at ms 1100 button right down\n");
  ASSERT_FALSE(boxes.empty());
  // The trace joins the lines of a message with bars, so the empty third line shows as two bars
  // with only blanks between them.
  EXPECT_EQ(boxes.front(), Utf8("retry-screen ファイル[ZONE01._zr]の | "
                                "ファイルのオープンに失敗しました |  | "
                                "リトライは左クリック、終了する場合は右クリックしてください"));
}

TEST_F(ArchiveTest, BrokenEntriesAreFatalErrorsNamingThem) {
  Bytes text = writers::SampleText(5000);
  Bytes packed = writers::PackEntry(text, Pack::kMethodA);
  Bytes cut(packed.begin(), packed.end() - 10);
  Bytes big = writers::PackEntry(Bytes(40000, 'x'), Pack::kMethodB);
  // The fourth field gives the stored bytes as they are, in place of packing the empty second
  // field, which lets damaged data sit under an intact index record.
  std::vector<ArchiveItem> items = {{"cut", {}, Pack::kMethodA, cut},
                                    {"big", {}, Pack::kMethodB, big},
                                    {"before", {}, Pack::kMethodA, {0x04, 0x00, 0x80, 0x05, 0x00}}};
  Write(2, items);
  // An index entry whose size runs past the data file.
  writers::ArchiveImage image = writers::BuildArchive(items);
  // The index has 16 bytes before its 32-byte records, so this is byte 20 of the third record,
  // before, and belongs to its size. The entry holds 5 bytes and is the last in the data file, so
  // the larger size runs past the end.
  image.index[16 + 32 * 2 + 20] = 0xFF;
  writers::SaveFile(folder_ + "/vyk_dat4.hdr", image.index);
  writers::SaveFile(folder_ + "/vyk_dat4.lib", image.data);
  struct Case {
    const char *name;
    int number;
    uint32_t capacity;  // 0: LoadArchiveEntry
    const char *text;
  };
  // The entry cut lacks its last 10 bytes, and big unpacks to 40000 bytes, more than the 32774 of
  // its buffer. The entry before has the same stored bytes in both archives but fails differently:
  // in archive 4 the size is found too long before the data is unpacked.
  const Case cases[] = {
      {"cut", 2, 0, "vyk_dat2.lib: cut: damaged entry"},
      {"before", 2, 0, "vyk_dat2.lib: before: damaged entry"},
      {"big", 2, 32774, "vyk_dat2.lib: big: damaged entry"},
      {"before", 4, 0, "vyk_dat4.lib: before: entry cut short"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    auto boxes = ExitBoxes([&] {
      AllocWorkBlock();
      ArchiveFile archive;
      if (c.capacity) {
        Bytes wall(c.capacity);
        LoadArchiveEntryInto(&archive, c.name, wall.data(), c.capacity, c.number);
      } else {
        LoadArchiveEntry(&archive, c.name, c.number);
      }
    });
    // Exactly one box, because damaged data is fatal at once, with no retry screen as for a
    // missing entry.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Utf8("msgbox 致命的なエラーです。 | ") + c.text + " -> ok (default)");
  }
}

TEST_F(ArchiveTest, ArjLoadReadsTheFirstMember) {
  Bytes tiles = writers::SampleSprites(40000);
  writers::SaveFile(folder_ + "/maps/Tiles01.ark",
                    writers::ArjArchive({{"tiles01.bin", tiles, 1}, {"other", {1}, 1}}));
  uint32_t size = 0;
  // The path differs from the saved one in case and uses a backslash, and must still find
  // maps/Tiles01.ark. The second member, other, must not show up in the result.
  uint8_t *got = ArjLoad("MAPS\\tiles01.ARK", &size);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(Bytes(got, got + size), tiles);
  // The buffer belongs to the caller, who gives it back with the size that ArjLoad reported.
  MemFree(got, size);

  // The bytes repeat 0x60, the first half of the ARJ signature 0x60 0xEA, so a search that checked
  // only one byte would stop here.
  writers::SaveFile(folder_ + "/maps/bad.ark", Bytes(100, 0x60));
  auto boxes = ExitBoxes([] {
    uint32_t n;
    ArjLoad("maps\\bad.ark", &n);
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Utf8("msgbox 致命的なエラーです。 | maps\\bad.ark: no "
                           "ARJ main header -> ok (default)"));

  // A file that cannot be opened gets the retry screen, unlike one with bad contents, so the child
  // needs a right click to end.
  boxes = ExitBoxes(
      [] {
        uint32_t n;
        ArjLoad("maps\\missing.ark", &n);
      },
      "at ms 1100 button right down\n");
  ASSERT_FALSE(boxes.empty());
  // The first line is just the bracketed path here; for an entry missing from an archive it has
  // words around the brackets.
  EXPECT_EQ(boxes.front(), Utf8("retry-screen [maps\\missing.ark] | "
                                "ファイルのオープンに失敗しました |  | "
                                "リトライは左クリック、終了する場合は右クリックしてください"));
}

TEST(ArchiveIndex, RecordsAreMatchedByExactName) {
  // The same matching rules on an index in memory, with no file. One-byte entries around a
  // two-byte one give the offsets 0, 1, 3 and 4.
  writers::ArchiveImage image = writers::BuildArchive({{"Wall01._vi", {9}, writers::Pack::kRaw, {}},
                                                       {"wall01._vi", {1, 2}, writers::Pack::kRaw, {}},
                                                       {"wall01", {3}, writers::Pack::kRaw, {}},
                                                       {"sixteen_bytes_xx", {4}, writers::Pack::kRaw, {}}});
  // The writer keeps 15 bytes and the NUL; a record whose name fills all 16 bytes is made by hand.
  std::memcpy(image.index.data() + 16 + 3 * 32, "sixteen_bytes_xx", 16);
  struct Case {
    const char *name;
    bool found;
    uint32_t offset, size;
  };
  // sixteen_bytes_xx fills its field with no NUL and must match all the same. The name with a y
  // added agrees in all 16 bytes and must not match, so the search has to notice that the wanted
  // name goes on.
  const Case cases[] = {
      {"wall01._vi", true, 1, 2},  {"Wall01._vi", true, 0, 1},       {"wall01", true, 3, 1},
      {"WALL01._VI", false, 0, 0}, {"wall01._v", false, 0, 0},       {"wall01._vix", false, 0, 0},
      {"", false, 0, 0},           {"sixteen_bytes_xx", true, 4, 1}, {"sixteen_bytes_xxy", false, 0, 0},
  };
  for (const Case &c : cases) {
    // The 7s are overwritten on a hit and on a miss alike; a miss sets both to 0.
    uint32_t offset = 7, size = 7;
    EXPECT_EQ(SearchArchiveRecords(image.index.data(), image.index.size(), c.name, &offset, &size), c.found)
        << c.name;
    EXPECT_EQ(offset, c.offset) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
  // A last record cut short is not read.
  uint32_t offset, size;
  EXPECT_FALSE(
      SearchArchiveRecords(image.index.data(), image.index.size() - 1, "sixteen_bytes_xx", &offset, &size));
  // Ten bytes do not even cover the 16 bytes before the records. Taking 16 from an unsigned size
  // of 10 would wrap to a huge number, so the length has to be checked first.
  EXPECT_FALSE(SearchArchiveRecords(image.index.data(), 10, "wall01", &offset, &size));
}

}  // namespace
