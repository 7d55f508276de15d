// Questions: ASK2, ASK3 and ASK4 (481..483) put a question with two to four answers in a choice window and
// store the id of the answer chosen (1 to 4) in a general flag.
#include "event/commands.h"
#include "event/dialogue.h"
#include "event/flags.h"
#include "platform/system.h"
#include "ui/message.h"

namespace {

constexpr int32_t kQuestionWrap = 450;
constexpr int32_t kClickHold = 30;
constexpr int32_t kChoiceColour = 5;
constexpr int32_t kInputLockAsk2 = 5;

static_assert(kMaxChoices >= 4, "ASK4 puts four answers");

// The question p1 with the answers p2 onwards (2 to 4 of them); the answer's id goes to the flag after them.
void Ask(int32_t slot, int32_t answers) {
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  const char* name = FindEventOpcode(c.opcode)->name;
  if (s.step != 0) {
    if (answers == 2) EventRunner.inputLock = kInputLockAsk2;
    if (DialogueWindowOpen(slot)) return;
    // The answer word is the slot's own (scratch1): its low byte is the flag's value.
    if (uint8_t* flag = GeneralFlagByte(CommandParam(c, answers + 2))) *flag = static_cast<uint8_t>(s.scratch1);
    plat::Trace("event-answer %d flag %d", s.scratch1, CommandParam(c, answers + 2));
    FreeCommandSlot(slot);
    return;
  }
  const char* question = DialogueText(CommandParam(c, 1), name);
  const char* captions[kMaxChoices] = {};
  for (int32_t i = 0; i < answers; ++i) captions[i] = DialogueText(CommandParam(c, 2 + i), name);
  s.scratch1 = 0;
  // With every window open the question waits, as the talk commands do, and tries again in the next frame.
  if (!DialogueWindowFree()) return;
  int32_t w = 0, h = 0;
  MeasureMessageText(question, &w, &h, kQuestionWrap);
  const int32_t extra = 32 * (answers - 2);
  int32_t top = (366 - extra - h) / 2;
  if (top < 0) top = 0;
  const int32_t window = OpenChoiceWindow(312, 240, 87, top, 450, h + 114 + extra, question, 1, kClickHold, -1, 0,
                                          &s.scratch1, kChoiceColour);
  if (window < 0) return;
  auto* choice = static_cast<ChoiceWindow*>(MessageWindowTable[window]);
  for (int32_t i = 0; i < answers; ++i) {
    choice->AddChoice(156, top + h + 30 + 35 * i, captions[i], kNoColourOverride, 3, 4, 5);
  }
  EnterDialogueWindow(slot, window);
}

}  // namespace

void RunAsk2(int32_t slot) { Ask(slot, 2); }
void RunAsk3(int32_t slot) { Ask(slot, 3); }
void RunAsk4(int32_t slot) { Ask(slot, 4); }
