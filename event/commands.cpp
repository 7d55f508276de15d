#include "event/commands.h"

#include "event/dialogue.h"
#include "event/flags.h"
#include "event/party.h"
#include "event/scene.h"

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
    {1, {"MAPEND", N, false, RunMapWord}},
    {2, {"MAPNEXT", S, false, RunMapWord}},
    {3, {"STARTEV", N, false, RunMapWord}},
    {4, {"DESTSET", S, false, RunMapWord}},
    {5, {"ZONEEND", N, false, RunMapWord}},
    {6, {"EDGEOUT", S, false, RunEdgeOut}},
    {7, {"MAPIN", N, true, RunMapIn}},
    {8, {"MAPINWALK", N, true, RunMapInWalk}},
    {21, {"SCENEEND", N, false, RunSceneEnd}},
    {22, {"SCENE", N, true, RunMapWord}},
    {23, {"MPCPOS", N, false, RunMapWord}},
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
    {101, {"CAMSET", N, false, RunCameraCommand}},
    {102, {"CAMMOVE", N, false, RunCameraCommand}},
    {103, {"BACKPOS", N, false, RunCameraCommand}},
    {104, {"BACKMOVE", N, false, RunCameraCommand}},
    {105, {"BACKRATE", N, false, RunCameraCommand}},
    {121, {"CAMAREA", N, false, RunCameraCommand}},
    {151, {"FADEIN", N, false, RunFade}},
    {152, {"FADEOUT", N, false, RunFade}},
    {153, {"WFADEIN", N, false, RunFade}},
    {154, {"WFADEOUT", N, false, RunFade}},
    {155, {"SNOW", N, false, RunWeather}},
    {156, {"SNOWSET", N, false, RunWeather}},
    {157, {"RAIN", N, false, RunWeather}},
    {kOpBattle, {"BATTLE", N, false, RunBattle}},
    {201, {"BLOCK", N, false, RunBlock}},
    {202, {"UNBLOCK", N, false, RunBlock}},
    // the player, people and map objects
    {251, {"MPCFACE", N, false, RunPlayerCommand}},
    {252, {"MPCWARP", N, false, RunPlayerCommand}},
    {253, {"MPCHIDE", N, false, RunPlayerCommand}},
    {254, {"MPCWALK", N, false, RunPlayerCommand}},
    {255, {"MPCWALKBY", N, false, RunPlayerCommand}},
    {271, {"NPCFACE", N, false, RunPersonCommand}},
    {272, {"NPCWARP", N, false, RunPersonCommand}},
    {273, {"NPCSTEP", N, false, RunPersonCommand}},
    {274, {"NPCWALK", N, false, RunPersonCommand}},
    {275, {"NPCWALKBY", N, false, RunPersonCommand}},
    {278, {"NPCSTOP", N, false, RunPersonCommand}},
    {279, {"NPCAREA", N, false, RunPersonCommand}},
    {280, {"NPCANIM", A, false, RunPersonCommand}},
    {282, {"NPCMOVE", N, false, RunPersonCommand}},
    {283, {"NPCFRAME", N, false, RunPersonCommand}},
    {601, {"OBJEFFECT", N, false, RunObjectCommand}},
    {602, {"OBJMOVE", N, false, RunObjectCommand}},
    {603, {"OBJHIDE", N, false, RunObjectCommand}},
    {604, {"DOORSET", N, false, RunObjectCommand}},
    {605, {"BOXRESET", N, false, RunObjectCommand}},
    // shops and inns: the menus register their handlers (RegisterEventCommand)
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

namespace {

// The rows as built, with the handlers the rooms above registered.
constinit std::array<EventOpcode, kEventOpcodeCount> g_registered = kBuilt;

}  // namespace

void RegisterEventCommand(int32_t opcode, CommandHandler handler) {
  if (opcode < 0 || opcode >= kEventOpcodeCount || !EventOpcodes[opcode].name) return;
  g_registered[opcode].handler = handler;
  EventOpcodes[opcode].handler = handler;
}

void ResetEventOpcodes() { EventOpcodes = g_registered; }

const EventOpcode* FindEventOpcode(int32_t opcode) {
  if (opcode < 0 || opcode >= kEventOpcodeCount || !EventOpcodes[opcode].name) return nullptr;
  return &EventOpcodes[opcode];
}

CommandSlot& SlotOf(int32_t slot) { return CommandSlotTable.slots[slot]; }

const EventCommand& SlotCommand(int32_t slot) {
  const CommandSlot& s = CommandSlotTable.slots[slot];
  return EventTable.events[s.eventIndex].commands[s.commandIndex];
}
