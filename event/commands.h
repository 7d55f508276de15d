// The command opcodes: one list, VYK_EVENT_OPCODES, from which the command table, the named opcodes (EventOp::)
// and the slot handlers' declarations all come. Each row is one opcode with its name, number, operand layout,
// whether it holds the input lock, and its handler:
//
// - RUNNER(name, opcode, step): CALL, SYNC, WAIT and END, carried out by the runner's step as it walks the
//   event; never in a slot.
// - SLOT(name, opcode, layout, inputLock, handler): issued into a slot and run there by its handler.
// - MENU(name, opcode, layout, inputLock): issued into a slot; its handler lives with the menus, which register
//   it at start-up (RegisterEventCommand). Until then the row has no handler.
//
// A row with no handler, and an opcode with no row (276, 277, 281, ...), has its slot freed the first time it
// runs. A handler serves its own opcode only: what commands of one family share is a helper taking what
// differs as parameters.
#pragma once
#include <array>
#include <cstdint>

#include "event/events.h"

using CommandHandler = void (*)(int32_t slot);
// One runner command at event eventIndex's pc: true when the walk goes on with the next command (the step
// moved the pc), false when the event stops for this frame or ended.
using RunnerStep = bool (*)(int32_t eventIndex);

enum class CommandLayout : uint8_t {
  kNumbers,    // p1..p10 at 4, 8, ..., 40
  kName,       // a name at 4 (10 bytes), i32 values at 14, 18, ...
  kNameText,   // a name at 4, a second text at 14 (30 bytes)
  kAnimation,  // p1 at 4, a name at 8 (20 bytes), the frame count at 28
};

