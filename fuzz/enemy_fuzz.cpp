// Enemy groups on any bytes, as the battle's set-up reads them: loose ("Chars\G.Enc") or as a member of the
// pack "objs\Enemy.Enc" (made by the pack writer, the group first or behind another member). The first byte
// chooses: bit 0 the pack, bit 1 the group's place in it, bits 2..4 the approach direction; the rest is the
// plain group, which the target scrambles as the group writer does. Each record's id is made "E1" or "E2" (by
// its unread byte 10), the two character files the target stores, so that every group the check accepts can
// load. A loaded group must hold the count the check read (the file's, at most 37), put its placed enemies on
// distinct free cells of their direction, and give every sprite slot back when it is freed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "battle/enemygroup.h"
#include "battle/grid.h"
#include "battle/results.h"
#include "battle/setup.h"
#include "battle/state.h"
#include "fuzz/support.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/enemy_pack.h"
#include "tools/writers/library.h"
#include "tools/writers/scrambled.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the enemy group reader %s\n", what);
  std::abort();
}

int FreeSlots() {
  int n = 0;
  for (int s = 0; s < kSpriteSlotsHandedOut; ++s) n += SpriteSlot.count[s] == 0 && !SpriteSlot.taken[s];
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  fuzz::UseProgramFolder();
  // An enemy id the id table lacks shows its notice box (answered with OK, as the game goes on): each input's
  // boxes are its own.
  plat::headless::ForgetUnansweredBoxes();
  if (!ready) {
    writers::CharacterSheet sheet;
    sheet.maxHp = 20;
    const writers::CharacterGraphics g{writers::WalkingBank(8, 8), writers::WalkingAnimations(), {}};
    fuzz::PutArchive(1,
                     {{"e1._ch", writers::CharacterFile(sheet, g)}, {"e2._ch", writers::CharacterFile(sheet, g)}});
    ResetSpriteSlots();
    ready = true;
  }
  if (size < 1 || size > (64u << 10)) return 0;
  std::vector<uint8_t> plain(data + 1, data + size);
  for (size_t at = kEnemyGroupRecordsOffset; at + sizeof(EnemyRecord) <= plain.size(); at += sizeof(EnemyRecord)) {
    std::memset(plain.data() + at, ' ', 10);
    plain[at] = 'E';
    plain[at + 1] = plain[at + 10] & 1 ? '2' : '1';
  }
  const bool pack = data[0] & 1;
  const std::vector<uint8_t> stored = writers::Scramble(plain);
  if (pack) {
    std::vector<writers::LibraryMember> members = {{"OTHER.Enc", writers::Scramble({1, 2, 3})}, {"G.Enc", stored}};
    if (data[0] & 2) std::swap(members[0], members[1]);
    const std::vector<uint8_t> file = writers::BuildLibrary(members);
    fuzz::PutFile("objs/Enemy.Enc", file.data(), file.size());
    std::remove("Chars/G.Enc");
  } else {
    fuzz::PutFile("Chars/G.Enc", stored.data(), stored.size());
  }
  // What the reader sees: the member runs on to the end of the pack.
  std::vector<uint8_t> seen = plain;
  if (pack && (data[0] & 2)) seen.insert(seen.end(), {1, 2, 3});  // the other member follows
  const uint32_t window =
      static_cast<uint32_t>(std::min<size_t>(seen.size(), 14 + kMaxEnemies * sizeof(EnemyRecord)));
  uint32_t count = 0;
  if (CheckEnemyGroup(seen.data(), window, &count)) return 0;
  // A record that runs into the pack's next member names whatever those bytes say: its missing character file
  // is the game's own retry screen, not a finding (the ids above are made only for whole records).
  if (kEnemyGroupRecordsOffset + count * sizeof(EnemyRecord) > plain.size()) return 0;

  BattleParams = BattleParamsBlock{};
  BattleParams.ApproachDirection = (data[0] >> 2) & 7;
  BattleParams.WindowSlot = BattleParams.WindowSlot2 = -1;
  std::snprintf(BattleParams.EncounterName, sizeof BattleParams.EncounterName, "G");
  static uint16_t cells[kGridCells];
  for (int c = 0; c < kGridCells; ++c) {
    const int x = c % kGridColumns, y = c / kGridColumns;
    cells[c] = x >= 1 && x <= 13 && y >= 2 && y <= 15 ? 0 : kCellBlocked;
  }
  BattleParams.Cells = cells;
  const int before = FreeSlots();
  LoadEnemyGroup();
  if (BattleParams.EnemyCount != static_cast<int32_t>(count)) Finding("kept a count that is not the file's");
  const uint8_t* marks = EnemyPlacementMap(BattleParams.ApproachDirection);
  bool taken[kGridCells] = {};
  for (int32_t i = 0; i < BattleParams.EnemyCount; ++i) {
    const BattleUnit& u = BattleParams.Units[kPartyUnits + i];
    if (!UnitInUse(u)) continue;
    if (u.UnitState != kUnitActive) Finding("kept an enemy it did not place");
    const int c = u.CellY * kGridColumns + u.CellX;
    if (u.CellX < 0 || u.CellX >= kGridColumns || u.CellY < 0 || u.CellY >= kGridRows || cells[c] || taken[c] ||
        (marks[c] != 3 && marks[c] != 4))
      Finding("placed an enemy off its free cells");
    taken[c] = true;
    if (u.SpriteSlot < 0 || SpriteSlot.count[u.SpriteSlot] == 0) Finding("placed an enemy without graphics");
  }
  FreeBattleUnits();
  if (FreeSlots() != before) Finding("kept sprite slots past the battle");
  BattleParams.Cells = nullptr;
  plat::headless::ClearTrace();
  return 0;
}
