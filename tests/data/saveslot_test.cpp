// Saved games: the slot file core (temporary file, backup, trailer), the check a slot must pass, the
// restore's two halves and the rows of the load and save screens.
#include "data/saveslot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/jobs.h"
#include "base/files.h"
#include "base/names.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "field/loop.h"
#include "field/zone.h"
#include "menu/savegame.h"
#include "menu/worldmap.h"
#include "platform/headless/control.h"
#include "tests/support/headless_fixture.h"
#include "tools/writers/save_slot.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// Fake block owners: block b writes a known run of bytes.
struct FakeBlocks {
  Bytes blocks[kSaveBlocks];
  int failAt = -1;  // this block reports failure
  static bool Write(int32_t file, int block, void* context) {
    FakeBlocks* f = static_cast<FakeBlocks*>(context);
    if (block == f->failAt) return false;
    return WriteScrambled(f->blocks[block].data(), static_cast<uint32_t>(f->blocks[block].size()), 1, file);
  }
  SaveBlockWriter Writer() { return {Write, this}; }
};

FakeBlocks MinimalFakes(uint8_t seed) {
  FakeBlocks f;
  for (int b = 0; b < kSaveBlocks; ++b) f.blocks[b] = Pattern(kMinBlockBytes[b], static_cast<uint8_t>(seed + b));
  return f;
}

SaveHeader Header(const char* zone, const char* name, uint32_t level) {
  SaveHeader h{};
  std::strncpy(h.zone, zone, sizeof h.zone - 1);
  std::memcpy(h.leaderName, name, std::strlen(name) < 32 ? std::strlen(name) : 32);
  h.level = level;
  h.hours = 12;
  h.minutes = 34;
  return h;
}

class SaveSlotTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FreeMasterTables();
    std::memset(&GameState, 0, sizeof GameState);
    MapState = MapStateRecord{};
    FieldScene.Reset();
    NextJob = kJobNone;
  }
  void TearDown() override {
    FreeMasterTables();
    HeadlessTest::TearDown();
  }
  std::string SlotFile(int slot) const {
    char name[32];
    std::snprintf(name, sizeof name, "save/Vykran%02d.sav", slot);
    return Path(name);
  }
  std::string ReadSlot(int slot) const { return Exists(SlotFile(slot)) ? vyktest::ReadFile(SlotFile(slot)) : ""; }
  static bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  // The names in the save folder, sorted.
  std::vector<std::string> SaveFolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path("save"))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  void Put(int slot, const std::string& bytes) {
    vyktest::MakeDirs(Path("save"));
    vyktest::WriteFile(SlotFile(slot), bytes);
  }
  // A well-formed slot file written by the core with fake blocks.
  void WriteGood(int slot, uint8_t seed, const char* zone = "07") {
    FakeBlocks f = MinimalFakes(seed);
    ASSERT_TRUE(WriteSlotFile(slot, Header(zone, "leader", seed), f.Writer()));
  }
  // Mouse presses for the notices a test expects (each a press and a release).
  void AnswerNotices(int n) {
    std::string script;
    for (int i = 0; i < n; ++i) {
      script += "at ms " + std::to_string(1100 + 200 * i) + " button left down\n";
      script += "at ms " + std::to_string(1150 + 200 * i) + " button left up\n";
    }
    Script(script);
  }
};

TEST_F(SaveSlotTest, WritesHeaderBlocksAndTrailerAndReadsThemBack) {
  FakeBlocks f = MinimalFakes(3);
  f.blocks[kBlockField] = Pattern(5000, 9);  // a map with people and terrain makes the field part grow
  SaveHeader h = Header("12", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 42);
  ASSERT_TRUE(WriteSlotFile(4, h, f.Writer()));

  std::string file = ReadSlot(4);
  Bytes plain(reinterpret_cast<const uint8_t*>(&h), reinterpret_cast<const uint8_t*>(&h) + sizeof h);
  for (const Bytes& b : f.blocks) plain.insert(plain.end(), b.begin(), b.end());
  ASSERT_EQ(file.size(), plain.size() + 1);
  uint32_t sum = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(static_cast<uint8_t>(file[i]), ScrambleByte(plain[i])) << "byte " << i;
    sum += static_cast<uint8_t>(file[i]);
  }
  EXPECT_EQ(static_cast<uint8_t>(file.back()), static_cast<uint8_t>(sum)) << "the trailer sums the stored bytes";
  EXPECT_FALSE(Exists(Path("save/Vykran04.tmp")));

  SaveHeader back{};
  ASSERT_EQ(VerifySaveSlot(4, &back), SlotCheck::kPassed);
  EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);
  SaveHeader read{};
  ASSERT_TRUE(ReadSaveHeader(4, &read));
  EXPECT_STREQ(read.zone, "12");
  EXPECT_EQ(std::memcmp(read.leaderName, h.leaderName, 32), 0);
  EXPECT_EQ(read.level, 42u);
}

