// The zone job: the destination table, the maps of a zone run in turn, a damaged next map name, the map state
// block, broken zone files (the entries, which ask the insert-disc screen for the zone's disc, are
// tests/play/zone_test.cpp).
#include "field/zone.h"

#include <gtest/gtest.h>

#include "tests/field/zone_fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

using namespace vyktest::zone;

TEST_F(ZoneTest, TheDestinationChoosesTheNextJob) {
  struct Case {
    const char* destination;
    JobId job;
  } cases[] = {{"", kJobStaffRoll},          {"Quit", kJobQuit},
               {"Title", kJobTitle},         {"GameOver", kJobGameOver},
               {"StaffRoll", kJobStaffRoll}, {"StaffRollB", kJobStaffRollB},
               {"Ending", kJobEnding},       {"05", kJobField},
               {"quit", kJobField},          {"TITLE", kJobField},
               {"StaffRollC", kJobField},    {"Quit ", kJobField}};
  for (const Case& c : cases) {
    NextJob = kJobNone;
    std::strcpy(MapState.destination, c.destination);
    LeaveMap();
    EXPECT_EQ(NextJob, c.job) << '"' << c.destination << '"';
  }
}

// The field job runs the zone's field maps while one is named; a name that is no field map ends the zone
// instead of holding the job for ever; no zone at all ends the game.
TEST_F(ZoneTest, TheFieldJobRunsItsMapsThenLeaves) {
  struct Case {
    const char* destination;
    const char* firstMap;
    int fieldMaps;  // FieldMain runs
    JobId next;
  } cases[] = {
      {"00", "fl00_s01", 1, kJobTitle}, {"00", "Fl00_s01", 0, kJobStaffRoll},
      {"00", "xl00", 0, kJobStaffRoll}, {"00", "fl00\\x", 0, kJobStaffRoll},  // a damaged name: no field map's
      {"", "fl00_s01", 0, kJobQuit},
  };
  // The map hands back to the title at its first frame.
  writers::MapFileContent map;
  map.width = 4;
  map.height = 3;
  FieldMaps({{"FL00_S01", map, 31}});
  FieldScreenFiles();
  vyktest::ScopedSwap poll(FieldFrame.pollInput, [] {
    std::strcpy(MapState.destination, "Title");
    FieldScene.controlMode = 2;
  });
  for (const Case& c : cases) {
    ZoneFileContent z = Basic();
    z.firstMap = c.firstMap;
    Zone("00", z);
    plat::headless::ClearTrace();
    NextJob = kJobNone;
    std::strcpy(MapState.destination, c.destination);
    FieldJob();
    EXPECT_EQ(static_cast<int>(Lines("map-load FL00_S01._AC").size()), c.fieldMaps) << c.firstMap;
    EXPECT_EQ(NextJob, c.next) << c.firstMap;
    EXPECT_STREQ(MapState.nextFieldMap, "") << c.firstMap;
    EXPECT_EQ(ZoneTableA.count, 0u);
  }
}

// A next map named by damaged event bytes (as MAPNEXT or an edge walk copy them) gets the test every map name
// from data gets: one that is no plain name is no field map's, and the zone ends at once instead of asking for
// its file on the retry screen.
TEST_F(ZoneTest, ADamagedNextMapNameEndsTheZone) {
  writers::MapFileContent map;
  map.width = 4;
  map.height = 3;
  FieldMaps({{"FL00_S01", map, 31}});
  FieldScreenFiles();
  static const char* next = nullptr;
  vyktest::ScopedSwap poll(FieldFrame.pollInput, [] {
    std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
    std::memcpy(MapState.nextFieldMap, next, std::strlen(next));
    FieldScene.controlMode = 2;
  });
  for (const char* name : {"fl00/s02", "fl00:s02", "f\x01", "fl..\\x", "fl00\ts02"}) {
    SCOPED_TRACE(name);
    next = name;
    plat::headless::ClearTrace();
    NextJob = kJobNone;
    std::strcpy(MapState.destination, "00");
    ZoneFileContent z = Basic();
    z.firstMap = "fl00_s01";
    Zone("00", z);
    FieldJob();
    EXPECT_EQ(Lines("map-load FL00_S01._AC").size(), 1u);
    EXPECT_EQ(Lines("retry-screen").size(), 0u);
    EXPECT_EQ(Lines("field-map not-a-map").size(), 1u);
    EXPECT_EQ(NextJob, kJobStaffRoll);
    EXPECT_STREQ(MapState.nextFieldMap, "");
  }
}

