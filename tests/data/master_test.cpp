/*
 * Checks how the item and attack master files become the tables the game looks things up in. A row
 * is described with a writer struct, InstallTables puts the rows into the global tables, and a
 * test then reads the records or calls the find functions on them. Those tables are shared state,
 * so a test puts in its own rows before it looks at any. Later tests hand raw bytes to the
 * parsers, load scrambled files from a folder, and run the whole game with a damaged file.
 */
#include "data/master.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/files.h"
#include "platform/system.h"
#include "tests/data/fixture.h"
#include "tests/support/support.h"

using vyktest::DataTest;
using vyktest::InstallTables;
using namespace writers;

namespace {

// Copies the two bytes out instead of casting the pointer, so the read is legal at any alignment.
// The offset counts from the start of the record, and the value is taken in the byte order of the
// machine.
int16_t I16At(const void* row, size_t at) {
  int16_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(row) + at, 2);
  return v;
}

using MasterTables = DataTest;

// Every field a written row gives comes back at its place, and the bytes no field names are carried whole.
TEST_F(MasterTables, RowsComeBackFieldByFieldAndByteForByte) {
  // Neighbouring number fields get different values, so two swapped fields cannot pass. An extra
  // entry is a row offset and its bytes: offset 195 is the last byte of the 196-byte row and comes
  // back as unread160[35], because 160 + 35 = 195.
  WeaponRow w{.id = "0SWORD",
              .name = "剣",
              .kind = 2,
              .icon = 7,
              .price = 1500,
              .durability = 40,
              .attack = 66,
              .guardCut = 68,
              .guardAbsorb = 70,
              .hitBonus = 72,
              .guardBonus = 74,
              .critical = 76,
              .shown = {78, 80, 82},
              .elements = {-1, 86, 88, 90, 92},
              .attributes = {"STR+", "SPC1", "MF"},
              .amounts = {144, 148, 152},
              .notForSale = 1,
              .extra = {{142, {0xAB, 0xCD}}, {160, {1, 2, 3}}, {195, {0xEE}}}};
  // Offset 199 is the last byte of a 200-byte item row. The 172 in notForSale shows that the
  // stored number comes back as it is and is not reduced to 1.
  ItemRow armour{.id = "ASHIELD",
                 .name = "盾",
                 .line1 = "守る",
                 .line2 = "二行目",
                 .icon = 9,
                 .price = 108,
                 .attributes = {"AC+", "FIRE-", ""},
                 .amounts = {160, 164, 168},
                 .notForSale = 172,
                 .extra = {{176, {0x5A}}, {199, {0xA5}}}};
  TreasureRow box{.state = 100, .count = -2, .itemId = "IPOTION"};
  // The value 132 of strNeed is also the byte offset it is read from further down, so the check
  // ties the field to its place in the row and not just to its name.
  AttackRow atk{.code = "SPC12",
                .name = "斬撃",
                .description = "説明",
                .family = 3,
                .recoveryDelay = 128,
                .gaugeValue = 130,
                .strNeed = 132,
                .intNeed = 134,
                .dexNeed = 136,
                .power = 138,
                .hitBonus = 140,
                .range = 144,
                .extra = {{142, {9, 9}}, {175, {7}}}};
  MagicRow mag{.code = "MF_BLAS",
               .name = "炎",
               .description = "燃やす",
               .requiredEquipment = "0STAFF",
               .school = 0,
               .index = 13,
               .recoveryDelay = 142,
               .intNeed = 146,
               .power = 158,
               .hitPercent = 160,
               .selectionRange = 162,
               .areaRadius = 164,
               .mpCost = 168,
               .extra = {{144, {1, 2}}, {255, {3}}}};
  SkillRow skill{.code = "A_LUCK", .name = "幸運", .lines = {"一", "二", "三", "四"}};
  InstallTables({.weapons = {w}, .armour = {armour}, .boxes = {box}},
                {.attacks = {atk}, .magic = {mag}, .skills = {skill}});

  const WeaponRecord& wr = WeaponTable.rows[0];
  // Comparing the whole row catches a wrong byte that the field checks below do not look at. The
  // temporary holding the writer's bytes lives until the end of this statement, so the pointer
  // stays valid for memcmp.
  EXPECT_EQ(std::memcmp(&wr, WeaponRowBytes(w).data().data(), 196), 0);
  EXPECT_STREQ(wr.id, "0SWORD");
  EXPECT_EQ(wr.kind, 2);
  EXPECT_EQ(wr.icon, 7);
  EXPECT_STREQ(wr.name, "剣");
  EXPECT_EQ(wr.price, 1500u);
  EXPECT_EQ(wr.fullDurability, 40);
  EXPECT_EQ(wr.attack, 66);
  EXPECT_EQ(wr.critical, 76);
  EXPECT_EQ(wr.shown[2], 82);
  EXPECT_EQ(wr.elements[0], -1);
  EXPECT_EQ(wr.elements[4], 92);
  EXPECT_STREQ(wr.attributes[2], "MF");
  EXPECT_EQ(wr.amounts[2], 152);
  EXPECT_EQ(wr.notForSale, 1u);
  EXPECT_EQ(wr.unread142[0], 0xAB);
  EXPECT_EQ(wr.unread160[35], 0xEE);

  const ItemRecord& ar = ArmourTable.rows[0];
  EXPECT_EQ(std::memcmp(&ar, ItemRowBytes(armour).data().data(), 200), 0);
  EXPECT_STREQ(ar.line2, "二行目");
  EXPECT_EQ(ar.price, 108u);
  EXPECT_STREQ(ar.attributes[1], "FIRE-");
  EXPECT_EQ(ar.amounts[0], 160);
  EXPECT_EQ(ar.notForSale, 172u);

  EXPECT_EQ(TreasureTable.rows[0].state, 100);
  // The count is signed: -2 has to come back as -2, not as a large positive number.
  EXPECT_EQ(TreasureTable.rows[0].count, -2);
  EXPECT_STREQ(TreasureTable.rows[0].itemId, "IPOTION");

  const AttackRecord& at = AttackTable.rows[0];
  EXPECT_EQ(std::memcmp(&at, AttackRowBytes(atk).data().data(), 176), 0);
  EXPECT_EQ(at.family, 3);
  // The needs lie STR, INT, DEX in that order.
  EXPECT_EQ(I16At(&at, 132), at.strNeed);
  EXPECT_EQ(at.intNeed, 134);
  EXPECT_EQ(at.dexNeed, 136);
  EXPECT_EQ(at.range, 144);

  const MagicRecord& mr = MagicTable.rows[0];
  EXPECT_EQ(std::memcmp(&mr, MagicRowBytes(mag).data().data(), 256), 0);
  EXPECT_EQ(mr.index, 13);
  EXPECT_EQ(mr.recoveryDelay, 142);
  EXPECT_EQ(mr.intNeed, 146);
  EXPECT_TRUE(FieldEquals(mr.requiredEquipment, "0STAFF"));
  EXPECT_EQ(mr.mpCost, 168);

  const SkillRecord& sr = SkillTable.rows[0];
  EXPECT_EQ(std::memcmp(&sr, SkillRowBytes(skill).data().data(), 160), 0);
  EXPECT_STREQ(sr.line4, "四");
}