TEST_F(SaveSlotTest, CreatesTheSaveFolderWhenMissing) {
  ASSERT_FALSE(Exists(Path("save")));
  WriteGood(1, 1);
  EXPECT_TRUE(Exists(SlotFile(1)));
}

TEST_F(SaveSlotTest, OverwritingASlotMovesItsOldContentToTheBackup) {
  WriteGood(2, 1);
  std::string first = ReadSlot(2);
  WriteGood(5, 2);
  EXPECT_FALSE(Exists(SlotFile(kBackupSlot))) << "saving into an empty slot leaves the backup alone";
  WriteGood(2, 3);
  EXPECT_EQ(ReadSlot(kBackupSlot), first);
  EXPECT_NE(ReadSlot(2), first);
  std::string backup = ReadSlot(kBackupSlot);
  WriteGood(6, 4);
  EXPECT_EQ(ReadSlot(kBackupSlot), backup) << "a new slot does not touch the backup";
}

// The backup is the overwritten game as it was saved: its row on the load screen shows that game's play time
// beside the date and time it was saved then, not those of the save that replaced it.
TEST_F(SaveSlotTest, TheBackupKeepsTheOverwrittenSlotsModificationTime) {
  WriteGood(2, 1);
  const struct timespec saved[2] = {{1796121000, 0}, {1796121000, 0}};  // 1 December 2026, 10:30 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, SlotFile(2).c_str(), saved, 0), 0);
  SaveSlotRow before;
  ReadSlotRow(2, &before);
  WriteGood(2, 3);
  struct stat st;
  ASSERT_EQ(stat(SlotFile(kBackupSlot).c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1796121000);
  SaveSlotRow backup;
  ReadSlotRow(kBackupSlot, &backup);
  EXPECT_STREQ(backup.playTime, before.playTime);
  EXPECT_STREQ(backup.date, before.date);
  EXPECT_STREQ(backup.clock, before.clock);
  EXPECT_STREQ(backup.halfDay, before.halfDay);
  ASSERT_EQ(stat(SlotFile(2).c_str(), &st), 0);
  EXPECT_GT(st.st_mtim.tv_sec, 1796121000) << "the new save is dated now";
}

// A save that fails anywhere (a full disk half way, a failing block owner, the backup copy) leaves the old
// slot and the backup as they were, and no temporary file. The rename over the slot comes after the backup:
// when it fails, the slot is still whole and the backup already holds a copy of it.
TEST_F(SaveSlotTest, AFailedSaveLeavesTheOldSlotAndTheBackupWhole) {
  struct Case {
    const char* name;
    const char* fault;  // "" none
    int failBlock;
    bool backupIsOldSlot = false;
  };
  const Case cases[] = {
      {"disk full at once", "write-after:0:save/Vykran03.tmp", -1},
      {"disk full inside the header", "write-after:20:save/Vykran03.tmp", -1},
      {"disk full inside the game state", "write-after:5000:save/Vykran03.tmp", -1},
      {"disk full just before the trailer", "write-after:24170:save/Vykran03.tmp", -1},
      {"every write fails", "write:save/Vykran03.tmp", -1},
      {"a block owner fails", "", kBlockPlayer},
      {"the backup cannot be written", "open:save/Vykran11.sav", -1},
      {"the rename fails", "rename:save/Vykran03.sav", -1, true},
  };
  WriteGood(3, 1);
  WriteGood(3, 2);  // the backup now holds the first
  const std::string slot = ReadSlot(3), backup = ReadSlot(kBackupSlot);
  ASSERT_FALSE(backup.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.fault) plat::headless::InjectFault(c.fault);
    FakeBlocks f = MinimalFakes(9);
    f.failAt = c.failBlock;
    EXPECT_FALSE(WriteSlotFile(3, Header("07", "other", 9), f.Writer()));
    if (*c.fault) plat::headless::ClearFault(c.fault);
    EXPECT_EQ(ReadSlot(3), slot);
    EXPECT_EQ(ReadSlot(kBackupSlot), c.backupIsOldSlot ? slot : backup);
    EXPECT_FALSE(Exists(Path("save/Vykran03.tmp")));
    EXPECT_EQ(SaveFolderNames(),
              (std::vector<std::string>{"Vykran03.lck", "Vykran03.sav", "Vykran11.lck", "Vykran11.sav"}))
        << "no temporary file is left";
  }
  // The disk has room again: the same save goes through.
  FakeBlocks f = MinimalFakes(9);
  EXPECT_TRUE(WriteSlotFile(3, Header("07", "other", 9), f.Writer()));
  EXPECT_EQ(ReadSlot(kBackupSlot), slot);
}

