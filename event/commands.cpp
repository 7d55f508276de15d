#include "event/commands.h"

#include "event/flags.h"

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
    {401, {"MPCTALK", N, true}},
    {402, {"MPCTALK2", N, true}},
    {403, {"MPCTALKF", N, true}},
    {404, {"MPCTALKF2", N, true}},
    {405, {"MPCTALK3", N, true}},
    {406, {"MPCTALK4", N, true}},
    {411, {"NPCTALK", N, true}},
    {412, {"NPCTALK2", N, true}},
    {413, {"NPCTALKF", N, true}},
    {414, {"NPCTALKF2", N, true}},
    {415, {"NPCTALK3", N, true}},
    {416, {"NPCTALK4", N, true}},
    {451, {"MSGTOP", N, true}},
    {452, {"MSGTOP2", N, true}},
    {453, {"MSGBTM", N, true}},
    {454, {"MSGBTM2", N, true}},
    {455, {"MSGMID", N, true}},
    {456, {"MSGMID2", N, true}},
    {481, {"ASK2", N, true}},
    {482, {"ASK3", N, true}},
    {483, {"ASK4", N, true}},
    // the party, characters, items, music and sound
    {501, {"PTYOUT", N}},
    {502, {"PTYSET", S}},
    {503, {"CHRLEVEL", S}},
    {504, {"CHRRENAME", S}},
    {505, {"CHRTEXT", SS}},
    {506, {"CHREXP", S}},
    {507, {"CHRSP", S}},
    {508, {"CHRAC", S}},
    {509, {"CHRMR", S}},
    {510, {"CHRVAL", S}},
    {511, {"CHRGROWSTR", S}},
    {512, {"CHRGROWDEX", S}},
    {513, {"CHRGROWINT", S}},
    {514, {"CHRWKIND", S}},
    {515, {"CHRLEARN", SS}},
    {516, {"CHRFORGET", SS}},
    {531, {"ITEMGIVE", S}},
    {532, {"ITEMTAKE", S}},
    {533, {"ITEMTAKEALL", S}},
    {551, {"BGM", N}},
    {552, {"BGMSTOP", N}},
    {553, {"VOLSTEP", N}},
    {554, {"VOLWAIT", N}},
    {555, {"BGMFADE", N}},
    {556, {"SE", S}},
    {557, {"VOLSET", N}},
    {558, {"SELOOP", S}},
    {559, {"NOP", N}},
    {560, {"VOLDOWN", N}},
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
