// The party roster and the game state block.
//
// The block is held exactly as a saved game stores it: one write of its 18,964 bytes saves it whole.
//
// The records' layout is the file layout (little-endian, no padding; static_asserts pin every size and the offsets
// other code and saved games rely on), so the bytes no field names are carried untouched. A saved game's values
// that other tables are indexed with are brought into range when the block is loaded (SanitiseGameState): the
// inventory count into 0..384 (and every entry from it on freed), the formation into 0..4 (a slot out of range
// takes its new-game value), levels into 1..99. The level-up loop stops at level 99; the inventory refuses an
// entry that would be the 385th (the add answers false).
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kRosterSize = 12;
inline constexpr int kTechniqueSlots = 10;
inline constexpr int kMagicSlots = 40;
inline constexpr int kSkillSlots = 10;
inline constexpr int kCodeSize = 10;
inline constexpr int kSkillFlagByte = 9;  // a skill code's flag byte; its code ends by byte 8
inline constexpr int kSchools = 6;
inline constexpr int kEquipSlots = 4;
inline constexpr int kMaxLevel = 99;

struct CharacterRecord {
  char id[8];
  // The CharacterSheet (bytes 8 to 391) a new game reads from the character's file begins here.
  char shortName[32];
  char fullName[64];
  char text[36];  // set by CHRTEXT
  int32_t weaponKind;
  uint8_t unread144[4];
  int32_t level;
  int32_t exp;
  uint8_t unread156[4];
  int32_t maxHp;
  int32_t maxMp;
  int32_t gauge;  // the technique gauge
  int32_t str;    // STR, DEX and INT in tenths
  int32_t dex;
  int32_t intel;
  int32_t sp;
  int32_t ac;
  int32_t mr;
  int32_t waitBase;  // the battle wait after each action
  int32_t hpGrowth;
  int32_t mpGrowth;
  int32_t strGrowth;
  int32_t dexGrowth;
  int32_t intGrowth;
  int32_t elements[5];              // FIRE, ICE, THUN, LIGHT, DARK factors
  char equipment[kEquipSlots][12];  // slot 0 the weapon, 1 to 3 armour
  int32_t hp;
  int32_t mp;
  uint32_t durability[kEquipSlots];
  uint8_t unread312[80];
  // The sheet ends here.
  char techniques[kTechniqueSlots][kCodeSize];
  char magic[kMagicSlots][kCodeSize];
  char skills[kSkillSlots][kCodeSize];
  uint32_t schools[kSchools];
  int32_t baseMaxHp;
  int32_t baseMaxMp;
  int32_t baseStr;
  int32_t baseDex;
  int32_t baseInt;
  int32_t baseSp;
  int32_t baseAc;
  int32_t baseMr;
  uint8_t unread1048[8];
};
static_assert(sizeof(CharacterRecord) == 1056);
static_assert(offsetof(CharacterRecord, shortName) == 8 && offsetof(CharacterRecord, fullName) == 40);
static_assert(offsetof(CharacterRecord, text) == 104 && offsetof(CharacterRecord, weaponKind) == 140);
static_assert(offsetof(CharacterRecord, level) == 148 && offsetof(CharacterRecord, exp) == 152);
static_assert(offsetof(CharacterRecord, maxHp) == 160 && offsetof(CharacterRecord, maxMp) == 164);
static_assert(offsetof(CharacterRecord, gauge) == 168 && offsetof(CharacterRecord, str) == 172);
static_assert(offsetof(CharacterRecord, dex) == 176 && offsetof(CharacterRecord, intel) == 180);
static_assert(offsetof(CharacterRecord, sp) == 184 && offsetof(CharacterRecord, mr) == 192);
static_assert(offsetof(CharacterRecord, waitBase) == 196 && offsetof(CharacterRecord, hpGrowth) == 200);
static_assert(offsetof(CharacterRecord, intGrowth) == 216 && offsetof(CharacterRecord, elements) == 220);
static_assert(offsetof(CharacterRecord, equipment) == 240 && offsetof(CharacterRecord, hp) == 288);
static_assert(offsetof(CharacterRecord, mp) == 292 && offsetof(CharacterRecord, durability) == 296);
static_assert(offsetof(CharacterRecord, techniques) == 392 && offsetof(CharacterRecord, magic) == 492);
static_assert(offsetof(CharacterRecord, skills) == 892 && offsetof(CharacterRecord, schools) == 992);
static_assert(offsetof(CharacterRecord, baseMaxHp) == 1016 && offsetof(CharacterRecord, baseMr) == 1044);

