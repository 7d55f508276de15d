// The demo's commands through the real program: a new game's party, the leader wearing his sword and mail
// from the start, meets the town's slimes and uses in its battle every command the attack, technique and spell
// replays leave: ITEM on a member and on the user, EQUIP, the personal skill, a walk and its facing, GUARD, an
// escape that fails and one that succeeds. Nothing the battle asks for is missing (no retry screen, no error
// box), and the two potions used are gone from the bag. VYK_UPDATE_GOLDEN=1 rewrites the pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/replay/demo_replay.h"
#include "tests/support/support.h"

namespace {

using vyktest::FindLine;

using vyktest::Click;
using vyktest::RightClick;

class CommandsReplayTest : public vyktest::DemoReplayTest {};

// The command icons of the battle panel, the list's first row, and the cells of the two members as they stand
// (the leader above the second member, below the pond).
constexpr int kItemX = 559, kItemY = 390, kEquipX = 559, kEquipY = 425, kSkillX = 473, kSkillY = 460;
constexpr int kGuardX = 559, kGuardY = 460, kEscapeX = 620, kEscapeY = 425, kRowX = 140, kRowY = 382;
constexpr int kLeaderX = 464, kLeaderY = 272, kMemberX = 464, kMemberY = 304;
// The equipment list's rows, one for each slot.
constexpr int kEquipRowY = 393, kEquipRowStep = 20;

TEST_F(CommandsReplayTest, TheDemoBattleTakesEveryCommandOfTheParty) {
  std::string script = "idle-limit 30000\n" + vyktest::NewGameStarted();
  // The walk up to the slimes, along the pond's east side.
  script += Click(7600, 600, 120);
  // The leader: a potion on the second member, in the cell below; the flask over the leader, the sparkle on
  // the member.
  script += Click(13600, kItemX, kItemY) + Click(14400, kRowX, kRowY) + Click(15200, kMemberX, kMemberY);
  script += SnapAt(16300, "cmd-1-item-raised.png") + SnapAt(17500, "cmd-2-item-on-member.png");
  // The second member: a potion on itself.
  script += Click(22600, kItemX, kItemY) + Click(23400, kRowX, kRowY) + Click(24200, kMemberX, kMemberY);
  script += SnapAt(26500, "cmd-6-item-on-user.png");
  // The leader: the equipment list (the sword in the hand, the mail), the sword chosen and put into the empty
  // fourth slot; then the personal skill of the mail, confirmed on the leader's cell: its gauge rises.
  script += Click(34600, kEquipX, kEquipY) + SnapAt(35100, "cmd-3-equipment.png");
  script += Click(35200, kRowX, kEquipRowY) + Click(35900, kRowX, kEquipRowY + 3 * kEquipRowStep);
  script += SnapAt(36400, "cmd-4-equipment-changed.png");
  script += Click(36700, kSkillX, kSkillY) + Click(37500, kRowX, kRowY) + Click(38300, kLeaderX, kLeaderY);
  script += SnapAt(38900, "cmd-5-skill.png");
  // The second member: escape, which fails (the turn ends, the slimes move on).
  script += Click(43600, kEscapeX, kEscapeY);
  // The leader walks a cell to the left and faces right; the second member guards.
  script += Click(49600, kLeaderX - 48, kLeaderY) + SnapAt(50900, "cmd-7-walked.png");
  script += Click(51100, kLeaderX - 20, kLeaderY - 25) + Click(59600, kGuardX, kGuardY);
  // The leader's escape fails; the second member's succeeds: the town again.
  script += Click(62600, kEscapeX, kEscapeY) + Click(64600, kEscapeX, kEscapeY);
  script += SnapAt(66600, "cmd-8-escaped.png");
  // The camp menu's items: one potion of the three left.
  script += "at ms 67100 mouse 308 240\nat ms 67150 button right down\nat ms 67200 button right up\n";
  script += Click(67700, 342, 287) + SnapAt(68600, "cmd-9-bag.png");
  script += "at ms 69100 close\n";
  vyktest::RunResult r = Play(script);
  // A file the data set lacks would stop the battle at the retry screen, which the next clicks answer.
  const int retry = FindLine(r.trace, "retry-screen");
  EXPECT_EQ(retry, -1) << (retry >= 0 ? r.trace[static_cast<size_t>(retry)] : "");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // Each escape and guard ends its turn at once, and the slimes' turns come between the party's.
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"title new game", "battle-setup E0001 kind 0 enemies 3", "enemy-turn 4",
                            "enemy-turn 5", "enemy-turn 6", "enemy-turn 4", "enemy-turn 5", "enemy-turn 6",
                            "enemy-turn 4", "enemy-turn 5", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "game-over"), -1);
  EXPECT_EQ(FindLine(r.trace, "victory money"), -1) << "the party escaped";
  int enemyTurns = 0;
  for (const std::string& line : r.trace) enemyTurns += line.rfind("enemy-turn ", 0) == 0;
  EXPECT_EQ(enemyTurns, 8) << "no slime moves after the escape";
  for (const char* name :
       {"cmd-1-item-raised.png", "cmd-2-item-on-member.png", "cmd-3-equipment.png", "cmd-4-equipment-changed.png",
        "cmd-5-skill.png", "cmd-6-item-on-user.png", "cmd-7-walked.png", "cmd-8-escaped.png", "cmd-9-bag.png"}) {
    ExpectFrame(name);
  }
}

