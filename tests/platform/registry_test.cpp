// The registry store: the shared text file and the in-memory store.
#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/headless/control.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/support/support.h"

namespace {

// Reads the monotonic clock, which setting the system time does not move. Its zero point is
// arbitrary, so the tests use differences of two readings.
double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Gives each test a settings file of its own. path_ lies in a subfolder that SetUp does not make,
// so in tests that do not make it themselves the store has to create it with the first change.
class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = vyktest::MakeTempDir("registry");
    path_ = folder_ + "/vykran/registry";
    plat::UseRegistryFile(path_);
  }
  // The chosen store is shared by the whole process, so it goes back to memory before the next
  // test's folder or another suite comes into play.
  void TearDown() override { plat::UseMemoryRegistry(); }
  // Reads a value through a 64-byte buffer; length goes in as the capacity and comes out as the
  // value's size. A value that is missing, empty or over 64 bytes gives an empty string in each
  // case, so a test that must tell these apart passes found. A string value keeps its final NUL in
  // the result, which is why expectations append '\0'.
  static std::string Query(plat::RegKey key, const char* name, bool* found = nullptr, uint32_t* type = nullptr) {
    char buf[64];
    uint32_t length = sizeof buf;
    bool ok = plat::RegQueryValue(key, name, buf, &length, type);
    if (found) *found = ok;
    return ok ? std::string(buf, length) : std::string();
  }
  std::string folder_, path_;
};