// clang-format off
#define VYK_EVENT_OPCODES(RUNNER, SLOT, MENU) \
  /* scene, camera and screen */ \
  SLOT(MAPEND, 1, Numbers, false, RunMapEnd) \
  SLOT(MAPNEXT, 2, Name, false, RunMapNext) \
  SLOT(STARTEV, 3, Numbers, false, RunStartEv) \
  SLOT(DESTSET, 4, Name, false, RunDestSet) \
  SLOT(ZONEEND, 5, Numbers, false, RunZoneEnd) \
  SLOT(EDGEOUT, 6, Name, false, RunEdgeOut) \
  SLOT(MAPIN, 7, Numbers, true, RunMapIn) \
  SLOT(MAPINWALK, 8, Numbers, true, RunMapInWalk) \
  SLOT(SCENEEND, 21, Numbers, false, RunSceneEnd) \
  SLOT(SCENE, 22, Numbers, true, RunScene) \
  SLOT(MPCPOS, 23, Numbers, false, RunMpcPos) \
  /* the runner's own */ \
  RUNNER(CALL, 51, RunCall) \
  RUNNER(SYNC, 52, RunSync) \
  RUNNER(WAIT, 53, RunWait) \
  RUNNER(END, 54, RunEnd) \
  /* flags */ \
  SLOT(FLAGSET, 71, Numbers, false, RunFlagSet) \
  SLOT(FLAGADD, 72, Numbers, false, RunFlagAdd) \
  SLOT(FLAGCSET, 73, Numbers, false, RunFlagCSet) \
  SLOT(FLAGCADD, 74, Numbers, false, RunFlagCAdd) \
  /* camera, backdrop, fades, weather, battle, blocks */ \
  SLOT(CAMSET, 101, Numbers, false, RunCamSet) \
  SLOT(CAMMOVE, 102, Numbers, false, RunCamMove) \
  SLOT(BACKPOS, 103, Numbers, false, RunBackPos) \
  SLOT(BACKMOVE, 104, Numbers, false, RunBackMove) \
  SLOT(BACKRATE, 105, Numbers, false, RunBackRate) \
  SLOT(CAMAREA, 121, Numbers, false, RunCamArea) \
  SLOT(FADEIN, 151, Numbers, false, RunFadeIn) \
  SLOT(FADEOUT, 152, Numbers, false, RunFadeOut) \
  SLOT(WFADEIN, 153, Numbers, false, RunWFadeIn) \
  SLOT(WFADEOUT, 154, Numbers, false, RunWFadeOut) \
  SLOT(SNOW, 155, Numbers, false, RunSnow) \
  SLOT(SNOWSET, 156, Numbers, false, RunSnowSet) \
  SLOT(RAIN, 157, Numbers, false, RunRain) \
  SLOT(BATTLE, 181, Numbers, false, RunBattle) \
  SLOT(BLOCK, 201, Numbers, false, RunBlock) \
  SLOT(UNBLOCK, 202, Numbers, false, RunUnblock) \
  /* the player, people and map objects */ \
  SLOT(MPCFACE, 251, Numbers, false, RunMpcFace) \
  SLOT(MPCWARP, 252, Numbers, false, RunMpcWarp) \
  SLOT(MPCHIDE, 253, Numbers, false, RunMpcHide) \
  SLOT(MPCWALK, 254, Numbers, false, RunMpcWalk) \
  SLOT(MPCWALKBY, 255, Numbers, false, RunMpcWalkBy) \
  SLOT(NPCFACE, 271, Numbers, false, RunNpcFace) \
  SLOT(NPCWARP, 272, Numbers, false, RunNpcWarp) \
  SLOT(NPCSTEP, 273, Numbers, false, RunNpcStep) \
  SLOT(NPCWALK, 274, Numbers, false, RunNpcWalk) \
  SLOT(NPCWALKBY, 275, Numbers, false, RunNpcWalkBy) \
  SLOT(NPCSTOP, 278, Numbers, false, RunNpcStop) \
  SLOT(NPCAREA, 279, Numbers, false, RunNpcArea) \
  SLOT(NPCANIM, 280, Animation, false, RunNpcAnim) \
  SLOT(NPCMOVE, 282, Numbers, false, RunNpcMove) \
  SLOT(NPCFRAME, 283, Numbers, false, RunNpcFrame) \
  SLOT(OBJEFFECT, 601, Numbers, false, RunObjEffect) \
  SLOT(OBJMOVE, 602, Numbers, false, RunObjMove) \
  SLOT(OBJHIDE, 603, Numbers, false, RunObjHide) \
  SLOT(DOORSET, 604, Numbers, false, RunDoorSet) \
  SLOT(BOXRESET, 605, Numbers, false, RunBoxReset) \
  /* shops and inns (menu/ registers their handlers) */ \
  MENU(ClearShopStock, 301, Numbers, false) \
  MENU(SetShopKeeper, 302, Numbers, false) \
  MENU(SetShopGreeting, 303, Numbers, false) \
  MENU(SetShopPriceRate, 304, Numbers, false) \
  MENU(AddShopGoods, 305, Name, false) \
  MENU(SetShopName, 306, Numbers, false) \
  MENU(SetShopFarewell, 307, Numbers, false) \
  MENU(OpenShop, 308, Numbers, false) \
  MENU(ClearInnSetup, 351, Numbers, false) \
  MENU(SetInnKeeper, 352, Numbers, false) \
  MENU(SetInnQuestion, 353, Numbers, false) \
  MENU(SetInnPrice, 354, Numbers, false) \
  MENU(SetInnAccepted, 355, Numbers, false) \
  MENU(SetInnRefused, 356, Numbers, false) \
  MENU(SetInnMorning, 357, Numbers, false) \
  MENU(RunInn, 358, Numbers, false) \
  /* talk, narration and questions */ \
  SLOT(MPCTALK, 401, Numbers, true, RunMpcTalk) \
  SLOT(MPCTALK2, 402, Numbers, true, RunMpcTalk2) \
  SLOT(MPCTALKF, 403, Numbers, true, RunMpcTalkF) \
  SLOT(MPCTALKF2, 404, Numbers, true, RunMpcTalkF2) \
  SLOT(MPCTALK3, 405, Numbers, true, RunMpcTalk3) \
  SLOT(MPCTALK4, 406, Numbers, true, RunMpcTalk4) \
  SLOT(NPCTALK, 411, Numbers, true, RunNpcTalk) \
  SLOT(NPCTALK2, 412, Numbers, true, RunNpcTalk2) \
  SLOT(NPCTALKF, 413, Numbers, true, RunNpcTalkF) \
  SLOT(NPCTALKF2, 414, Numbers, true, RunNpcTalkF2) \
  SLOT(NPCTALK3, 415, Numbers, true, RunNpcTalk3) \
  SLOT(NPCTALK4, 416, Numbers, true, RunNpcTalk4) \
  SLOT(MSGTOP, 451, Numbers, true, RunMsgTop) \
  SLOT(MSGTOP2, 452, Numbers, true, RunMsgTop2) \
  SLOT(MSGBTM, 453, Numbers, true, RunMsgBtm) \
  SLOT(MSGBTM2, 454, Numbers, true, RunMsgBtm2) \
  SLOT(MSGMID, 455, Numbers, true, RunMsgMid) \
  SLOT(MSGMID2, 456, Numbers, true, RunMsgMid2) \
  SLOT(ASK2, 481, Numbers, true, RunAsk2) \
  SLOT(ASK3, 482, Numbers, true, RunAsk3) \
  SLOT(ASK4, 483, Numbers, true, RunAsk4) \
  /* the party, characters, items, music and sound */ \
  SLOT(PTYOUT, 501, Numbers, false, RunPtyOut) \
  SLOT(PTYSET, 502, Name, false, RunPtySet) \
  SLOT(CHRLEVEL, 503, Name, false, RunChrLevel) \
  SLOT(CHRRENAME, 504, Name, false, RunChrRename) \
  SLOT(CHRTEXT, 505, NameText, false, RunChrText) \
  SLOT(CHREXP, 506, Name, false, RunChrExp) \
  SLOT(CHRSP, 507, Name, false, RunChrSp) \
  SLOT(CHRAC, 508, Name, false, RunChrAc) \
  SLOT(CHRMR, 509, Name, false, RunChrMr) \
  SLOT(CHRVAL, 510, Name, false, RunChrVal) \
  SLOT(CHRGROWSTR, 511, Name, false, RunChrGrowStr) \
  SLOT(CHRGROWDEX, 512, Name, false, RunChrGrowDex) \
  SLOT(CHRGROWINT, 513, Name, false, RunChrGrowInt) \
  SLOT(CHRWKIND, 514, Name, false, RunChrWKind) \
  SLOT(CHRLEARN, 515, NameText, false, RunChrLearn) \
  SLOT(CHRFORGET, 516, NameText, false, RunChrForget) \
  SLOT(ITEMGIVE, 531, Name, false, RunItemGive) \
  SLOT(ITEMTAKE, 532, Name, false, RunItemTake) \
  SLOT(ITEMTAKEALL, 533, Name, false, RunItemTakeAll) \
  SLOT(BGM, 551, Numbers, false, RunBgm) \
  SLOT(BGMSTOP, 552, Numbers, false, RunBgmStop) \
  SLOT(VOLSTEP, 553, Numbers, false, RunVolStep) \
  SLOT(VOLWAIT, 554, Numbers, false, RunVolWait) \
  SLOT(BGMFADE, 555, Numbers, false, RunBgmFade) \
  SLOT(SE, 556, Name, false, RunSe) \
  SLOT(VOLSET, 557, Numbers, false, RunVolSet) \
  SLOT(SELOOP, 558, Name, false, RunSeLoop) \
  SLOT(NOP, 559, Numbers, false, RunNop) \
  SLOT(VOLDOWN, 560, Numbers, false, RunVolDown)