// The camp menu opened at (300, 200): its buttons.
constexpr int kMenuItemX = 342, kMenuItemY = 246, kMenuStatX = 386, kMenuStatY = 246, kMenuSysX = 342,
              kMenuSysY = 292, kMenuFormX = 386, kMenuFormY = 292;

// A new game's camp menu: the formation's two members swapped (a click on one box, then on the other); the
// system window's volume raised, each wallpaper chosen and the blend switched; the heal spell cast from the
// status page's magic list on the second member, a potion from the items window on the leader; the world map
// button is disabled in the town (the pass's replay opens it); the leader's sword and mail taken off, the mail
// put on in the second member's second armour slot and the status page's skill, technique and gear pages. Saving
// and loading, the weapon slot and the first armour slot, the shop and the inn have replays of their own.
TEST_F(CommandsReplayTest, TheCampMenuTakesEveryActionOfANewGame) {
  std::string script = "idle-limit 30000\n" + vyktest::NewGameStarted();
  script += RightClick(7000, 300, 200) + Click(7600, kMenuFormX, kMenuFormY) + Click(8400, 319, 264) +
            Click(9000, 367, 264) + SnapAt(9600, "camp-1-formation.png");
  script += RightClick(9800, 600, 460) + RightClick(10500, 600, 460);
  // The volume bar at two thirds, the wallpapers 2, 3 and 4, the blend, the wallpaper 1 again.
  script += RightClick(11500, 300, 200) + Click(12100, kMenuSysX, kMenuSysY) + Click(13000, 480, 316);
  script += Click(13700, 521, 363) + Click(14500, 476, 385) + Click(15100, 521, 385) + Click(15700, 498, 409);
  script += SnapAt(16300, "camp-2-system.png") + Click(16500, 476, 363);
  script += RightClick(17300, 600, 460) + RightClick(18000, 600, 460);
  // The status page's magic tab, the heal's row (the seventh) twice, the second member's panel.
  script += RightClick(19000, 300, 200) + Click(19600, kMenuStatX, kMenuStatY) + Click(20400, 472, 114);
  script += Click(21200, 517, 311) + Click(21600, 517, 311) + Click(22400, 380, 250);
  script += SnapAt(22700, "camp-3-field-magic.png");
  script += RightClick(24000, 600, 460) + RightClick(24700, 600, 460);
  // The items window, the potion's row twice, the leader's panel.
  script += RightClick(26000, 300, 200) + Click(26600, kMenuItemX, kMenuItemY) + Click(27400, 200, 106) +
            Click(27800, 200, 106) + Click(28400, 260, 250) + SnapAt(28700, "camp-4-item.png");
  script += RightClick(30500, 600, 460) + RightClick(31200, 600, 460) + RightClick(32000, 600, 460);
  script += RightClick(33500, 300, 200) + SnapAt(35000, "camp-5-menu.png");
  // The status page again: the leader's weapon slot and first armour slot, each pressed twice, take his sword
  // and mail off into the bag; the second member's tab, the mail into its fourth slot (the second armour slot)
  // from the armour page; its skill page (the mail's skill), the technique page and the gear page, which lists
  // the sword in the bag.
  script += Click(35500, kMenuStatX, kMenuStatY) + Click(35800, 352, 270) + Click(36100, 352, 270) +
            Click(36400, 352, 328) + Click(36700, 352, 328) + SnapAt(37000, "camp-6-gear-off.png");
  script += Click(37300, 248, 68) + Click(38000, 352, 357) + Click(38400, 535, 359) + Click(38800, 517, 186) +
            Click(39200, 517, 186);
  script += Click(39800, 472, 138) + SnapAt(40400, "camp-7-skills.png") + Click(40600, 568, 114) +
            Click(41200, 568, 138) + SnapAt(41800, "camp-8-gear.png");
  script += "at ms 42500 close\n";
  vyktest::RunResult r = Play(script);
  const int retry = FindLine(r.trace, "retry-screen");
  EXPECT_EQ(retry, -1) << (retry >= 0 ? r.trace[static_cast<size_t>(retry)] : "");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // The volume's gain, the wallpapers read as they are chosen, the spell's and the potion's effects on the
  // members (roster 3 is the second member), and the settings kept at the end.
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"title new game", "audio-gain 44143", "archive-load 0 wall02._vi",
                            "archive-load 0 wall03._vi", "archive-load 0 wall04._vi", "archive-load 0 wall01._vi",
                            "picker 700 members 2", "field magic ML_HEAL on 3 hp 90", "picker 600 members 2",
                            "field item UPOTION1 on 0 hp 120 mp 16", "status unequip 0", "status unequip 2",
                            "status equip 3 AMAIL1", "window-destroyed", "settings-written", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  for (const char* name :
       {"camp-1-formation.png", "camp-2-system.png", "camp-3-field-magic.png", "camp-4-item.png",
        "camp-5-menu.png", "camp-6-gear-off.png", "camp-7-skills.png", "camp-8-gear.png"}) {
    ExpectFrame(name);
  }
}

