// The zone file on any bytes, through data archive 6 as the zone's entry reads it. The first byte chooses the
// zone (its value modulo 27: "00" to "26"; zone "18" fills an empty fourth party slot of its own); the rest is
// the plain file, which the target scrambles as the zone writer does and stores as the packed entry "NN._zr".
// A file the check accepts is read into the map state and the zone tables, which must then hold the file's
// records, names and flags where its layout puts them, every name ending inside its field.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bytereader.h"
#include "base/memory.h"
#include "data/mapstate.h"
#include "field/zone.h"
#include "fuzz/support.h"
#include "platform/headless/control.h"
#include "tools/writers/scrambled.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the zone reader %s\n", what);
  std::abort();
}

// The table holds the count and the records that lie at the file's offset.
void SameTable(const ZoneTable& table, const uint8_t* file, uint32_t offset) {
  const uint32_t count = LoadU32LE(file + offset);
  if (table.count != count) Finding("kept a table count that is not the file's");
  if (count > 0 && std::memcmp(table.block.pointer, file + offset + 4, count * kZoneRecordSize) != 0)
    Finding("kept records that are not the file's");
}

// The name's ten bytes are the file's, and it ends inside its field.
void SameName(const char (&name)[12], const uint8_t* file) {
  if (std::memcmp(name, file, kZoneRecordSize) != 0 || name[10] != 0 || name[11] != 0)
    Finding("placed a name that is not the file's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size < 1 || size > (256u << 10)) return 0;
  const std::vector<uint8_t> file(data + 1, data + size);
  const uint32_t length = static_cast<uint32_t>(file.size());
  if (CheckZoneFile(file.data(), length)) return 0;
  char zone[4];
  std::snprintf(zone, sizeof zone, "%02d", data[0] % 27);
  fuzz::PutArchive(
      6,
      {{std::string(zone) + "._zr", {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(writers::Scramble(file))}});
  MapState = MapStateRecord{};
  std::memcpy(MapState.zone, zone, sizeof zone);
  ReadZoneFile();

  const uint32_t a = LoadU32LE(file.data());
  const uint32_t b = 4 + a * kZoneRecordSize;
  const uint32_t names = b + 4 + LoadU32LE(file.data() + b) * kZoneRecordSize;
  SameTable(ZoneTableA, file.data(), 0);
  SameTable(ZoneTableB, file.data(), b);
  SameName(MapState.nextFieldMap, file.data() + names);
  for (int i = 0; i < 8; ++i) {
    const uint8_t* id = file.data() + names + kZoneRecordSize * (1 + i);
    if (i == 3 && std::strcmp(zone, "18") == 0 && id[0] == 0) {
      if (std::strcmp(MapState.partySlots[3], "00ISAB1F") != 0) Finding("left zone 18's fourth slot empty");
      continue;
    }
    SameName(MapState.partySlots[i], id);
  }
  const uint8_t* flags = file.data() + names + 9 * kZoneRecordSize;
  for (int i = 0; i < 256; ++i) {
    if (MapState.flagBankA[i] != flags[4 * i]) Finding("set a flag that is not the file's low byte");
  }
  if (MapState.fieldMap[0] != 0 || MapState.startEvent != -1) Finding("kept the last field map");
  LeaveMap();  // frees the tables
  if (ZoneTableA.count != 0 || ZoneTableB.count != 0) Finding("kept its tables past the zone");
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
