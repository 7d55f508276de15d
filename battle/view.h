// The battle view: the frame's ground, overlays, panel and log.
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
// Draws the shown line; the shown line's index, or -1 once the player has dismissed the last line.
int32_t ShowBattleLog();
void DrawBattlePanel();

// The overlay's colour wave, 0..27.
extern int32_t OverlayWaveCounter;

// The colours of the panel bars, the log and the small digits, in the display's pixel format.
struct BattleColourSet {
  uint16_t gauge;
  uint16_t halfGauge;
  uint16_t wait;
  uint16_t ready;
  uint16_t highlight;
};
extern BattleColourSet BattleColours;
// Draws the battle frame (the ground, the queued sprites, the overlays, the panel, the flash), presents and
// paces it (WaitBattleFrame).
void DrawBattleFrame();