// Writes through one key handle, closes it, and reads everything back through a second one opened
// with another spelling of the path. After that it checks the exact text that each kind of value
// takes in the file.
TEST_F(RegistryFile, KeysAreCreatedOnceAndValuesSurviveAReopen) {
  bool created = false;
  plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", &created);
  ASSERT_NE(key, 0u);
  EXPECT_TRUE(created);
  struct Case {
    const char* name;
    uint32_t type;
    std::string bytes;
  };
  // The rows differ in what the file's text must carry: a string with and without its final NUL,
  // characters that need escaping, bytes with a NUL inside, no bytes at all, a type number without
  // a name here (4), and text that is not valid. Strings holding a NUL are built with a length or
  // by appending, since a plain literal would end at the first NUL.
  const Case cases[] = {
      {"Text", plat::kRegString, std::string("ラノヴァ") + '\0'},
      {"Unterminated", plat::kRegString, "ラノヴァ"},
      {"Quoted", plat::kRegString, std::string("a \"b\" \\c") + '\0'},
      {"Binary", plat::kRegBinary, std::string("\x01\x00\xFF", 3)},
      {"Empty", plat::kRegBinary, ""},
      {"Control", plat::kRegString, std::string("a\nb") + '\0'},
      {"Odd", 4, std::string("\x01\x02\x03\x04", 4)},
      {"BadText", plat::kRegString, std::string("\x81", 1)},  // half a double-byte character
  };
  for (const Case& c : cases) {
    // The size is passed apart from the bytes, so a NUL inside or a missing NUL at the end reaches
    // the store as it is.
    EXPECT_TRUE(plat::RegSetValue(key, c.name, c.type, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
  }
  plat::RegCloseKey(key);
  EXPECT_EQ(Query(key, "Text"), "") << "a closed key reads nothing";

  key = plat::RegCreateKey("software\\SORREL\\vyk_win", &created);
  EXPECT_FALSE(created) << "key paths ignore case";
  // found is what proves the Empty row: its bytes compare equal to those of a missing value.
  for (const Case& c : cases) {
    bool found = false;
    uint32_t type = 0;
    EXPECT_EQ(Query(key, c.name, &found, &type), c.bytes) << c.name;
    EXPECT_TRUE(found) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  EXPECT_EQ(Query(key, "TEXT"), std::string("ラノヴァ") + '\0') << "value names ignore case";
  plat::RegCloseKey(key);

  // The file is a text a person can read.
  std::string text = vyktest::ReadFile(path_);
  // The section keeps the spelling of the call that created the key; opening it later as
  // software\SORREL does not rewrite it. The root name comes from the store, as callers pass the
  // path below it.
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\vyk_win]\n"), std::string::npos);
  // Callers hand over CP932 bytes while the file is UTF-8, so the expected line is converted
  // before the search.
  EXPECT_NE(text.find(plat::Cp932ToUtf8("\"Text\"=\"ラノヴァ\"\n")), std::string::npos);
  // The str: mark records that the value had no final NUL. Without it, this value and Text would
  // be written alike and read back alike.
  EXPECT_NE(text.find(plat::Cp932ToUtf8("\"Unterminated\"=str:\"ラノヴァ\"\n")), std::string::npos);
  // In the file this line is "Quoted"="a \"b\" \\c": quotes and backslashes inside a string get a
  // backslash in front.
  EXPECT_NE(text.find("\"Quoted\"=\"a \\\"b\\\" \\\\c\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Binary\"=hex:01,00,ff\n"), std::string::npos);
  // A type that is neither string nor plain binary carries its number in the brackets, so 4 comes
  // back as the type.
  EXPECT_NE(text.find("\"Odd\"=hex(4):01,02,03,04\n"), std::string::npos);
}

// A file of many values, some with double-byte names: every value reads back, names that differ only in the
// case of ASCII letters are one value, and a double-byte character whose second byte is an ASCII letter is not
// folded ("ア" is 83 41, "ャ" 83 61).
TEST_F(RegistryFile, ManyValuesAndDoubleByteNamesReadBack) {
  std::string text = "[HKEY_LOCAL_MACHINE\\K]\n";
  for (int i = 0; i < 3000; ++i) {
    // A one-digit byte is accepted: n12 is written as hex:2 and reads as the single byte 2.
    text += "\"n" + std::to_string(i) + "\"=hex:" + std::to_string(i % 10) + "\n";
  }
  text += plat::Cp932ToUtf8("\"ア\"=hex:01\n\"ャ\"=hex:02\n\"アx\"=hex:03\n\"アX\"=hex:04\n");
  vyktest::WriteFile(path_, text);
  plat::RegKey key = plat::RegOpenKey("K");
  ASSERT_NE(key, 0u);
  int wrong = 0;
  // The file spells the names n0 to n2999 and the queries ask for N0 to N2999, so each lookup
  // depends on ignoring case. Misses are counted, so a broken lookup gives one failure and not
  // 3,000.
  for (int i = 0; i < 3000; ++i) {
    std::string name = "N" + std::to_string(i);
    // For i = 10 the expected value is one NUL byte, not an empty string, so a value that was not
    // found still counts as wrong.
    wrong += Query(key, name.c_str()) != std::string(1, static_cast<char>(i % 10));
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Query(key, "ア"), "\x01");
  EXPECT_EQ(Query(key, "ャ"), "\x02");
  EXPECT_EQ(Query(key, "アx"), "\x04") << "the later spelling counts";
  bool found = true;
  Query(key, "n3000", &found);
  EXPECT_FALSE(found);
  // A change of one of them writes its own line and keeps every other.
  EXPECT_TRUE(plat::RegSetValue(key, "ャ", plat::kRegBinary, "\x09", 1));
  // The whole file is compared with its old text, one line exchanged. This also shows that
  // untouched lines are not put into the store's own form: hex:5 does not become hex:05, and both
  // spellings of the doubled name stay.
  std::string expected = text;
  expected.replace(expected.find(plat::Cp932ToUtf8("\"ャ\"=hex:02")), plat::Cp932ToUtf8("\"ャ\"=hex:02").size(),
                   plat::Cp932ToUtf8("\"ャ\"=hex:09"));
  EXPECT_EQ(vyktest::ReadFile(path_), expected);
  EXPECT_EQ(Query(key, "ア"), "\x01");
  EXPECT_EQ(Query(key, "n2999"), "\x09");
  plat::RegCloseKey(key);
}

// Covers the calls that must fail: a buffer too small, a missing value, a missing key and a key
// handle of 0.
TEST_F(RegistryFile, QueriesCheckTheBufferAndMissingThings) {
  plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
  plat::RegSetValue(key, "Value", plat::kRegBinary, "abcd", 4);
  char buf[3] = {'x', 'x', 'x'};
  // Three bytes for a value of four: the call fails, sets length to 4 and leaves the buffer alone,
  // so a caller can ask again with enough room.
  uint32_t length = sizeof buf;
  EXPECT_FALSE(plat::RegQueryValue(key, "Value", buf, &length, nullptr));
  EXPECT_EQ(length, 4u) << "the size it needs";
  EXPECT_EQ(std::string(buf, 3), "xxx") << "nothing copied";
  // The failed call above left 4 in length, more than buf holds, so the capacity has to be set
  // again before each query.
  length = sizeof buf;
  EXPECT_FALSE(plat::RegQueryValue(key, "Missing", buf, &length, nullptr));
  // Opening does not create: a missing key gives 0, the same value that the next line shows to be
  // refused for writing.
  EXPECT_EQ(plat::RegOpenKey("SOFTWARE\\Sorrel\\Setup"), 0u);
  EXPECT_FALSE(plat::RegSetValue(0, "Value", plat::kRegBinary, "a", 1));
  plat::RegCloseKey(key);
}

TEST_F(RegistryFile, AHandEditedFileIsReadAsFarAsItMakesSense) {
  // Lines that make no sense are skipped without ending the section they stand in, and both line
  // endings are accepted. The Setup section appears twice with a key of another root between; its
  // two parts count as one key.
  vyktest::WriteFile(path_,
                     "; a comment\n"
                     "garbage line\n"
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\Setup]\r\n"
                     "\"vyk_win\"=\"/home/player/Vykran\"\r\n"
                     "\"Broken\"=hex:1,zz\n"
                     "\"Unclosed\"=\"abc\n"
                     "[HKEY_CURRENT_USER\\Other]\n"
                     "\"Elsewhere\"=hex:01\n"
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\Setup]\n"
                     "  \"Later\" = hex:01\n"
                     "\"Later\"=hex:02,03\n");
  plat::RegKey key = plat::RegOpenKey("SOFTWARE\\Sorrel\\Setup");
  ASSERT_NE(key, 0u);
  // The plain quoted form stands for a terminated string, so the value gains a NUL that the file
  // does not show.
  EXPECT_EQ(Query(key, "vyk_win"), std::string("/home/player/Vykran") + '\0');
  bool found = true;
  // One bad byte drops the whole value: hex:1,zz does not read as the single byte 1.
  Query(key, "Broken", &found);
  EXPECT_FALSE(found);
  Query(key, "Unclosed", &found);
  EXPECT_FALSE(found);
  // Elsewhere stands under another root's header, so it must not leak into the key that was open
  // before that header.
  Query(key, "Elsewhere", &found);
  EXPECT_FALSE(found);
  // Two lines give Later a value, and the last one counts.
  EXPECT_EQ(Query(key, "Later"), "\x02\x03");
  plat::RegCloseKey(key);
}