// A text that fills its field has no NUL: it reads to the field's end and no further (each field below is
// filled with its own character, and the byte after it is never 0). Lookups find an id or a code that fills
// its field, and not one a character longer.
TEST_F(MasterTables, TextsThatFillTheirFieldsReadToTheFieldsEnd) {
  auto fill = [](size_t n, char c) { return std::string(n, c); };
  std::string sword;
  for (int i = 0; i < 24; ++i) sword += "剣";  // 48 bytes of double-byte characters
  // The numbers 0x41414141 have no zero byte, so a reader that runs past a filled field picks up
  // visible characters instead of stopping by luck. The two bytes at 142 do the same for a part of
  // the row that no field names.
  WeaponRow w{.id = fill(10, 'i'),
              .name = sword,
              .kind = 7,
              .price = 0x41414141,
              .attributes = {fill(16, 'a'), fill(16, 'b'), fill(16, 'c')},
              .extra = {{142, {'X', 'X'}}}};
  ItemRow armour{.id = fill(11, 'j'),
                 .name = fill(48, 'n'),
                 .line1 = fill(20, 'l'),
                 .line2 = fill(28, 'm'),
                 .icon = 9,
                 .price = 0x41414141,
                 .attributes = {fill(16, 'a'), fill(16, 'b'), fill(16, 'c')},
                 .amounts = {0x41414141, 0, 0}};
  // This box is installed twice, so a further row with a nonzero state follows the first one's
  // filled item id.
  TreasureRow box{.state = 1, .itemId = fill(12, 't')};
  // The descriptions run on over the recovery delay: 82 + 2 bytes of an attack, 48 + 4 of a spell.
  AttackRow atk{.code = fill(13, 'k'),
                .name = fill(32, 'n'),
                .description = fill(82, 'd'),
                .family = 3,
                .recoveryDelay = 0x6565,
                .gaugeValue = 0x4141};
  // The counterpart to the filled description: this text ends at its own NUL, so the nonzero
  // recovery delay must not be added to it.
  AttackRow shortText{.code = "SPC2", .description = "説明", .recoveryDelay = 0x4141};
  // The delay 0x6565 reads as "ee" and the two bytes at 144 as "ff", which gives the 48 + 4
  // characters expected below. The nonzero intNeed that follows would show up if the reader went
  // further.
  MagicRow mag{.code = fill(12, 'k'),
               .name = fill(80, 'n'),
               .description = fill(48, 'd'),
               .requiredEquipment = fill(10, 'q'),
               .school = 1,
               .recoveryDelay = 0x6565,
               .intNeed = 0x4141,
               .power = 0x4141,
               .extra = {{144, {'f', 'f'}}}};
  // The texts take up the whole row: 12 + 80 + 3 * 20 + 8 = 160 bytes. The last line therefore
  // ends where the row ends.
  SkillRow skill{.code = fill(12, 'k'),
                 .name = fill(80, 'n'),
                 .lines = {fill(20, 'x'), fill(20, 'y'), fill(20, 'z'), fill(8, 'w')}};
  // Puts the letter A directly behind the last line of the row before it, so reading past that
  // line would be noticed.
  SkillRow next{.code = "A_NEXT"};
  // A fatal failure inside a helper leaves just the helper. Without this wrapper the test would go
  // on and index rows that may not have been installed.
  ASSERT_NO_FATAL_FAILURE(InstallTables({.weapons = {w}, .armour = {armour}, .boxes = {box, box}},
                                        {.attacks = {atk, shortText}, .magic = {mag}, .skills = {skill, next}}));

  const WeaponRecord& wr = WeaponTable.rows[0];
  const ItemRecord& ar = ArmourTable.rows[0];
  const SkillRecord& sr = SkillTable.rows[0];
  struct Case {
    const char* what;
    // A view into the table itself, valid as long as no other tables are installed before the loop
    // below has run.
    std::string_view text;
    // Owns its text, because some expected values are joined from temporaries (a description plus
    // "ee"); a view of those would dangle.
    std::string want;
  } cases[] = {
      {"weapon id", FieldText(wr.id), w.id},
      {"weapon name", FieldText(wr.name), sword},
      {"weapon attribute 1", FieldText(wr.attributes[0]), w.attributes[0]},
      {"weapon attribute 3", FieldText(wr.attributes[2]), w.attributes[2]},
      {"armour id", FieldText(ar.id), armour.id},
      {"armour name", FieldText(ar.name), armour.name},
      {"armour first line", FieldText(ar.line1), armour.line1},
      {"armour second line", FieldText(ar.line2), armour.line2},
      {"armour attribute 3", FieldText(ar.attributes[2]), armour.attributes[2]},
      {"box item", FieldText(TreasureTable.rows[0].itemId), box.itemId},
      {"attack code", FieldText(AttackTable.rows[0].code), atk.code},
      {"attack name", FieldText(AttackTable.rows[0].name), atk.name},
      {"attack description", AttackDescription(AttackTable.rows[0]), atk.description + "ee"},
      {"short attack description", AttackDescription(AttackTable.rows[1]), "説明"},
      {"magic code", FieldText(MagicTable.rows[0].code), mag.code},
      {"magic name", FieldText(MagicTable.rows[0].name), mag.name},
      {"magic description", MagicDescription(MagicTable.rows[0]), mag.description + "eeff"},
      {"magic equipment", FieldText(MagicTable.rows[0].requiredEquipment), mag.requiredEquipment},
      {"skill code", FieldText(sr.code), skill.code},
      {"skill name", FieldText(sr.name), skill.name},
      {"skill line 1", FieldText(sr.lines[0]), skill.lines[0]},
      {"skill line 3", FieldText(sr.lines[2]), skill.lines[2]},
      {"skill line 4", FieldText(sr.line4), skill.lines[3]},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.want) << c.what;

  int32_t itemClass = -1, row = -1;
  EXPECT_TRUE(FindItemRecord(w.id.c_str(), &itemClass, &row));
  EXPECT_EQ(itemClass, kItemWeapon);
  EXPECT_TRUE(FindItemRecord(armour.id.c_str(), &itemClass, &row));
  EXPECT_EQ(itemClass, kItemArmour);
  // Eleven characters against a field of ten: the first ten agree, and the lookup must still
  // refuse the id. Both result pointers may be null when just the answer is wanted.
  EXPECT_FALSE(FindItemRecord((w.id + "i").c_str(), nullptr, nullptr));
  EXPECT_FALSE(FindItemRecord((armour.id + "j").c_str(), nullptr, nullptr));
  EXPECT_EQ(GetWeaponName(w.id.c_str()), sword);
  EXPECT_EQ(FindAttackRecord(atk.code.c_str()), 0);
  EXPECT_EQ(FindAttackRecord((atk.code + "k").c_str()), -1);
  EXPECT_EQ(FindAttackName(atk.code.c_str()), atk.name);
  EXPECT_EQ(FindMagicRecord(mag.code.c_str()), 0);
  EXPECT_EQ(FindMagicRecord((mag.code + "k").c_str()), -1);
  EXPECT_EQ(FindMagicName(mag.code.c_str()), mag.name);
  EXPECT_EQ(FindSkillRecord(skill.code.c_str()), 0);
  EXPECT_EQ(FindSkillRecord((skill.code + "k").c_str()), -1);
  EXPECT_EQ(FindTechniqueName(skill.code.c_str()), skill.name);
}

