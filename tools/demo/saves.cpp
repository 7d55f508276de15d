#include "tools/demo/saves.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "data/master.h"
#include "data/roster.h"
#include "data/stats.h"
#include "tools/demo/battle.h"
#include "tools/demo/field.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/master_tables.h"
#include "tools/writers/save_slot.h"

namespace {
constexpr int32_t kDemoSaveX = 12, kDemoSaveY = 13;
constexpr uint32_t kDemoSavedMinutes = 25;
}  // namespace

bool WriteDemoSaves(const std::string& programFolder, const writers::ItemMaster& items,
                    const writers::AttackMaster& attacks) {
  // One saved game in slot 1, in zone "01" in the town, with a fixed modification time (1 December 2026,
  // 10:30 UTC).
  writers::SaveSlotContent slot = writers::MinimalSaveSlot("01", static_cast<uint32_t>(items.boxes.size()));
  // The header says what the game inside holds: the leader's name and level, the play time of its clock.
  slot.leaderName = DemoLeaderSheet().shortName;
  slot.level = static_cast<uint32_t>(DemoLeaderSheet().level);
  slot.hours = 0;
  slot.minutes = kDemoSavedMinutes;
  slot.modified = 1796121000;
  // The map state's field map name lies at byte 28, the party's first slot at byte 56.
  std::memcpy(slot.blocks[kBlockMapState].data() + 28, kDemoTown, std::strlen(kDemoTown));
  std::memcpy(slot.blocks[kBlockMapState].data() + 56, "00CYRA1F", 8);
  slot.blocks[kBlockField] = writers::FieldPartPlain(DemoTownFieldPart());
  // The leader's roster record, as a new game makes it (full HP and MP, STR, DEX and INT in tenths): the walkers
  // of the saved town can be fought.
  writers::CharacterSheet leader = DemoLeaderSheet();
  leader.hp = leader.maxHp;
  leader.mp = leader.maxMp;
  leader.str *= 10;
  leader.dex *= 10;
  leader.intel *= 10;
  // He wears nothing: the short sword of the bag is his to put on (in the camp menu's status page or a battle's
  // EQUIP), to sell or to have mended.
  for (std::string& id : leader.equipment) id.clear();
  for (uint32_t& d : leader.durability) d = 0;
  const writers::Bytes plain = writers::CharacterHeaderPlain(leader);
  const std::vector<uint8_t>& header = plain.data();
  std::vector<uint8_t>& state = slot.blocks[kBlockGameState];
  std::memcpy(state.data(), kRoster[0].id, std::strlen(kRoster[0].id));
  std::memcpy(state.data() + kSheetOffset, header.data() + kSheetFileOffset, kSheetSize);
  // The bases the stats are recomputed from, as a new game sets them.
  const struct {
    size_t offset;
    int32_t value;
  } bases[] = {
      {offsetof(CharacterRecord, baseMaxHp), leader.maxHp}, {offsetof(CharacterRecord, baseMaxMp), leader.maxMp},
      {offsetof(CharacterRecord, baseStr), leader.str},     {offsetof(CharacterRecord, baseDex), leader.dex},
      {offsetof(CharacterRecord, baseInt), leader.intel},   {offsetof(CharacterRecord, baseSp), leader.sp},
      {offsetof(CharacterRecord, baseAc), leader.ac},       {offsetof(CharacterRecord, baseMr), leader.mr}};
  for (const auto& b : bases) std::memcpy(state.data() + b.offset, &b.value, sizeof b.value);
  // The leader has learnt every school of magic (their spells are granted below).
  for (size_t school = 0; school < kSchools; ++school) {
    const uint32_t learnt = 1;
    std::memcpy(state.data() + offsetof(CharacterRecord, schools) + school * sizeof learnt, &learnt,
                sizeof learnt);
  }
  // Its play time so far: the clock counts milliseconds, the hours, minutes and seconds follow from them.
  PlayTimeClock played{};
  played.ms = kDemoSavedMinutes * 60 * 1000;
  played.minutes = kDemoSavedMinutes;
  std::memcpy(state.data() + offsetof(GameStateBlock, playTime), &played, sizeof played);
  // The party's purse and a short sword worn to half, to try the town's shop and inn with.
  const uint32_t money = kDemoSavedMoney;
  std::memcpy(state.data() + offsetof(GameStateBlock, partyMoney), &money, sizeof money);
  InventoryEntry sword{};
  std::memcpy(sword.id, kDemoShortSword, std::strlen(kDemoShortSword));
  sword.value = kDemoWornDurability;
  std::memcpy(state.data() + offsetof(GameStateBlock, inventory), &sword, sizeof sword);
  const int32_t entries = 1;
  std::memcpy(state.data() + offsetof(GameStateBlock, inventoryCount), &entries, sizeof entries);
  // What the game derives from the record, it keeps in the record and saves with it: the learnt techniques and
  // the spells of the learnt schools are filled in by the game's own recomputation, on the demo's tables, as
  // every game the player saves holds them (the status page lists what the record holds). The boxes follow the
  // block as the item table gives them (none opened yet), as a game saves its boxes.
  const writers::Bytes itemBytes = writers::ItemMasterPlain(items),
                       attackBytes = writers::AttackMasterPlain(attacks);
  char why[256] = {};
  if (!ParseItemMaster(itemBytes.data().data(), itemBytes.data().size(), why, sizeof why) ||
      !ParseAttackMaster(attackBytes.data().data(), attackBytes.data().size(), why, sizeof why)) {
    return false;
  }
  std::memcpy(&GameState, state.data(), sizeof GameState);
  RecomputeCharacter(0);
  std::memcpy(state.data(), &GameState, sizeof GameState);
  const size_t boxBytes = static_cast<size_t>(TreasureTable.count) * sizeof(TreasureRecord);
  if (state.size() != sizeof GameState + boxBytes) return false;
  if (boxBytes > 0) std::memcpy(state.data() + sizeof GameState, TreasureTable.rows, boxBytes);
  FreeMasterTables();
  // The player stands in the town's lower right, below the pond, facing down (the standing row 2 shows sprite
  // 4): far enough from the corner that the restored view must be put on the player.
  slot.blocks[kBlockPlayer] = writers::PlayerPartPlain({.tileX = kDemoSaveX,
                                                        .tileY = kDemoSaveY,
                                                        .pixelX = kDemoSaveX * 48 + 24,
                                                        .pixelY = kDemoSaveY * 32 + 16,
                                                        .frame = 5,
                                                        .animation = 2});
  // The event part begins with 24 bytes for each of the town's events (none has run).
  std::vector<uint8_t>& events = slot.blocks[kBlockEvents];
  events.insert(events.begin(), 24 * kDemoTownEvents, 0);
  return writers::WriteSaveSlotFile(programFolder, 1, slot);
}