// Feeds the parser random sequences of the format's own pieces, which reach its branches far more
// often than random bytes would. After each one the store must still take a change and give it
// back.
TEST_F(RegistryFile, GarbageNeverBreaksTheStore) {
  // A fixed seed makes every run build the same texts, so a round number in a failure message is
  // enough to repeat it.
  uint32_t state = 7;
  int opened = 0;
  const std::string pieces[] = {"[HKEY_LOCAL_MACHINE\\K]",
                                "\"",
                                "=",
                                "hex:",
                                "hex(",
                                "):",
                                "str:",
                                ",",
                                "ff",
                                "\\",
                                "\n",
                                "\r",
                                "[",
                                "]",
                                ";",
                                "\"v\"=",
                                "\x81",
                                "\xE3\x81",
                                "\0",
                                " ",
                                "zz"};
  for (int round = 0; round < 200; ++round) {
    // The valid header in front guarantees that key K exists whatever follows, which is why all
    // 200 rounds must open it.
    std::string text = "[HKEY_LOCAL_MACHINE\\K]\n";
    for (int i = 0; i < 60; ++i) {
      // A linear congruential step that wraps at 32 bits. The index is taken from the upper half
      // because the low bits of such a generator repeat after short periods. The first step gives
      // 7 * 214013 + 2531011 = 4029102, shifted right by 16 is 61, and 61 % 21 picks piece 19, the
      // space.
      state = state * 214013u + 2531011u;
      text += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    vyktest::WriteFile(path_, text);
    plat::RegKey key = plat::RegOpenKey("K");
    if (key) {
      ++opened;
      // The result does not matter, as the garbage may or may not define such a value; the query
      // just has to return.
      Query(key, "");
      EXPECT_TRUE(plat::RegSetValue(key, "Mine", plat::kRegBinary, "\x01", 1)) << round;
      EXPECT_EQ(Query(key, "Mine"), "\x01") << round;
      plat::RegCloseKey(key);
    }
  }
  EXPECT_EQ(opened, 200);
}

TEST_F(RegistryFile, ARewriteChangesOnlyTheLinesOfTheValuesItSets) {
  // Everything a rewrite could disturb is here: comments, an unreadable line, a name given twice
  // in different case, a value that does not parse, a key of another root, mixed line endings and
  // a last line without its line feed.
  vyktest::WriteFile(path_,
                     "; my own notes\r\n"
                     "garbage line\n"
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\vyk_win]\n"
                     "\"_SynVol\"=hex:00,10\n"
                     "  ; an indented comment\n"
                     "\"_synvol\"=hex:00,20\n"
                     "\"Broken\"=hex:1,zz\n"
                     "[HKEY_CURRENT_USER\\Other]\n"
                     "\"Elsewhere\"=hex:01\n"
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\Setup]\n"
                     "\"Path\"=\"/home/player\"");  // no line feed at the end
  bool created = true;
  plat::RegKey game = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(Query(game, "_SynVol"), std::string("\x00\x20", 2)) << "the later spelling counts";
  // The change goes to the second of the two lines, the one that counts when reading; changing the
  // first would leave the old value in force. The line also takes the caller's spelling, so
  // _synvol becomes _SynVol.
  EXPECT_TRUE(plat::RegSetValue(game, "_SynVol", plat::kRegBinary, "\xff\x7f", 2));
  // A new value joins its section right after the last value that could be read, ahead of the
  // Broken line.
  EXPECT_TRUE(plat::RegSetValue(game, "New", plat::kRegBinary, "\x01", 1));
  plat::RegKey setup = plat::RegCreateKey("SOFTWARE\\Sorrel\\Setup", nullptr);
  // The section's last line lacks a line feed, so one has to be added first, or the new value
  // would run on into the Path line.
  EXPECT_TRUE(plat::RegSetValue(setup, "Other", plat::kRegBinary, "\x02", 1));
  // A new key is written at once, before it has values, as a section at the end of the file with
  // an empty line before it.
  plat::RegKey fresh = plat::RegCreateKey("SOFTWARE\\Sorrel\\Fresh", &created);
  EXPECT_TRUE(created);
  EXPECT_EQ(vyktest::ReadFile(path_),
            "; my own notes\r\n"
            "garbage line\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\vyk_win]\n"
            "\"_SynVol\"=hex:00,10\n"
            "  ; an indented comment\n"
            "\"_SynVol\"=hex:ff,7f\n"
            "\"New\"=hex:01\n"
            "\"Broken\"=hex:1,zz\n"
            "[HKEY_CURRENT_USER\\Other]\n"
            "\"Elsewhere\"=hex:01\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\Setup]\n"
            "\"Path\"=\"/home/player\"\n"
            "\"Other\"=hex:02\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\Fresh]\n");
  EXPECT_EQ(Query(game, "_synvol"), "\xff\x7f");
  plat::RegCloseKey(game);
  plat::RegCloseKey(setup);
  plat::RegCloseKey(fresh);
}

