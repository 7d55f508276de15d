// A battle's end: the victory's rewards and level-ups, the defeat and the escape, their result screens, and the
// teardown.
#include "battle/results.h"

#include <cstdio>
#include <cstring>

#include "base/memory.h"
#include "base/rand.h"
#include "battle/commands.h"
#include "battle/effects.h"
#include "battle/enemygroup.h"
#include "battle/grid.h"
#include "battle/log.h"
#include "battle/loop.h"
#include "battle/skills.h"
#include "battle/state.h"
#include "battle/units.h"
#include "battle/view.h"
#include "data/inventory.h"
#include "data/stats.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/fieldmap.h"
#include "gfx/input.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "ui/window.h"

// Carries a decided battle through its result screen and hands the party back to the field. During
// the battle each unit works on its own Sheet, and this code writes it to the roster record
// through CopySheetToRecord, so a Sheet that is not copied leaves its record as it was. Both
// endings create the log, fill it, run the same result loop over it and free it; the victory
// settles its rewards before the loop and copies the party again after it. The teardown has to
// come after all this, because the settling still reads the units.
int32_t LevelUpLines[kPartyUnits] = {-1, -1, -1, -1};

namespace {

CharacterRecord& RecordOf(const BattleUnit& u) { return GameState.records[u.RosterIndex]; }

// Guards RecordOf, which indexes the roster without a check of its own, so call this before any
// RecordOf or CopySheetToRecord on a slot.
bool PartyMember(int slot) {
  const BattleUnit& u = BattleParams.Units[slot];
  return UnitInUse(u) && u.RosterIndex >= 0 && u.RosterIndex < kRosterSize;
}

// Sheet and record share one layout, so the same offset serves both sides; the bytes outside
// kSheetOffset and kSheetSize keep the record's own values.
void CopySheetToRecord(const BattleUnit& u) {
  std::memcpy(reinterpret_cast<uint8_t*>(&RecordOf(u)) + kSheetOffset,
              reinterpret_cast<const uint8_t*>(&u.Sheet) + kSheetOffset, kSheetSize);
}

// The short name of a sheet, bounded by its field.
void ShortName(const CharacterRecord& sheet, char (&out)[sizeof sheet.shortName + 1]) {
  // The field may be full with no terminator, hence the extra byte in the output and the explicit
  // 0.
  std::memcpy(out, sheet.shortName, sizeof sheet.shortName);
  out[sizeof sheet.shortName] = 0;
}

// The gauges above 100 end at 0, and transformations end, as any result begins.
void EndPartyStates() {
  for (int slot = 0; slot < kPartyUnits; ++slot) {
    BattleUnit& u = BattleParams.Units[slot];
    if (!UnitInUse(u)) continue;
    // A gauge of exactly 100 passes here; the victory clears it later with its own test for 100 or
    // more, while an escape lets it stand.
    if (u.Sheet.gauge > 100) u.Sheet.gauge = 0;
    if (u.Transformed) EndTransformation(&u);
  }
}

// The result screen: the units, the effects, the panel and the log, until the last line is dismissed.
void RunResultLoop(bool levelMarks) {
  // A log line can stay up for many frames, so each slot remembers that its mark and sound have
  // already been started.
  bool marked[kPartyUnits] = {};
  for (;;) {
    PollInput();
    DrawAllUnits(1);
    UpdateEffects();
    // Stays 0 when the frame cannot be locked, so the loop tries again; only a negative value from
    // ShowBattleLog ends it.
    int32_t shown = 0;
    if (LockFrame()) {
      DrawGroundFromPicture(false);
      FlushBattleDrawQueue();
      DrawBattlePanel();
      shown = ShowBattleLog();
      for (int s = 0; levelMarks && shown >= 0 && s < kPartyUnits; ++s) {
        if (LevelUpLines[s] == shown && !marked[s]) {
          marked[s] = true;
          PlaySoundEffect("Z103");
          ShowLevelUpMark(s);
        }
      }
      UnlockFrame();
      UpdatePrimary();
    }
    if (shown < 0) return;
    WaitBattleFrame();
  }
}

void ShowResultView() {
  // ViewTop counts rows and scrollY counts pixels, so the two must be set together: 3 rows are 3 *
  // kTileHeight pixels.
  BattleParams.ViewTop = 3;
  BattleGround.scrollY = 3 * kTileHeight;
}

}  // namespace

// ---- the victory ----

