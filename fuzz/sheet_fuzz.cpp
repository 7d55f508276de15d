// The roster's character-sheet reader on any bytes, as a new game reads the twelve character files of data
// archive 1. The input is the file with its 400-byte header plain; the target scrambles the header as the
// character writer does and stores the file under every roster sheet's name ("00cyrano._ch", ...), as packed
// entries. The master tables hold one weapon, "0SWORD", of durability 30. A file long enough to hold a sheet
// builds the new game's roster, whose every record must then hold the sheet (bytes 8 to 391) as the file gave
// it before the new game's own step, and after that step a level of 1 to 99, HP and MP at their maxima, the
// three stats in tenths and a durability of 30 exactly in each equipment slot that names the weapon.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/master.h"
#include "data/roster.h"
#include "fuzz/support.h"
#include "platform/headless/control.h"
#include "tools/writers/master_tables.h"
#include "tools/writers/scrambled.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the roster's sheet reader %s\n", what);
  std::abort();
}

constexpr int16_t kSwordDurability = 30;

// The record as the sheet alone makes it (the roster's id, then the sheet's bytes over bytes 8 to 391).
CharacterRecord FromSheet(int k, const uint8_t* sheet) {
  CharacterRecord r{};
  std::memcpy(r.id, kRoster[k].id, std::strlen(kRoster[k].id) + 1);
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + kSheetOffset, sheet, kSheetSize);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    const std::string& folder = fuzz::UseProgramFolder();
    writers::WeaponRow sword;
    sword.id = "0SWORD";
    sword.durability = kSwordDurability;
    if (!writers::WriteMasterTables(folder, {.weapons = {sword}}, {})) Finding("found no place for its tables");
    LoadMasterTables();
    return true;
  }();
  (void)once;
  if (size < kCharacterHeaderSize || size > (64u << 10)) return 0;
  std::vector<uint8_t> file(data, data + size);
  const std::vector<uint8_t> header =
      writers::Scramble(std::vector<uint8_t>(file.begin(), file.begin() + kCharacterHeaderSize));
  std::copy(header.begin(), header.end(), file.begin());
  const std::vector<uint8_t> stored = fuzz::PackedAsLiterals(file);
  std::vector<writers::ArchiveItem> items;
  for (const RosterEntry& r : kRoster) {
    std::string name = r.sheet;
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    items.push_back({name + "._ch", {}, writers::Pack::kAuto, stored});
  }
  fuzz::PutArchive(1, items);

  CharacterRecord first{};
  if (!CopyCharacterSheet(file.data(), file.size(), &first)) Finding("refused a file that holds a sheet");
  NewGameRoster();
  for (int k = 0; k < kRosterSize; ++k) {
    const CharacterRecord& r = GameState.records[k];
    CharacterRecord want = FromSheet(k, data + kSheetFileOffset);
    if (std::memcmp(r.id, want.id, sizeof r.id) != 0) Finding("kept another id");
    if (std::memcmp(r.shortName, want.shortName, sizeof r.shortName) != 0 ||
        std::memcmp(r.equipment, want.equipment, sizeof r.equipment) != 0 ||
        std::memcmp(r.elements, want.elements, sizeof r.elements) != 0) {
      Finding("kept a sheet that is not the file's");
    }
    PrepareNewCharacter(&want);
    if (std::memcmp(&r, &want, sizeof r) != 0) Finding("made another record of the same sheet");
    if (r.level < 1 || r.level > kMaxLevel) Finding("kept a level outside 1 to 99");
    if (r.hp != r.maxHp || r.mp != r.maxMp || r.baseMaxHp != r.maxHp || r.baseMaxMp != r.maxMp)
      Finding("kept HP or MP below their maxima");
    for (int j = 0; j < kEquipSlots; ++j) {
      const bool sword = std::strncmp(r.equipment[j], "0SWORD", sizeof r.equipment[j]) == 0;
      if (r.durability[j] != (sword ? static_cast<uint32_t>(kSwordDurability) : 0u))
        Finding("gave an equipment slot another durability");
    }
  }
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
