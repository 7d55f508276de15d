// Recomputing the whole party (after every battle and equipment change) over tables of the game's size,
// against the reference of copying the game state block once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "data/master.h"
#include "data/roster.h"
#include "data/stats.h"
#include "tools/writers/master_tables.h"

namespace {

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count, so the static flag makes the second and later calls return at once, with the tables and
// records left as the first call filled them.
void Install() {
  static bool done = false;
  if (done) return;
  done = true;
  writers::ItemMaster items;
  writers::AttackMaster attacks;
  for (int i = 0; i < 120; ++i) {
    items.weapons.push_back(writers::WeaponRow{.id = "0W" + std::to_string(i),
                                               .attributes = {"STR+", "SPC" + std::to_string(i % 40), "MF"},
                                               .amounts = {2, 0, 0}});
  }
  for (int i = 0; i < 150; ++i) {
    items.armour.push_back(writers::ItemRow{.id = "A" + std::to_string(i),
                                            .attributes = {"AC+", "A_SK" + std::to_string(i % 9), "ML"},
                                            .amounts = {3, 0, 0}});
  }
  for (int i = 0; i < 100; ++i) items.usable.push_back(writers::ItemRow{.id = "I" + std::to_string(i)});
  for (int i = 0; i < 200; ++i) {
    // The number runs on through the change of letter: i = 119 gives "S119" and i = 120 gives
    // "E120", so there is no "E0".
    attacks.attacks.push_back(
        writers::AttackRow{.code = (i < 120 ? "S" : "E") + std::to_string(i), .family = uint8_t(i % 8)});
  }
  for (int i = 0; i < 49; ++i)
    attacks.magic.push_back(writers::MagicRow{.code = "MF_" + std::to_string(i), .school = uint8_t(i % 6)});
  writers::Bytes a = writers::ItemMasterPlain(items), b = writers::AttackMasterPlain(attacks);
  char why[128];
  ParseItemMaster(a.data().data(), a.size(), why, sizeof why);
  ParseAttackMaster(b.data().data(), b.size(), why, sizeof why);
  for (int k = 0; k < kRosterSize; ++k) {
    CharacterRecord& r = GameState.records[k];
    std::strcpy(r.id, kRoster[k].id);
    r.level = 40;
    r.baseStr = r.baseDex = r.baseInt = 300;
    // The ids must name rows built above. For k = 0 they are "0W100" (carrying "SPC20"), "A140"
    // ("A_SK5") and "A130" ("A_SK4"). Armour ends at "A149", so k has to stay below 10; a larger
    // roster needs more armour rows or other offsets.
    std::strcpy(r.equipment[0], ("0W" + std::to_string(100 + k)).c_str());
    std::strcpy(r.equipment[2], ("A" + std::to_string(140 + k)).c_str());
    std::strcpy(r.equipment[3], ("A" + std::to_string(130 + k)).c_str());
    r.schools[0] = r.schools[3] = 1;
  }
}

void BM_RecomputeCharacter(benchmark::State& state) {
  // Called ahead of the loop, so that building and parsing the tables stays out of the measured
  // time.
  Install();
  for (auto _ : state) {
    RecomputeCharacter(1);
    benchmark::DoNotOptimize(GameState.records[0].str);
  }
}
BENCHMARK(BM_RecomputeCharacter);

void BM_ReferenceCopyBlock(benchmark::State& state) {
  static GameStateBlock copy;
  for (auto _ : state) {
    GameStateBlock* to = &copy;
    // Letting the pointer escape makes the compiler treat the copy as visible elsewhere; together
    // with ClobberMemory below, this keeps it from dropping the memcpy or doing it just once for
    // all iterations.
    benchmark::DoNotOptimize(to);
    std::memcpy(to, &GameState, sizeof copy);
    benchmark::DoNotOptimize(to->records[0].str);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReferenceCopyBlock);

}  // namespace
