// The party slots (501, 502) and the character commands (503 to 516).
#include "event/party.h"

#include <cstring>

#include "data/mapstate.h"
#include "data/roster.h"
#include "data/stats.h"
#include "event/commands.h"
#include "event/menus.h"
#include "platform/system.h"

EventMenuHooks EventMenus{};

namespace {

constexpr int32_t kPartySlots = 8;
constexpr size_t kIdCompared = 6;

// The value of a character command (the i32 at byte 14) and its texts.
int32_t Value(const EventCommand& c) { return CommandValueAt(c, kCommandTextOffset); }
void Id(const EventCommand& c, char (&out)[kCommandNameBytes + 1]) {
  EventItemText(&c, 4, kCommandNameBytes, out);
}
void Text(const EventCommand& c, char (&out)[kCommandTextBytes + 1]) {
  EventItemText(&c, kCommandTextOffset, kCommandTextBytes, out);
}

// The character the command names, or -1 (traced) when no record has its id.
int32_t Character(const EventCommand& c) {
  char id[kCommandNameBytes + 1];
  Id(c, id);
  const int32_t k = FindCharacterRecord(id);
  if (k < 0) plat::Trace("event-no-character %d %s", c.opcode, id);
  return k;
}

// Copies a text into a fixed field, the rest of the field cleared.
template <size_t N>
void SetField(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::memcpy(field, text, strnlen(text, N - 1));
}

// The first of count code slots (each size bytes, its code at most limit characters) that holds the code (cut
// as a grant cuts it), cleared; nothing when none does.
void ClearCode(char (*slots)[kCodeSize], int count, const char* code, size_t limit) {
  char cut[kCodeSize] = {};
  std::memcpy(cut, code, strnlen(code, limit));
  if (!cut[0]) return;
  for (int i = 0; i < count; ++i) {
    if (strnlen(slots[i], limit) == std::strlen(cut) && std::memcmp(slots[i], cut, std::strlen(cut)) == 0) {
      std::memset(slots[i], 0, kCodeSize);
      return;
    }
  }
}

// The magic school a code "M" + letter opens (0..5), or -1.
int32_t SchoolOf(const char* code) {
  if (code[0] != 'M' || !code[1]) return -1;
  const char* p = std::strchr("FITALD", code[1]);
  return p ? static_cast<int32_t>(p - "FITALD") : -1;
}

}  // namespace

int32_t FindCharacterRecord(const char* id) {
  if (!id) return -1;
  for (int32_t k = 0; k < kRosterSize; ++k) {
    if (std::strncmp(GameState.records[k].id, id, kIdCompared) == 0) return k;
  }
  return -1;
}

