/*
 * Builds, changes, saves and loads the one global GameState block. A new game clears it, then
 * gives each record its id, unscrambles its sheet from an archive entry and derives the remaining
 * values, in that order. Later calls change money, play time and the learned lists in place.
 * Saving writes the block and then the treasure rows; loading reads both into temporary memory and
 * replaces the live data only when both arrive, then restarts the clock and limits the values used
 * as indexes.
 */
#include "data/roster.h"

#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/errors.h"
#include "base/memory.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "platform/system.h"

GameStateBlock GameState;

const RosterEntry kRoster[kRosterSize] = {
    {"00CYRA", "00CYRANO"}, {"00KANA", "00KANA"},  {"00SILV", "00SILVER"}, {"00ESME", "00ESMER"},
    {"00MEDI", "00MEDIT"},  {"00CHRI", "00CHRIS"}, {"00ISAB", "00ISABE"},  {"00RHID", "00RHIDEL"},
    {"00SHAR", "00SHARN"},  {"00BORS", "00BORS"},  {"00LOUI", "00LOUIS"},  {"00CLAU", "00CLAUS"},
};

bool CopyCharacterSheet(const uint8_t* file, size_t size, CharacterRecord* destination) {
  // The sheet ends at 16 + 384 = 400, exactly the size required here, so the copy cannot read past
  // the file's bytes.
  if (!file || size < kCharacterHeaderSize) return false;
  UnscrambleCopy(reinterpret_cast<uint8_t*>(destination) + kSheetOffset, file + kSheetFileOffset, kSheetSize);
  return true;
}

