// The battle's message log (drawn by the view's ShowBattleLog, battle/view.h).
#pragma once
#include <cstddef>
#include <cstdint>

// The battle's message log: 80 lines of at most 79 bytes.
inline constexpr int kBattleLogLines = 80;
inline constexpr size_t kBattleLogLineBytes = 80;
struct BattleLogRecord {
  char lines[kBattleLogLines][kBattleLogLineBytes];
  int32_t count;
  int32_t shown;
};
extern BattleLogRecord BattleLog;

void CreateBattleLog();
void FreeBattleLog();
// Appends a line, cut to 79 bytes without splitting a double-byte character; its index, or -1 when the log
// is full.
int32_t AppendBattleLog(const char* text);