// Links planted where a save writes: at the name the temporary file once had, and as the slot itself. The
// files they point to stay as they were, and nothing of theirs reaches the backup.
TEST_F(SaveSlotTest, ASaveNeverWritesThroughOrCopiesALink) {
  const std::string victim = Path("victim.dat"), words = "the player's own file";
  vyktest::WriteFile(victim, words);
  WriteGood(kBackupSlot, 1);
  const std::string backup = ReadSlot(kBackupSlot);

  ASSERT_EQ(symlink(victim.c_str(), Path("save/Vykran03.tmp").c_str()), 0);
  WriteGood(3, 2);
  EXPECT_EQ(vyktest::ReadFile(victim), words) << "the planted temporary file";
  EXPECT_EQ(VerifySaveSlot(3, nullptr), SlotCheck::kPassed);
  struct stat st;
  ASSERT_EQ(lstat(SlotFile(3).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the slot is a file of its own";

  ASSERT_EQ(symlink(victim.c_str(), SlotFile(4).c_str()), 0);
  WriteGood(4, 3);
  EXPECT_EQ(vyktest::ReadFile(victim), words) << "the slot that was a link";
  EXPECT_EQ(ReadSlot(kBackupSlot), backup) << "a slot that is a link is never copied into the backup";
  ASSERT_EQ(lstat(SlotFile(4).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link was replaced by the new saved game";
  EXPECT_EQ(VerifySaveSlot(4, nullptr), SlotCheck::kPassed);

  ASSERT_EQ(symlink(victim.c_str(), Path("save/Vykran05.lck").c_str()), 0);
  WriteGood(5, 4);
  EXPECT_EQ(vyktest::ReadFile(victim), words) << "the lock that was a link";
  ASSERT_EQ(lstat(Path("save/Vykran05.lck").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(VerifySaveSlot(5, nullptr), SlotCheck::kPassed);
}

// The backup is as private as the slot it keeps: a copy never opens a private saved game to others.
TEST_F(SaveSlotTest, TheBackupKeepsTheSlotsPermissions) {
  struct Case {
    const char* name;
    mode_t slotMode;
    bool backupThere;  // a backup readable by all is there before the save
  };
  const Case cases[] = {
      {"a private slot over a backup readable by all", 0600, true},
      {"a private slot, no backup yet", 0600, false},
      {"a slot its group may read", 0640, true},
      {"a slot all may read over a private backup", 0644, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGood(3, 1);
    unlink(SlotFile(kBackupSlot).c_str());
    if (c.backupThere) {
      WriteGood(kBackupSlot, 2);
      chmod(SlotFile(kBackupSlot).c_str(), c.slotMode == 0644 ? 0600 : 0644);
    }
    chmod(SlotFile(3).c_str(), c.slotMode);
    const std::string old = ReadSlot(3);
    WriteGood(3, 4);
    EXPECT_EQ(ReadSlot(kBackupSlot), old);
    struct stat st;
    ASSERT_EQ(stat(SlotFile(kBackupSlot).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.slotMode);
  }
}

// Two programs saving one slot at once take turns: every save goes through and leaves a slot (and a backup)
// that passes its check, and no temporary file is left behind.
TEST_F(SaveSlotTest, TwoProgramsSavingOneSlotTakeTurns) {
  constexpr int kSaves = 60;
  WriteGood(3, 1);
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      int bad = 0;
      FakeBlocks f = MinimalFakes(static_cast<uint8_t>(20 + i));
      for (int n = 0; n < kSaves; ++n) {
        if (!WriteSlotFile(3, Header("07", i == 0 ? "first" : "second", 5), f.Writer())) ++bad;
        if (VerifySaveSlot(3, nullptr) != SlotCheck::kPassed) ++bad;
      }
      _exit(bad > 100 ? 100 : bad);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves and broken slots seen";
  }
  EXPECT_EQ(VerifySaveSlot(3, nullptr), SlotCheck::kPassed);
  EXPECT_EQ(VerifySaveSlot(kBackupSlot, nullptr), SlotCheck::kPassed);
  EXPECT_EQ(SaveFolderNames(),
            (std::vector<std::string>{"Vykran03.lck", "Vykran03.sav", "Vykran11.lck", "Vykran11.sav"}));
}

// A save killed half way leaves its temporary file, or the copy a backup was writing. The next save of that
// slot removes them; what another slot's save may be writing at that moment stays.
TEST_F(SaveSlotTest, ASaveRemovesWhatAKilledSaveOfItsSlotLeft) {
  WriteGood(3, 1);
  WriteGood(4, 2);
  const std::vector<std::string> litter = {"Vykran03.tmp", "Vykran03.tmp-k1ll3d", ".Vykran11.sav.copy-AbC123",
                                           ".copy-Xy9Z01"};
  const std::vector<std::string> others = {"Vykran04.tmp-w0rk1n", ".Vykran04.sav.copy-Qq1234"};
  for (const std::string& name : litter) vyktest::WriteFile(Path("save/" + name), "half a save");
  for (const std::string& name : others) vyktest::WriteFile(Path("save/" + name), "still being written");
  ASSERT_EQ(symlink(Path("victim.dat").c_str(), Path("save/Vykran03.tmp-l1nk3d").c_str()), 0);
  WriteGood(3, 3);
  EXPECT_EQ(SaveFolderNames(),
            (std::vector<std::string>{".Vykran04.sav.copy-Qq1234", "Vykran03.lck", "Vykran03.sav", "Vykran04.lck",
                                      "Vykran04.sav", "Vykran04.tmp-w0rk1n", "Vykran11.lck", "Vykran11.sav"}));
  EXPECT_EQ(VerifySaveSlot(3, nullptr), SlotCheck::kPassed);
  EXPECT_EQ(VerifySaveSlot(kBackupSlot, nullptr), SlotCheck::kPassed);
}

TEST_F(SaveSlotTest, TheCheckRefusesShortBrokenAndMisnamedSlots) {
  WriteGood(1, 5);
  const std::string good = ReadSlot(1);
  ASSERT_EQ(good.size(), kMinSaveBytes);
  auto withTrailer = [](std::string bytes) {
    uint32_t sum = 0;
    for (char c : bytes) sum += static_cast<uint8_t>(c);
    return bytes + static_cast<char>(sum);
  };
  auto flipped = [&](size_t at) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ 0x10);
    return b;
  };
  std::string badZone = good.substr(0, good.size() - 1);
  badZone[0] = static_cast<char>(ScrambleByte('9'));  // "97": no such zone
  std::string unterminated = good.substr(0, good.size() - 1);
  for (int i = 0; i < 12; ++i) unterminated[i] = static_cast<char>(ScrambleByte('0'));

  struct Case {
    const char* name;
    std::string bytes;
    SlotCheck expected;
  };
  const Case cases[] = {
      {"a good slot", good, SlotCheck::kPassed},
      {"0 bytes", "", SlotCheck::kShort},
      {"1 byte holding 0", std::string(1, '\0'), SlotCheck::kShort},
      {"2 bytes \"xx\" (the sum matches)", "xx", SlotCheck::kShort},
      {"cut short with a forged trailer", withTrailer(good.substr(0, 20000)), SlotCheck::kShort},
      {"one byte short of the fixed part", withTrailer(good.substr(0, good.size() - 2)), SlotCheck::kShort},
      {"first byte flipped", flipped(0), SlotCheck::kBadSum},
      {"a header byte flipped", flipped(30), SlotCheck::kBadSum},
      {"a block byte flipped", flipped(10000), SlotCheck::kBadSum},
      {"the byte before the trailer flipped", flipped(good.size() - 2), SlotCheck::kBadSum},
      {"the trailer flipped", flipped(good.size() - 1), SlotCheck::kBadSum},
      {"a sum-correct slot naming no zone", withTrailer(badZone), SlotCheck::kBadZone},
      {"a zone name without its NUL", withTrailer(unterminated), SlotCheck::kBadZone},
      {"a longer slot (a map with people)", withTrailer(good.substr(0, good.size() - 1) + std::string(300, 'p')),
       SlotCheck::kPassed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(2, c.bytes);
    SaveHeader h{};
    EXPECT_EQ(VerifySaveSlot(2, &h), c.expected);
  }
  EXPECT_EQ(VerifySaveSlot(9, nullptr), SlotCheck::kMissing);
  EXPECT_EQ(VerifySaveSlot(0, nullptr), SlotCheck::kMissing);
  EXPECT_EQ(VerifySaveSlot(12, nullptr), SlotCheck::kMissing);

  // The fixed part grows with the treasure boxes of the master tables.
  TreasureTable.count = 3;
  EXPECT_EQ(MinimumSaveBytes(), kMinSaveBytes + 48);
  Put(2, good);
  EXPECT_EQ(VerifySaveSlot(2, nullptr), SlotCheck::kShort);
  TreasureTable.count = 0;
}

TEST_F(SaveSlotTest, ARefusedSlotIsNeverArmedForRestoring) {
  Put(4, "xx");
  std::strcpy(MapState.destination, "Title");
  AnswerNotices(1);
  EXPECT_FALSE(CheckSaveSlot(4));
  EXPECT_EQ(FieldScene.restoreSlot, 0);
  EXPECT_STREQ(MapState.destination, "Title");
  std::vector<std::string> notices = Lines("retry-screen ");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(Utf8("このセーブデータは使用できません。")), std::string::npos);

  WriteGood(5, 1, "13");
  std::strcpy(MapState.nextFieldMap, "fl04_s02");
  FieldScene.paused = 1;
  ASSERT_TRUE(CheckSaveSlot(5));
  EXPECT_EQ(FieldScene.restoreSlot, 5);
  EXPECT_STREQ(MapState.destination, "13");
  EXPECT_STREQ(MapState.nextFieldMap, "");
  EXPECT_EQ(FieldScene.paused, 0);
}

// A slot whose name is a link or a folder, or a file that cannot be read, is shown in its row and refused
// with the damaged-slot notice when chosen: never loaded, never silently left out.
TEST_F(SaveSlotTest, ASlotThatIsNoFileOfItsOwnOrCannotBeReadIsShownAndRefused) {
  WriteGood(1, 5, "13");
  vyktest::WriteFile(Path("elsewhere.sav"), ReadSlot(1));
  struct Case {
    const char* name;
    int (*make)(const std::string& slot, const std::string& folder);
    SlotCheck expected;
    bool needsNonRoot = false;
  };
  const Case cases[] = {
      {"a link to a good saved game",
       [](const std::string& slot, const std::string& folder) {
         return symlink((folder + "/elsewhere.sav").c_str(), slot.c_str());
       },
       SlotCheck::kNotAFile},
      {"a dangling link",
       [](const std::string& slot, const std::string& folder) {
         return symlink((folder + "/gone.sav").c_str(), slot.c_str());
       },
       SlotCheck::kNotAFile},
      {"a folder", [](const std::string& slot, const std::string&) { return mkdir(slot.c_str(), 0755); },
       SlotCheck::kNotAFile},
      {"a file nobody may read",
       [](const std::string& slot, const std::string& folder) {
         vyktest::WriteFile(slot, vyktest::ReadFile(folder + "/elsewhere.sav"));
         return chmod(slot.c_str(), 0);
       },
       SlotCheck::kUnreadable, true},
  };
  AnswerNotices(4);
  int notices = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(SlotFile(2));
    ASSERT_EQ(c.make(SlotFile(2), folder_), 0);
    if (c.needsNonRoot && geteuid() == 0) {
      std::printf("skipped \"%s\": root reads every file\n", c.name);
      continue;
    }
    EXPECT_EQ(VerifySaveSlot(2, nullptr), c.expected);
    SaveSlotRow row;
    ReadSlotRow(2, &row);
    EXPECT_TRUE(row.present) << "the row is there to be chosen";
    EXPECT_STREQ(row.number, " 2");
    EXPECT_STREQ(row.name, "") << "nothing of another file is shown";
    EXPECT_FALSE(CheckSaveSlot(2));
    EXPECT_EQ(FieldScene.restoreSlot, 0);
    std::vector<std::string> shown = Lines("retry-screen ");
    ASSERT_EQ(shown.size(), static_cast<size_t>(++notices));
    EXPECT_NE(shown.back().find(Utf8("このセーブデータは使用できません。")), std::string::npos);
  }
}

TEST_F(SaveSlotTest, SlotExistence) {
  EXPECT_FALSE(SaveSlotExists(1));
  Put(1, "");
  EXPECT_TRUE(SaveSlotExists(1)) << "an empty file exists (loading it is refused)";
  // What the load screen shows as a row is a slot that exists (choosing it brings the damaged-slot notice).
  vyktest::MakeDirs(SlotFile(2));
  EXPECT_TRUE(SaveSlotExists(2)) << "a folder in the slot's place";
  ASSERT_EQ(symlink((SlotFile(3) + ".gone").c_str(), SlotFile(3).c_str()), 0);
  EXPECT_TRUE(SaveSlotExists(3)) << "a dangling link";
  Put(4, "x");
  chmod(SlotFile(4).c_str(), 0);
  EXPECT_TRUE(SaveSlotExists(4)) << "a file that cannot be read";
  Put(kBackupSlot, "x");
  EXPECT_TRUE(SaveSlotExists(kBackupSlot));
  EXPECT_FALSE(SaveSlotExists(0));
  EXPECT_FALSE(SaveSlotExists(12));
}

// The game's own writer and the restore: the map state, the game state and the place sets come back; the
// field is stored unpaused and paused again afterwards.
TEST_F(SaveSlotTest, TheGameSavesAndRestoresItsBlocks) {
  std::strcpy(MapState.zone, "08");
  std::strcpy(MapState.fieldMap, "fl08_s01");
  std::strcpy(MapState.partySlots[0], "00KANA1F");
  std::strcpy(GameState.records[1].id, "00KANA");
  std::strcpy(GameState.records[1].shortName, "kana");
  GameState.records[1].level = 17;
  GameState.playTime.hours = 3;
  GameState.playTime.minutes = 25;
  GameState.partyMoney = 4321;
  MapState.flagBankC[200] = 9;
  ResetPlaceSets();
  MarkPlaceKnown(5);
  FieldScene.paused = 1;
  ASSERT_TRUE(WriteSaveSlot(7));
  EXPECT_EQ(FieldScene.paused, 1);
  EXPECT_FALSE(WriteSaveSlot(kBackupSlot)) << "the player never saves into the backup";

  SaveSlotRow row;
  ReadSlotRow(7, &row);
  EXPECT_STREQ(row.name, "kana");
  EXPECT_STREQ(row.level, " 17");
  EXPECT_STREQ(row.playTime, "003:25");

  MapStateRecord saved = MapState;
  GameState.partyMoney = 1;
  MapState = MapStateRecord{};
  ResetPlaceSets();
  ASSERT_TRUE(CheckSaveSlot(7));
  int32_t file = OpenSlotRestore();
  ASSERT_NE(file, kNoHandle);
  EXPECT_EQ(std::memcmp(&MapState, &saved, sizeof saved), 0);
  EXPECT_EQ(GameState.partyMoney, 4321u);
  ASSERT_TRUE(FinishSlotRestore(file));
  EXPECT_TRUE(IsPlaceKnown(5));
  EXPECT_TRUE(IsCellVisited(kStartCell));
}

// The game's save that fails tells the player (instead of reopening the save window as though it worked).
TEST_F(SaveSlotTest, AFailedGameSaveTellsThePlayer) {
  std::strcpy(MapState.zone, "02");
  FieldScene.paused = 1;
  plat::headless::InjectFault("write-after:3000:save/Vykran02.tmp");
  AnswerNotices(1);
  EXPECT_FALSE(WriteSaveSlot(2));
  EXPECT_EQ(FieldScene.paused, 1);
  EXPECT_FALSE(Exists(SlotFile(2)));
  EXPECT_FALSE(Exists(Path("save/Vykran02.tmp")));
  std::vector<std::string> notices = Lines("retry-screen ");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(Utf8("セーブデータを保存できませんでした。")), std::string::npos);
  EXPECT_EQ(Lines("save-slot 2 failed: write").size(), 1u);
}

// Another program that holds the slot's lock or the backup's (a second game stopped in the middle of its save)
// is waited for only a few seconds: then the save's own notice, with the slot and its backup as they were.
TEST_F(SaveSlotTest, ALockHeldByAnotherProgramEndsTheSaveWithItsNotice) {
  struct Case {
    const char* lock;
    const char* step;
  } cases[] = {{"save/Vykran03.lck", "lock"}, {"save/Vykran11.lck", "backup"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    plat::headless::ClearTrace();
    WriteGood(3, 1);
    WriteGood(3, 2);  // the backup holds the first
    const std::string slot = ReadSlot(3), backup = ReadSlot(kBackupSlot);
    // The holder: a child process that takes the lock and keeps it until its pipe closes.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const std::string lockPath = Path(c.lock);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      close(release[1]);
      int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
      char byte = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
      (void)!write(ready[1], &byte, 1);
      (void)!read(release[0], &byte, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1);
    // The notice comes up after the wait: it is answered by a press made while it is up.
    const uint32_t now = plat::Millis();
    Script("at ms " + std::to_string(now + 500) + " button left down\nat ms " + std::to_string(now + 550) +
           " button left up\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WriteSaveSlot(3));
    // A safety net only: the wait is bounded at a few seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    plat::Sleep(100);  // the button's release
    close(release[1]);
    close(ready[0]);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_EQ(Lines(std::string("save-slot 3 failed: ") + c.step).size(), 1u);
    std::vector<std::string> notices = Lines("retry-screen ");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(Utf8("セーブデータを保存できませんでした。")), std::string::npos);
    EXPECT_EQ(ReadSlot(3), slot);
    EXPECT_EQ(ReadSlot(kBackupSlot), backup);
  }
}

// A slot that passed its check but does not line up with the map (a block reads short, or bytes are left
// over) or names something that is no name is not restored: the notice, and back to the title.
TEST_F(SaveSlotTest, ARestoreThatDoesNotLineUpGoesBackToTheTitle) {
  writers::SaveSlotContent longer = writers::MinimalSaveSlot("03", 0);
  longer.blocks[kBlockEvents].resize(longer.blocks[kBlockEvents].size() + 24);  // one event more than the map
  writers::SaveSlotContent badName = writers::MinimalSaveSlot("03", 0);
  std::memcpy(badName.blocks[kBlockMapState].data() + 28, "..\\x", 4);  // the field map name
  writers::SaveSlotContent good = writers::MinimalSaveSlot("03", 0);
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 1, longer));
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 2, badName));
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 3, good));
  AnswerNotices(2);

  FieldScene.restoreSlot = 1;
  int32_t file = OpenSlotRestore();
  ASSERT_NE(file, kNoHandle);
  EXPECT_FALSE(FinishSlotRestore(file));
  EXPECT_EQ(FieldScene.restoreSlot, 0);
  EXPECT_EQ(NextJob, kJobTitle);

  NextJob = kJobNone;
  FieldScene.restoreSlot = 2;
  EXPECT_EQ(OpenSlotRestore(), kNoHandle);
  EXPECT_EQ(FieldScene.restoreSlot, 0);
  EXPECT_EQ(NextJob, kJobTitle);
  EXPECT_EQ(Lines("retry-screen ").size(), 2u);

  NextJob = kJobNone;
  FieldScene.restoreSlot = 3;
  file = OpenSlotRestore();
  ASSERT_NE(file, kNoHandle);
  EXPECT_TRUE(FinishSlotRestore(file));
  EXPECT_STREQ(MapState.zone, "03");
  EXPECT_EQ(NextJob, kJobNone);
}