// Items are searched as weapons (0), armour (1), usable (2), other (3). DUP is a weapon and an
// armour, so the weapon in row 1 wins; AHELM is found in armour row 1 before the usable row of the
// same id. A different case, a prefix such as 0AX, a longer id and the empty id all miss.
TEST_F(MasterTables, FindsTakeTheFirstExactMatchInSearchOrder) {
  InstallTables({.weapons = {WeaponRow{.id = "0AXE"}, WeaponRow{.id = "DUP", .name = "weapon", .attack = 12}},
                 .armour = {ItemRow{.id = "DUP"}, ItemRow{.id = "AHELM"}},
                 .usable = {ItemRow{.id = "IPOT"}, ItemRow{.id = "AHELM"}},
                 .other = {ItemRow{.id = "XKEY"}}},
                {.attacks = {AttackRow{.code = "ATK1", .name = "攻撃"}},
                 .magic = {MagicRow{.code = "MF_BLAS", .name = "炎"}},
                 .skills = {SkillRow{.code = "A_LUCK", .name = "幸運"}}});
  struct Case {
    const char* id;
    int32_t itemClass, row;
  } cases[] = {{"0AXE", 0, 0},   {"DUP", 0, 1},   {"AHELM", 1, 1},   {"IPOT", 2, 0}, {"XKEY", 3, 0},
               {"0axe", -1, -1}, {"0AX", -1, -1}, {"0AXEE", -1, -1}, {"", -1, -1}};
  for (const Case& c : cases) {
    // Starting from 7, a value no case expects, shows that a miss really writes -1 to both results
    // and does not just leave them alone.
    int32_t itemClass = 7, row = 7;
    EXPECT_EQ(FindItemRecord(c.id, &itemClass, &row), c.itemClass >= 0) << c.id;
    EXPECT_EQ(itemClass, c.itemClass) << c.id;
    EXPECT_EQ(row, c.row) << c.id;
  }
  EXPECT_EQ(FindWeaponIndex("DUP"), 1);
  // The weapon lookup does not go on to the other groups: AHELM exists, but as armour.
  EXPECT_EQ(FindWeaponIndex("AHELM"), -1);
  EXPECT_EQ(GetWeaponName("DUP"), "weapon");
  // A missing name is a view with a null pointer. Comparing with "" could not tell that from a
  // name that is present but empty.
  EXPECT_EQ(GetWeaponName("AHELM").data(), nullptr);
  EXPECT_EQ(GetWeaponAttack("DUP"), 12);
  // An id that is not a weapon has attack 0, so this answer alone does not say whether the weapon
  // exists.
  EXPECT_EQ(GetWeaponAttack("IPOT"), 0);
  EXPECT_EQ(FindAttackRecord("ATK1"), 0);
  EXPECT_EQ(FindAttackRecord("atk1"), -1);
  EXPECT_EQ(FindMagicRecord("MF_BLAS"), 0);
  EXPECT_EQ(FindSkillRecord("A_LUCK"), 0);
  EXPECT_EQ(FindAttackName("ATK1"), "攻撃");
  EXPECT_EQ(FindMagicName("MF_BLAS"), "炎");
  EXPECT_EQ(FindTechniqueName("A_LUCK"), "幸運");  // the skill table
  EXPECT_EQ(FindTechniqueName("ATK1").data(), nullptr);
  EXPECT_EQ(FindMagicName("nothing").data(), nullptr);
}

