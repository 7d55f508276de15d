// The commands that put text on the screen and wait for it: the leader's and the people's talk (401 to 406,
// 411 to 416), narration (451 to 456) and questions (481 to 483).
//
// Each opens its message or choice window in its first frame and keeps the window's table slot + 1 in its step
// word (and the slot's open count in scratch2, so that a window opened later in the same table slot is not
// taken for its own); a command that finds all 20 windows open stays at step 0 and tries again in the next
// frame. Once its window is gone it frees its command slot. Texts come from the map's message table; an index
// the table does not have is broken script data, the fatal error "メッセージ異常 " + the command name.
//
// Portrait talk loads the speaker's portrait ("l" + the 4-letter code of the speaker's character, with the
// zone exceptions of PortraitName) and its mask only once a window is free, and hands both to the window:
// the window keeps its own copy of the mask and frees the portrait's sprite slot when it goes, so two portrait
// windows at once each draw and free their own. A question's answer goes to its own slot's scratch1, so
// questions open at once never share an answer.
//
// A person outside the view (or of no number the map has) gets the warning box and the command ends; while its
// window is not yet open the command loads nothing.
#pragma once
#include <cstdint>

// The commands' handlers (RunMpcTalk ... RunAsk4) are declared with the opcode list (event/commands.h).

// The portrait's name for a speaker: the leader or a person, with its 4-letter portrait code, in the zone of
// that number (the zone name read as a decimal number). out holds 16 bytes.
void PortraitName(bool leader, const char* code, int32_t zone, char* out);
// The balloon's left and top for a speaker at screen point (sx, sy) and a box of width x height.
void PlaceBalloon(int32_t sx, int32_t sy, int32_t width, int32_t height, int32_t* left, int32_t* top);

// ---- shared by the three families ----

// The map's text index, or the fatal error "メッセージ異常 NAME" when the table has no such text.
const char* DialogueText(int32_t index, const char* commandName);
// After a successful open: the step word and the table slot's open count.
void EnterDialogueWindow(int32_t slot, int32_t window);
// True while the window the command opened is still open.
bool DialogueWindowOpen(int32_t slot);
// True when a window can be opened now (a root to open it on and a free table slot).
bool DialogueWindowFree();
