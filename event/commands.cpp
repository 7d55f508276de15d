#include "event/commands.h"

#include "event/dialogue.h"
#include "event/flags.h"
#include "event/party.h"

namespace {

struct OpcodeRow {
  int32_t opcode;
  EventOpcode row;
};

constexpr CommandLayout N = CommandLayout::kNumbers, S = CommandLayout::kName, SS = CommandLayout::kNameText,
                        A = CommandLayout::kAnimation;

// Every command of the language. The families not built yet have no handler; each fills its own rows.
constexpr OpcodeRow kRows[] = {
    // scene, camera and screen
    {1, {"MAPEND", N}},
    {2, {"MAPNEXT", S}},
    {3, {"STARTEV", N}},
    {4, {"DESTSET", S}},
    {5, {"ZONEEND", N}},
    {6, {"EDGEOUT", S}},
    {7, {"MAPIN", N, true, RunMapIn}},
    {8, {"MAPINWALK", N, true}},
    {21, {"SCENEEND", N}},
    {22, {"SCENE", N, true}},
    {23, {"MPCPOS", N}},
    // the runner's own
    {kOpCall, {"CALL", N}},
    {kOpSync, {"SYNC", N}},
    {kOpWait, {"WAIT", N}},
    {kOpEnd, {"END", N}},
    // flags
    {kOpFlagSet, {"FLAGSET", N, false, RunFlagSet}},
    {kOpFlagAdd, {"FLAGADD", N, false, RunFlagAdd}},
    {kOpFlagCSet, {"FLAGCSET", N, false, RunFlagCSet}},
    {kOpFlagCAdd, {"FLAGCADD", N, false, RunFlagCAdd}},
    // camera, backdrop, fades, weather, battle, blocks
    {101, {"CAMSET", N}},
    {102, {"CAMMOVE", N}},
    {103, {"BACKPOS", N}},
    {104, {"BACKMOVE", N}},
    {105, {"BACKRATE", N}},
    {121, {"CAMAREA", N}},
    {151, {"FADEIN", N}},
    {152, {"FADEOUT", N}},
    {153, {"WFADEIN", N}},
    {154, {"WFADEOUT", N}},
    {155, {"SNOW", N}},
    {156, {"SNOWSET", N}},
    {157, {"RAIN", N}},
    {kOpBattle, {"BATTLE", N}},
    {201, {"BLOCK", N}},
    {202, {"UNBLOCK", N}},
    // the player, people and map objects
    {251, {"MPCFACE", N}},
    {252, {"MPCWARP", N}},
    {253, {"MPCHIDE", N}},
    {254, {"MPCWALK", N}},
    {255, {"MPCWALKBY", N}},
    {271, {"NPCFACE", N}},
    {272, {"NPCWARP", N}},
    {273, {"NPCSTEP", N}},
    {274, {"NPCWALK", N}},
    {275, {"NPCWALKBY", N}},
    {278, {"NPCSTOP", N}},
    {279, {"NPCAREA", N}},
    {280, {"NPCANIM", A}},
    {282, {"NPCMOVE", N}},
    {283, {"NPCFRAME", N}},
    {601, {"OBJEFFECT", N}},
    {602, {"OBJMOVE", N}},
    {603, {"OBJHIDE", N}},
    {604, {"DOORSET", N}},
    {605, {"BOXRESET", N}},
    // shops and inns
    {301, {"ClearShopStock", N}},
    {302, {"SetShopKeeper", N}},
    {303, {"SetShopGreeting", N}},
    {304, {"SetShopPriceRate", N}},
    {305, {"AddShopGoods", S}},
    {306, {"SetShopName", N}},
    {307, {"SetShopFarewell", N}},
    {308, {"OpenShop", N}},
    {351, {"ClearInnSetup", N}},
    {352, {"SetInnKeeper", N}},
    {353, {"SetInnQuestion", N}},
    {354, {"SetInnPrice", N}},
    {355, {"SetInnAccepted", N}},
    {356, {"SetInnRefused", N}},
    {357, {"SetInnMorning", N}},
    {358, {"RunInn", N}},
    // talk, narration and questions
    {401, {"MPCTALK", N, true, RunTalk}},
    {402, {"MPCTALK2", N, true, RunTalk}},
    {403, {"MPCTALKF", N, true, RunTalk}},
    {404, {"MPCTALKF2", N, true, RunTalk}},
    {405, {"MPCTALK3", N, true, RunTalk}},
    {406, {"MPCTALK4", N, true, RunTalk}},
    {411, {"NPCTALK", N, true, RunTalk}},
    {412, {"NPCTALK2", N, true, RunTalk}},
    {413, {"NPCTALKF", N, true, RunTalk}},
    {414, {"NPCTALKF2", N, true, RunTalk}},
    {415, {"NPCTALK3", N, true, RunTalk}},
    {416, {"NPCTALK4", N, true, RunTalk}},
    {451, {"MSGTOP", N, true, RunNarration}},
    {452, {"MSGTOP2", N, true, RunNarration}},
    {453, {"MSGBTM", N, true, RunNarration}},
    {454, {"MSGBTM2", N, true, RunNarration}},
    {455, {"MSGMID", N, true, RunNarration}},
    {456, {"MSGMID2", N, true, RunNarration}},
    {481, {"ASK2", N, true, RunQuestion}},
    {482, {"ASK3", N, true, RunQuestion}},
    {483, {"ASK4", N, true, RunQuestion}},
    // the party, characters, items, music and sound
    {501, {"PTYOUT", N, false, RunPartySlot}},
    {502, {"PTYSET", S, false, RunPartySlot}},
    {503, {"CHRLEVEL", S, false, RunCharacterField}},
    {504, {"CHRRENAME", S, false, RunCharacterField}},
    {505, {"CHRTEXT", SS, false, RunCharacterField}},
    {506, {"CHREXP", S, false, RunCharacterField}},
    {507, {"CHRSP", S, false, RunCharacterField}},
    {508, {"CHRAC", S, false, RunCharacterField}},
    {509, {"CHRMR", S, false, RunCharacterField}},
    {510, {"CHRVAL", S, false, RunCharacterField}},
    {511, {"CHRGROWSTR", S, false, RunCharacterField}},
    {512, {"CHRGROWDEX", S, false, RunCharacterField}},
    {513, {"CHRGROWINT", S, false, RunCharacterField}},
    {514, {"CHRWKIND", S, false, RunCharacterField}},
    {515, {"CHRLEARN", SS, false, RunCharacterLearning}},
    {516, {"CHRFORGET", SS, false, RunCharacterLearning}},
    {531, {"ITEMGIVE", S, false, RunItemCommand}},
    {532, {"ITEMTAKE", S, false, RunItemCommand}},
    {533, {"ITEMTAKEALL", S, false, RunItemCommand}},
    {551, {"BGM", N, false, RunSoundCommand}},
    {552, {"BGMSTOP", N, false, RunSoundCommand}},
    {553, {"VOLSTEP", N, false, RunSoundCommand}},
    {554, {"VOLWAIT", N, false, RunSoundCommand}},
    {555, {"BGMFADE", N, false, RunSoundCommand}},
    {556, {"SE", S, false, RunSoundCommand}},
    {557, {"VOLSET", N, false, RunSoundCommand}},
    {558, {"SELOOP", S, false, RunSoundCommand}},
    {559, {"NOP", N, false, RunSoundCommand}},
    {560, {"VOLDOWN", N, false, RunSoundCommand}},
};

constexpr std::array<EventOpcode, kEventOpcodeCount> Built() {
  std::array<EventOpcode, kEventOpcodeCount> table{};
  for (const OpcodeRow& r : kRows) table[static_cast<size_t>(r.opcode)] = r.row;
  return table;
}
constexpr std::array<EventOpcode, kEventOpcodeCount> kBuilt = Built();

}  // namespace

constinit std::array<EventOpcode, kEventOpcodeCount> EventOpcodes = kBuilt;

void ResetEventOpcodes() { EventOpcodes = kBuilt; }

const EventOpcode* FindEventOpcode(int32_t opcode) {
  if (opcode < 0 || opcode >= kEventOpcodeCount || !EventOpcodes[opcode].name) return nullptr;
  return &EventOpcodes[opcode];
}

CommandSlot& SlotOf(int32_t slot) { return CommandSlotTable.slots[slot]; }

const EventCommand& SlotCommand(int32_t slot) {
  const CommandSlot& s = CommandSlotTable.slots[slot];
  return EventTable.events[s.eventIndex].commands[s.commandIndex];
}