// The restore reads what a check passed: a slot armed without its check (FieldScene.restoreSlot set by itself) is
// checked as the restore opens it, and one whose trailer does not match its bytes is not restored; a slot replaced
// after its check is restored as it was checked.
TEST_F(SaveSlotTest, TheRestoreReadsTheBytesItsCheckPassed) {
  writers::SaveSlotContent first = writers::MinimalSaveSlot("03", 0);
  writers::SaveSlotContent second = writers::MinimalSaveSlot("05", 0);
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 1, first));
  std::string damaged = ReadSlot(1);
  damaged.back() = static_cast<char>(damaged.back() + 1);
  Put(2, damaged);
  AnswerNotices(1);
  FieldScene.restoreSlot = 2;
  EXPECT_EQ(OpenSlotRestore(), kNoHandle);
  EXPECT_EQ(FieldScene.restoreSlot, 0);
  EXPECT_EQ(NextJob, kJobTitle);
  EXPECT_EQ(Lines("save-slot 2 restore-broken check").size(), 1u);
  EXPECT_EQ(Lines("retry-screen ").size(), 1u);

  NextJob = kJobNone;
  SaveHeader header{};
  ASSERT_EQ(VerifySaveSlot(1, &header), SlotCheck::kPassed);
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 1, second));  // renamed over the slot after its check
  FieldScene.restoreSlot = 1;
  int32_t file = OpenSlotRestore();
  ASSERT_NE(file, kNoHandle);
  EXPECT_STREQ(MapState.zone, "03");
  EXPECT_TRUE(FinishSlotRestore(file));
  uint32_t length = 0;
  EXPECT_EQ(CheckedSlotImage(1, &length), nullptr) << "the image goes with its restore";
}