// The key handle stays open while the file is exchanged underneath it, so a query has to notice
// the new file and look the value up again.
TEST_F(RegistryFile, AValueChangedByAnotherProgramIsReadAgain) {
  plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
  plat::RegSetValue(key, "V", plat::kRegBinary, "\x01", 1);
  EXPECT_EQ(Query(key, "V"), "\x01");
  std::string text = vyktest::ReadFile(path_);
  // The replaced text is 10 characters long and so is the new one. The file keeps its size, so a
  // store comparing sizes alone would miss the change.
  text.replace(text.find("\"V\"=hex:01"), 10, "\"V\"=hex:02");
  vyktest::WriteFile(path_ + ".new", text);
  ASSERT_EQ(std::rename((path_ + ".new").c_str(), path_.c_str()), 0);  // as the other program writes it
  EXPECT_EQ(Query(key, "V"), "\x02");
  plat::RegCloseKey(key);
}

// Another program holding the lock delays a change by 3 seconds at most; the values still read, the change is
// not stored, and stderr and the trace say why. Later changes do not wait again until the lock is free.
TEST_F(RegistryFile, AHeldLockIsWaitedOnForThreeSecondsAtMost) {
  plat::StartupWith(plat::BackendKind::Headless);
  // This first change creates the file and its lock file, so the open below needs no O_CREAT.
  plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
  ASSERT_TRUE(plat::RegSetValue(key, "V", plat::kRegBinary, "\x01", 1));
  plat::RegCloseKey(key);
  // flock locks belong to the open file description, not to the process. A descriptor opened here
  // therefore blocks the store's own, just as another program's would.
  int held = open((path_ + ".lock").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  testing::internal::CaptureStderr();
  double start = Seconds();
  // Starts as true, so the false expected below has to come from the call.
  bool created = true;
  // The key exists already, yet this call still tries for the lock and waits its full time before
  // it opens the key for reading alone.
  key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", &created);
  double waited = Seconds() - start;
  EXPECT_NE(key, 0u) << "the key reads without the lock";
  EXPECT_FALSE(created);
  EXPECT_EQ(Query(key, "V"), "\x01");
  // The wait runs on the clock: never shorter than 3 seconds, and on a machine however busy not much longer
  // (a wait counted in polls would last many times that there).
  EXPECT_GE(waited, 3.0);
  // The upper limit is loose on purpose, to leave room for a slow machine.
  EXPECT_LT(waited, 15.0);
  start = Seconds();
  EXPECT_FALSE(plat::RegSetValue(key, "V", plat::kRegBinary, "\x02", 1));
  EXPECT_LT(Seconds() - start, 3.0) << "the second change does not wait again";
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Vykran: the settings file " + path_ + " is locked by another program"), std::string::npos)
      << err;
  EXPECT_GE(vyktest::FindLine(plat::headless::TraceLines(), "settings-file locked " + path_), 0);
  // The same key handle, obtained while the lock was held, must be able to write once the lock is
  // released.
  flock(held, LOCK_UN);
  close(held);
  EXPECT_TRUE(plat::RegSetValue(key, "V", plat::kRegBinary, "\x02", 1)) << "the lock is free again";
  EXPECT_EQ(Query(key, "V"), "\x02");
  plat::RegCloseKey(key);
}

// A settings file that cannot be read or written is named on stderr and in the trace, with the reason.
TEST_F(RegistryFile, AFileThatCannotBeReadOrWrittenIsNamed) {
  // The headless backend is started for its trace, which the loop below searches for a
  // settings-file line.
  plat::StartupWith(plat::BackendKind::Headless);
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;  // the folder of the file
    const char* said;
  };
  // The first two cases put something that is not a regular file at the path. Opening a pipe for
  // reading normally blocks until a writer comes, so mishandling that case would show as a hang.
  // In the third case the folder cannot exist, so the store already fails at the lock file.
  const Case cases[] = {
      {"a named pipe", [](const std::string& f) { mkfifo((f + "/vykran/registry").c_str(), 0600); },
       "registry cannot be read: not a regular file"},
      {"a folder", [](const std::string& f) { vyktest::MakeDirs(f + "/vykran/registry"); },
       "registry cannot be read: not a regular file"},
      {"a file in place of the folder", [](const std::string& f) { vyktest::WriteFile(f + "/vykran", "x"); },
       "registry cannot be written: its lock "},
  };
  for (const Case& c : cases) {
    std::string folder = vyktest::MakeTempDir("registry-bad");
    vyktest::MakeDirs(folder);
    // The last case needs the name vykran free, because it puts a file there.
    if (std::string(c.what) != "a file in place of the folder") vyktest::MakeDirs(folder + "/vykran");
    c.make(folder);
    plat::UseRegistryFile(folder + "/vykran/registry");
    // Drops the lines of the case before, which would otherwise satisfy the check for a traced
    // line.
    plat::headless::ClearTrace();
    testing::internal::CaptureStderr();
    plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(key, 0u) << c.what;
    // Each said text begins with the file's own name, registry, so it completes the path built
    // here.
    std::string said = "the settings file " + folder + "/vykran/" + c.said;
    EXPECT_NE(err.find("Vykran: " + said), std::string::npos) << c.what << ": " << err;
    bool traced = false;
    for (const std::string& line : plat::headless::TraceLines())
      traced = traced || line.rfind("settings-file ", 0) == 0;
    EXPECT_TRUE(traced) << c.what;
  }
}