void SettleVictory() {
  BattleParams.BattleState = kBattleActing;
  CreateBattleLog();
  EndPartyStates();
  StopBgm();
  PlaySoundEffect("Z106");
  HideMouseCursor();

  int32_t exp = 0, eld = 0;
  for (int32_t i = 0; i < BattleParams.EnemyCount; ++i) {
    // Enemy i has its record at index i but its unit at kPartyUnits + i. An enemy in any state
    // other than knocked out pays nothing, and the drop loop applies the same test.
    if (BattleParams.Units[kPartyUnits + i].UnitState != kUnitKnockedOut) continue;
    exp += BattleParams.EnemyRecords[i].exp;
    eld += BattleParams.EnemyRecords[i].eld;
  }
  if (eld > 0) AddMoney(static_cast<uint32_t>(eld));
  char line[160];
  std::snprintf(line, sizeof line, "%d EXP 獲得", exp);
  AppendBattleLog(line);
  std::snprintf(line, sizeof line, "%d ELD 獲得", eld);
  AppendBattleLog(line);

  for (int32_t i = 0; i < BattleParams.EnemyCount; ++i) {
    if (BattleParams.Units[kPartyUnits + i].UnitState != kUnitKnockedOut) continue;
    const EnemyRecord& r = BattleParams.EnemyRecords[i];
    const char* drops[2] = {r.drop1, r.drop2};
    const int32_t chances[2] = {r.drop1Chance, r.drop2Chance};
    for (int k = 0; k < 2; ++k) {
      char id[sizeof r.drop1 + 1] = {};
      std::memcpy(id, drops[k], sizeof r.drop1);
      if (!id[0]) continue;
      // A chance of 0 means certain. The roll runs from 0 to 99, so a chance of 25 succeeds on 0
      // to 24, and 100 on every roll.
      const int32_t chance = chances[k] == 0 ? 100 : chances[k];
      const int32_t roll = GameRand() % 100;  // drawn whether or not the item has a name
      if (roll >= chance) continue;
      const std::string_view name = FindItemName(id);
      // A null name or one that starts with '(' gives neither item nor log line; the roll has been
      // used up by then.
      if (!name.data() || (!name.empty() && name[0] == '(')) continue;
      AddOneItem(id);
      std::snprintf(line, sizeof line, "-%.*s- 獲得", static_cast<int>(name.size()), name.data());
      AppendBattleLog(line);
    }
  }

  for (int slot = 0; slot < kPartyUnits; ++slot) {
    LevelUpLines[slot] = -1;
    if (!PartyMember(slot)) continue;
    BattleUnit& u = BattleParams.Units[slot];
    // Fallen or inactive members get no EXP. The others each get the full sum, not a share:
    // enemies worth 30 and 50 give 80 to every one of them.
    if (u.Sheet.hp <= 0 || u.UnitState != kUnitActive) continue;
    SetUnitAnimation(&u, "勝利ポーズ", 2);
    SetAnimationMode(&u, kPlayOnce);
    RecomputeCharacter(1);
    LearnedSnapshot snapshot;
    // Must come before the new EXP reaches the record, because AnnounceNewlyLearned reports
    // whatever the record holds later that this snapshot lacks.
    SnapshotLearnedIds(u.RosterIndex, &snapshot);
    u.Sheet.exp = AddExpCapped(u.Sheet.exp, exp);
    if (u.Sheet.gauge >= 100) u.Sheet.gauge = 0;
    CopySheetToRecord(u);
    RecomputeCharacter(1);
    // The Sheet still has the level from before the recompute, so a difference means a level-up. A
    // rise of several levels makes one line, with the final level.
    if (RecordOf(u).level != u.Sheet.level) {
      char name[sizeof u.Sheet.shortName + 1];
      ShortName(u.Sheet, name);
      std::snprintf(line, sizeof line, "[%s] レベルアップ - レベル%d", name, RecordOf(u).level);
      // The returned line number is what RunResultLoop compares with the line on show to time the
      // mark.
      LevelUpLines[slot] = AppendBattleLog(line);
    }
    AnnounceNewlyLearned(u.RosterIndex, &u, &snapshot);
    RecomputeCharacter(0);
  }
}

void ReturnFromVictory() {
  FreeBattleLog();
  StopBgm();
  for (int slot = 0; slot < kPartyUnits; ++slot) {
    if (!PartyMember(slot)) continue;
    BattleUnit& u = BattleParams.Units[slot];
    // Fallen members, whom SettleVictory passed over, return to the field with 1 HP.
    if (u.Sheet.hp == 0) u.Sheet.hp = 1;
    if (u.Sheet.gauge >= 100) u.Sheet.gauge = 0;
    CopySheetToRecord(u);
  }
  // Has to follow the copies, since they have just put the Sheets over the records once more.
  RecomputeCharacter(0);
  // What the field gets back: the money, each member's EXP and level, and everything the party holds.
  plat::Trace("victory money %u", PartyMoney);
  for (int slot = 0; slot < kPartyUnits; ++slot) {
    if (!PartyMember(slot)) continue;
    const CharacterRecord& r = RecordOf(BattleParams.Units[slot]);
    plat::Trace("victory member %d exp %d level %d", slot, r.exp, r.level);
  }
  for (const InventoryEntry& e : GameState.inventory) {
    if (e.id[0]) plat::Trace("victory holds %.*s %d", static_cast<int>(sizeof e.id), e.id, e.value);
  }
}

void BattleVictory() {
  SettleVictory();
  ShowResultView();
  RunResultLoop(true);
  ReturnFromVictory();
}

// ---- the defeat and the escape ----

