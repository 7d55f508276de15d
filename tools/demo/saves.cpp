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
  // The game state as the game would save it: the tables its rules read, then the twelve records as a new game
  // makes them from the demo's character files (every saved game holds the whole cast, in the party or not) and
  // the new game's formation.
  const writers::Bytes itemBytes = writers::ItemMasterPlain(items),
                       attackBytes = writers::AttackMasterPlain(attacks);
  char why[256] = {};
  if (!ParseItemMaster(itemBytes.data().data(), itemBytes.data().size(), why, sizeof why) ||
      !ParseAttackMaster(attackBytes.data().data(), attackBytes.data().size(), why, sizeof why)) {
    return false;
  }
  std::memset(&GameState, 0, sizeof GameState);
  for (size_t k = 0; k < kRosterSize; ++k) {
    CharacterRecord& r = GameState.records[k];
    std::memcpy(r.id, kRoster[k].id, std::strlen(kRoster[k].id) + 1);
    const std::vector<uint8_t> file = writers::CharacterFile(DemoRosterSheet(k));
    if (!CopyCharacterSheet(file.data(), file.size(), &r)) return false;
    PrepareNewCharacter(&r);
  }
  std::memcpy(GameState.formationSlots, kNewGameFormation, sizeof GameState.formationSlots);
  // The leader (full HP and MP: the walkers of the saved town can be fought) wears nothing: the short sword of
  // the bag is his to put on on the status page, to sell or to have mended. He has learnt every school of magic.
  CharacterRecord& leader = GameState.records[0];
  std::memset(leader.equipment, 0, sizeof leader.equipment);
  std::memset(leader.durability, 0, sizeof leader.durability);
  for (uint32_t& school : leader.schools) school = 1;
  // Its play time so far: the clock counts milliseconds, the hours, minutes and seconds follow from them.
  GameState.playTime.ms = kDemoSavedMinutes * 60 * 1000;
  GameState.playTime.minutes = kDemoSavedMinutes;
  // The party's purse and a short sword worn to half, to try the town's shop and inn with.
  GameState.partyMoney = kDemoSavedMoney;
  std::memcpy(GameState.inventory[0].id, kDemoShortSword, std::strlen(kDemoShortSword));
  GameState.inventory[0].value = kDemoWornDurability;
  GameState.inventoryCount = 1;
  // What the game derives from a record it keeps in the record and saves with it: the game's own recomputation
  // fills in the learnt techniques and the spells of the learnt schools, as every game the player saves holds
  // them (the status page lists what the record holds). The boxes follow the block as the item table gives them
  // (none opened yet), as a game saves its boxes.
  RecomputeCharacter(0);
  std::vector<uint8_t>& state = slot.blocks[kBlockGameState];
  const size_t boxBytes = static_cast<size_t>(TreasureTable.count) * sizeof(TreasureRecord);
  if (state.size() != sizeof GameState + boxBytes) return false;
  std::memcpy(state.data(), &GameState, sizeof GameState);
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
