// The inn: its set-up commands and the stay, one step a frame from the inn command's slot.
#include <cstdio>
#include <cstring>

#include "data/mapstate.h"
#include "data/roster.h"
#include "event/commands.h"
#include "event/dialogue.h"
#include "event/events.h"
#include "field/loop.h"
#include "field/npc.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "menu/shop.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "ui/message.h"

InnSetupRecord InnSetup{};
// InnWindow is 0 until the question is open, then the window's table slot plus 1. InnStep is 1 for
// yes, 2 for no, 3 for the night, 4 for the morning and 5 for the end.
int32_t InnWindow = 0, InnStep = 0;

namespace {

constexpr int32_t kInnWrap = 450;
constexpr int32_t kClickHold = 30;
constexpr int32_t kInnInputLock = 5;
constexpr int32_t kChoiceWidth = 466;
// The night: the counter goes up by 4 a frame; the fade runs to black up to 32, the jingle starts at 36, the
// fade back runs from 352 and the night ends at 384 (96 frames).
constexpr int32_t kNightStep = 4, kFadeOutEnd = 32, kJingleAt = 36, kFadeInFrom = 352, kNightEnd = 384;
constexpr const char* kTooLittleMoney = "お金が足りません。　";

FieldNpc* InnKeeper() { return Keeper(InnSetup.keeper, "RunInn"); }

void KeeperPoint(const FieldNpc& k, int32_t* px, int32_t* py) {
  *px = k.pixelX - FieldGround.scrollX;
  *py = k.pixelY - FieldGround.scrollY;
}

// Remembers the window (table slot + 1) and the slot's open count, so that a later window in the same table
// slot is not taken for it.
void Remember(int32_t slot, int32_t window) {
  InnWindow = window + 1;
  SlotOf(slot).scratch2 = static_cast<int32_t>(MessageSlotGeneration[window]);
}

// A window counts as open only if its table slot is filled and the slot's open count is still the
// remembered one.
bool RememberedOpen(int32_t slot) {
  if (InnWindow <= 0 || InnWindow > kMessageWindowSlots) return false;
  const int32_t w = InnWindow - 1;
  return MessageWindowTable[w] && static_cast<int32_t>(MessageSlotGeneration[w]) == SlotOf(slot).scratch2;
}

// A message beside the keeper; false when every window is in use (tried again in the next frame).
bool KeeperMessage(int32_t slot, const char* text, int32_t pad) {
  // On failure neither InnWindow nor InnStep has changed, so the caller can simply return and the
  // same step runs again in the next frame.
  if (!DialogueWindowFree()) return false;
  const FieldNpc& k = *InnKeeper();
  int32_t px = 0, py = 0;
  KeeperPoint(k, &px, &py);
  int32_t w = 0, h = 0;
  MeasureMessageText(text, &w, &h, kInnWrap);
  w += pad;
  int32_t x = 0, y = 0;
  PlaceBesidePerson(px, py, w, h, &x, &y);
  const int32_t window = OpenMessageWindow(px, py, x, y, w, h, text, 1, kClickHold, -1, 0, 1, kNoColourOverride);
  if (window < 0) return false;
  Remember(slot, window);
  return true;
}

bool AskQuestion(int32_t slot) {
  const char* text = DialogueText(InnSetup.question, "RunInn");
  FieldNpc& k = *InnKeeper();
  if (!DialogueWindowFree()) return false;
  int32_t px = 0, py = 0;
  KeeperPoint(k, &px, &py);
  int32_t w = 0, h = 0;
  MeasureMessageText(text, &w, &h, kInnWrap);
  // The window stands above the keeper, but not beyond the top edge. Sideways it goes to the side
  // with more room: a keeper at 100 gives x 124, at 300 the limit 154, at 600 x 110, and at 450
  // the limit 5.
  int32_t y = py - h - 122;
  if (y < 0) y = 0;
  int32_t x;
  if (px < 400) {
    x = px + 24;
    if (x > 154) x = 154;
  } else {
    x = px - 490;
    if (x < 5) x = 5;
  }
  // The choice window gets the address of InnStep for its answer. If it closes without one, the 5
  // stays and the stay ends.
  InnStep = 5;  // until a choice is made
  const int32_t window = OpenChoiceWindow(px, py, x, y, kChoiceWidth, h + 50, text, 1, kClickHold, -1, 0, &InnStep,
                                          kNoColourOverride);
  if (window < 0) return false;
  auto* choice = static_cast<ChoiceWindow*>(MessageWindowTable[window]);
  const uint16_t white = PixelFormat == 15 ? 0x7FFF : 0xFFFF;
  choice->AddChoice(x + 56, y + h + 5, "はい", white, 3, 4, 5);
  choice->AddChoice(x + 283, y + h + 5, "いいえ", white, 3, 4, 5);
  FaceKeeper(k);
  Remember(slot, window);
  return true;
}

// One frame of the night; the counter is the slot's step word.
void NightTick(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  // The tests for equality need a counter that starts at 0 and moves in steps of 4. The fade level
  // is 3 in the first frame and 31 at step 32, holds there, is 28 at step 356 and reaches 0 at
  // 384.
  s.step += kNightStep;
  if (s.step == kNightStep) FieldScene.fade.kind = 1;
  if (s.step <= kFadeOutEnd) FieldScene.fade.level = s.step - 1;
  if (s.step == kJingleAt) {
    PlaySoundEffect("Z105");
    StopBgm();
    plat::Trace("inn-jingle");
  }
  if (s.step > kFadeInFrom) FieldScene.fade.level = kNightEnd - s.step;
  if (s.step >= kNightEnd) {
    FieldScene.fade.kind = 0;
    InnStep = 4;
    PlayBgm(FieldScene.musicTrack);
  }
}

void Morning(int32_t slot) {
  const char* text = DialogueText(InnSetup.morning, "RunInn");
  // The message comes before healing and payment: if no window is free, the step is repeated, and
  // nothing has been charged or restored twice.
  if (!KeeperMessage(slot, text, 16)) return;
  FieldScene.controlMode = 1;
  ShowMouseCursor();
  for (int32_t k = 0; k < 4; ++k) {
    if (MapState.partySlots[k][0] == 0) continue;
    // A party slot's name can fill all 12 bytes without an ending zero, so it is copied into 13
    // zeroed bytes first.
    char id[13] = {};
    std::memcpy(id, MapState.partySlots[k], 12);
    CharacterRecord& r = GameState.records[FindRosterIndex(id)];
    r.hp = r.maxHp;
    r.mp = r.maxMp;
    r.gauge = 0;
  }
  if (InnSetup.price > 0) SpendMoney(static_cast<uint32_t>(InnSetup.price));
  plat::Trace("inn-morning money %u hp %d/%d", GameState.partyMoney, GameState.records[0].hp,
              GameState.records[0].maxHp);
  InnStep = 5;
}

}  // namespace

