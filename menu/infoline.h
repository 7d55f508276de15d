// The info line: a small box of live information over the field and battles.
#pragma once
#include <cstdint>

// 1 while the box is shown (PageUp shows it, PageDown hides it); 0 at start.
extern uint8_t InfoLineShown;
// The two entries' modes ("_EtcMode1", "_EtcMode2") and the placement 0..4 ("_EtcPos").
extern uint32_t InfoLineModes[2];
extern uint32_t InfoLinePlacement;