void BattleDefeatOrEscape() {
  CreateBattleLog();
  AppendBattleLog(BattleParams.BattleState == kBattleWipedOut ? "全滅しました。" : "逃走しました。");
  EndPartyStates();
  ShowResultView();
  ChangeBgm(kBgmSilence, 1000, 0);
  RunResultLoop(false);
  SettleDefeatOrEscape();
}

void SettleDefeatOrEscape() {
  FreeBattleLog();
  // BattleState is read again here after the result loop, so it must not change in between. After
  // a wipe-out no Sheet is copied and the records stay as they are.
  if (BattleParams.BattleState != kBattleWipedOut) {
    for (int slot = 0; slot < kPartyUnits; ++slot) {
      if (!PartyMember(slot)) continue;
      BattleUnit& u = BattleParams.Units[slot];
      if (u.Sheet.hp == 0) u.Sheet.hp = 1;
      CopySheetToRecord(u);
    }
  }
  StopBgm();
}

// ---- what was learned ----

void SnapshotLearnedIds(int32_t rosterIndex, LearnedSnapshot* snapshot) {
  const CharacterRecord& r = GameState.records[rosterIndex];
  // The three lists lie one after another in the snapshot: techniques, magic, skills.
  std::memcpy(snapshot->ids[0], r.techniques, sizeof r.techniques);
  std::memcpy(snapshot->ids[kTechniqueSlots], r.magic, sizeof r.magic);
  std::memcpy(snapshot->ids[kTechniqueSlots + kMagicSlots], r.skills, sizeof r.skills);
}

bool WasLearnedBefore(const LearnedSnapshot* snapshot, const char* id) {
  // Searches all three lists, so an id that was already in any of them is not announced again.
  for (const char(&old)[kCodeSize] : snapshot->ids) {
    if (FieldEquals(old, id)) return true;
  }
  return false;
}

void AnnounceNewlyLearned(int32_t rosterIndex, const BattleUnit* unit, const LearnedSnapshot* snapshot) {
  const CharacterRecord& r = GameState.records[rosterIndex];
  char who[sizeof unit->Sheet.shortName + 1];
  ShortName(unit->Sheet, who);
  auto announce = [&](const char(&field)[kCodeSize], std::string_view (*find)(const char*)) {
    char id[kCodeSize + 1] = {};
    std::memcpy(id, field, kCodeSize);
    if (!id[0] || WasLearnedBefore(snapshot, id)) return;
    const std::string_view name = find(id);
    char line[200];
    // A name that was not found is an empty view, which prints as empty brackets.
    std::snprintf(line, sizeof line, "%sは、「%.*s」を習得した！", who, static_cast<int>(name.size()),
                  name.data() ? name.data() : "");
    AppendBattleLog(line);
  };
  for (const auto& id : r.techniques) announce(id, FindAttackName);
  for (const auto& id : r.magic) announce(id, FindMagicName);
  for (const auto& id : r.skills) announce(id, FindTechniqueName);
}

// ---- teardown ----

void FreeBattleUnits() {
  FreeSpriteSlot(BattleParams.WindowSlot2);
  FreeSpriteSlot(BattleParams.WindowSlot);
  const bool shadows = FieldMap.header.shadowStyle != 0;
  // Each distinct slot once (enemies of one id share theirs); slot 0's graphics are the field player's.
  for (int32_t i = 1; BattleParams.Units && i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    if (!UnitInUse(u) || u.SpriteSlot < 0) continue;
    bool seen = false;
    // With units 4, 5 and 6 on one sprite slot, unit 4 frees it and the other two find unit 4 in
    // this scan and skip it.
    for (int32_t j = 1; j < i && !seen; ++j) {
      const BattleUnit& e = BattleParams.Units[j];
      seen = UnitInUse(e) && e.SpriteSlot == u.SpriteSlot;
    }
    if (seen) continue;
    FreeSpriteSlot(u.SpriteSlot);
    if (shadows) FreeShadowBank(u.SpriteSlot);
  }
  // The spare sits at index UnitCount, one past the counted units, so it must be freed before the
  // array and the count go.
  if (BattleParams.SpareLoaded == 1 && BattleParams.Units) {
    const BattleUnit& spare = BattleParams.Units[BattleParams.UnitCount];
    FreeSpriteSlot(spare.SpriteSlot);
    FreeShadowBank(spare.SpriteSlot);
  }
  MemFree(BattleParams.Units, 0);
  MemFree(BattleParams.EnemyRecords, 0);
  // With null pointers and zero counts, later loops over the units find nothing to touch.
  BattleParams.Units = nullptr;
  BattleParams.EnemyRecords = nullptr;
  BattleParams.EnemyCount = BattleParams.UnitCount = 0;
  ClearDrawQueue();
}

void EndBattle() {
  ShutdownEffects();
  FreeBattleUnits();
  FreeGridPathSearch();
  FreeBattleGrid();
  // The field's chip set goes back in before MarkAllTiles marks the tiles.
  SetCurrentMapChipSet(BattleParams.FieldGround);
  ResetInput();
  MarkAllTiles();
}
