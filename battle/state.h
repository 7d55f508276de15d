// The battle state: the participants (BattleUnit) and the battle state block (BattleParams) that every part
// of a battle reads and writes, and the battle kinds of the special encounters.
#pragma once
#include <cstdint>

#include "data/master.h"
#include "data/roster.h"
#include "gfx/charfile.h"
#include "gfx/mapchip.h"

struct EnemyRecord;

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

// Which grid marks the view colours (BattleParams.OverlayKind), by bit: the move range, the effect area, the
// target range; a turn starts with all three.
enum BattleOverlay : uint8_t {
  kOverlayNone = 0,
  kOverlayMoveRange = 1,
  kOverlayEffectArea = 2,
  kOverlayTargetRange = 4,
  kOverlayTurnStart = kOverlayMoveRange | kOverlayEffectArea | kOverlayTargetRange,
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
  uint8_t OverlayKind;  // BattleOverlay bits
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
  // What the battle takes from its caller (BattleCaller) when it starts: the field's ground set (made current
  // again at the end), the player's tile and the leader's field graphics (null animations: none), the map's
  // music track, the field's present-skip count and its turn-request reset.
  MapChipSet* FieldGround;
  int32_t PlayerTileX, PlayerTileY;
  const CharAnimation* LeaderAnimations;
  const uint8_t* LeaderBattleBlock;
  int32_t LeaderSpriteSlot;
  int32_t FieldMusicTrack;
  int32_t* PresentSkipCount;
  void (*ClearTurnRequest)();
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
