// vykdata tables: the rows of tables the project's writer wrote, and the refusal of a broken table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/support.h"
#include "tools/exit_status.h"
#include "tools/writers/master_tables.h"

using namespace writers;

namespace {

// With char8_t a distinct type, a u8 literal no longer converts to const char*, so the cast hands
// over the same UTF-8 bytes. Expected output needs this because the tool prints UTF-8, while the
// plain literals given to the writer are in the narrow encoding.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

vyktest::ToolResult Tables(const std::string& dir) {
  return vyktest::RunTool(VYK_VYKDATA_BINARY, {"tables", dir});
}

// Fields a row leaves out keep their defaults, and the listing must still print them: the weapon
// sets no icon or price and is expected with "icon 0 price 0".
TEST(VykdataTables, ListsTheRowsOfTablesOurWriterWrote) {
  std::string dir = vyktest::MakeTempDir("vykdata-tables");
  ASSERT_TRUE(WriteMasterTables(
      dir,
      {.weapons = {WeaponRow{.id = "0SWORD",
                             .name = "剣",
                             .kind = 1,
                             .durability = 30,
                             .attack = 12,
                             .attributes = {"STR+", "", ""},
                             .amounts = {5, 0, 0}}},
       .armour = {ItemRow{.id = "ASHIELD", .name = "盾"}},
       .boxes = {TreasureRow{.state = 100, .count = 2, .itemId = "IPOTION"}}},
      {.attacks = {AttackRow{.code = "SPC1", .name = "斬", .family = 1, .strNeed = 4}},
       .magic = {MagicRow{.code = "MF_BLAS", .name = "炎", .requiredEquipment = "0STAFF", .school = 0}},
       .skills = {SkillRow{.code = "A_LUCK", .name = "幸運"}}}));
  vyktest::ToolResult r = Tables(dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Each fragment is searched for anywhere in the output, so the test fixes the wording of the
  // pieces but not their order or what stands between them.
  for (const std::string& want : std::vector<std::string>{
           "weapons 1 armour 1 usable 0 other 0 boxes 1",
           "weapon 0 0SWORD kind 1 icon 0 price 0 durability 30 attack 12", "[STR+ 5]", U8(u8"\"剣\""),
           "armour 0 ASHIELD", U8(u8"\"盾\""), "box 0 state 100 count 2 item IPOTION",
           "attacks 1 magic 1 skills 1", "attack 0 SPC1 family 1", "STR 4",
           "magic 0 MF_BLAS school 0 INT 0 needs [0STAFF]", U8(u8"skill 0 A_LUCK \"幸運\"")}) {
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
  }
}

// Texts that fill their fields (no NUL) are listed whole, and what follows each field is not part of them.
TEST(VykdataTables, ListsTextsThatFillTheirFields) {
  std::string dir = vyktest::MakeTempDir("vykdata-full");
  // The same 24 characters in two encodings: two bytes each fill the 48-byte name field to its
  // last byte, and three bytes each make the 72 bytes of UTF-8 that the tool should print.
  std::string sword;
  for (int i = 0; i < 24; ++i) sword += "剣";  // 48 bytes
  std::string swordUtf8;
  for (int i = 0; i < 24; ++i) swordUtf8 += U8(u8"剣");
  // 65 and 66 are also the codes of the letters A and B, and the power 0x4141 is two such bytes. A
  // text read on into a number behind it would therefore gain visible letters instead of stopping
  // at a zero byte.
  TreasureRow box{.state = 65, .count = 66, .itemId = std::string(12, 't')};
  ASSERT_TRUE(WriteMasterTables(
      dir,
      {.weapons = {WeaponRow{.id = std::string(10, 'i'),
                             .name = sword,
                             .kind = 65,
                             .icon = 66,
                             .price = 7,
                             .attributes = {std::string(16, 'a'), std::string(16, 'b'), std::string(16, 'c')},
                             .amounts = {1, 2, 3},
                             .extra = {{142, {'X', 'X'}}}}},
       .armour = {ItemRow{.id = std::string(11, 'j'), .name = std::string(48, 'n'), .line1 = "l", .icon = 65}},
       .boxes = {box, box}},
      {.attacks = {AttackRow{
           .code = std::string(13, 'k'), .name = std::string(32, 'n'), .description = "d", .family = 65}},
       .magic = {MagicRow{.code = std::string(12, 'k'),
                          .name = std::string(80, 'n'),
                          .requiredEquipment = std::string(10, 'q'),
                          .school = 65,
                          .power = 0x4141}},
       .skills = {SkillRow{.code = std::string(12, 'k'), .name = std::string(80, 'n'), .lines = {"x"}}}}));
  vyktest::ToolResult r = Tables(dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A fragment that ends in a line break also proves that nothing follows the text on its line.
  // The two equal boxes check this for a row with another row behind it as well as for the last
  // one.
  for (const std::string& want : std::vector<std::string>{
           "weapon 0 iiiiiiiiii kind 65 icon 66 price 7",
           "attributes [aaaaaaaaaaaaaaaa 1] [bbbbbbbbbbbbbbbb 2] [cccccccccccccccc 3] \"" + swordUtf8 + "\"\n",
           "armour 0 jjjjjjjjjjj icon 65", "\"" + std::string(48, 'n') + "\"\n",
           "box 0 state 65 count 66 item tttttttttttt\n", "box 1 state 65 count 66 item tttttttttttt\n",
           "attack 0 kkkkkkkkkkkkk family 65", "\"" + std::string(32, 'n') + "\"\n",
           "magic 0 kkkkkkkkkkkk school 65 INT 0 needs [qqqqqqqqqq] power 16705",
           "skill 0 kkkkkkkkkkkk \"" + std::string(80, 'n') + "\"\n"}) {
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
  }
}

TEST(VykdataTables, RefusesATableWithABadCount) {
  std::string dir = vyktest::MakeTempDir("vykdata-bad");
  // A complete valid set is written first and then the item master alone is replaced, so the
  // refusal can come from no other file.
  ASSERT_TRUE(WriteMasterTables(dir, {}, {}));
  // A row takes 200 bytes, so 254 rows need 254 * 200 = 50800. The file was built with one armour
  // row, and 212 bytes remain after the count: that row and 12 bytes more.
  std::vector<uint8_t> bytes = ItemMasterFile({.armour = {ItemRow{.id = "ASHIELD"}}});
  bytes.at(4) = ScrambleByte(0xFE);  // the armour count becomes 254
  ASSERT_TRUE(SaveFile(dir + "/Objs/Vykran.Itc", bytes));
  vyktest::ToolResult r = Tables(dir);
  EXPECT_EQ(r.exitCode, kToolFailed);
  // Nothing may reach standard output before the refusal, not even the rows of a table that was
  // read without trouble.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "vykdata: tables: Objs\\Vykran.Itc: 254 armour rows need 50800 bytes, 212 are left\n");
  // This folder was not created, so the tool has to stop at the path itself, before it looks for a
  // table.
  vyktest::ToolResult missing = Tables(dir + "/nothing");
  EXPECT_EQ(missing.exitCode, kToolFailed);
  EXPECT_NE(missing.err.find("not a folder"), std::string::npos);
}

}  // namespace
