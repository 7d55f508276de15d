// The talk family: the leader (401..406) or person p1 (411..416) speaks in a balloon or a portrait window.
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/archive.h"
#include "base/errors.h"
#include "base/memory.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "event/commands.h"
#include "event/dialogue.h"
#include "field/charbase.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/player.h"
#include "gfx/sprite.h"
#include "ui/message.h"

namespace {

constexpr int32_t kClickHold = 30;
constexpr int32_t kBalloonWrap = 340;
constexpr int32_t kViewRight = 623, kViewBottom = 479;
constexpr uint32_t kDisplayNameBytes = 32;
constexpr size_t kPortraitCodeBytes = 4;

struct TalkMember {
  bool person;          // person p1 speaks and the message is p2; else the leader, message p1
  bool header;          // "[name]\n" before the message
  bool portrait;        // the portrait window; else a balloon
  int32_t holdOperand;  // timed: the operand with the hold frames; 0: click
  int32_t pad;          // added to a balloon's measured width
};

// The point of the screen where an object stands: its map pixel minus the camera (the ground's scroll).
void ScreenPoint(const FieldObject* o, int32_t* x, int32_t* y) {
  *x = (o ? o->pixelX : 0) - FieldGround.scrollX;
  *y = (o ? o->pixelY : 0) - FieldGround.scrollY;
}

// Person p of the map, or null when the map has none of that number.
const FieldObject* Person(int32_t p) {
  if (p < 0 || p >= MapContents.peopleCount || !MapContents.people) return nullptr;
  return MapContents.people[p];
}

const CharBaseEntry* CharacterOf(const FieldObject* o) {
  if (!o || o->graphicsIndex < 0 || o->graphicsIndex >= CharBase.count) return nullptr;
  return &CharBase.entries[o->graphicsIndex];
}

// The speaker's display name (the first 32 bytes of its character sheet) into out (33 bytes).
void DisplayName(bool leader, const FieldObject* speaker, char* out) {
  char name[kDisplayNameBytes] = {};
  if (leader) {
    LeaderDisplayName(name);
  } else if (const CharBaseEntry* e = CharacterOf(speaker)) {
    std::memcpy(name, e->header + kSheetFileOffset, sizeof name);
  }
  const size_t n = strnlen(name, sizeof name);
  std::memcpy(out, name, n);
  out[n] = 0;
}

// The 4-letter portrait code: characters 3 to 6 of the name the character's file was loaded under ("00CYRA"
// gives "CYRA"); out holds 5 bytes.
void PortraitCode(const FieldObject* speaker, char* out) {
  out[0] = 0;
  const CharBaseEntry* e = CharacterOf(speaker);
  if (!e) return;
  const size_t length = strnlen(e->name, sizeof e->name);
  if (length <= 2) return;
  const size_t n = length - 2 < kPortraitCodeBytes ? length - 2 : kPortraitCodeBytes;
  std::memcpy(out, e->name + 2, n);
  out[n] = 0;
}

// The zone name read as a decimal number ("00" is 0, "01" is 1).
int32_t ZoneNumber() {
  int32_t n = 0;
  for (size_t i = 0; i < sizeof MapState.zone && MapState.zone[i] >= '0' && MapState.zone[i] <= '9'; ++i) {
    n = n * 10 + (MapState.zone[i] - '0');
  }
  return n;
}

// Loads the portrait and its mask and opens the portrait window with them; -1 (nothing kept) when no window
// could be opened.
int32_t OpenPortraitWindow(bool leader, const FieldObject* speaker, int32_t sx, int32_t sy, const char* text,
                           int32_t click, int32_t hold) {
  char code[kPortraitCodeBytes + 1];
  PortraitCode(speaker, code);
  char portrait[16];
  PortraitName(leader, code, ZoneNumber(), portrait);
  char file[32];
  std::snprintf(file, sizeof file, "%s._sp", portrait);
  const int32_t bank = LoadDirectSpriteLibrary(file);
  std::snprintf(file, sizeof file, "%s._iv", portrait);
  for (char& ch : file) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
  ArchiveFile archive;
  LoadArchiveEntry(&archive, file, 0);
  const int32_t window =
      OpenMessageWindow(sx, sy, 5, 362, 614, 112, text, click, hold, bank, 0, 0, kNoColourOverride);
  if (window < 0) {
    FreeSpriteSlot(bank);
    return -1;
  }
  MessageWindowTable[window]->KeepFace(FileBuffer, LoadedEntrySize);
  return window;
}

}  // namespace