// A set of values is one rewrite of the file, a later value of a name wins, and a set with a value the file
// cannot hold (a name with a control character) stores none of them and leaves the file as it was.
TEST_F(RegistryFile, ASetOfValuesIsWrittenWholeOrNotAtAll) {
  plat::StartupWith(plat::BackendKind::Headless);
  plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
  ASSERT_NE(key, 0u);
  const uint8_t one = 1, two = 2;
  // A is given twice to show that order counts within a set. The length 5 takes in the NUL of
  // "text".
  const plat::RegValue set[] = {
      {"A", plat::kRegBinary, &one, 1}, {"B", plat::kRegString, "text", 5}, {"A", plat::kRegBinary, &two, 1}};
  // Creating the key was a rewrite of its own, so its trace line is dropped before counting.
  plat::headless::ClearTrace();
  ASSERT_TRUE(plat::RegSetValues(key, set, 3));
  int written = 0;
  for (const std::string& line : plat::headless::TraceLines()) written += line.rfind("settings-written ", 0) == 0;
  EXPECT_EQ(written, 1);
  EXPECT_EQ(Query(key, "A"), "\x02");
  EXPECT_EQ(Query(key, "B"), std::string("text") + '\0');

  const std::string before = vyktest::ReadFile(path_);
  // The valid value comes first: a store that applied a set value by value would already have kept
  // C when it reached the bad name.
  const plat::RegValue bad[] = {{"C", plat::kRegBinary, &one, 1}, {"D\x01", plat::kRegBinary, &one, 1}};
  EXPECT_FALSE(plat::RegSetValues(key, bad, 2));
  bool found = true;
  Query(key, "C", &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(vyktest::ReadFile(path_), before);
  plat::RegCloseKey(key);
}

// A key created with a set is one rewrite of the file holding the key and the set; an existing key is opened as
// it is (its values kept, the file not written), and a set the file cannot hold creates nothing.
TEST_F(RegistryFile, AKeyCreatedWithASetIsOneRewrite) {
  plat::StartupWith(plat::BackendKind::Headless);
  // Counts the rewrites traced since the last ClearTrace.
  auto written = [] {
    int n = 0;
    for (const std::string& line : plat::headless::TraceLines()) n += line.rfind("settings-written ", 0) == 0;
    return n;
  };
  const uint8_t one = 1, two = 2;
  const plat::RegValue bad[] = {{"A", plat::kRegBinary, &one, 1}, {"B\x01", plat::kRegBinary, &one, 1}};
  bool created = true;
  plat::headless::ClearTrace();
  // A refused set gives no key and resets created to false. The file did not exist before, and the
  // checks below show that the attempt does not leave one behind.
  EXPECT_EQ(plat::RegCreateKeyWith("SOFTWARE\\Sorrel\\vyk_win", bad, 2, &created), 0u);
  EXPECT_FALSE(created);
  EXPECT_EQ(written(), 0);
  EXPECT_FALSE(std::filesystem::exists(path_));

  const plat::RegValue first[] = {{"A", plat::kRegBinary, &one, 1}, {"B", plat::kRegString, "text", 5}};
  plat::RegKey key = plat::RegCreateKeyWith("SOFTWARE\\Sorrel\\vyk_win", first, 2, &created);
  ASSERT_NE(key, 0u);
  EXPECT_TRUE(created);
  // The trace was not cleared after the refused call, but that call counted 0, so this one rewrite
  // belongs to the creation.
  EXPECT_EQ(written(), 1);
  EXPECT_EQ(Query(key, "A"), "\x01");
  EXPECT_EQ(Query(key, "B"), std::string("text") + '\0');
  plat::RegCloseKey(key);

  const std::string before = vyktest::ReadFile(path_);
  // A differs from the stored value and C is new, so either kind of merging into the existing key
  // would show.
  const plat::RegValue again[] = {{"A", plat::kRegBinary, &two, 1}, {"C", plat::kRegBinary, &two, 1}};
  plat::headless::ClearTrace();
  key = plat::RegCreateKeyWith("software\\sorrel\\VYK_WIN", again, 2, &created);
  ASSERT_NE(key, 0u);
  EXPECT_FALSE(created);
  EXPECT_EQ(written(), 0);
  EXPECT_EQ(Query(key, "A"), "\x01");
  bool found = true;
  Query(key, "C", &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(vyktest::ReadFile(path_), before);
  plat::RegCloseKey(key);
}

TEST_F(RegistryFile, WritesLeaveOnlyTheFileAndItsLock) {
  plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
  // Stores one byte of i, the lowest on a little-endian machine, so each round brings a different
  // value and needs a real rewrite.
  for (int i = 0; i < 5; ++i) plat::RegSetValue(key, "V", plat::kRegBinary, &i, 1);
  plat::RegCloseKey(key);
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder_ + "/vykran")) names.insert(e.path().filename());
  // The lock file stays after use; a temporary file from any of the rewrites would show up as a
  // third name.
  EXPECT_EQ(names, (std::set<std::string>{"registry", "registry.lock"}));
  auto perms = std::filesystem::status(path_).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::group_write, std::filesystem::perms::none);
}