namespace {

// A set-up command: p1 into the set-up's word.
void SetInnWord(int32_t slot, int32_t InnSetupRecord::*word) {
  // The member pointer selects the word to fill, so the set-up commands share this body. The
  // parameter is read before the slot is freed.
  InnSetup.*word = CommandParam(SlotCommand(slot), 1);
  FreeCommandSlot(slot);
}

void RunClearInnSetup(int32_t slot) {
  InnSetup = InnSetupRecord{};
  FreeCommandSlot(slot);
}

void RunSetInnKeeper(int32_t slot) { SetInnWord(slot, &InnSetupRecord::keeper); }
void RunSetInnQuestion(int32_t slot) { SetInnWord(slot, &InnSetupRecord::question); }
void RunSetInnPrice(int32_t slot) { SetInnWord(slot, &InnSetupRecord::price); }
void RunSetInnAccepted(int32_t slot) { SetInnWord(slot, &InnSetupRecord::accepted); }
void RunSetInnRefused(int32_t slot) { SetInnWord(slot, &InnSetupRecord::refused); }
void RunSetInnMorning(int32_t slot) { SetInnWord(slot, &InnSetupRecord::morning); }

void RunInn(int32_t slot) {
  // The lock is set again in each frame the command runs, which is until the last step frees the
  // slot.
  EventRunner.inputLock = kInnInputLock;
  if (InnWindow == 0) {
    SlotOf(slot).step = 0;
    AskQuestion(slot);
    return;
  }
  // Each step waits until the window of the step before has closed, so the night starts only after
  // the accepting message is gone.
  if (RememberedOpen(slot)) return;
  switch (InnStep) {
    case 1:
      // Both sides are widened to 64 bits, so a negative price isn't turned into a huge unsigned
      // one by the comparison.
      if (int64_t{InnSetup.price} <= int64_t{GameState.partyMoney}) {
        if (!KeeperMessage(slot, DialogueText(InnSetup.accepted, "RunInn"), 16)) return;
        InnStep = 3;
        FieldScene.controlMode = 0;
        HideMouseCursor();
        plat::Trace("inn-night");
      } else {
        if (!KeeperMessage(slot, kTooLittleMoney, 0)) return;
        InnStep = 5;
      }
      return;
    case 2:
      if (!KeeperMessage(slot, DialogueText(InnSetup.refused, "RunInn"), 16)) return;
      InnStep = 5;
      return;
    case 3:
      NightTick(slot);
      return;
    case 4:
      Morning(slot);
      return;
    default:
      // Both words go back to 0 so that the next inn command starts with its question.
      InnWindow = 0;
      InnStep = 0;
      FreeCommandSlot(slot);
      return;
  }
}

}  // namespace

// The set-up commands free their slot at once, while RunInn keeps its slot over many frames, so
// the words it reads must be set before it starts.
void RegisterInnCommands() {
  RegisterEventCommand(EventOp::ClearInnSetup, RunClearInnSetup);
  RegisterEventCommand(EventOp::SetInnKeeper, RunSetInnKeeper);
  RegisterEventCommand(EventOp::SetInnQuestion, RunSetInnQuestion);
  RegisterEventCommand(EventOp::SetInnPrice, RunSetInnPrice);
  RegisterEventCommand(EventOp::SetInnAccepted, RunSetInnAccepted);
  RegisterEventCommand(EventOp::SetInnRefused, RunSetInnRefused);
  RegisterEventCommand(EventOp::SetInnMorning, RunSetInnMorning);
  RegisterEventCommand(EventOp::RunInn, RunInn);
}
