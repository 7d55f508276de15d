// Battles: the battle state block, the participants, the enemy group file, and a battle's whole run from the
// field's contact or an event command through the set-up, the battle loop and the results back to the field.
//
// An enemy group ".Enc" (every byte scrambled): a 10-byte header that is not read, u32 n, n 324-byte
// EnemyRecords. It is the loose file "Chars\NAME.Enc" when that exists, else the member "NAME.Enc" of the
// library file "objs\Enemy.Enc" (base/files.h). A group whose count is above kMaxEnemies, or whose records do
// not fit in the file (or what follows the member's start), is the fatal error "Broken File : NAME (WHY)".
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/master.h"
#include "data/roster.h"
#include "field/charbase.h"
#include "gfx/mapchip.h"

// ---- the enemy group file ----

inline constexpr uint32_t kEnemyGroupHeaderSize = 10;
inline constexpr uint32_t kEnemyGroupCountOffset = 10;
inline constexpr uint32_t kEnemyGroupRecordsOffset = 14;
inline constexpr int kActionPatterns = 8;
inline constexpr size_t kActionPatternSize = 12;

struct EnemyRecord {
  char id[10];  // padded with spaces; also the name of its character file "%s._ch"
  uint8_t unread10[2];
  int32_t level;      // below 1 counts as 1
  int32_t placement;  // 0 prefers the rear cells (mark 4), any other the front cells (mark 3)
  int32_t exp;
  int32_t eld;
  char drop1[10];  // empty: none
  char drop2[10];
  int32_t drop1Chance;  // percent; 0 means 100
  int32_t drop2Chance;
  uint8_t unread56[16];
  char equip1[12];
  char equip2[12];
  uint8_t unread96[72];
  char patterns[kActionPatterns][kActionPatternSize];  // a first byte of 0 ends the list
  uint8_t unread264[60];
};
static_assert(sizeof(EnemyRecord) == 324);
static_assert(offsetof(EnemyRecord, level) == 12 && offsetof(EnemyRecord, placement) == 16);
static_assert(offsetof(EnemyRecord, exp) == 20 && offsetof(EnemyRecord, eld) == 24);
static_assert(offsetof(EnemyRecord, drop1) == 28 && offsetof(EnemyRecord, drop2) == 38);
static_assert(offsetof(EnemyRecord, drop1Chance) == 48 && offsetof(EnemyRecord, drop2Chance) == 52);
static_assert(offsetof(EnemyRecord, equip1) == 72 && offsetof(EnemyRecord, equip2) == 84);
static_assert(offsetof(EnemyRecord, patterns) == 168);

// The most enemies a group may hold: the placement cells of one approach direction (27 front and 10 rear, or
// 28 and 9), so that with the party at most 41 units take part.
inline constexpr int32_t kMaxEnemies = 37;
// The longest encounter name (the field's group names have 10 bytes).
inline constexpr size_t kEncounterNameMax = 11;

// ---- the participants ----

inline constexpr int kPartyUnits = 4;  // unit slots 0..3; the enemies follow from slot 4
inline constexpr int kSpareUnits = 2;
inline constexpr int kStatusTimers = 8;

enum UnitStateValue : int32_t { kUnitNotPlaced = 0, kUnitActive = 1, kUnitKnockedOut = 2, kUnitOutOfPlay = 3 };

struct BattleUnit {
  char Id[12];  // 10 characters and 2 zero bytes; empty: a free slot
  // The unit's sheet in the layout of a CharacterRecord: only its sheet part (bytes 8 to 391) is the unit's.
  CharacterRecord Sheet;
  CharAnimation Animations[kCharAnimations];
  uint8_t CharTail[kCharBattleSize];
  WeaponRecord EquipRows[2];  // the u16 at row offset 160 holds the low 16 bits of the durability
  int32_t Kind;               // party: roster index x 10 + the id's seventh character; enemy: the enemy table row
  int32_t RosterIndex;        // party: the CharacterRecord the unit fights for; -1 for enemies
  int32_t UnitState;
  int32_t FadeCount;
  int32_t CellX, CellY;
  int32_t PixelX, PixelY;
  int32_t OffsetX, OffsetY;
  int32_t SpriteSlot;
  int32_t SpriteIndex;
  int32_t Facing;
  int32_t CurrentAnimation;  // the row of Animations playing, -1 none
  int32_t TicksPerFrame, FrameCount;
  int32_t Frames[20];
  int32_t EntryMode;  // 0 none, 1 jump into formation, 2 fade in
  int32_t AnimTick;
  int32_t AnimMode;
  int32_t SlideFromX, SlideFromY;
  int32_t TargetCellX, TargetCellY;
  int32_t ShadowOn;
  int32_t UnitDrawMode;
  int32_t Layer;
  int32_t Wait;
  int32_t Target;
  int32_t RecoveryDelay;
  int32_t Guarding;
  int32_t PatternLength, PatternPos;
  int32_t SlowTimer, HasteTimer, SilenceTimer, BarrierTimer, DefenceUpTimer, DefenceDownTimer, StunTimer,
      PoisonTimer;
  int32_t SpeedUpTimer;
  int32_t Transformed;
};

inline bool UnitInUse(const BattleUnit& u) { return u.Id[0] != 0; }
// A unit whose id has '0' as its second character is a party member.
inline bool IsPartyUnit(const BattleUnit& u) { return u.Id[1] == '0'; }

// ---- the battle state block ----

enum BattleStateValue : int32_t {
  kBattleTimeRuns = 0,
  kBattleActing = 1,
  kBattleWon = 10,
  kBattleWipedOut = 11,
  kBattleEscaped = 12,
};