TEST_F(MasterTables, EmptyGroupsAllocateNothingAndFindNothing) {
  InstallTables({});
  // A group with no rows leaves its pointer null, so code that walks a table must go by the count.
  EXPECT_EQ(WeaponTable.rows, nullptr);
  EXPECT_EQ(TreasureTable.count, 0);
  EXPECT_FALSE(FindItemRecord("0AXE", nullptr, nullptr));
  EXPECT_EQ(FindAttackRecord("SPC1"), -1);
  EXPECT_EQ(FindMagicName("MF_BLAS").data(), nullptr);
}

// A file that does not hold whole groups is refused with its reason, and no table changes.
TEST_F(MasterTables, BrokenFilesAreRefusedWithTheirReason) {
  // These rows are what must still be there after each refused file.
  InstallTables({.weapons = {WeaponRow{.id = "0KEEP"}}});
  // The plain file is five 4-byte counts, one 196-byte weapon and one 16-byte box: 20 + 196 + 16 =
  // 232 bytes. The weapon count lies at 0 and the armour count at 4 + 196 = 200.
  std::vector<uint8_t> good =
      ItemMasterPlain({.weapons = {WeaponRow{.id = "0AXE"}}, .boxes = {TreasureRow{.itemId = "IPOT"}}}).data();
  // Patches a copy, so the cases do not affect each other; at() throws if a patch would reach past
  // the end of the file.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> v = good;
    for (size_t i = 0; i < bytes.size(); ++i) v.at(at + i) = bytes[i];
    return v;
  };
  // Dropping one byte leaves 15 of the last box's 16. Keeping 200 bytes ends the file exactly
  // where the armour count would begin.
  std::vector<uint8_t> shortRow(good.begin(), good.end() - 1), noCounts(good.begin(), good.begin() + 200);
  struct Case {
    const char* what;
    // Counts are stored lowest byte first: 00 80 00 00 is 32768, and 02 00 00 00 asks for 2 * 196
    // = 392 bytes where 228 are left.
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"negative count", with(0, {0xFF, 0xFF, 0xFF, 0xFF}), "weapon count -1 is out of range"},
      {"huge count", with(0, {0x00, 0x80, 0x00, 0x00}), "weapon count 32768 is out of range"},
      {"rows past the end", with(0, {0x02, 0, 0, 0}), "2 weapon rows need 392 bytes"},
      {"last row cut", shortRow, "1 treasure box rows need 16 bytes, 15 are left"},
      {"a count missing", noCounts, "the armour count is missing"},
      {"empty file", {}, "the weapon count is missing"},
  };
  for (const Case& c : cases) {
    char why[256] = {};
    EXPECT_FALSE(ParseItemMaster(c.bytes.data(), c.bytes.size(), why, sizeof why)) << c.what;
    // Looks for the reason inside the message, so other words around it do not matter.
    EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.what << ": " << why;
    // Has to be fatal, because the next line reads row 0.
    ASSERT_EQ(WeaponTable.count, 1) << c.what;
    EXPECT_STREQ(WeaponTable.rows[0].id, "0KEEP") << c.what;
  }
}

