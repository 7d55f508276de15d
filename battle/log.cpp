// The battle's message log: the lines the result screens show one by one.
#include "battle/log.h"

#include <cstring>

#include "base/sjis.h"

BattleLogRecord BattleLog;

void CreateBattleLog() { std::memset(&BattleLog, 0, sizeof BattleLog); }

void FreeBattleLog() { std::memset(&BattleLog, 0, sizeof BattleLog); }

int32_t AppendBattleLog(const char* text) {
  if (BattleLog.count >= kBattleLogLines) return -1;
  char* line = BattleLog.lines[BattleLog.count];
  // Whole characters only: a double-byte character that would not fit before byte 79 is left out with the rest.
  size_t n = 0;
  while (text && text[n]) {
    const size_t width = SjisCharBytes(text + n);
    if (n + width > kBattleLogLineBytes - 1) break;
    n += width;
  }
  std::memcpy(line, text, n);
  line[n] = 0;
  return BattleLog.count++;
}