// A rewrite killed half way leaves its temporary file: the next run's first change removes it, and only
// files of that name (the file's name, a dot, six letters or digits) in that folder; while another writer
// holds the lock, its temporary file is its own and stays.
TEST_F(RegistryFile, AStaleTemporaryFileIsRemovedByTheNextRun) {
  plat::StartupWith(plat::BackendKind::Headless);
  const std::string dir = folder_ + "/vykran";
  vyktest::MakeDirs(dir);
  vyktest::WriteFile(path_, "");
  // Besides the lock file, each name breaks the pattern in one place: five characters, seven
  // characters, a hyphen, another file's name, and no dot.
  const std::set<std::string> kept = {"registry.lock",   "registry.Ab12C", "registry.Ab12Cd9",
                                      "registry.Ab-2Cd", "other.Ab12Cd",   "registryAb12Cd"};
  for (const std::string& name : kept) vyktest::WriteFile(dir + "/" + name, "x");
  vyktest::MakeDirs(dir + "/registry.Zz99Qq");  // a folder is nobody's temporary file
  auto names = [&] {
    std::set<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename());
    return out;
  };
  // Makes one change the way a program would and reports whether it was stored.
  auto change = [] {
    plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
    const bool ok = plat::RegSetValue(key, "V", plat::kRegBinary, "\x01", 1);
    plat::RegCloseKey(key);
    return ok;
  };

  // A live writer: it holds the lock while its temporary file exists.
  vyktest::WriteFile(dir + "/registry.aB3xY7", "half");
  // A separate descriptor plays the other writer, as its lock conflicts with the one the store
  // takes.
  int held = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The refused change prints a message about the lock; capturing it keeps it out of the test
  // output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(change());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(names().count("registry.aB3xY7"), 1u) << "a live writer's temporary file";
  flock(held, LOCK_UN);
  close(held);

  // The writer was killed: the next run removes what it left.
  plat::UseRegistryFile(path_);
  // A second leftover, this one empty and with digits at both ends of the pattern, so the cleaning
  // must find more than one file.
  vyktest::WriteFile(dir + "/registry.Q0w9E8", "");
  EXPECT_TRUE(change());
  std::set<std::string> expected = kept;
  // The folder with a matching name must survive, and registry is the settings file itself. Both
  // temporary files are missing from the set.
  expected.insert({"registry", "registry.Zz99Qq"});
  EXPECT_EQ(names(), expected);
}

