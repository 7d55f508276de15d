// The zone entries that ask the insert-disc screen for the zone's disc: the map state seeded from the zone file,
// the zone rules and each zone's disc class.
#include "field/zone.h"

#include <gtest/gtest.h>

#include "menu/screens.h"
#include "tests/field/zone_fixture.h"

namespace {

using namespace vyktest::zone;

// Every field after the two tables lands where the counts put it, and fills the map state.
TEST_F(ZoneTest, EntrySeedsTheMapStateFromTheZoneFile) {
  ZoneFileContent z = Basic();
  z.tableA = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};
  z.tableB = {{21, 22, 23, 24, 25, 26, 27, 28, 29, 30}};
  z.firstMap = "fl04_s02xy";  // ten characters: no NUL in the file
  z.party[1] = "00KANA1F99";
  z.flags[0] = 257;  // the low byte: 1
  z.flags[255] = 0x1234;
  Zone("07", z);
  // What a saved game or the last zone left behind is replaced.
  std::memset(MapState.nextFieldMap, 'x', sizeof MapState.nextFieldMap);
  std::memset(MapState.partySlots, 'x', sizeof MapState.partySlots);
  std::strcpy(MapState.fieldMap, "fl99");
  MapState.startEvent = 12;
  MapState.flagBankC[5] = 9;

  ASSERT_TRUE(Enter("07"));
  EXPECT_STREQ(MapState.zone, "07");
  EXPECT_STREQ(MapState.destination, "");
  EXPECT_STREQ(MapState.fieldMap, "");
  EXPECT_STREQ(MapState.nextFieldMap, "fl04_s02xy");
  EXPECT_EQ(MapState.startEvent, -1);
  EXPECT_STREQ(MapState.partySlots[0], "00CYRA1F");
  EXPECT_STREQ(MapState.partySlots[1], "00KANA1F99");
  for (int s = 2; s < 8; ++s) EXPECT_STREQ(MapState.partySlots[s], "") << s;
  EXPECT_EQ(MapState.flagBankA[0], 1);
  EXPECT_EQ(MapState.flagBankA[1], 0);
  EXPECT_EQ(MapState.flagBankA[255], 0x34);
  EXPECT_EQ(MapState.flagBankC[5], 9);  // kept across zones
  ASSERT_EQ(ZoneTableA.count, 2u);
  ASSERT_EQ(ZoneTableB.count, 1u);
  EXPECT_EQ(ZoneTableA.block.pointer[19], 20);
  EXPECT_EQ(ZoneTableB.block.pointer[0], 21);
  EXPECT_EQ(ZoneNumber, 7);
  EXPECT_EQ(ZoneDiscClass, 1);
  EXPECT_EQ(MapState.discDrive, 'q' - 'a');
  LeaveMap();
  EXPECT_EQ(ZoneTableA.count, 0u);
  EXPECT_EQ(ZoneTableA.block.pointer, nullptr);
}

// The rules some zones carry, and the disc each zone number asks for.
TEST_F(ZoneTest, ZoneRulesAndDiscClasses) {
  struct Case {
    const char* zone;
    const char* slot3;  // in the zone file
    int32_t discClass;
    bool inventoryEmptied, equipmentEmptied;
    const char* slot3After;
  } cases[] = {
      {"00", "", 0, false, false, ""},
      {"01", "", 0, true, false, ""},
      {"03", "", 0, false, true, ""},
      {"05", "", 0, false, false, ""},
      {"06", "", 1, false, false, ""},
      {"12", "", 1, false, false, ""},
      {"13", "", 2, false, false, ""},
      {"18", "", 2, false, false, "00ISAB1F"},
      {"18", "00BORS1F", 2, false, false, "00BORS1F"},
      {"26", "", 2, false, false, ""},
      {"1", "", 0, false, false, ""},  // the rules compare the whole name
  };
  for (const Case& c : cases) {
    ZoneFileContent z = Basic();
    z.party[3] = c.slot3;
    Zone(c.zone, z);
    std::strcpy(GameState.inventory[0].id, "I001");
    GameState.inventory[0].value = 3;
    std::strcpy(GameState.inventory[383].id, "I002");
    GameState.inventoryCount = 2;
    PartyMoney = 500;
    std::strcpy(GameState.records[0].equipment[0], "W001");
    std::strcpy(GameState.records[0].equipment[1], "A001");
    ASSERT_TRUE(Enter(c.zone)) << c.zone;
    EXPECT_EQ(RequestedDiscClass, c.discClass) << c.zone;
    EXPECT_EQ(GameState.inventory[0].id[0] == 0 && GameState.inventory[383].id[0] == 0, c.inventoryEmptied)
        << c.zone;
    EXPECT_EQ(GameState.inventory[0].value == 0, c.inventoryEmptied) << c.zone;
    EXPECT_EQ(GameState.inventoryCount == 0, c.inventoryEmptied) << c.zone;
    EXPECT_EQ(PartyMoney == 0, c.inventoryEmptied) << c.zone;
    EXPECT_STREQ(GameState.records[0].equipment[0], c.equipmentEmptied ? "" : "W001") << c.zone;
    EXPECT_STREQ(GameState.records[0].equipment[1], "A001") << c.zone;
    EXPECT_STREQ(MapState.partySlots[3], c.slot3After) << c.zone;
    LeaveMap();
  }
  for (int32_t n : {0, 5}) EXPECT_EQ(DiscClassOfZone(n), 0) << n;
  for (int32_t n : {6, 12}) EXPECT_EQ(DiscClassOfZone(n), 1) << n;
  for (int32_t n : {13, 26}) EXPECT_EQ(DiscClassOfZone(n), 2) << n;
}

}  // namespace