namespace {

// PTYOUT (party slot p1 emptied) and PTYSET (the slot at byte 14 given the id at byte 4).
void SetPartySlot(int32_t slot, bool out) {
  const EventCommand& c = SlotCommand(slot);
  const int32_t party = out ? CommandParam(c, 1) : Value(c);
  if (party < 0 || party >= kPartySlots) {
    plat::Trace("event-bad-party-slot %d %d", c.opcode, party);
  } else {
    if (out) {
      MapState.partySlots[party][0] = 0;
    } else {
      char id[kCommandNameBytes + 1];
      Id(c, id);
      SetField(MapState.partySlots[party], id);
    }
    EventMenus.refreshPartyPortraits();
    EventMenus.refreshFormationIcons();
  }
  FreeCommandSlot(slot);
}

// A character command: the change to the named character's record, with the value at byte 14; nothing for an
// id no record has.
template <typename Change>
void ChangeCharacter(int32_t slot, Change change) {
  const EventCommand& c = SlotCommand(slot);
  if (const int32_t k = Character(c); k >= 0) change(GameState.records[k], Value(c));
  FreeCommandSlot(slot);
}

// A base value whose change the derived values follow.
void SetBase(int32_t slot, int32_t CharacterRecord::*field) {
  ChangeCharacter(slot, [field](CharacterRecord& r, int32_t v) {
    r.*field = v;
    RecomputeCharacter(0);
  });
}

// A value nothing else follows.
void SetPlain(int32_t slot, int32_t CharacterRecord::*field) {
  ChangeCharacter(slot, [field](CharacterRecord& r, int32_t v) { r.*field = v; });
}

// CHRLEARN and CHRFORGET: the code at byte 14 (a skill, a technique or a magic school).
void ChangeLearning(int32_t slot, bool learn) {
  const EventCommand& c = SlotCommand(slot);
  const int32_t k = Character(c);
  if (k >= 0) {
    CharacterRecord& r = GameState.records[k];
    char code[kCommandTextBytes + 1];
    Text(c, code);
    const bool technique = (code[0] == 'A' && code[1] == 'T') || code[0] == 'S';
    const bool skill = code[0] == 'K' || (code[0] == 'A' && code[1] != 'T');
    if (learn) {
      if (skill) {
        GrantSkill(k, code, 1);
      } else if (technique) {
        GrantTechnique(k, code);
      } else if (const int32_t school = SchoolOf(code); school >= 0) {
        r.schools[school] = 1;
      }
      RecomputeCharacter(0);
      EventMenus.fillStatusList();
    } else {  // no recomputation, which would grant the magic of an open school again
      if (skill) {
        ClearCode(r.skills, kSkillSlots, code, kSkillFlagByte - 1);
      } else if (code[0] == 'M') {
        ClearCode(r.magic, kMagicSlots, code, kCodeSize - 1);
      } else if (technique) {
        ClearCode(r.techniques, kTechniqueSlots, code, kCodeSize - 1);
      }
    }
  }
  FreeCommandSlot(slot);
}

}  // namespace

void RunPtyOut(int32_t slot) { SetPartySlot(slot, true); }
void RunPtySet(int32_t slot) { SetPartySlot(slot, false); }

// No recomputation (the level stays in 1..99, the level table's range).
void RunChrLevel(int32_t slot) {
  ChangeCharacter(slot, [](CharacterRecord& r, int32_t v) {
    r.level = v < 1 ? 1 : v > kMaxLevel ? kMaxLevel : v;
  });
}

void RunChrRename(int32_t slot) {
  ChangeCharacter(slot, [](CharacterRecord& r, int32_t) {
    SetField(r.shortName, "クリスチーナ");
    SetField(r.fullName, "クリスチーナ・プレデリック");
    EventMenus.refreshPartyPortraits();
  });
}

void RunChrText(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  ChangeCharacter(slot, [&c](CharacterRecord& r, int32_t) {
    char text[kCommandTextBytes + 1];
    Text(c, text);
    SetField(r.text, text);
  });
}

// At most the cap, never below 0.
void RunChrExp(int32_t slot) {
  ChangeCharacter(slot, [](CharacterRecord& r, int32_t v) {
    r.exp = AddExpCapped(r.exp, v);
    if (r.exp < 0) r.exp = 0;
    RecomputeCharacter(0);
  });
}

void RunChrSp(int32_t slot) { SetBase(slot, &CharacterRecord::baseSp); }
void RunChrAc(int32_t slot) { SetBase(slot, &CharacterRecord::baseAc); }
void RunChrMr(int32_t slot) { SetBase(slot, &CharacterRecord::baseMr); }
void RunChrVal(int32_t slot) { SetPlain(slot, &CharacterRecord::waitBase); }
void RunChrGrowStr(int32_t slot) { SetPlain(slot, &CharacterRecord::strGrowth); }
void RunChrGrowDex(int32_t slot) { SetPlain(slot, &CharacterRecord::dexGrowth); }
void RunChrGrowInt(int32_t slot) { SetPlain(slot, &CharacterRecord::intGrowth); }
void RunChrWKind(int32_t slot) { SetPlain(slot, &CharacterRecord::weaponKind); }

void RunChrLearn(int32_t slot) { ChangeLearning(slot, true); }
void RunChrForget(int32_t slot) { ChangeLearning(slot, false); }
