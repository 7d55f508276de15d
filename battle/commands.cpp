// Item names for the battle's lists and rewards.
#include "battle/commands.h"

#include "data/master.h"

namespace {
template <class Row>
std::string_view NameIn(const MasterTable<Row>& table, const char* id) {
  for (int32_t i = 0; i < table.count; ++i) {
    if (FieldEquals(table.rows[i].id, id)) return FieldText(table.rows[i].name);
  }
  return {};
}
}  // namespace

std::string_view FindItemName(const char* id) {
  if (!id) return {};
  const char c = id[0];
  if (c >= '0' && c <= '4') return NameIn(WeaponTable, id);
  if (c == 'A') return NameIn(ArmourTable, id);
  if (c == 'E') return NameIn(OtherTable, id);
  if (c == 'U') return NameIn(UsableTable, id);
  return {};
}