// A settings file that is a symbolic link stays one: a change is written to the file it leads to.
TEST_F(RegistryFile, ASettingsFileThatIsALinkHasItsTargetWritten) {
  const std::string dir = folder_ + "/vykran", elsewhere = folder_ + "/dotfiles";
  vyktest::MakeDirs(dir);
  vyktest::MakeDirs(elsewhere);
  vyktest::WriteFile(elsewhere + "/vykran.reg", "");
  // A relative link is resolved from the folder it lies in, so this one leads from vykran to the
  // dotfiles folder beside it.
  ASSERT_EQ(symlink("../dotfiles/vykran.reg", path_.c_str()), 0);
  plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
  ASSERT_NE(key, 0u);
  ASSERT_TRUE(plat::RegSetValue(key, "V", plat::kRegBinary, "\x07", 1));
  // The second change shows that the first left the link working: had a plain file taken its
  // place, this write would no longer reach the target.
  ASSERT_TRUE(plat::RegSetValue(key, "V", plat::kRegBinary, "\x08", 1));
  plat::RegCloseKey(key);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report the regular file behind it.
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  EXPECT_NE(vyktest::ReadFile(elsewhere + "/vykran.reg").find("\"V\"=hex:08"), std::string::npos)
      << vyktest::ReadFile(elsewhere + "/vykran.reg");
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(elsewhere)) names.insert(e.path().filename());
  // The lock file does not appear beside the target either.
  EXPECT_EQ(names, (std::set<std::string>{"vykran.reg"})) << "no temporary file is left beside the target";
  key = plat::RegOpenKey("SOFTWARE\\Sorrel\\vyk_win");
  EXPECT_EQ(Query(key, "V"), "\x08");
  plat::RegCloseKey(key);
}