TEST_F(SaveSlotTest, NameRules) {
  struct Case {
    const char* field;  // 12 bytes are compared
    bool zone, plain;
  };
  const Case cases[] = {
      {"00", true, true},       {"26", true, true},    {"27", false, true},       {"7", false, true},
      {"007", false, true},     {"", false, true},     {"fl04_s02", false, true}, {"..", false, false},
      {"a\\b", false, false},   {"a/b", false, false}, {"Title", false, true},    {"\x93\xFA", false, true},
      {"fl-04.b", false, true}, {".", false, false},   {"\x95\x5C", false, true},
  };
  for (const Case& c : cases) {
    char field[12] = {};
    std::memcpy(field, c.field, std::strlen(c.field));  // every case is shorter than the field
    EXPECT_EQ(IsZoneName(field, sizeof field), c.zone) << c.field;
    EXPECT_EQ(IsPlainNameField(field, sizeof field), c.plain) << c.field;
  }
  char full[12];
  std::memset(full, 'a', sizeof full);
  EXPECT_FALSE(IsPlainNameField(full, sizeof full)) << "a name must end inside its field";
}

TEST_F(SaveSlotTest, RowsShowTheHeaderAndTheModificationTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  SaveHeader h = Header("05", "", 7);
  std::memset(h.leaderName, 'N', sizeof h.leaderName);  // a name that fills its field has no NUL
  h.hours = 123;
  h.minutes = 5;
  SaveSlotRow row;
  FormatSlotRow(3, h, 1700000000, &row);  // 2023-11-14 22:13:20 UTC
  EXPECT_TRUE(row.present);
  EXPECT_STREQ(row.number, " 3");
  EXPECT_EQ(std::string(row.name), std::string(32, 'N'));
  EXPECT_STREQ(row.level, "  7");
  EXPECT_STREQ(row.playTime, "123:05");
  EXPECT_STREQ(row.date, "2023/11/14");
  EXPECT_STREQ(row.clock, "10:13");
  EXPECT_STREQ(row.halfDay, "PM");
  FormatSlotRow(kBackupSlot, h, 1699920000, &row);  // 00:00 UTC
  EXPECT_STREQ(row.number, "避");
  EXPECT_STREQ(row.clock, "12:00");
  EXPECT_STREQ(row.halfDay, "AM");
  FormatSlotRow(10, h, 0, &row);
  EXPECT_STREQ(row.number, "10");

  ReadSlotRow(6, &row);
  EXPECT_FALSE(row.present);
  writers::SaveSlotContent content = writers::MinimalSaveSlot("02", 0);
  content.leaderName = "Rhidel";
  content.level = 31;
  content.modified = 1700000000;
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 6, content));
  ReadSlotRow(6, &row);
  EXPECT_TRUE(row.present);
  EXPECT_STREQ(row.name, "Rhidel");
  EXPECT_STREQ(row.level, " 31");
  EXPECT_STREQ(row.date, "2023/11/14");

  EXPECT_EQ(SlotRowY(1), 58);
  EXPECT_EQ(SlotRowY(2), 80);
  EXPECT_EQ(SlotRowY(10), 256);
  unsetenv("TZ");
  tzset();
}

}  // namespace
