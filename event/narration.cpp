// Narration: a message alone in the top band (451, 452), the bottom band (453, 454) or a rectangle of the
// command's own (455, 456), closed by a click or after the hold frames.
#include <algorithm>

#include "event/commands.h"
#include "event/dialogue.h"
#include "ui/message.h"

namespace {

constexpr int32_t kClickHold = 30;
constexpr int32_t kLineHeight = 24;

enum class Band { kTop, kBottom, kOwn };

// The message p1 in its band; timed: it closes after the hold in the operand after the window's, else on a click.
void Narrate(int32_t slot, Band band, bool timed) {
  const EventCommand& c = SlotCommand(slot);
  if (SlotOf(slot).step != 0) {
    if (!DialogueWindowOpen(slot)) FreeCommandSlot(slot);
    return;
  }
  const char* text = DialogueText(CommandParam(c, 1), FindEventOpcode(c.opcode)->name);
  if (!DialogueWindowFree()) return;
  const int32_t click = timed ? 0 : 1;
  int32_t window;
  if (band != Band::kOwn) {
    const int32_t hold = timed ? CommandParam(c, 2) : kClickHold;
    window = band == Band::kTop
                 ? OpenMessageWindow(312, 30, 5, 10, 614, 40, text, click, hold, -1, 0, 0, kNoColourOverride)
                 : OpenMessageWindow(312, 440, 5, 362, 614, 112, text, click, hold, -1, 0, 0, kNoColourOverride);
  } else {
    const int32_t x1 = CommandParam(c, 2), y1 = CommandParam(c, 3), x2 = CommandParam(c, 4),
                  y2 = CommandParam(c, 5);
    const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    const int32_t lines = (bottom - top + 3) / kLineHeight;
    const int32_t hold = timed ? CommandParam(c, 6) : kClickHold;
    window = OpenMessageWindow((left + right) / 2, (top + bottom) / 2, left, top, right - left + 1,
                               lines * kLineHeight + 16, text, click, hold, -1, 0, 0, kNoColourOverride);
  }
  if (window >= 0) EnterDialogueWindow(slot, window);
}

}  // namespace

void RunMsgTop(int32_t slot) { Narrate(slot, Band::kTop, false); }
void RunMsgTop2(int32_t slot) { Narrate(slot, Band::kTop, true); }
void RunMsgBtm(int32_t slot) { Narrate(slot, Band::kBottom, false); }
void RunMsgBtm2(int32_t slot) { Narrate(slot, Band::kBottom, true); }
void RunMsgMid(int32_t slot) { Narrate(slot, Band::kOwn, false); }
void RunMsgMid2(int32_t slot) { Narrate(slot, Band::kOwn, true); }