// The groups are read one after the other: bytes after the last group, one or many, are not read, and the
// tables are the groups'.
TEST_F(MasterTables, BytesAfterTheLastGroupAreNotRead) {
  std::vector<uint8_t> items =
      ItemMasterPlain({.weapons = {WeaponRow{.id = "0AXE"}}, .boxes = {TreasureRow{.itemId = "IPOT"}}}).data();
  std::vector<uint8_t> attacks = AttackMasterPlain({.magic = {MagicRow{.code = "MF_BLAS"}}}).data();
  // One byte is too short to be a count at all, while 200 bytes would hold several.
  for (size_t extra : {size_t{1}, size_t{200}}) {
    SCOPED_TRACE(extra);
    std::vector<uint8_t> longer = items;
    longer.insert(longer.end(), extra, 0x01);  // would read as a count of rows
    char why[256] = {};
    ASSERT_TRUE(ParseItemMaster(longer.data(), longer.size(), why, sizeof why)) << why;
    ASSERT_EQ(WeaponTable.count, 1);
    EXPECT_STREQ(WeaponTable.rows[0].id, "0AXE");
    EXPECT_EQ(TreasureTable.count, 1);
    longer = attacks;
    longer.insert(longer.end(), extra, 0x01);
    ASSERT_TRUE(ParseAttackMaster(longer.data(), longer.size(), why, sizeof why)) << why;
    EXPECT_EQ(FindMagicRecord("MF_BLAS"), 0);
  }
}