// The saved game's party at the shop below the pond: the repair tab, its worn short sword's row (pressed, then
// clicked), the question answered yes: the sword mended for the price its wear asks; then the leave button.
TEST_F(CommandsReplayTest, TheShopRepairsTheSavedPartysWornSword) {
  std::string script =
      "idle-limit 30000\n"
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n" +
      Click(3500, 280, 357) + Click(9600, 200, 165);
  // The shop keeper at tile (9, 15), the greeting closed; the repair tab, the sword's row twice, yes, leave.
  script += Click(12000, 368, 410) + Click(16000, 600, 460);
  script += Click(18000, 470, 171) + Click(19000, 200, 64) + Click(19800, 200, 64) + Click(21000, 250, 280);
  script += SnapAt(21600, "shop-repaired.png") + Click(22000, 470, 204);
  script += "at ms 24000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "shop-open rows 3 money 500", "confirm-panel",
                                                 "shop-repair 0SHORT for 70 money 430", "shop-closed money 430",
                                                 "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  ExpectFrame("shop-repaired.png");
}

// A new game's party has no money: the inn keeper's question answered yes brings the refusal, and no night
// passes.
TEST_F(CommandsReplayTest, TheInnTurnsAPartyWithoutMoneyAway) {
  std::string script = "idle-limit 30000\n" + vyktest::NewGameStarted();
  // The inn keeper at tile (13, 15); the question's "はい".
  script += Click(6000, 608, 440) + Click(16500, 214, 326) + SnapAt(19000, "inn-no-money.png");
  script += Click(20500, 600, 300) + "at ms 23000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"title new game", "event-call 6", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "inn-night"), -1);
  EXPECT_EQ(FindLine(r.trace, "inn-morning"), -1);
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  ExpectFrame("inn-no-money.png");
}

}  // namespace
