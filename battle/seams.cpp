// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "battle/battle.h"
#include "battle/commands.h"
#include "battle/loop.h"
#include "platform/system.h"

// SEAM(party commands): no commands yet; every party turn is the escape command, chosen in its first frame.
void RunPartyTurn(int32_t slot) {
  plat::Trace("seam RunPartyTurn %d", slot);
  RunPartyTurnFrames(slot, [](int32_t actor) {
    if (BattleParams.ActionPhase != 0) return;
    StartPartyTurn(actor);
    BattleParams.BattleState = kBattleEscaped;
    BattleParams.ActionPhase = kPhaseDone;
    BattleParams.ActionFrame = 0;
  });
}
// SEAM(battle commands): the loaders look the code up exactly; no error box for a code without a row.
#include "data/master.h"
namespace {
template <class Row>
int32_t RowOf(const MasterTable<Row>& table, const char* code) {
  for (int32_t i = 0; code && i < table.count; ++i) {
    if (FieldEquals(table.rows[i].code, code)) return i;
  }
  return -1;
}
}  // namespace
void LoadAttackRecord(int32_t slot, const char* code) {
  plat::Trace("seam LoadAttackRecord %s", code);
  const int32_t row = RowOf(AttackTable, code);
  if (row < 0 || slot < 0 || slot >= kAttackSlots) return;
  LoadedAttacks.records[slot] = AttackTable.rows[row];
  LoadedAttacks.records[slot].family = static_cast<uint8_t>(row);
}
void LoadTechniqueRecord(int32_t slot, const char* code) {
  plat::Trace("seam LoadTechniqueRecord %s", code);
  const int32_t row = RowOf(AttackTable, code);
  if (row < 0 || slot < 0 || slot >= kAttackSlots) return;
  LoadedAttacks.records[slot] = AttackTable.rows[row];
  LoadedAttacks.records[slot].family = static_cast<uint8_t>(row - 65);
}
void LoadMagicRecord(const char* code) {
  plat::Trace("seam LoadMagicRecord %s", code);
  const int32_t row = RowOf(MagicTable, code);
  if (row < 0) return;
  CurrentMagic = MagicTable.rows[row];
  CurrentMagic.index = static_cast<uint8_t>(row);
}
int32_t FindSkillRow(const char* code) {
  plat::Trace("seam FindSkillRow %s", code);
  return RowOf(SkillTable, code);
}