// The loader reads the stored (scrambled) files from the program folder.
TEST_F(MasterTables, ReadsTheScrambledFilesOfTheProgramFolder) {
  const std::string& dir = folder;
  ASSERT_TRUE(WriteMasterTables(
      dir, {.weapons = {WeaponRow{.id = "0AXE"}}, .boxes = {TreasureRow{.state = 2}, TreasureRow{.state = 3}}},
      {.magic = {MagicRow{.code = "MF_BLAS"}}}));
  // One byte as stored: the complement of (b + key).
  std::string stored = vyktest::ReadFile(dir + "/Objs/Vykran.Itc");
  // The first stored byte is the low byte of the weapon count, 1. The cast is needed because char
  // may be signed, and a byte of 0x80 or more would then compare as negative.
  EXPECT_EQ(static_cast<uint8_t>(stored[0]), ScrambleByte(1));
  // Five counts of 4 bytes, one weapon and two boxes make 248 bytes, so scrambling does not change
  // the length.
  EXPECT_EQ(stored.size(), 20u + 196 + 2 * 16);
  // Takes no path, so it depends on the fixture's folder being the program folder.
  LoadMasterTables();
  EXPECT_EQ(WeaponTable.count, 1);
  EXPECT_EQ(FindWeaponIndex("0AXE"), 0);
  EXPECT_EQ(TreasureTable.count, 2);
  EXPECT_EQ(TreasureTable.rows[1].state, 3);
  EXPECT_EQ(FindMagicRecord("MF_BLAS"), 0);
  char why[256] = {};
  EXPECT_FALSE(ReadAttackMaster("Objs\\nothing.Atc", why, sizeof why));
  EXPECT_STREQ(why, "cannot be opened");
}

// A broken table at start is the fatal error naming the file.
TEST(MasterTablesGame, ABrokenTableAtStartIsTheFatalErrorNamingTheFile) {
  vyktest::Sandbox box("broken-table");
  std::vector<uint8_t> bytes = AttackMasterFile({.attacks = {AttackRow{.code = "SPC1"}}});
  // Changes the low byte of the attack count in its stored form, hence the scrambling. Nine rows
  // of 176 bytes are the 1584 bytes named in the message.
  bytes.at(0) = ScrambleByte(9);  // nine attack rows announced, one there
  ASSERT_TRUE(SaveFile(box.install + "/Objs/Vykran.Atc", bytes));
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
  vyktest::RunResult run = vyktest::RunGame(box, "");
  int line = vyktest::FindLine(run.trace, "tables broken Objs\\Vykran.Atc: 9 attack rows need 1584 bytes");
  EXPECT_GE(line, 0) << run.stderrText;
  // The search starts at the line just found, so the message box must come after the reason is
  // traced.
  EXPECT_GE(vyktest::FindLine(run.trace, "msgbox", line), 0);
  // The summary line of a successful load must be absent.
  EXPECT_EQ(vyktest::FindLine(run.trace, "tables weapons"), -1);
}

}  // namespace