struct BattleParamsBlock {
  int32_t ApproachDirection;  // 0 up, 1 up-right, ... 7 up-left: from the player to the monster
  char EncounterName[12];
  MapChipSet* Ground;
  uint16_t* Cells;  // the BattleGrid (battle/grid.h)
  int32_t ViewLeft, ViewTop, ViewColumns, ViewRows;
  uint16_t* GroundPicture;
  uint16_t* BattlePicture;  // 640 x 480 pixels
  int32_t PartyCount;
  int32_t EnemyCount;
  BattleUnit* Units;  // UnitCount + 2 records
  EnemyRecord* EnemyRecords;
  int32_t UnitCount;
  int32_t BattleState;
  uint8_t OverlayKind;
  int32_t CurrentActor;
  int32_t CurrentTarget;
  int32_t TargetList[20];
  int32_t TargetCount;
  int32_t WindowSlot;
  int32_t WindowSlot2;
  int32_t BattleFrame;
  int32_t ChosenCommand;
  int32_t ActionPhase;
  int32_t ActionFrame;
  int32_t MoviePlaying;
  int32_t FlashLevel;
  int32_t FieldEncounter;
  int32_t SpareLoaded;
  int32_t BattleKind;
  int32_t SpecialBattle;
  // What the battle takes from the field when it starts: the field's ground set (made current again at the
  // end), the player's tile and its CharBase entry (the leader's graphics).
  MapChipSet* FieldGround;
  int32_t PlayerTileX, PlayerTileY;
  int32_t PlayerGraphics;
  // The party's formation cells found by PlaceParty before the units exist, as pixel positions.
  int32_t PartyDestX[kPartyUnits], PartyDestY[kPartyUnits];
};
extern BattleParamsBlock BattleParams;

// ---- battle kinds ----

inline constexpr int kSpecialEncounters = 19;
struct SpecialEncounter {
  char name[10];
  int32_t kind;
  int32_t special;
};
extern const SpecialEncounter SpecialEncounterTable[kSpecialEncounters];

// ---- a whole battle ----

// Both run a battle to its end: 0 when it could not be set up (the field goes on as if nothing happened), 1
// after a victory or an escape, 2 when the party was wiped out (the caller goes to "GameOver"). An encounter
// name that is no plain file name of 1 to 11 bytes (base/names.h) sets up nothing and answers 0.
int32_t BattleFromField(int32_t direction, const char* encounterName);
int32_t BattleFromEvent(int32_t direction, const char* encounterName);
class FieldObject;
// Their run for a given player (the two entries give the field's own): the entry's answer 0, 1 or 2.
int32_t RunBattleWith(const FieldObject* player, int32_t direction, const char* encounterName,
                      int32_t fieldEncounter);
// True for a name that may name a group file.
bool ValidEncounterName(const char* name);

// 1 built, 0 not possible (everything undone before the screen changed).
int32_t SetupBattle();
void SelectBattleKind();
void PlayBattleBgm();
int32_t BattleTrack(int32_t kind);
void PlaceBossFormation();
void SetBattleColours();

// The unit loaders of the set-up.
void LoadEnemyGroup();
void LoadBattleParty();
void ScaleEnemyStats(BattleUnit* unit);
void CopyUnitEquipmentRows();
void LoadEquipmentRow(WeaponRecord* buffer, const char* code);
// A character file of data archive 1 (its lower-case entry name) into the unit: a new sprite slot (with
// shadows when the map casts them), the animations and the battle block, and the sheet when asked. A broken
// file is the fatal error "Broken File : NAME (WHY)".
void LoadUnitCharFile(BattleUnit* unit, const char* entry, bool withSheet);
// Null when the group image (what was read of the file, header included) holds the count it gives and that
// many records, else what is wrong with it.
const char* CheckEnemyGroup(const uint8_t* image, uint32_t length, uint32_t* count);
// The first of the 12 CharacterRecords whose id equals id in its first 6 characters, -1 when none does.
int32_t FindPartyRoster(const char* id);

// The placement tables: facings by approach direction and formation position, and the enemy cells (3 front,
// 4 rear) of each direction, cell y x 15 + x.
extern const int32_t PartyFacingTable[8][5];
const uint8_t* EnemyPlacementMap(int32_t direction);

// The results. BattleVictory is its accounting (SettleVictory: the gauges, EXP, ELD, drops, level-ups and
// their log lines), the result loop, and the return to the field (ReturnFromVictory).
void BattleVictory();
void SettleVictory();
void ReturnFromVictory();
void BattleDefeatOrEscape();
// The defeat's or escape's change to the party, after its result loop.
void SettleDefeatOrEscape();
// The level-up log line of each party slot, -1 for none (set by SettleVictory).
extern int32_t LevelUpLines[kPartyUnits];

inline constexpr size_t kLearnedSnapshotSize = 600;
struct LearnedSnapshot {
  char ids[kTechniqueSlots + kMagicSlots + kSkillSlots][kCodeSize];
};
static_assert(sizeof(LearnedSnapshot) == kLearnedSnapshotSize);
void SnapshotLearnedIds(int32_t rosterIndex, LearnedSnapshot* snapshot);
void AnnounceNewlyLearned(int32_t rosterIndex, const BattleUnit* unit, const LearnedSnapshot* snapshot);
bool WasLearnedBefore(const LearnedSnapshot* snapshot, const char* id);

// Teardown.
void EndBattle();
void FreeBattleUnits();