// clang-format on

// The named opcodes: EventOp::MAPEND is 1, EventOp::CALL 51, ...
struct EventOp {
  enum Code : int32_t {
#define VYK_OPCODE_NAME(name, opcode, ...) name = opcode,
    VYK_EVENT_OPCODES(VYK_OPCODE_NAME, VYK_OPCODE_NAME, VYK_OPCODE_NAME)
#undef VYK_OPCODE_NAME
  };
};

// The runner's steps (event/events.cpp) and the slot handlers of the rows the events own (each defined in the
// family's source).
#define VYK_OPCODE_NONE(...)
#define VYK_OPCODE_STEP(name, opcode, step) bool step(int32_t eventIndex);
#define VYK_OPCODE_HANDLER(name, opcode, layout, inputLock, handler) void handler(int32_t slot);
VYK_EVENT_OPCODES(VYK_OPCODE_STEP, VYK_OPCODE_HANDLER, VYK_OPCODE_NONE)
#undef VYK_OPCODE_HANDLER
#undef VYK_OPCODE_STEP
#undef VYK_OPCODE_NONE

inline constexpr uint32_t kCommandNameBytes = 10;
inline constexpr uint32_t kCommandTextOffset = 14;
inline constexpr uint32_t kCommandTextBytes = 30;
inline constexpr uint32_t kAnimationNameOffset = 8;
inline constexpr uint32_t kAnimationNameBytes = 20;
inline constexpr uint32_t kAnimationFramesOffset = 28;

struct EventOpcode {
  const char* name = nullptr;  // null: no command has the opcode
  CommandLayout layout = CommandLayout::kNumbers;
  bool inputLock = false;  // while it holds a slot, EventRunner.inputLock is kept at 10
  CommandHandler handler = nullptr;
  RunnerStep runnerStep = nullptr;  // the runner's own commands
};

inline constexpr int32_t kEventOpcodeCount = 606;  // opcodes 0 to 605
extern std::array<EventOpcode, kEventOpcodeCount> EventOpcodes;
// The row of an opcode, or null for an opcode outside the table or with no command.
const EventOpcode* FindEventOpcode(int32_t opcode);
// The handler of a MENU row, set by the layer that owns it at start-up; it stays through ResetEventOpcodes.
// False (nothing set) for an opcode that is not a MENU row.
bool RegisterEventCommand(int32_t opcode, CommandHandler handler);
// True for the rows the runner carries out itself (CALL, SYNC, WAIT, END).
bool RunnerOpcode(int32_t opcode);
// The rows as built and registered, for whoever changed a handler (tests) to put them back.
void ResetEventOpcodes();

// What a handler reaches through its slot: the slot, and the command it runs.
CommandSlot& SlotOf(int32_t slot);
const EventCommand& SlotCommand(int32_t slot);
