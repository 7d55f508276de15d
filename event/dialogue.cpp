/*
 * Ties a command slot to the message window it opened, by storing the window's table slot and open
 * count and comparing them later.
 */
#include "event/dialogue.h"

#include <cstdio>

#include "base/errors.h"
#include "event/commands.h"
#include "field/map.h"
#include "ui/message.h"
#include "ui/window.h"

const char* DialogueText(int32_t index, const char* commandName) {
  if (const char* text = MapMessage(index)) return text;
  char message[64];
  std::snprintf(message, sizeof message, "メッセージ異常 %s", commandName);
  FatalError(message);
}

void EnterDialogueWindow(int32_t slot, int32_t window) {
  CommandSlot& s = SlotOf(slot);
  s.step = window + 1;
  s.scratch2 = static_cast<int32_t>(MessageSlotGeneration[window]);
}

bool DialogueWindowOpen(int32_t slot) {
  const CommandSlot& s = SlotOf(slot);
  const int32_t window = s.step - 1;
  // Step 0 gives window -1, so a command that has not opened its window yet reads as having none.
  if (window < 0 || window >= kMessageWindowSlots) return false;
  return MessageWindowTable[window] && static_cast<int32_t>(MessageSlotGeneration[window]) == s.scratch2;
}

bool DialogueWindowFree() { return WindowRoot && CountMessageWindows() < kMessageWindowSlots; }