// The block is written field by field at its offsets, scrambled, and read back byte for byte.
TEST_F(ZoneTest, TheMapStateBlockRoundTrips) {
  MapStateRecord m;
  m.discDrive = 16;
  std::strcpy(m.zone, "08");
  std::strcpy(m.destination, "Ending");
  std::strcpy(m.fieldMap, "fl08_s01");
  std::memcpy(m.nextFieldMap, "fl08_s02abcd", 12);  // a full field keeps all 12 bytes
  m.startEvent = 150;
  for (int s = 0; s < 8; ++s) std::snprintf(m.partySlots[s], 12, "00SLOT%dF", s);
  for (int i = 0; i < 256; ++i)
    m.flagBankA[i] = static_cast<uint8_t>(i), m.flagBankC[i] = static_cast<uint8_t>(~i);
  MapState = m;
  int32_t file = CreateForWrite("state.bin");
  ASSERT_TRUE(SaveMapState(file));
  CloseFile(file);
  std::string stored = vyktest::ReadFile(Path("state.bin"));
  ASSERT_EQ(stored.size(), 664u);
  auto at = [&](size_t offset) { return UnscrambleByte(static_cast<uint8_t>(stored[offset])); };
  EXPECT_EQ(at(0), 16);
  EXPECT_EQ(at(4), '0');
  EXPECT_EQ(at(16), 'E');
  EXPECT_EQ(at(28), 'f');
  EXPECT_EQ(at(51), 'd');
  EXPECT_EQ(at(52), 150);
  EXPECT_EQ(at(56 + 12 * 7 + 6), '7');
  EXPECT_EQ(at(152 + 200), 200);
  EXPECT_EQ(at(408 + 200), static_cast<uint8_t>(~200));

  MapState = MapStateRecord{};
  file = OpenForRead("state.bin");
  ASSERT_TRUE(LoadMapState(file));
  CloseFile(file);
  EXPECT_EQ(std::memcmp(&MapState, &m, sizeof m), 0);

  // A block cut short leaves the map state as it was.
  vyktest::WriteFile(Path("short.bin"), stored.substr(0, 663));
  MapState = MapStateRecord{};
  std::strcpy(MapState.zone, "02");
  file = OpenForRead("short.bin");
  EXPECT_FALSE(LoadMapState(file));
  CloseFile(file);
  EXPECT_STREQ(MapState.zone, "02");
  EXPECT_EQ(MapState.flagBankC[0], 0);
}

// A zone file whose counts or length do not add up is the fatal error naming it.
// The fields are read by cursor: bytes after the flags are never read, and the zone is entered as written.
TEST_F(ZoneTest, BytesAfterTheFlagsAreNotRead) {
  ZoneFileContent z = Basic();
  z.flags[255] = 7;
  std::vector<uint8_t> plain = writers::ZoneFilePlain(z).data();
  plain.insert(plain.end(), 10, 0x66);
  EXPECT_EQ(CheckZoneFile(plain.data(), static_cast<uint32_t>(plain.size())), nullptr);
  Archive(6, {{"07._zr", writers::Scramble(plain)}});
  ASSERT_TRUE(Enter("07"));
  EXPECT_STREQ(MapState.nextFieldMap, "fl04_s02");
  EXPECT_STREQ(MapState.partySlots[0], "00CYRA1F");
  EXPECT_EQ(MapState.flagBankA[255], 7);
}

TEST_F(ZoneTest, BrokenZoneFilesAreRefused) {
  std::vector<uint8_t> good = writers::ZoneFilePlain(Basic()).data();
  ASSERT_EQ(good.size(), kZoneFixedSize);
  ASSERT_EQ(CheckZoneFile(good.data(), static_cast<uint32_t>(good.size())), nullptr);
  auto withA = [&](uint32_t a) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(a >> (8 * i));
    return b;
  };
  ZoneFileContent withB = Basic();
  withB.tableB = {{}};
  std::vector<uint8_t> bigB = writers::ZoneFilePlain(withB).data();
  bigB[4] = 2;  // two records, one there
  const struct {
    const char* why;
    std::vector<uint8_t> plain;
  } cases[] = {
      {"table A", withA(0xFFFFFFFFu)},
      {"table B", withA(1)},  // B is read from the first map's name
      {"length", bigB},       // the second record takes bytes of the fixed part
      {"length", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"table A", {}},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(CheckZoneFile(c.plain.data(), static_cast<uint32_t>(c.plain.size())), c.why);
    Archive(6, {{"07._zr", writers::Scramble(c.plain)}});
    std::string box = FatalBox([] {
      std::strcpy(MapState.destination, "07");
      EnterMap();
    });
    EXPECT_NE(box.find(std::string("Broken File : 07._zr (") + c.why + ")"), std::string::npos) << box;
  }
}

}  // namespace
