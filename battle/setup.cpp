// A battle's entry from the field or an event, its set-up, and the unit loaders.
#include "battle/setup.h"

#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/memory.h"
#include "base/program.h"
#include "base/rand.h"
#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/enemygroup.h"
#include "battle/enemyturn.h"
#include "battle/grid.h"
#include "battle/help.h"
#include "battle/loop.h"
#include "battle/results.h"
#include "battle/state.h"
#include "battle/units.h"
#include "battle/view.h"
#include "data/mapstate.h"
#include "data/stats.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/fade.h"
#include "gfx/fieldmap.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"
#include "platform/frametimes.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "ui/window.h"

BattleColourSet BattleColours;

// The columns of a row are equal, so only the approach direction decides: 0 gives 0, 1 to 3 give
// 1, 4 gives 2 and 5 to 7 give 3.
const int32_t PartyFacingTable[8][5] = {
    {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1},
    {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3},
};

namespace {

// Two bytes for each pixel, since the pictures are 16-bit copies of the back buffer.
constexpr uint32_t kScreenBytes = kBackBufferWidth * kBackBufferHeight * 2;
constexpr int32_t kMaxEnemyHp = 99999;
constexpr int kEntryFrames = 152;
// The offset of the records plus the largest number of them; it sizes the read buffer and caps
// what is read into it.
constexpr uint32_t kGroupImageMax = kEnemyGroupRecordsOffset + kMaxEnemies * sizeof(EnemyRecord);

// The fixed cells of the big enemies by battle kind: slots 4, 5 and 6 (x 0: none).
struct BossCells {
  int32_t kind;
  int8_t cells[3][2];
};
// Cells left out of a row are zero, so kind 3 moves slot 4 alone and leaves slots 5 and 6 where
// they were.
constexpr BossCells kBossFormations[] = {
    {3, {{7, 6}}},
    {5, {{5, 8}, {9, 11}}},
    {7, {{7, 5}}},
    {14, {{8, 6}}},
    {16, {{6, 7}, {4, 10}, {9, 10}}},
    {17, {{5, 7}, {9, 8}}},
    {18, {{7, 7}, {9, 6}}},
    {19, {{6, 8}}},
    {20, {{5, 6}, {8, 6}}},
};

// A stored position outside 0 to kMaxFormationSlot counts as 0, because the result is used as a
// column of PartyFacingTable.
int FormationPosition(int slot) {
  const int16_t p = FormationSlots[slot];
  return p >= 0 && p <= kMaxFormationSlot ? p : 0;
}

int32_t LightLevel() { return FieldMap.header.shadowStyle; }

void CellPixels(BattleUnit* u) {
  u->PixelX = TileCentreX(u->CellX);
  u->PixelY = TileCentreY(u->CellY);
}

// A fixed id field copied with a NUL after it (at most n - 1 characters).
void CopyId(char* out, size_t n, const char* field, size_t fieldSize) {
  size_t len = 0;
  while (len < fieldSize && len + 1 < n && field[len]) ++len;
  std::memcpy(out, field, len);
  // The whole rest of the buffer is cleared, so no bytes of an earlier, longer id remain behind
  // the NUL.
  std::memset(out + len, 0, n - len);
}

// The character graphics "%s._ch" of the unit's id into the unit.
void LoadUnitGraphics(BattleUnit* u, bool withSheet) {
  char entry[kCharNameSize + 8];
  std::snprintf(entry, sizeof entry, "%s._ch", u->Id);
  for (char* p = entry; *p; ++p) {
    // The entry names of the archive are lower case while unit ids may hold capitals; only A to Z
    // are changed.
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
  LoadUnitCharFile(u, entry, withSheet);
}

}  // namespace

void LoadUnitCharFile(BattleUnit* u, const char* entry, bool withSheet) {
  ArchiveFile archive;
  // The entry lands in the shared FileBuffer, so everything needed from it must be copied out
  // before another entry is loaded.
  LoadArchiveEntry(&archive, entry, 1);
  CharFileLayout layout;
  // The layout is checked before any offset in it is used; a broken file is reported here under
  // its entry name.
  if (const char* why = ParseCharFile(FileBuffer, LoadedEntrySize, &layout)) FatalBrokenFile(entry, why);
  // Enemies take their sheet from the file. Party members pass false, because theirs comes from
  // the roster record, and a transformation keeps the sheet it already has.
  if (withSheet) {
    UnscrambleCopy(reinterpret_cast<uint8_t*>(&u->Sheet) + kSheetOffset, FileBuffer + kSheetFileOffset,
                   kSheetSize);
  }
  const uint8_t* cursor = FileBuffer + layout.bankOffset;
  // The old slot number is overwritten, not freed. A transformation relies on this: the spare
  // starts as a copy of the user, whose own slot must stay loaded.
  u->SpriteSlot = ReadSpriteBank(&cursor, layout.bankLength, entry);
  const int32_t light = LightLevel();
  // Styles above 3 wrap round: 1, 2, 3, 4 and 5 build shadow kinds 1, 2, 3, 1 and 2. Style 0
  // builds none.
  if (light != 0) BuildShadowBank(u->SpriteSlot, (light - 1) % 3 + 1, FieldMap.header.shadowLength);
  u->SpriteIndex = 0;
  CopyCharAnimations(u->Animations, FileBuffer, layout);
  std::memcpy(u->CharTail, FileBuffer + layout.battleOffset, kCharBattleSize);
}

namespace {

// Frees a dropped enemy's graphics unless a unit still in use shows the same slot.
void FreeDroppedGraphics(const BattleUnit& dropped) {
  const int32_t slot = dropped.SpriteSlot;
  for (int32_t i = 0; i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    // Enemies of the same id are copies that share one sprite slot, so freeing it while another of
    // them is in use would take away that one's picture.
    if (&u != &dropped && UnitInUse(u) && u.SpriteSlot == slot) return;
  }
  FreeSpriteSlot(slot);
  FreeShadowBank(slot);
  plat::Trace("battle-drop-frees %d", slot);
}

// The unit's Id must be filled in first, because Kind is built from its seventh character: roster
// 2 with the digit 6 gives 26, and a character that is no digit counts as 0.
void SetPartyUnit(BattleUnit* u, int32_t roster) {
  u->RosterIndex = roster;
  const char digit = u->Id[6];
  u->Kind = roster * 10 + (digit >= '0' && digit <= '9' ? digit - '0' : 0);
  // The unit gets its own copy of the sheet part, so changes during the fight do not reach the
  // roster record through this unit.
  std::memcpy(reinterpret_cast<uint8_t*>(&u->Sheet) + kSheetOffset,
              reinterpret_cast<const uint8_t*>(&GameState.records[roster]) + kSheetOffset, kSheetSize);
  u->Layer = 1;
  u->CurrentAnimation = -1;
}

// The entry's frames: the whitened field picture and the battle ground fade in while the units enter.
void WhitenFieldPicture() {
  WaitWhileMinimised();
  BattleParams.BattlePicture = static_cast<uint16_t*>(MemAlloc(kScreenBytes));
  if (LockFrame()) {
    std::memcpy(BattleParams.BattlePicture, BackBufferPixels, kScreenBytes);
    UnlockFrame();
  }
  for (int level = 0; level <= 36; level += 6) {
    if (!LockFrame()) continue;
    // Each step starts again from the saved picture, because the fade works on the back buffer
    // itself and the steps would otherwise add up.
    std::memcpy(BackBufferPixels, BattleParams.BattlePicture, kScreenBytes);
    FadeToWhite(level);
    UnlockFrame();
    UpdatePrimary();
  }
}

// Runs until no unit in use has an entry mode left, or for kEntryFrames frames at most, so a unit
// that never finishes its entrance cannot hold up the battle.
void RunEntryAnimation() {
  for (int k = 0; k < kEntryFrames; ++k) {
    // The white level falls 32, 24, 16, 8 over frames 0 to 3 and reaches 0 at frame 4, where the
    // units start to move.
    const int w = 32 - 8 * k;
    // One unit starts every third frame: slot 0 at frame 4, slot 1 at 7, slot 2 at 10, until the
    // slots run out. The test of w keeps negative values of k - 4 out of the index.
    if (w <= 0 && (k - 4) % 3 == 0 && (k - 4) / 3 < BattleParams.UnitCount) {
      SetAnimationMode(&BattleParams.Units[(k - 4) / 3], kPlayOnce);
    }
    UpdateEffects();
    DrawAllUnits(0);
    if (LockFrame()) {
      DrawGroundFromPicture(true);
      FlushBattleDrawQueue();
      if (w > 0) FadeToWhite(w);
      UnlockFrame();
      UpdatePrimary();
    }
    WaitBattleFrame();
    bool entering = false;
    for (int32_t i = 0; i < BattleParams.UnitCount; ++i) {
      const BattleUnit& u = BattleParams.Units[i];
      if (UnitInUse(u) && u.EntryMode != 0) entering = true;
    }
    if (!entering) break;
  }
}

// Darkens the current back buffer in steps 0, 8, 16, 24 and 32, each from the saved copy. Without
// a copy the steps are left out, but the pause at the end still happens.
void FadeFieldToBlack() {
  uint8_t* saved = static_cast<uint8_t*>(MemAlloc(kScreenBytes));
  bool copied = false;
  if (LockFrame()) {
    std::memcpy(saved, BackBufferPixels, kScreenBytes);
    copied = true;
    UnlockFrame();
  }
  for (int level = 0; copied && level <= 32; level += 8) {
    // A step whose frame cannot be locked is dropped, not repeated.
    if (!LockFrame()) continue;
    std::memcpy(BackBufferPixels, saved, kScreenBytes);
    FadeToBlack(level);
    UnlockFrame();
    UpdatePrimary();
  }
  MemFree(saved, kScreenBytes);
  plat::Sleep(1000);
}

// The battle's run; 0 when no battle took place, else the battle's result state.
int32_t RunBattle(const BattleCaller& caller, int32_t direction, const char* encounterName,
                  int32_t fieldEncounter) {
  // The refusals come before BattleParams is cleared, so a refused call leaves the block as it
  // was.
  if (!ValidEncounterName(encounterName)) {
    plat::Trace("battle-refused name");
    return 0;
  }
  if (!caller.hasPlayer || !CurrentMapChipSet) {
    plat::Trace("battle-refused no player");
    return 0;
  }
  // Clears the whole block, so pointers, counters and the spare's loaded flag from the last battle
  // cannot carry over.
  BattleParams = BattleParamsBlock{};
  // The mask keeps the direction within the eight rows of PartyFacingTable.
  BattleParams.ApproachDirection = direction & 7;
  BattleParams.CurrentActor = BattleParams.CurrentTarget = -1;
  BattleParams.TargetCount = 0;
  // No window library is loaded until the set-up loads both (a teardown never frees slot 0 for them).
  BattleParams.WindowSlot = BattleParams.WindowSlot2 = -1;
  BattleParams.FieldEncounter = fieldEncounter;
  // strncpy adds no NUL to a name of full length; the cleared block supplies it.
  std::strncpy(BattleParams.EncounterName, encounterName, kEncounterNameMax);
  BattleParams.FieldGround = CurrentMapChipSet;
  BattleParams.PlayerTileX = caller.playerTileX;
  BattleParams.PlayerTileY = caller.playerTileY;
  BattleParams.LeaderAnimations = caller.leaderAnimations;
  BattleParams.LeaderBattleBlock = caller.leaderBattleBlock;
  BattleParams.LeaderSpriteSlot = caller.leaderSpriteSlot;
  BattleParams.FieldMusicTrack = caller.musicTrack;
  BattleParams.PresentSkipCount = caller.presentSkipCount;
  BattleParams.ClearTurnRequest = caller.clearTurnRequest;
  // Needs the encounter name stored above.
  BigEnemyBattle = FindBigEnemyBattle(BattleParams.EncounterName);
  // A set-up that fails has already undone its own work, so there is no teardown on this path.
  if (!SetupBattle()) return 0;
  SetBattleColours();
  RunBattleLoop();
  const int32_t result = BattleParams.BattleState;
  // Every end other than a victory, so both a wipe-out and an escape, takes the second branch.
  if (result == kBattleWon) {
    BattleVictory();
  } else {
    BattleDefeatOrEscape();
  }
  EndBattle();
  FadeFieldToBlack();
  return result;
}

}  // namespace

int32_t RunBattleWith(const BattleCaller& caller, int32_t direction, const char* encounterName,
                      int32_t fieldEncounter) {
  const int32_t state = RunBattle(caller, direction, encounterName, fieldEncounter);
  if (state == 0) return 0;
  // The callbacks and the music track are read from BattleParams after the battle has been torn
  // down, so EndBattle must leave these fields alone.
  if (fieldEncounter && BattleParams.ClearTurnRequest) BattleParams.ClearTurnRequest();
  ShowMouseCursor();
  // An event battle sets the count whatever its result, a field encounter only after a wipe-out.
  if ((!fieldEncounter || state == kBattleWipedOut) && BattleParams.PresentSkipCount) {
    *BattleParams.PresentSkipCount = 4;
  }
  if (state == kBattleWipedOut) return 2;
  // The field's track returns only after a field encounter that the party survived; after an event
  // battle no music is started here.
  if (fieldEncounter) PlayBgm(BattleParams.FieldMusicTrack);
  return 1;
}

// Ordinary field encounters are kind 0 and events kind 1, unless the table names the encounter:
// "21BIG04" becomes kind 14 with the special flag 1. The encounter name must be stored before the
// call.
void SelectBattleKind() {
  BattleParams.BattleKind = 0;
  BattleParams.SpecialBattle = 0;
  if (BattleParams.FieldEncounter == 1) return;
  BattleParams.BattleKind = 1;
  for (const SpecialEncounter& row : SpecialEncounterTable) {
    if (FieldEquals(row.name, BattleParams.EncounterName)) {
      BattleParams.BattleKind = row.kind;
      BattleParams.SpecialBattle = row.special;
      return;
    }
  }
}

// Kinds 0 and 1, the ordinary battles, have no case of their own and take the default track 14.
int32_t BattleTrack(int32_t kind) {
  switch (kind) {
    case 2:
    case 4:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
      return 24;
    case 3:
      return 19;
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 19:
      return 3;
    case 16:
      return 5;
    case 17:
    case 18:
      return 20;
    case 20:
      return 33;
    default:
      return 14;
  }
}

void PlayBattleBgm() { PlayBgm(BattleTrack(BattleParams.BattleKind)); }

// Overrides the random cells chosen by LoadEnemyGroup, so it must run after it and before the
// entry animation. Kind 5 puts slot 4 at column 5, row 8 and slot 5 at column 9, row 11.
void PlaceBossFormation() {
  for (const BossCells& f : kBossFormations) {
    if (f.kind != BattleParams.BattleKind) continue;
    for (int i = 0; i < 3; ++i) {
      const int32_t slot = kPartyUnits + i;
      if (f.cells[i][0] == 0 || slot >= BattleParams.UnitCount) continue;
      BattleUnit& u = BattleParams.Units[slot];
      if (!UnitInUse(u)) continue;  // a smaller group, or an enemy dropped for want of cells
      u.CellX = f.cells[i][0];
      u.CellY = f.cells[i][1];
      // The pixel position is derived from the cell and goes stale unless it is computed again
      // after each move.
      CellPixels(&u);
    }
  }
}

void SetBattleColours() {
  const bool five = PixelFormat == 15;
  // Packs one colour for either screen format. Green comes twice, as 6 bits and as 5: the gauge
  // (21, 14, 7, 22) becomes 0xA9D6 in 5-6-5 and 0x54F6 in 5-5-5.
  auto rgb = [five](int r, int g6, int g5, int b) {
    return static_cast<uint16_t>(five ? (r << 10 | g5 << 5 | b) : (r << 11 | g6 << 5 | b));
  };
  BattleColours.gauge = rgb(21, 14, 7, 22);
  BattleColours.halfGauge = rgb(30, 20, 10, 30);
  BattleColours.wait = rgb(9, 48, 24, 7);
  BattleColours.ready = rgb(30, 36, 18, 8);
  BattleColours.highlight = five ? 0x7FFF : 0xFFFF;
}

int32_t SetupBattle() {
  plat::NoteLoad();
  ForgetHoverCursor();
  UnmarkAllTiles();
  SelectBattleKind();
  BuildBattleGrid();
  BindGridPathSearch();
  // The party's room is tested before the screen, the music or the units are touched, so a refusal
  // only has to release the path search and the grid and put the field's ground and tile marks
  // back.
  if (!PlaceParty()) {
    FreeGridPathSearch();
    FreeBattleGrid();
    SetCurrentMapChipSet(BattleParams.FieldGround);
    MarkAllTiles();
    plat::Trace("battle-no-room %s", BattleParams.EncounterName);
    return 0;
  }
  HideMouseCursor();
  StopBgm();
  PlaySoundEffect("Z111");
  WhitenFieldPicture();
  // The whitening showed frames of its own: the files below are read in the frame after them.
  plat::NoteLoad();
  CaptureBattleGround();
  {
    // The enemies', the party's and the windows' files come from a few archives, each opened once.
    ArchiveSession archives;
    // The order matters: LoadEnemyGroup allocates the unit array that LoadBattleParty fills, and
    // CopyUnitEquipmentRows needs the equipment codes of both sides.
    LoadEnemyGroup();
    CountActionPatterns();
    LoadBattleParty();
    BattleParams.WindowSlot = LoadSpriteLibrary("btlwin._sp", "btlwin._pa");
    BattleParams.WindowSlot2 = LoadSpriteLibrary("btlwin2._sp", "btlwin2._pa");
    CopyUnitEquipmentRows();
    InitEffects();
  }
  ResetInput();
  if (BattleParams.SpecialBattle == 1) PlaceBossFormation();
  const int32_t d = BattleParams.ApproachDirection & 7;
  // The members start from where LoadBattleParty put them, the leader's cell, and slide to the
  // places PlaceParty found.
  for (int slot = 0; slot < kPartyUnits; ++slot) {
    BattleUnit& u = BattleParams.Units[slot];
    if (!UnitInUse(u)) continue;
    CellPixels(&u);
    u.SlideFromX = u.PixelX;
    u.SlideFromY = u.PixelY;
    // These two hold pixel positions here, despite their names, as PartyDestX and PartyDestY do.
    u.TargetCellX = BattleParams.PartyDestX[slot];
    u.TargetCellY = BattleParams.PartyDestY[slot];
    const int32_t f = PartyFacingTable[d][FormationPosition(slot)];
    SetUnitAnimation(&u, "回避", f);
    u.EntryMode = 1;
    u.Facing = f;
  }
  // By now the party has entry mode 1 and the placed enemies mode 2 from LoadEnemyGroup; the
  // animation ends at once if no unit has one.
  RunEntryAnimation();
  PlayBattleBgm();
  plat::Trace("battle-setup %s kind %d enemies %d", BattleParams.EncounterName, BattleParams.BattleKind,
              BattleParams.EnemyCount);
  return 1;
}

// ---- the unit loaders ----

int32_t FindPartyRoster(const char* id) {
  // An empty id is turned away first, since it would otherwise match a blank roster record.
  if (!id || !id[0]) return -1;
  for (int32_t k = 0; k < kRosterSize; ++k) {
    // Only six characters count, so the digit and letter that follow in a unit's id do not affect
    // the match.
    if (std::strncmp(GameState.records[k].id, id, 6) == 0) return k;
  }
  return -1;
}

void LoadEnemyGroup() {
  char path[48];
  std::snprintf(path, sizeof path, "Chars\\%s.Enc", BattleParams.EncounterName);
  int32_t handle;
  char name[48];
  // A loose file in Chars takes precedence over the member of the same name in the library.
  if (FileExists(path)) {
    handle = OpenForRead(path);
    std::snprintf(name, sizeof name, "%s", path);
  } else {
    char member[24];
    std::snprintf(member, sizeof member, "%s.Enc", BattleParams.EncounterName);
    handle = OpenLibraryMember("objs\\Enemy.Enc", member);
    std::snprintf(name, sizeof name, "objs\\Enemy.Enc:%s", member);
  }
  // Only what the largest group needs is read; the check decides whether the count fits what is there.
  const int32_t start = SeekFile(handle, 0, 1);
  // The start is the current position, not 0, since a member may begin inside the library. The end
  // is that of the whole file, so the difference can be far more than this group and is capped
  // below.
  const int32_t end = SeekFile(handle, 0, 2);
  SeekFile(handle, start, 0);
  // A failed seek or an empty file gives 0 bytes, which leaves the decision to CheckEnemyGroup.
  uint32_t available = start >= 0 && end > start ? static_cast<uint32_t>(end - start) : 0;
  if (available > kGroupImageMax) available = kGroupImageMax;
  static uint8_t image[kGroupImageMax];
  ReadScrambled(image, available, 1, handle);
  CloseFile(handle);
  uint32_t count = 0;
  // The count sizes the allocations and copies below, so it must not be used before this check has
  // passed.
  if (const char* why = CheckEnemyGroup(image, available, &count)) FatalBrokenFile(name, why);

  BattleParams.EnemyCount = static_cast<int32_t>(count);
  BattleParams.EnemyRecords = static_cast<EnemyRecord*>(MemAlloc(count * sizeof(EnemyRecord)));
  std::memcpy(BattleParams.EnemyRecords, image + kEnemyGroupRecordsOffset, count * sizeof(EnemyRecord));
  BattleParams.UnitCount = BattleParams.EnemyCount + kPartyUnits;
  // The spare records lie behind UnitCount, out of reach of loops over the units. With 3 enemies
  // there are 7 units and 9 records, and the transformation uses record 7.
  BattleParams.Units = static_cast<BattleUnit*>(
      MemAlloc(static_cast<uint32_t>(BattleParams.UnitCount + kSpareUnits) * sizeof(BattleUnit)));
  for (int32_t i = 0; i < BattleParams.UnitCount + kSpareUnits; ++i) {
    BattleParams.Units[i].RosterIndex = -1;
    BattleParams.Units[i].CurrentAnimation = -1;
    BattleParams.Units[i].SpriteSlot = -1;
  }

  for (int32_t i = 0; i < BattleParams.EnemyCount; ++i) {
    BattleUnit& u = BattleParams.Units[kPartyUnits + i];
    const EnemyRecord& r = BattleParams.EnemyRecords[i];
    // The id ends at a NUL, a space or the end of the field, whichever comes first.
    size_t len = 0;
    while (len < sizeof r.id && r.id[len] && r.id[len] != ' ') ++len;
    std::memset(u.Id, 0, sizeof u.Id);
    std::memcpy(u.Id, r.id, len);
    if (!UnitInUse(u)) continue;  // a record of no id stays a free slot
    bool shared = false;
    for (int32_t j = 0; j < i; ++j) {
      const BattleUnit& earlier = BattleParams.Units[kPartyUnits + j];
      if (std::strcmp(earlier.Id, u.Id) == 0) {
        // Copies the whole earlier unit, sprite slot included, so each character file is loaded
        // once. Level scaling waits for the second loop; done here, it would be copied along and
        // applied twice.
        u = earlier;
        shared = true;
        break;
      }
    }
    if (!shared) LoadUnitGraphics(&u, true);
    if (u.Sheet.maxHp > kMaxEnemyHp) u.Sheet.maxHp = kMaxEnemyHp;
    u.Sheet.hp = u.Sheet.maxHp;
    u.Sheet.mp = u.Sheet.maxMp;
    // The group record, not the character file, decides what an enemy carries, so this also
    // replaces what a copied unit brought with it.
    CopyId(u.Sheet.equipment[0], sizeof u.Sheet.equipment[0], r.equip1, sizeof r.equip1);
    CopyId(u.Sheet.equipment[1], sizeof u.Sheet.equipment[1], r.equip2, sizeof r.equip2);
    u.RosterIndex = -1;
    LookUpEnemyId(&u);
  }

  // Placement: the free cells of the direction's front (3) and rear (4) marks, in ascending order.
  const uint8_t* marks = EnemyPlacementMap(BattleParams.ApproachDirection);
  int32_t listA[kGridCells], listB[kGridCells];
  bool takenA[kGridCells] = {}, takenB[kGridCells] = {};
  int32_t na = 0, nb = 0;
  for (int32_t c = 0; c < kGridCells; ++c) {
    // Blocked cells never enter the lists, so the draw below needs to test only for cells already
    // taken.
    if (BattleParams.Cells[c] & kCellBlocked) continue;
    if (marks[c] == 3) listA[na++] = c;
    if (marks[c] == 4) listB[nb++] = c;
  }
  for (int32_t i = 0; i < BattleParams.EnemyCount; ++i) {
    BattleUnit& u = BattleParams.Units[kPartyUnits + i];
    const EnemyRecord& r = BattleParams.EnemyRecords[i];
    u.UnitState = kUnitNotPlaced;
    if (!UnitInUse(u)) continue;
    // Placement 0 asks for the rear and falls back to the front only if the rear has no free cell
    // to begin with. Once all rear cells are taken, further enemies of that kind are dropped.
    const bool rear = r.placement == 0 && nb > 0;
    const int32_t* list = rear ? listB : listA;
    bool* taken = rear ? takenB : takenA;
    const int32_t n = rear ? nb : na;
    bool room = false;
    // Without this test the draw below would loop forever on a full list and divide by zero on an
    // empty one.
    for (int32_t k = 0; k < n; ++k) room = room || !taken[k];
    if (!room) {
      // An empty id frees the slot, but UnitCount stays the same, so later loops must test
      // UnitInUse.
      u.Id[0] = 0;
      plat::Trace("battle-drop %d", kPartyUnits + i);
      FreeDroppedGraphics(u);
      continue;
    }
    int32_t k;
    do {
      // Draws again until a free cell comes up, so the number of random values used varies with
      // how full the list is.
      k = GameRand() % n;
    } while (taken[k]);
    taken[k] = true;
    // Cells are numbered row by row, so the remainder is the column and the quotient the row.
    u.CellX = list[k] % kGridColumns;
    u.CellY = list[k] / kGridColumns;
    CellPixels(&u);
    u.SpriteIndex = 0;
    // Flipping bit 1 turns the enemy to face the party: 0 and 2 change places, and so do 1 and 3.
    // In direction 2 the party has 1 and the enemies 3.
    u.Facing = PartyFacingTable[BattleParams.ApproachDirection & 7][0] ^ 2;
    u.Layer = 1;
    u.UnitDrawMode = 10;
    u.ShadowOn = 0;
    SetUnitAnimation(&u, "基本待機", u.Facing);
    u.EntryMode = 2;
    u.UnitState = kUnitActive;
    // The level must come from the group record before the scaling reads it.
    u.Sheet.level = r.level;
    ScaleEnemyStats(&u);
  }
}

// Adds growth for each level above the first, so it must run once per unit. A base of 200 HP with
// growth 15 at level 5 gives 200 + 15 x 4 = 260. Levels below 1 count as 1.
void ScaleEnemyStats(BattleUnit* unit) {
  CharacterRecord& s = unit->Sheet;
  if (s.level < 1) s.level = 1;
  const int32_t n = s.level - 1;
  if (n <= 0) return;
  s.maxHp += s.hpGrowth * n;
  s.hp = s.maxHp;
  s.maxMp += s.mpGrowth * n;
  s.mp = s.maxMp;
  s.str = s.str * 10 + s.strGrowth * n;
  s.dex = s.dex * 10 + s.dexGrowth * n;
  s.intel = s.intel * 10 + s.intGrowth * n;
}

void LoadBattleParty() {
  RecomputeCharacter(0);
  int32_t c0, r0;
  ScreenTopLeftTile(&c0, &r0);
  BattleUnit& leader = BattleParams.Units[0];
  std::memset(leader.Id, 0, sizeof leader.Id);
  std::memcpy(leader.Id, MapState.partySlots[0], 10);
  const int32_t roster = FindPartyRoster(leader.Id);
  if (roster < 0) FatalError("Not Main Party Character.");
  SetPartyUnit(&leader, roster);
  // The leader reuses the graphics the field has already loaded, so no file is read and the sprite
  // slot is the field's own.
  if (BattleParams.LeaderAnimations) {
    std::memcpy(leader.Animations, BattleParams.LeaderAnimations, sizeof leader.Animations);
    std::memcpy(leader.CharTail, BattleParams.LeaderBattleBlock, sizeof leader.CharTail);
    leader.SpriteSlot = BattleParams.LeaderSpriteSlot;
  }
  leader.SpriteIndex = 0;
  // The map tile becomes a grid cell counted from the screen's corner, where the first visible
  // tile is cell 1: tile 20 with the corner at 12 gives 9.
  leader.CellX = BattleParams.PlayerTileX - c0 + 1;
  leader.CellY = BattleParams.PlayerTileY - r0 + 1;
  CellPixels(&leader);
  leader.ShadowOn = LightLevel() != 0 ? 1 : 0;
  leader.UnitState = kUnitActive;

  for (int slot = 1; slot < kPartyUnits; ++slot) {
    BattleUnit& u = BattleParams.Units[slot];
    std::memset(u.Id, 0, sizeof u.Id);
    u.UnitState = kUnitNotPlaced;
    // An unfilled party slot keeps its cleared id and so counts as free everywhere.
    if (!MapState.partySlots[slot][0]) continue;
    std::memcpy(u.Id, MapState.partySlots[slot], 10);
    // Makes LoadUnitGraphics pick the file whose name has B in the eighth place. The roster search
    // and Kind use only the characters before it.
    u.Id[7] = 'B';
    const int32_t r = FindPartyRoster(u.Id);
    if (r < 0) FatalError("Not Main Party Character.");
    SetPartyUnit(&u, r);
    u.ShadowOn = 1;
    LoadUnitGraphics(&u, false);
    // The others start on the leader's cell, from which the entry animation spreads them out.
    u.CellX = leader.CellX;
    u.CellY = leader.CellY;
    CellPixels(&u);
    u.UnitState = kUnitActive;
  }
}

// An unknown or empty code with no matching row leaves the buffer zeroed. The search runs through
// the whole table, so the last match counts.
void LoadEquipmentRow(WeaponRecord* buffer, const char* code) {
  std::memset(buffer, 0, sizeof *buffer);
  for (int32_t i = 0; i < WeaponTable.count; ++i) {
    if (FieldEquals(WeaponTable.rows[i].id, code)) *buffer = WeaponTable.rows[i];
  }
}

void CopyUnitEquipmentRows() {
  for (int32_t i = 0; i < BattleParams.UnitCount; ++i) {
    BattleUnit& u = BattleParams.Units[i];
    if (!UnitInUse(u)) continue;
    for (int k = 0; k < 2; ++k) {
      // One byte longer than the field, because a code that fills the field has no NUL of its own.
      char code[sizeof u.Sheet.equipment[k] + 1];
      CopyId(code, sizeof code, u.Sheet.equipment[k], sizeof u.Sheet.equipment[k]);
      LoadEquipmentRow(&u.EquipRows[k], code);
      SetUseCounter(&u, k, UseCounter(u, k));  // the fresh row takes its copy of the counter
    }
  }
}
