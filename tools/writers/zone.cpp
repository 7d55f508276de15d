/*
 * Lays out two counted record tables, a map name, the party ids and the flags in a fixed order,
 * then scrambles the whole.
 */
#include "tools/writers/zone.h"

#include "tools/writers/scrambled.h"

namespace writers {

Bytes ZoneFilePlain(const ZoneFileContent& z) {
  Bytes b;
  for (const auto* table : {&z.tableA, &z.tableB}) {
    // The count comes first because the table's length varies.
    b.U32(static_cast<uint32_t>(table->size()));
    for (const auto& record : *table) b.Raw(record.data(), record.size());
  }
  b.Fixed(z.firstMap, 10);
  for (const std::string& id : z.party) b.Fixed(id, 10);
  for (uint32_t v : z.flags) b.U32(v);
  return b;
}

std::vector<uint8_t> ZoneFile(const ZoneFileContent& zone) { return Scramble(ZoneFilePlain(zone).data()); }

}  // namespace writers