// The part of a record a character's file gives.
inline constexpr size_t kSheetOffset = 8;
inline constexpr size_t kSheetSize = 384;
// Where the sheet lies in the character file's scrambled header.
inline constexpr size_t kSheetFileOffset = 16;
inline constexpr size_t kCharacterHeaderSize = 400;

struct InventoryEntry {
  char id[12];    // first byte 0 = free
  int32_t value;  // durability of a weapon, 1 for armour, the count of usable and other items
};
static_assert(sizeof(InventoryEntry) == 16 && offsetof(InventoryEntry, value) == 12);
inline constexpr int kInventorySize = 384;

struct PlayTimeClock {
  uint32_t mark;  // the millisecond clock at a new game and at every load
  uint32_t base;  // the millisecond clock at the last update
  uint32_t ms;
  uint32_t hours;
  uint32_t minutes;
  uint32_t seconds;
};
static_assert(sizeof(PlayTimeClock) == 24);

struct GameStateBlock {
  CharacterRecord records[kRosterSize];
  InventoryEntry inventory[kInventorySize];
  uint32_t partyMoney;
  PlayTimeClock playTime;
  int16_t formationSlots[4];
  uint8_t reserved18852[8];
  int32_t inventoryCount;
  uint8_t reserved18864[100];
};
static_assert(sizeof(GameStateBlock) == 18964);
static_assert(offsetof(GameStateBlock, inventory) == 12672 && offsetof(GameStateBlock, partyMoney) == 18816);
static_assert(offsetof(GameStateBlock, playTime) == 18820 && offsetof(GameStateBlock, formationSlots) == 18844);
static_assert(offsetof(GameStateBlock, inventoryCount) == 18860);

extern GameStateBlock GameState;
// The block's money and formation under their own names.
inline uint32_t& PartyMoney = GameState.partyMoney;
inline int16_t (&FormationSlots)[4] = GameState.formationSlots;

inline constexpr uint32_t kMaxMoney = 99999999;
inline constexpr int32_t kExpCap = 16000000;
inline constexpr int16_t kNewGameFormation[4] = {0, 2, 3, 4};
inline constexpr int16_t kMaxFormationSlot = 4;

// The roster: record k's id and the character file its sheet comes from.
struct RosterEntry {
  const char* id;
  const char* sheet;
};
extern const RosterEntry kRoster[kRosterSize];

// Builds the block for a new game from the twelve character files of data archive 1.
void NewGameRoster();
// The step of a new game that follows the sheet: maxima, tenths, bases, and the weapon's durability.
void PrepareNewCharacter(CharacterRecord* record);
// Reads the CharacterSheet of the named character file ("00CYRANO") into bytes 8 to 391 of the record.
void ReadCharacterSheet(const char* name, CharacterRecord* destination);
// Copies the sheet out of a character file's unpacked bytes; false when the file is too short to hold one.
bool CopyCharacterSheet(const uint8_t* file, size_t size, CharacterRecord* destination);

// The first record whose first 6 id characters equal those of id; 0 when none does.
int32_t FindRosterIndex(const char* id);
void AddMoney(uint32_t n);
bool SpendMoney(uint32_t n);
// Once a field frame: adds the milliseconds since the last update to the play time.
void UpdatePlayTime();
int32_t AddExpCapped(int32_t exp, int32_t gain);

// The learned lists of record c. A code longer than its slot holds (9 characters, 8 for skills) is cut.
void GrantTechnique(int32_t c, const char* code);
bool GrantMagic(int32_t c, const char* code);
void GrantSkill(int32_t c, const char* code, uint8_t flag);

// The block and the TreasureTable rows (the count is the master file's, and is not stored); false unless
// every byte was written.
bool SaveGameState(int32_t file);
// Reads them back; values that would index past a table (the inventory count, the formation, levels) are
// brought into range. False when the file did not hold them whole (the block is then left as it was).
bool LoadGameState(int32_t file);
// The same checks on a block just read.
void SanitiseGameState(GameStateBlock* block);