void ReadCharacterSheet(const char* name, CharacterRecord* destination) {
  // Character files are stored under lower-case names, as every reader of archive 1 asks for them.
  char entry[32];
  // "00CYRANO" becomes "00cyrano._ch" after the loop below.
  std::snprintf(entry, sizeof entry, "%s._ch", name);
  for (char* p = entry; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
  ArchiveFile archive;
  LoadArchiveEntry(&archive, entry, 1);
  if (!CopyCharacterSheet(FileBuffer, LoadedEntrySize, destination)) {
    char text[128];
    std::snprintf(text, sizeof text, "ファイル[%s]が壊れています。", entry);
    FatalError(text);
  }
}

void PrepareNewCharacter(CharacterRecord* r) {
  // The level indexes the EXP table: a character file's is taken into 1..99 like a saved game's.
  if (r->level < 1) r->level = 1;
  if (r->level > kMaxLevel) r->level = kMaxLevel;
  // Current and base values both start from the sheet's maxima, replacing any hp and mp the sheet
  // carried.
  r->hp = r->baseMaxHp = r->maxHp;
  r->mp = r->baseMaxMp = r->maxMp;
  // Scaling comes before the bases are copied, so both are in tenths: a sheet's 12 becomes 120.
  // Call this once per sheet, as a second call would multiply again.
  r->str *= 10;
  r->dex *= 10;
  r->intel *= 10;
  r->baseStr = r->str;
  r->baseDex = r->dex;
  r->baseInt = r->intel;
  r->baseSp = r->sp;
  r->baseAc = r->ac;
  r->baseMr = r->mr;
  for (int j = 0; j < kEquipSlots; ++j) {
    // Armour, empty slots and codes not found keep 0; only an item found in the weapon class takes
    // its row's durability.
    r->durability[j] = 0;
    int32_t itemClass = -1, row = -1;
    if (r->equipment[j][0] && FindItemRecord(r->equipment[j], &itemClass, &row) && itemClass == kItemWeapon) {
      r->durability[j] = static_cast<uint32_t>(WeaponTable.rows[row].fullDurability);
    }
  }
}

void NewGameRoster() {
  std::memset(&GameState, 0, sizeof GameState);
  for (int k = 0; k < kRosterSize; ++k) {
    CharacterRecord* r = &GameState.records[k];
    // Six characters and the NUL fit in the 8-byte id, which the sheet copy leaves alone because
    // it starts at byte 8.
    std::memcpy(r->id, kRoster[k].id, std::strlen(kRoster[k].id) + 1);
    ReadCharacterSheet(kRoster[k].sheet, r);
    PrepareNewCharacter(r);
  }
  std::memcpy(GameState.formationSlots, kNewGameFormation, sizeof GameState.formationSlots);
  GameState.playTime.mark = GameState.playTime.base = plat::Millis();
  GameState.playTime.ms = 0;
  // The flag banks belong to MapState, so clearing GameState did not reach them.
  std::memset(MapState.flagBankC, 0, sizeof MapState.flagBankC);
  std::memset(MapState.flagBankA, 0, sizeof MapState.flagBankA);
  plat::Trace("roster new game");
}

int32_t FindRosterIndex(const char* id) {
  if (!id) return 0;
  for (int32_t k = 0; k < kRosterSize; ++k) {
    // Six characters are compared, so "00CYRANO" finds "00CYRA". A result of 0 means either the
    // first record or no match.
    if (std::strncmp(GameState.records[k].id, id, 6) == 0) return k;
  }
  return 0;
}

void AddMoney(uint32_t n) {
  uint64_t money = uint64_t{GameState.partyMoney} + n;  // in 64 bits, so that a large n cannot wrap below the cap
  GameState.partyMoney = money >= kMaxMoney ? kMaxMoney : static_cast<uint32_t>(money);
}

bool SpendMoney(uint32_t n) {
  // Tested first because the unsigned subtraction would wrap; a refused payment takes nothing.
  if (GameState.partyMoney < n) return false;
  GameState.partyMoney -= n;
  return true;
}

void UpdatePlayTime() {
  PlayTimeClock& clock = GameState.playTime;
  uint32_t now = plat::Millis();
  clock.ms += now - clock.base;  // unsigned: right across a wrap of the millisecond clock
  clock.base = now;
  // The clock fields are derived afresh from the total: 3,725,000 ms is 3725 s, giving 1 hour, 2
  // minutes, 5 seconds.
  uint32_t s = clock.ms / 1000;
  clock.hours = s / 3600;
  clock.minutes = (s / 60) % 60;
  clock.seconds = s % 60;
}

int32_t AddExpCapped(int32_t exp, int32_t gain) {
  // Added in 64 bits so the sum cannot overflow before the cap is applied.
  int64_t sum = int64_t{exp} + gain;
  return sum > kExpCap ? kExpCap : static_cast<int32_t>(sum);
}

namespace {

// Copies a code into the first free slot unless a slot already holds it; the code is cut to what a slot
// holds (limit characters and the NUL), and compared in that form. The slot filled, or null.
char* GrantCode(char (*slots)[kCodeSize], int count, const char* code, size_t limit) {
  if (!code || !code[0]) return nullptr;
  char cut[kCodeSize] = {};
  std::strncpy(cut, code, limit);
  // All slots are searched before a free one is filled, since a copy of the code may lie beyond a
  // gap.
  for (int i = 0; i < count; ++i) {
    if (FieldEquals(slots[i], limit + 1, cut)) return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    if (slots[i][0] == 0) {
      // For skills limit is 8, so bytes 0 to 8 are written and byte 9 is left for the flag.
      std::memcpy(slots[i], cut, limit + 1);
      return slots[i];
    }
  }
  return nullptr;
}

bool ValidRecord(int32_t c) { return c >= 0 && c < kRosterSize; }

}  // namespace

void GrantTechnique(int32_t c, const char* code) {
  if (ValidRecord(c)) GrantCode(GameState.records[c].techniques, kTechniqueSlots, code, kCodeSize - 1);
}

bool GrantMagic(int32_t c, const char* code) {
  // False covers a code already known as well as a full list.
  return ValidRecord(c) && GrantCode(GameState.records[c].magic, kMagicSlots, code, kCodeSize - 1);
}

void GrantSkill(int32_t c, const char* code, uint8_t flag) {
  if (!ValidRecord(c)) return;
  char* slot = GrantCode(GameState.records[c].skills, kSkillSlots, code, kSkillFlagByte - 1);
  // Only a newly filled slot gets the flag; a skill already known keeps its old one.
  if (slot) slot[kSkillFlagByte] = static_cast<char>(flag);
}

bool SaveGameState(int32_t file) {
  bool ok = WriteScrambled(&GameState, sizeof GameState, 1, file);
  if (TreasureTable.count > 0) {
    // The write stands before ok, so the rows are still attempted after a failed block write, and
    // that failure is kept.
    ok = WriteScrambled(TreasureTable.rows, sizeof(TreasureRecord), static_cast<uint32_t>(TreasureTable.count),
                        file) &&
         ok;
  }
  return ok;
}

void SanitiseGameState(GameStateBlock* block) {
  if (block->inventoryCount < 0) block->inventoryCount = 0;
  if (block->inventoryCount > kInventorySize) block->inventoryCount = kInventorySize;
  // The count must be limited first, because this loop uses it as its starting index.
  for (int i = block->inventoryCount; i < kInventorySize; ++i) block->inventory[i].id[0] = 0;
  for (int i = 0; i < 4; ++i) {
    if (block->formationSlots[i] < 0 || block->formationSlots[i] > kMaxFormationSlot) {
      block->formationSlots[i] = kNewGameFormation[i];
    }
  }
  for (CharacterRecord& r : block->records) {
    if (r.level < 1) r.level = 1;
    if (r.level > kMaxLevel) r.level = kMaxLevel;
  }
}

bool LoadGameState(int32_t file) {
  // Staged, so that a save that does not hold the block whole leaves the game as it was.
  GameStateBlock* staged = static_cast<GameStateBlock*>(MemAlloc(sizeof(GameStateBlock)));
  // The size comes from the table in memory, so TreasureTable must be filled before a save is
  // loaded.
  uint32_t treasureBytes = static_cast<uint32_t>(TreasureTable.count) * sizeof(TreasureRecord);
  uint8_t* treasure = static_cast<uint8_t*>(MemAlloc(treasureBytes));
  bool ok = ReadScrambled(staged, sizeof(GameStateBlock), 1, file) &&
            (treasureBytes == 0 || ReadScrambled(treasure, treasureBytes, 1, file));
  if (ok) {
    std::memcpy(&GameState, staged, sizeof(GameStateBlock));
    if (treasureBytes) std::memcpy(TreasureTable.rows, treasure, treasureBytes);
    // The saved marks came from an earlier clock reading; without this the next UpdatePlayTime
    // would add a false span. The total in ms is kept.
    GameState.playTime.mark = GameState.playTime.base = plat::Millis();
    SanitiseGameState(&GameState);
  }
  MemFree(treasure, treasureBytes);
  MemFree(staged, sizeof(GameStateBlock));
  return ok;
}