void PortraitName(bool leader, const char* code, int32_t zone, char* out) {
  const char* fixed = nullptr;
  if (leader) {
    if (zone == 1) fixed = "lcyray";
  } else if (std::strcmp(code, "CYRA") == 0) {
    if (zone == 0) fixed = "lcyraj";
    if (zone == 1) fixed = "lcyray";
  } else if (zone == 1 && std::strcmp(code, "MERC") == 0) {
    fixed = "lmercy";
  } else if (zone == 1 && std::strcmp(code, "O_IS") == 0) {
    fixed = "liscy";
  }
  if (fixed) {
    std::snprintf(out, 16, "%s", fixed);
  } else {
    std::snprintf(out, 16, "l%.4s", code);
  }
}

void PlaceBalloon(int32_t sx, int32_t sy, int32_t width, int32_t height, int32_t* left, int32_t* top) {
  *top = sy - height - 72;
  if (*top < 0) *top = 0;
  if (sx >= 400) {
    *left = sx - width - 24;
    if (*left < 5) *left = 5;
  } else {
    *left = sx + 24;
    if (*left > 619 - width) *left = 620 - width;
  }
}

namespace {

void Talk(int32_t slot, const TalkMember& m) {
  const EventCommand& c = SlotCommand(slot);
  const FieldObject* speaker = m.person ? Person(CommandParam(c, 1)) : FieldPlayerObject;
  int32_t sx = 0, sy = 0;
  ScreenPoint(speaker, &sx, &sy);
  // A person must stand in the view, in every frame of the command (its window then goes on by itself).
  if (m.person && (!speaker || sx < 0 || sx > kViewRight || sy < 0 || sy > kViewBottom)) {
    ShowInfoBox("Warning", "Invalid Event Parameter... \nIgnoring command...");
    FreeCommandSlot(slot);
    return;
  }
  if (SlotOf(slot).step != 0) {
    if (!DialogueWindowOpen(slot)) FreeCommandSlot(slot);
    return;
  }
  const char* message = DialogueText(CommandParam(c, m.person ? 2 : 1), FindEventOpcode(c.opcode)->name);
  // A full window table: nothing is loaded or opened, and the command tries again in the next frame.
  if (!DialogueWindowFree()) return;

  char name[kDisplayNameBytes + 1] = {};
  if (m.header) DisplayName(!m.person, speaker, name);
  const size_t size = std::strlen(name) + std::strlen(message) + 4;
  std::unique_ptr<char[]> text(new char[size]);
  if (m.header) {
    std::snprintf(text.get(), size, "[%s]\n%s", name, message);
  } else {
    std::snprintf(text.get(), size, "%s", message);
  }
  const int32_t click = m.holdOperand == 0 ? 1 : 0;
  const int32_t hold = m.holdOperand == 0 ? kClickHold : CommandParam(c, m.holdOperand);

  int32_t window;
  if (m.portrait) {
    window = OpenPortraitWindow(!m.person, speaker, sx, sy, text.get(), click, hold);
  } else {
    int32_t w = 0, h = 0;
    MeasureMessageText(text.get(), &w, &h, kBalloonWrap);
    const int32_t width = w + m.pad;
    int32_t left = 0, top = 0;
    PlaceBalloon(sx, sy, width, h, &left, &top);
    window = OpenMessageWindow(sx, sy, left, top, width, h, text.get(), click, hold, -1, 0, 1, kNoColourOverride);
  }
  if (window >= 0) EnterDialogueWindow(slot, window);
}

}  // namespace

void RunMpcTalk(int32_t slot) { Talk(slot, {false, true, false, 0, 16}); }
void RunMpcTalk2(int32_t slot) { Talk(slot, {false, true, false, 2, 0}); }
void RunMpcTalkF(int32_t slot) { Talk(slot, {false, true, true, 0, 0}); }
void RunMpcTalkF2(int32_t slot) { Talk(slot, {false, true, true, 3, 0}); }  // p2 is not read
void RunMpcTalk3(int32_t slot) { Talk(slot, {false, false, false, 0, 16}); }
void RunMpcTalk4(int32_t slot) { Talk(slot, {false, false, false, 2, 0}); }
void RunNpcTalk(int32_t slot) { Talk(slot, {true, true, false, 0, 16}); }
void RunNpcTalk2(int32_t slot) { Talk(slot, {true, true, false, 3, 0}); }
void RunNpcTalkF(int32_t slot) { Talk(slot, {true, true, true, 0, 0}); }
void RunNpcTalkF2(int32_t slot) { Talk(slot, {true, true, true, 4, 0}); }  // p3 is not read
void RunNpcTalk3(int32_t slot) { Talk(slot, {true, false, false, 0, 16}); }
void RunNpcTalk4(int32_t slot) { Talk(slot, {true, false, false, 3, 0}); }