// The path is worked out from the environment at the time of the call: the variables change below
// without the store being chosen again, and the answer follows them.
TEST(RegistryPath, FollowsTheConfigFolder) {
  plat::UseRegistryFile("");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copies the values because setenv may invalidate what getenv returned. From here on the old
  // pointers serve just to tell whether a variable was set.
  std::string config = oldConfig ? oldConfig : "", home = oldHome ? oldHome : "";
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(plat::RegistryFilePath(), "/somewhere/config/vykran/registry");
  setenv("XDG_CONFIG_HOME", "relative", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(plat::RegistryFilePath(), "/home/player/.config/vykran/registry") << "a relative folder is ignored";
  // A variable that was not set is removed again, since leaving it empty would be a different
  // environment for later tests.
  auto restore = [](const char* name, const char* was, const std::string& value) {
    if (was) {
      setenv(name, value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  // The checks above are EXPECTs, which carry on after a failure, so the environment is put back
  // in either case.
  restore("XDG_CONFIG_HOME", oldConfig, config);
  restore("HOME", oldHome, home);
  plat::UseMemoryRegistry();
  EXPECT_EQ(plat::RegistryFilePath(), "");
}

// Choosing the memory store a second time discards what the first one held, so the same key counts
// as created again.
TEST(RegistryMemory, IsFreshAndPrivate) {
  plat::UseMemoryRegistry();
  bool created = false;
  plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", &created);
  EXPECT_TRUE(created);
  plat::RegSetValue(key, "V", plat::kRegBinary, "\x05", 1);
  plat::RegCloseKey(key);
  plat::UseMemoryRegistry();
  key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", &created);
  EXPECT_TRUE(created) << "a fresh store";
  plat::RegCloseKey(key);
}

}  // namespace
