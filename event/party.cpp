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

void RunPartySlot(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  const int32_t party = c.opcode == 501 ? CommandParam(c, 1) : Value(c);
  if (party < 0 || party >= kPartySlots) {
    plat::Trace("event-bad-party-slot %d %d", c.opcode, party);
  } else {
    if (c.opcode == 501) {
      MapState.partySlots[party][0] = 0;
    } else {
      char id[kCommandNameBytes + 1];
      Id(c, id);
      SetField(MapState.partySlots[party], id);
    }
    if (EventMenus.refreshPartyPortraits) EventMenus.refreshPartyPortraits();
    if (EventMenus.refreshFormationIcons) EventMenus.refreshFormationIcons();
  }
  FreeCommandSlot(slot);
}

void RunCharacterField(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  const int32_t k = Character(c);
  if (k >= 0) {
    CharacterRecord& r = GameState.records[k];
    const int32_t v = Value(c);
    bool recompute = false;
    switch (c.opcode) {
      case 503:  // CHRLEVEL: no recomputation (the level stays in 1..99, the level table's range)
        r.level = v < 1 ? 1 : v > kMaxLevel ? kMaxLevel : v;
        break;
      case 504:  // CHRRENAME
        SetField(r.shortName, "クリスチーナ");
        SetField(r.fullName, "クリスチーナ・プレデリック");
        if (EventMenus.refreshPartyPortraits) EventMenus.refreshPartyPortraits();
        break;
      case 505: {  // CHRTEXT
        char text[kCommandTextBytes + 1];
        Text(c, text);
        SetField(r.text, text);
        break;
      }
      case 506:  // CHREXP, at most the cap
        r.exp = AddExpCapped(r.exp, v);
        if (r.exp < 0) r.exp = 0;
        recompute = true;
        break;
      case 507:
        r.baseSp = v;
        recompute = true;
        break;
      case 508:
        r.baseAc = v;
        recompute = true;
        break;
      case 509:
        r.baseMr = v;
        recompute = true;
        break;
      case 510:
        r.waitBase = v;
        break;
      case 511:
        r.strGrowth = v;
        break;
      case 512:
        r.dexGrowth = v;
        break;
      case 513:
        r.intGrowth = v;
        break;
      case 514:
        r.weaponKind = v;
        break;
      default:
        break;
    }
    if (recompute) RecomputeCharacter(0);
  }
  FreeCommandSlot(slot);
}

void RunCharacterLearning(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  const int32_t k = Character(c);
  if (k >= 0) {
    CharacterRecord& r = GameState.records[k];
    char code[kCommandTextBytes + 1];
    Text(c, code);
    const bool technique = (code[0] == 'A' && code[1] == 'T') || code[0] == 'S';
    const bool skill = code[0] == 'K' || (code[0] == 'A' && code[1] != 'T');
    if (c.opcode == 515) {  // CHRLEARN
      if (skill) {
        GrantSkill(k, code, 1);
      } else if (technique) {
        GrantTechnique(k, code);
      } else if (const int32_t school = SchoolOf(code); school >= 0) {
        r.schools[school] = 1;
      }
      RecomputeCharacter(0);
      if (EventMenus.fillStatusList) EventMenus.fillStatusList();
    } else {  // CHRFORGET: no recomputation, which would grant the magic of an open school again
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
