// Shops, the quantity box and inns: prices, the stock's limits, buying, selling and repairing at the money and
// inventory limits, the box's steps, and the inn's stay with its night, all run by event commands on a map.
#include "menu/shop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "data/inventory.h"
#include "data/master.h"
#include "field/npc.h"
#include "field/player.h"
#include "field/root.h"
#include "gfx/text.h"
#include "menu/campmenu.h"
#include "tests/data/fixture.h"
#include "tests/event/dialogue_fixture.h"
#include "tests/gfx/text_fixture.h"
#include "tests/support/camp_files.h"
#include "tools/writers/master_tables.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/uidraw.h"

namespace {

using writers::EventBlockWriter;

// Prices are formed in double precision from the rate and rounded to tens.
TEST(ShopPrices, RoundToTenAndThePriceTable) {
  EXPECT_EQ(RoundToTen(12.5), 10);
  EXPECT_EQ(RoundToTen(15.0), 20);
  EXPECT_EQ(RoundToTen(14.99), 10);
  EXPECT_EQ(RoundToTen(-7.0), 0);
  const struct {
    uint32_t price;
    int32_t buy, sell, worn, repair;
  } cases[] = {
      {25, 30, 10, 10, 10},  // 12.5 sells for 10; a quarter (6) is held at 10
      {15, 20, 10, 10, 10},  // 7 + 5 = 12, cut to 10
      {1000, 1000, 500, 250, 330},
      {1020, 1020, 510, 260, 340},  // listed at 260 when worn
      {0, 0, 0, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_EQ(ShopBuyPrice(c.price, 1.0f), c.buy);
    EXPECT_EQ(ShopSellPrice(c.price, 1.0f, false), c.sell);
    EXPECT_EQ(ShopSellPrice(c.price, 1.0f, true), c.worn);
    EXPECT_EQ(ShopRepairPrice(c.price, 1.0f), c.repair);
  }
  // A worn weapon pays half its full-durability price cut to tens: 1,020 lists 260 and pays 250.
  EXPECT_EQ(WornWeaponPayment(ShopSellPrice(1020, 1.0f, false)), 250);
  EXPECT_EQ(WornWeaponPayment(ShopSellPrice(1000, 1.0f, false)), 250);
  EXPECT_EQ(WornWeaponPayment(10), 10);
  // The rate is a single-precision hundredth: 110 % of 100 is 110.00000238..., 110.
  EXPECT_EQ(ShopBuyPrice(100, 110 * 0.01f), 110);
}

// A table holds any u32 price and an event any rate: what lies past the int32 range is held at the largest
// price in tens that fits, pinned where the rounding itself would leave the range.
TEST(ShopPrices, PricesPastTheInt32RangeHoldAtTheirEnd) {
  const struct {
    double x;
    int32_t rounded;
  } rounding[] = {
      {2147483634.0, 2147483630}, {2147483635.0, 2147483640},   {2147483642.0, 2147483640},
      {2147483642.9, 2147483640}, {2147483643.0, 2147483640},   {4294967295.0, 2147483640},
      {1e300, 2147483640},        {-2147483648.0, -2147483640}, {-4294967295.0, -2147483640},
  };
  for (const auto& c : rounding) EXPECT_EQ(RoundToTen(c.x), c.rounded) << c.x;
  EXPECT_EQ(ShopBuyPrice(0xFFFFFFFFu, 1.0f), 2147483640);
  EXPECT_EQ(ShopSellPrice(0xFFFFFFFFu, 1.0f, false), 2147483640);  // half: 2,147,483,647.5, held
  EXPECT_EQ(ShopSellPrice(0xFFFFFFFFu, 1.0f, true), 1073741820);
  EXPECT_EQ(ShopRepairPrice(0xFFFFFFFFu, 1.0f), 1431655810);
  EXPECT_EQ(ShopBuyPrice(1000, static_cast<float>(INT32_MAX) * 0.01f), 2147483640);  // the largest rate
  EXPECT_EQ(ShopBuyPrice(0xFFFFFFFFu, -1.0f), -2147483640);
}

// Texts are cut at their field without splitting a double-byte character.
TEST(ShopTexts, CopiesAreBoundedAndKeepWholeCharacters) {
  char out[6];
  CopyTextBounded(out, sizeof out, "ABCDEFGH", 8);
  EXPECT_STREQ(out, "ABCDE");
  CopyTextBounded(out, sizeof out, "AB\x81\x40\x81\x40", 6);  // A, B, one wide space (2), the next would end at 6
  EXPECT_STREQ(out, "AB\x81\x40");
  CopyTextBounded(out, sizeof out, "A\x81", 2);  // a lead byte at the end of its text is dropped
  EXPECT_STREQ(out, "A");
}

constexpr int32_t kKeeper = 0;  // person 0 stands at screen (500, 200)

class ShopTest : public vyktest::DialogueTest {
 protected:
  void SetUp() override {
    DialogueTest::SetUp();
    writers::ItemMaster items;
    const auto weapon = [&](const char* id, const char* name, uint8_t icon, uint32_t price, int16_t durability,
                            int16_t attack, int16_t guardCut, int16_t guardAbsorb, int16_t hitBonus) {
      writers::WeaponRow w;
      w.id = id;
      w.name = name;
      w.icon = icon;
      w.price = price;
      w.durability = durability;
      w.attack = attack;
      w.guardCut = guardCut;
      w.guardAbsorb = guardAbsorb;
      w.hitBonus = hitBonus;
      items.weapons.push_back(w);
    };
    weapon("WSWORD", "剣", 3, 1020, 40, 20, 5, 3, 7);
    weapon("WAXE", "斧", 4, 100, 30, 10, 0, 0, 0);
    const auto item = [](const char* id, const char* name, const char* line1, uint8_t icon, uint32_t price) {
      writers::ItemRow r;
      r.id = id;
      r.name = name;
      r.line1 = line1;
      r.icon = icon;
      r.price = price;
      return r;
    };
    items.usable.push_back(item("POTION", "薬", "HPを回復", 5, 100));
    items.other.push_back(item("STONE", "石", "", 6, 40));
    vyktest::InstallTables(items);
    std::vector<writers::ArchiveItem> files = vyktest::CampMenuFiles({});
    std::vector<writers::SpriteImage> buttons(
        6, writers::SpriteImage{60, 20, 0, 0, std::vector<uint16_t>(1200, 1), {}});
    files.push_back({"tbtn._sp", writers::WriteSpriteFile(buttons, 1)});
    files.push_back({"tbtn._pa", writers::WritePaletteFile({})});
    Archive(0, files);
    GameState.partyMoney = 1000;
    std::strcpy(GameState.records[0].shortName, "Cyra");
    FieldScene.controlMode = 1;
    ShopVisit.Reset();
  }
  void TearDown() override {
    ClearShopStock();
    DialogueTest::TearDown();
  }
  // LEAVE: the farewell runs to its end and a click closes it. False when the farewell never ends.
  bool LeaveThroughTheFarewell() {
    ShopHandler(kLeaveButtonId, kWindowClick, 0, 0);
    Frames(10);
    if (!RunToEnd(0)) return false;
    Click();
    RunToClose(0);
    Frames(2);
    return true;
  }
  // Sets up a shop of the goods with keeper and messages 0, and opens it: the greeting is closed with a click
  // and the panel is up.
  void OpenShopOf(const std::vector<std::string>& goods, int32_t keeper = kKeeper, int32_t rate = 100) {
    Run([&](EventBlockWriter& w) {
      w.CmdN(301).CmdN(302, {keeper}).CmdN(303, {0}).CmdN(304, {rate}).CmdN(306, {3}).CmdN(307, {0});
      for (const std::string& g : goods) w.CmdS(305, g);
      w.CmdN(308);
    });
    Frame();
    ASSERT_NE(MessageWindowTable[0], nullptr) << "the greeting";
    ASSERT_TRUE(RunToEnd(0));
    Click();
    ASSERT_LE(RunToClose(0), 100);
    Frames(2);
    ASSERT_TRUE(ShopPanelOpen());
  }
  // Frames until the panel has zoomed open and takes the mouse.
  void UntilShown() {
    Window* panel = WindowRoot->FindChild(kShopPanelId);
    for (int i = 0; i < 30 && panel->state != WindowState::Shown; ++i) Frame();
    ASSERT_EQ(panel->state, WindowState::Shown);
  }
  ItemList* List() { return static_cast<ItemList*>(WindowRoot->FindChild(kShopPanelId)->FindChild(kGoodsListId)); }
  ShopWindow* Box() {
    return static_cast<ShopWindow*>(WindowRoot->FindChild(kShopPanelId)->FindChild(kQuantityBoxId));
  }
  // A press on the row, then a second click on it, as the list reports them.
  void Choose(int32_t value, int32_t row) {
    ShopHandler(kGoodsListId, kWindowClick, value, row);
    ShopHandler(kGoodsListId, kWindowChoose, value, row);
  }
  void PressSpot(int32_t spot) {
    Box()->hotSpot = spot;
    Box()->OnLeftPress();
    Box()->OnLeftRelease();
  }
  static void Give(const char* id, int32_t value) { ASSERT_TRUE(AddItem(id, value)); }
};

// The visit: greeting beside the keeper, the panel, the leave button, the farewell, then the event goes on.
TEST_F(ShopTest, TheVisitGreetsOpensThePanelAndSaysFarewell) {
  OpenShopOf({"WSWORD", "POTION"});
  EXPECT_EQ(FieldScene.controlMode, 0);
  EXPECT_TRUE(WeaponShop());
  EXPECT_NE(WindowRoot->FindChild(kShopPanelId)->FindChild(kRepairTabId), nullptr) << "a weapon shop repairs";
  EXPECT_EQ(List()->rowCount, 2);
  EXPECT_EQ(FlagBankA[vyktest::kDoneFlag], 0);
  ShopHandler(kLeaveButtonId, kWindowClick, 0, 0);
  Frames(10);
  EXPECT_FALSE(ShopPanelOpen());
  ASSERT_NE(MessageWindowTable[0], nullptr) << "the farewell";
  // Beside the keeper at (500, 200): text 0 measures 100 x 40, + 16 wide, to its left.
  EXPECT_EQ(MessageWindowTable[0]->boxX - 8, 500 - 116 - 24);
  EXPECT_EQ(MessageWindowTable[0]->boxY, 200 - 40 - 72);
  ASSERT_TRUE(RunToEnd(0));
  Click();
  RunToClose(0);
  Frames(2);
  EXPECT_EQ(FieldScene.controlMode, 1);
  EXPECT_EQ(FlagBankA[vyktest::kDoneFlag], 1);
}

// The panel's captions, the goods' names and descriptions and the comparison's words are rendered while the
// keeper greets: the frames that show the panel and a row's description render no glyph of their own.
TEST_F(ShopTest, ThePanelsGlyphsAreReadyWhenItShows) {
  struct Face {
    vyktest::FakeFont font;
    Face() {
      font.Install();
      TheGlyphCache.CreateGlyphFont(kTextFace);
      TheGlyphCache.PreloadGlyphs(kPreloadedCharacters);
    }
    ~Face() {
      TheGlyphCache.Destroy();
      vyktest::FakeFont::Uninstall();
    }
  } face;
  draw_->outlinedText = DrawOutlinedText;  // the labels' real text
  OpenShopOf({"WSWORD", "POTION"});
  Window* panel = WindowRoot->FindChild(kShopPanelId);
  ASSERT_EQ(panel->state, WindowState::Opening);
  int shown = 0;
  for (int i = 0; i < 10 && panel->state != WindowState::Shown; ++i) {
    shown = face.font.calls;
    Frame();
  }
  ASSERT_EQ(panel->state, WindowState::Shown);
  EXPECT_EQ(TheGlyphCache.PreparedCount(), 0);
  Frames(2);
  ShopHandler(kGoodsListId, kWindowClick, kBuyRowValue, 1);  // the potion: its description
  Frames(2);
  EXPECT_EQ(face.font.calls, shown);
  // They were drawn from the cache: the list holds them, rendered before the panel showed.
  std::vector<uint16_t> lru(kGlyphPlaces);
  lru.resize(static_cast<size_t>(TheGlyphCache.LruCodes(lru.data(), kGlyphPlaces)));
  for (const char* text : {"所", "攻", "命", "剣", "薬", "回", "－"}) {
    const uint16_t code =
        static_cast<uint16_t>(static_cast<uint8_t>(text[0]) << 8 | static_cast<uint8_t>(text[1]));
    EXPECT_NE(std::find(lru.begin(), lru.end(), code), lru.end()) << std::hex << code;
  }
}

// The rate command's percentage times 0.01 in single precision (0.01f times the percentage, rounded once to
// single), then each price in double precision from that rate. Where the product rounded from double
// precision would be a hair above the percentage the single-precision one is a hair below it, and the price
// rounds down: 5 % of 100 costs 0 (4.9999997), not 10.
TEST_F(ShopTest, ThePriceRateIsTheCommandsPercentageInSinglePrecision) {
  const struct {
    int32_t percent;
    uint32_t price;
    int32_t buy, sell, worn, repair;
  } cases[] = {
      {5, 100, 0, 0, 10, 0},          {5, 500, 20, 10, 10, 10},          {10, 50, 0, 0, 10, 0},
      {15, 100, 10, 10, 10, 0},       {85, 300, 250, 130, 60, 80},       {99, 500, 490, 250, 120, 160},
      {145, 100, 140, 70, 40, 50},    {265, 300, 790, 400, 200, 260},    {1, 1000, 10, 0, 10, 0},
      {50, 1000, 500, 250, 130, 170}, {100, 25, 30, 10, 10, 10},         {110, 100, 110, 60, 30, 40},
      {0, 1000, 0, 0, 10, 0},         {200, 1020, 2040, 1020, 510, 680},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + " % of " + std::to_string(c.price));
    ClearEventTable();
    Run([&](EventBlockWriter& w) { w.CmdN(304, {c.percent}); });
    Frame();
    EXPECT_EQ(ShopBuyPrice(c.price, ShopSetup.rate), c.buy);
    EXPECT_EQ(ShopSellPrice(c.price, ShopSetup.rate, false), c.sell);
    EXPECT_EQ(ShopSellPrice(c.price, ShopSetup.rate, true), c.worn);
    EXPECT_EQ(ShopRepairPrice(c.price, ShopSetup.rate), c.repair);
  }
  // At 5 % the potion of price 100 costs nothing: listed enabled with no money, and bought for 0.
  GameState.partyMoney = 0;
  ClearEventTable();
  OpenShopOf({"POTION"}, kKeeper, 5);
  EXPECT_EQ(List()->rows[0].disabled, 0);
  Choose(kBuyRowValue, 0);
  ShopHandler(kBuyConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(CountItem("POTION"), 1);
  EXPECT_EQ(GameState.partyMoney, 0u);
}

// Two potions through the box: +10 stops where the money ends, the money is spent and the inventory holds them.
TEST_F(ShopTest, BuyingWithTheQuantityBoxStopsAtTheMoney) {
  GameState.partyMoney = 250;
  OpenShopOf({"POTION"});
  Choose(kBuyRowValue, 0);
  ASSERT_EQ(ShopVisit.quantityBoxOpen, 1);
  EXPECT_EQ(Box()->maximum, 99);
  PressSpot(1);  // +10
  EXPECT_EQ(ShopVisit.quantity, 2) << "100 each, 250 money";
  EXPECT_FALSE(CanAddToQuantity(1));
  ShopHandler(kBuyConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 50u);
  EXPECT_EQ(CountItem("POTION"), 2);
  EXPECT_EQ(ShopVisit.quantityBoxOpen, 0);
  EXPECT_EQ(List()->rows[0].disabled, 1) << "what costs more than the money left is disabled";
}

// The box's -1 and -10, and a right press that cancels it without buying.
TEST_F(ShopTest, TheBoxStepsDownAndARightPressCancels) {
  OpenShopOf({"POTION"});
  Choose(kBuyRowValue, 0);
  for (const auto& [from, to] : {std::pair{7, 1}, {15, 5}, {11, 1}, {2, 1}}) {
    ShopVisit.quantity = from;
    PressSpot(3);
    EXPECT_EQ(ShopVisit.quantity, to) << from;
  }
  ShopVisit.quantity = 3;
  PressSpot(2);
  EXPECT_EQ(ShopVisit.quantity, 2);
  Box()->OnRightPress();
  EXPECT_EQ(ShopVisit.quantityBoxOpen, 0);
  EXPECT_EQ(GameState.partyMoney, 1000u);
  EXPECT_EQ(CountItem("POTION"), 0);
}

// A full inventory takes nothing and the money stays: a new weapon needs an entry, a held potion does not.
TEST_F(ShopTest, BuyingIntoAFullInventoryIsRefusedBeforeAnyMoneyIsSpent) {
  Give("POTION", 1);
  for (int i = 1; i < kInventorySize; ++i) GameState.inventory[i] = InventoryEntry{"STONE", 1};
  GameState.inventoryCount = kInventorySize;
  OpenShopOf({"WAXE", "POTION"});
  Choose(kBuyRowValue, 0);  // the axe asks the confirm panel
  ShopHandler(kBuyConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 1000u);
  EXPECT_EQ(CountItem("WAXE"), 0);
  Choose(kBuyRowValue, 1);  // a potion stacks onto the held one
  ShopHandler(kBuyConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 900u);
  EXPECT_EQ(CountItem("POTION"), 2);
}

// A weapon shop's sell tab lists only weapons; a worn sword listed at 260 pays 250, a whole one its half.
TEST_F(ShopTest, SellingInAWeaponShop) {
  Give("WSWORD", 20);
  Give("POTION", 5);
  Give("WSWORD", 40);
  OpenShopOf({"WSWORD", "POTION"});
  ShopHandler(kSellTabId, kWindowPress, 0, 0);
  ASSERT_EQ(List()->rowCount, 2) << "the two swords, not the potions";
  Choose(kSellRowValue, 0);
  EXPECT_EQ(ShopVisit.quantityBoxOpen, 0) << "a weapon asks the confirm panel";
  ShopHandler(kSellConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 1250u);
  Choose(kSellRowValue, 0);
  ShopHandler(kSellConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 1760u);
  EXPECT_EQ(CountItem("WSWORD"), 0);
  EXPECT_EQ(List()->rowCount, 0);
}

// In a general shop a stack sells through the box, at most the stack, whatever the money.
TEST_F(ShopTest, SellingAStackAllowsAtMostTheStack) {
  GameState.partyMoney = 0;
  Give("WAXE", 30);
  Give("POTION", 5);
  OpenShopOf({"POTION"});
  ShopHandler(kSellTabId, kWindowPress, 0, 0);
  ASSERT_EQ(List()->rowCount, 1) << "no weapons";
  Choose(kSellRowValue, 0);
  ASSERT_EQ(ShopVisit.quantityBoxOpen, 1);
  PressSpot(1);
  PressSpot(0);
  EXPECT_EQ(ShopVisit.quantity, 5);
  ShopHandler(kSellConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 250u);
  EXPECT_EQ(CountItem("POTION"), 0);
}

// A stack sold through the box is named by its item's name alone, without the count the list shows.
TEST_F(ShopTest, TheQuantityBoxNamesTheItemOfTheStackSold) {
  Give("POTION", 2);
  Give("STONE", 3);
  OpenShopOf({"POTION"});
  ShopHandler(kSellTabId, kWindowPress, 0, 0);
  ASSERT_EQ(List()->rowCount, 2);
  const struct {
    int32_t row;
    const char* name;
    int32_t maximum;
  } cases[] = {{0, "薬", 2}, {1, "石", 3}};
  for (const auto& c : cases) {
    Choose(kSellRowValue, c.row);
    ASSERT_EQ(ShopVisit.quantityBoxOpen, 1) << c.row;
    EXPECT_STREQ(Box()->name, c.name) << c.row;
    EXPECT_EQ(Box()->maximum, c.maximum) << c.row;
    Box()->OnRightPress();
  }
}

// A refill of the list after a purchase, a sale or a repair empties the description and the value labels but
// keeps the comparison of the weapon last pressed: each member's arrows stay. Another tab clears it.
TEST_F(ShopTest, ARefillKeepsTheWeaponComparison) {
  GameState.partyMoney = 5000;
  Give("WSWORD", 10);
  Give("WAXE", 30);
  OpenShopOf({"WSWORD", "WAXE"});
  static std::vector<int32_t> arrows;
  vyktest::ScopedSwap sprite(UiDraw.sprite, [](int x, int y, int slot, int index) {
    if (slot == ShopSpriteSlot() && x == 196 + 17 && y >= 393) arrows.push_back(index);
  });
  // The leader's arrows (it holds no weapon): 14 where the hovered weapon is better, 15 where equal; none
  // where the comparison is cleared ("－" for every value).
  auto drawn = [this] {
    arrows.clear();
    Box()->Draw();
    return arrows;
  };
  const std::vector<int32_t> sword = {14, 14, 14, 14}, axe = {14, 15, 15, 15}, none = {};
  auto labelsEmpty = [] {
    Window* panel = WindowRoot->FindChild(kShopPanelId);
    for (int32_t id = 320; id <= 325; ++id) {
      if (static_cast<ValueLabel*>(panel->FindChild(id))->valuePointer) return false;
    }
    return true;
  };
  Choose(kBuyRowValue, 0);
  EXPECT_EQ(drawn(), sword);
  EXPECT_FALSE(labelsEmpty());
  ShopHandler(kBuyConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(CountItem("WSWORD"), 2);
  EXPECT_TRUE(labelsEmpty());
  EXPECT_EQ(drawn(), sword) << "after the purchase";
  ShopHandler(kBuyTabId, kWindowPress, 0, 0);
  EXPECT_EQ(drawn(), sword) << "the same tab again";
  ShopHandler(kRepairTabId, kWindowPress, 0, 0);
  EXPECT_EQ(drawn(), none) << "another tab";
  Choose(kRepairRowValue, 0);
  ShopHandler(kRepairConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.inventory[0].value, 40);
  EXPECT_EQ(drawn(), sword) << "after the repair";
  ShopHandler(kSellTabId, kWindowPress, 0, 0);
  Choose(kSellRowValue, 1);
  EXPECT_EQ(drawn(), axe);
  ShopHandler(kSellConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(CountItem("WAXE"), 0);
  EXPECT_TRUE(labelsEmpty());
  EXPECT_EQ(drawn(), axe) << "after the sale";
}

// Repair: only worn weapons are listed, one the money cannot pay is disabled, a repair pays and restores.
TEST_F(ShopTest, RepairRestoresTheDurabilityForThePrice) {
  GameState.partyMoney = 340;
  Give("WSWORD", 10);
  Give("WAXE", 30);
  OpenShopOf({"WSWORD"});
  ShopHandler(kRepairTabId, kWindowPress, 0, 0);
  ASSERT_EQ(List()->rowCount, 1);
  EXPECT_EQ(List()->rows[0].disabled, 0);
  Choose(kRepairRowValue, 0);
  ShopHandler(kRepairConfirmed, kWindowClick, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 0u);
  EXPECT_EQ(GameState.inventory[0].value, 40);
  EXPECT_EQ(List()->rowCount, 0);
}

// The comparison: a member with no weapon shows the hovered weapon's values as negatives.
TEST_F(ShopTest, AMemberWithoutAWeaponComparesWithTheNegatives) {
  OpenShopOf({"WSWORD"});
  ShopHandler(kGoodsListId, kWindowClick, kBuyRowValue, 0);
  EXPECT_EQ(ShopVisit.weaponStatsShown, 1);
  EXPECT_EQ(CompareArrows.canEquip[0], 1);
  EXPECT_EQ((std::vector<int32_t>(CompareArrows.difference[0], CompareArrows.difference[0] + 4)),
            (std::vector<int32_t>{-20, -5, -3, -7}));
  EXPECT_EQ(ShopVisit.heldCount, 0);
}

// The 51st stock row is refused; the table keeps its 50.
TEST_F(ShopTest, AFiftyFirstStockRowIsRefused) {
  ClearShopStock();
  for (int i = 0; i < kShopStockRows; ++i) EXPECT_TRUE(AddShopGoods("POTION"));
  EXPECT_FALSE(AddShopGoods("WSWORD"));
  EXPECT_EQ(ShopGoodsList.count, 50u);
  EXPECT_EQ(ShopGoodsList.rows[49].price, 100u);
}

// A keeper number that is no person of the map is broken map data: the fatal error, not a read past the table.
TEST_F(ShopTest, AKeeperThatIsNoPersonIsTheMapsError) {
  for (int32_t opcode : {308, 358}) {
    std::string box = FatalBox([&] {
      ClearEventTable();
      Run([&](EventBlockWriter& w) { w.CmdN(opcode == 308 ? 302 : 352, {3}).CmdN(opcode); });
      Frame();
    });
    EXPECT_NE(box.find("Broken File"), std::string::npos) << opcode << ": " << box;
  }
}

// The box's five spots at the edges of their rectangles, through the pointer (right and bottom exclusive),
// each only while it can act: +1 and +10 while one more fits the maximum and the money, -1 and -10 above 1.
TEST_F(ShopTest, TheQuantityBoxSpotsAreTheirRectanglesWhileTheyCanAct) {
  GameState.partyMoney = 300;
  OpenShopOf({"POTION"});
  UntilShown();
  Choose(kBuyRowValue, 0);
  ASSERT_EQ(ShopVisit.quantityBoxOpen, 1);
  EXPECT_EQ(Box()->boxX, 16);
  EXPECT_EQ(Box()->boxY, 160);
  ShopVisit.quantity = 2;
  // The pointer over the box's (rx, ry): screen (box x + 8 + rx, box y + ry).
  auto hotAt = [this](int32_t rx, int32_t ry) {
    Apply("mouse " + std::to_string(24 + rx) + " " + std::to_string(160 + ry));
    Frames(2);
    return Box()->hotSpot;
  };
  const struct {
    int32_t spot, left, right, top, bottom;
  } spots[] = {{0, 134, 157, 11, 32},
               {1, 249, 271, 22, 49},
               {2, 134, 157, 51, 72},
               {3, 21, 43, 22, 49},
               {4, 198, 262, 74, 94}};
  for (const auto& s : spots) {
    SCOPED_TRACE(s.spot);
    const int32_t cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
    EXPECT_EQ(hotAt(s.left, cy), s.spot);
    EXPECT_EQ(hotAt(s.right - 1, cy), s.spot);
    EXPECT_EQ(hotAt(cx, s.top), s.spot);
    EXPECT_EQ(hotAt(cx, s.bottom - 1), s.spot);
    EXPECT_EQ(hotAt(s.left - 1, cy), -1);
    EXPECT_EQ(hotAt(s.right, cy), -1);
    EXPECT_EQ(hotAt(cx, s.top - 1), -1);
    EXPECT_EQ(hotAt(cx, s.bottom), -1);
  }
  // At 3 (300 money, 100 each) nothing more fits; at 1 nothing comes off; OK always answers.
  ShopVisit.quantity = 3;
  EXPECT_EQ(hotAt(140, 20), -1);
  EXPECT_EQ(hotAt(260, 30), -1);
  EXPECT_EQ(hotAt(140, 60), 2);
  ShopVisit.quantity = 1;
  EXPECT_EQ(hotAt(140, 20), 0);
  EXPECT_EQ(hotAt(140, 60), -1);
  EXPECT_EQ(hotAt(30, 30), -1);
  EXPECT_EQ(hotAt(200, 80), 4);
  // While open the box takes the whole mouse: a click on the goods list does not reach it.
  EXPECT_EQ(hotAt(-16, -100), -1);
  EXPECT_EQ(Box()->HitTest(), 1);
  ShopVisit.quantityBoxOpen = 0;
  EXPECT_EQ(Box()->HitTest(), 0);
}

// Clicks on +10, +1, -1 and -10 through the pointer, at the money's and the maximum's exact limits: the money
// must cover the whole quantity (equal is enough), and the maximum is 99 less the pieces held.
TEST_F(ShopTest, TheBoxsStepsStopAtTheMoneyAndTheMaximumExactly) {
  const struct {
    uint32_t money;
    int32_t held;
    int32_t maximum, afterTen, afterOne;
  } cases[] = {
      {300, 0, 99, 3, 3},    {299, 0, 99, 2, 2},    {99 * 100, 0, 99, 11, 12},
      {100, 0, 99, 1, 1},    {100000, 97, 2, 2, 2}, {100000, 88, 11, 11, 11},
      {100000, 98, 1, 1, 1}, {1099, 0, 99, 10, 10}, {1100, 0, 99, 11, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.money) + " money, " + std::to_string(c.held) + " held");
    ClearEventTable();
    GameState.inventoryCount = 0;
    if (c.held) Give("POTION", c.held);
    GameState.partyMoney = c.money;
    OpenShopOf({"POTION"});
    UntilShown();
    ShopHandler(kGoodsListId, kWindowClick, kBuyRowValue, 0);
    ShopHandler(kGoodsListId, kWindowChoose, kBuyRowValue, 0);
    ASSERT_EQ(ShopVisit.quantityBoxOpen, 1);
    EXPECT_EQ(Box()->maximum, c.maximum);
    Click(24 + 260, 160 + 30);  // +10
    EXPECT_EQ(ShopVisit.quantity, c.afterTen);
    Click(24 + 140, 160 + 20);  // +1
    EXPECT_EQ(ShopVisit.quantity, c.afterOne);
    Click(24 + 140, 160 + 60);  // -1
    const int32_t down = std::max(c.afterOne - 1, 1);
    EXPECT_EQ(ShopVisit.quantity, down);
    Click(24 + 30, 160 + 30);  // -10: from 11 on it takes ten, below that it leaves 1
    EXPECT_EQ(ShopVisit.quantity, down >= 11 ? down - 10 : 1);
    Box()->OnRightPress();
    ASSERT_TRUE(LeaveThroughTheFarewell());
  }
}

// OK, clicked through the pointer, asks the confirm panel whose yes answers the box: the purchase, or the sale.
TEST_F(ShopTest, TheBoxsOkAsksTheQuestionOfItsAnswer) {
  Give("POTION", 3);
  OpenShopOf({"POTION"});
  UntilShown();
  const auto confirmYes = [] {
    int32_t yes = 0;
    for (Window* w = WindowRoot->firstChild; w; w = w->nextSibling) {
      if (w->id == kShopPanelId) continue;
      for (int32_t id : {kBuyConfirmed, kSellConfirmed}) {
        if (Window* b = w->FindChild(id); b && b->localX == 64 && b->localY == 77) yes = id;
      }
    }
    return yes;
  };
  for (const auto& [tab, value, answer] :
       {std::tuple{kBuyTabId, kBuyRowValue, kBuyConfirmed}, {kSellTabId, kSellRowValue, kSellConfirmed}}) {
    SCOPED_TRACE(answer);
    ShopHandler(tab, kWindowPress, 0, 0);
    Choose(value, 0);
    ASSERT_EQ(ShopVisit.quantityBoxOpen, 1);
    EXPECT_EQ(confirmYes(), 0);
    Click(24 + 200, 160 + 80);
    EXPECT_EQ(confirmYes(), answer);
    EXPECT_EQ(GameState.partyMoney, 1000u) << "nothing paid before the yes";
    EXPECT_EQ(CountItem("POTION"), 3);
    for (Window* w = WindowRoot->firstChild; w; w = w->nextSibling) {
      if (w->id != kShopPanelId && w->FindChild(answer)) {
        w->Destroy(1);
        break;
      }
    }
    Frames(2);
    Box()->OnRightPress();
  }
}

// The buy and repair rows at the money's exact limit: a price equal to the money is enabled, one more is not.
TEST_F(ShopTest, ABuyOrRepairRowIsEnabledUpToTheMoneyExactly) {
  const struct {
    uint32_t money;
    int32_t sword, axe, repair;  // disabled flags: buy 1,020 and 100, repair 340
  } cases[] = {{1020, 0, 0, 0}, {1019, 1, 0, 0}, {340, 1, 0, 0}, {339, 1, 0, 1}, {100, 1, 0, 1}, {99, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.money);
    ClearEventTable();
    GameState.inventoryCount = 0;
    Give("WSWORD", 10);
    GameState.partyMoney = c.money;
    OpenShopOf({"WSWORD", "WAXE"});
    ASSERT_EQ(List()->rowCount, 2);
    EXPECT_EQ(List()->rows[0].disabled, c.sword);
    EXPECT_EQ(List()->rows[1].disabled, c.axe);
    ShopHandler(kRepairTabId, kWindowPress, 0, 0);
    ASSERT_EQ(List()->rowCount, 1);
    EXPECT_EQ(List()->rows[0].disabled, c.repair);
    ASSERT_TRUE(LeaveThroughTheFarewell());
  }
}

// The comparison's can-equip rule, as each member's column shows it: a member of weapon kind 0 or 1 takes its
// own kind, kind 2 takes kind 3 (and compares with its second slot), kind 3 takes kind 4, and each of STR, INT
// and DEX must reach the weapon's need (equal is enough). A member who can shows its portrait and four arrows;
// one who cannot, a shadowed portrait and no arrows.
TEST_F(ShopTest, TheComparisonFollowsTheWeaponKindAndTheNeeds) {
  writers::ItemMaster items;
  const auto weapon = [&](const char* id, uint8_t kind, int16_t attack, int16_t str, int16_t intel, int16_t dex) {
    writers::WeaponRow w;
    w.id = id;
    w.name = id;
    w.kind = kind;
    w.price = 10;
    w.durability = 10;
    w.attack = attack;
    w.shown[0] = str;
    w.shown[1] = intel;
    w.shown[2] = dex;
    items.weapons.push_back(w);
  };
  weapon("K0", 0, 10, 30, 40, 50);
  weapon("K1", 1, 10, 0, 0, 0);
  weapon("K2", 2, 10, 0, 0, 0);
  weapon("K3", 3, 10, 0, 0, 0);
  weapon("K4", 4, 10, 0, 0, 0);
  weapon("HELD", 0, 25, 0, 0, 0);
  weapon("SECOND", 3, 4, 0, 0, 0);
  vyktest::InstallTables(items);
  const char* const ids[4] = {"00CYRA", "00ESME", "00BORS", "00SHAR"};
  for (int k = 0; k < 4; ++k) {
    std::strcpy(GameState.records[k].id, ids[k]);
    std::strcpy(MapState.partySlots[k], ids[k]);
  }
  static std::vector<std::pair<int, int>> drawn;  // (x, slot) of the portraits and arrows drawn
  vyktest::ScopedSwap sprite(UiDraw.sprite, [](int x, int y, int slot, int) {
    if (y == 444 || y >= 393) drawn.push_back({x, slot});
  });
  const auto column = [](int k) {
    int portrait = 0, arrows = 0;
    for (const auto& [x, slot] : drawn) {
      if (x == 196 + 96 * k - 24 && slot == CampSmallPortraitSlot()) ++portrait;
      if (x == 196 + 96 * k + 17 && slot == ShopSpriteSlot()) ++arrows;
    }
    return std::pair{portrait, arrows};
  };
  OpenShopOf({"K0", "K1", "K2", "K3", "K4"});
  const struct {
    int32_t kind, str, intel, dex;
    int32_t row;
    bool equips;
  } cases[] = {
      {0, 30, 40, 50, 0, true},  {0, 29, 40, 50, 0, false}, {0, 30, 39, 50, 0, false}, {0, 30, 40, 49, 0, false},
      {0, 99, 99, 99, 1, false}, {1, 0, 0, 0, 1, true},     {1, 0, 0, 0, 0, false},    {2, 0, 0, 0, 3, true},
      {2, 0, 0, 0, 2, false},    {3, 0, 0, 0, 4, true},     {3, 0, 0, 0, 3, false},    {4, 0, 0, 0, 4, false},
      {2, 0, 0, 0, 4, false},    {1, 99, 99, 99, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " row " + std::to_string(c.row) + " STR " +
                 std::to_string(c.str) + " INT " + std::to_string(c.intel) + " DEX " + std::to_string(c.dex));
    for (int k = 0; k < 4; ++k) {
      CharacterRecord& r = GameState.records[k];
      r.weaponKind = k == 1 ? c.kind : 0;
      r.str = k == 1 ? c.str : 99;
      r.intel = k == 1 ? c.intel : 99;
      r.dex = k == 1 ? c.dex : 99;
    }
    ShopHandler(kGoodsListId, kWindowClick, kBuyRowValue, c.row);
    EXPECT_EQ(CompareArrows.canEquip[1], c.equips ? 1 : 0);
    drawn.clear();
    Box()->Draw();
    EXPECT_EQ(column(1), (c.equips ? std::pair{1, 4} : std::pair{0, 0}));
  }
  // The differences: the held weapon's values less the hovered one's; a member of kind 2 compares the
  // ammunition with its second slot.
  std::strcpy(GameState.records[0].equipment[0], "HELD");
  std::strcpy(GameState.records[1].equipment[0], "HELD");
  std::strcpy(GameState.records[1].equipment[1], "SECOND");
  GameState.records[1].weaponKind = 2;
  ShopHandler(kGoodsListId, kWindowClick, kBuyRowValue, 0);
  EXPECT_EQ(CompareArrows.difference[0][0], 25 - 10);
  ShopHandler(kGoodsListId, kWindowClick, kBuyRowValue, 3);
  EXPECT_EQ(CompareArrows.canEquip[1], 1);
  EXPECT_EQ(CompareArrows.difference[1][0], 4 - 10);
}

// Keeper and player turn to face each other when the greeting opens: the columns decide first, the rows only
// in the same column; on the keeper's own tile neither turns.
TEST_F(ShopTest, KeeperAndPlayerFaceEachOther) {
  LoadMapWith(People());
  auto* player = new FieldPlayer("00CYRA1F", FieldMap.terrain, 12, 8, FieldRootWindow);
  const struct {
    int32_t tileX, tileY;
    int32_t keeper, mine;  // facings: 0 up, 1 right, 2 down, 3 left
  } cases[] = {{11, 6, 1, 3}, {9, 6, 3, 1},  {11, 0, 1, 3},  {9, 7, 3, 1},
               {10, 7, 2, 0}, {10, 5, 0, 2}, {10, 6, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tileX) + ", " + std::to_string(c.tileY));
    ClearEventTable();
    player->tileX = c.tileX;
    player->tileY = c.tileY;
    player->facing = 7;
    auto* keeper = static_cast<FieldNpc*>(MapContents.people[kKeeper]);
    SetNpcFacing(keeper, 6);
    Run([&](EventBlockWriter& w) { w.CmdN(301).CmdN(302, {kKeeper}).CmdN(303, {0}).CmdN(308); });
    Frame();
    ASSERT_NE(MessageWindowTable[0], nullptr);
    EXPECT_EQ(keeper->facing, c.keeper < 0 ? 6 : c.keeper);
    EXPECT_EQ(player->facing, c.mine < 0 ? 7 : c.mine);
    MessageWindowTable[0]->Destroy(1);
    Frames(2);
    if (ShopPanelOpen()) ShopHandler(kLeaveButtonId, kWindowClick, 0, 0);
    Frames(10);
    if (MessageWindowTable[0]) MessageWindowTable[0]->Destroy(1);
    Frames(3);
  }
  player->Destroy(1);  // the fixture's stand-in is the field's player again
  FieldPlayerObject = player_;
}

// The shop's colours by the display's layout: grey 0x6F7B / 0xDEDB for the tabs, labels and the box's sum,
// cyan 0x03FF / 0x07DF for the shop's name, white-grey 0x7BDE / 0xF79E for the comparison.
TEST_F(ShopTest, TheColoursFollowThePixelLayout) {
  const int32_t format = PixelFormat;
  for (const auto& [layout, grey, cyan, compare] :
       {std::tuple<int32_t, uint16_t, uint16_t, uint16_t>{15, 0x6F7B, 0x03FF, 0x7BDE},
        {16, 0xDEDB, 0x07DF, 0xF79E}}) {
    SCOPED_TRACE(layout);
    PixelFormat = layout;
    ClearEventTable();
    OpenShopOf({"POTION"});
    Window* panel = WindowRoot->FindChild(kShopPanelId);
    EXPECT_EQ(static_cast<MenuItemButton*>(panel->FindChild(kBuyTabId))->captionColour, grey);
    EXPECT_EQ(static_cast<TextLabel*>(panel->FindChild(kShopDescriptionId))->colour, grey);
    EXPECT_EQ(static_cast<ValueLabel*>(panel->FindChild(325))->colour, grey);
    int labels = 0;
    for (Window* c = panel->firstChild; c; c = c->nextSibling) {
      if (c->localX == 34 && c->localY == 10) {
        EXPECT_EQ(static_cast<TextLabel*>(c)->colour, cyan);
        ++labels;
      }
      if (c->localX == 412 && c->localY == 42) {
        EXPECT_EQ(static_cast<ValueLabel*>(c)->colour, grey);
        ++labels;
      }
    }
    EXPECT_EQ(labels, 2) << "the name and the money";
    Choose(kBuyRowValue, 0);
    ASSERT_EQ(ShopVisit.quantityBoxOpen, 1);
    Box()->Draw();  // the text system comes up with the first text drawn
    CurrentTextColour = 0;
    Box()->Draw();
    EXPECT_EQ(CurrentTextColour, grey) << "the sum, in a shop without the comparison";
    ShopVisit.weaponStatsShown = 1;
    Box()->Draw();
    EXPECT_EQ(CurrentTextColour, compare);
    ShopVisit.weaponStatsShown = 0;
    Box()->OnRightPress();
    ASSERT_TRUE(LeaveThroughTheFarewell());
  }
  PixelFormat = format;
}

class InnTest : public ShopTest {
 protected:
  void RunInnAt(int32_t price) {
    Run([&](EventBlockWriter& w) {
      w.CmdN(351)
          .CmdN(352, {kKeeper})
          .CmdN(353, {0})
          .CmdN(354, {price})
          .CmdN(355, {1})
          .CmdN(356, {2})
          .CmdN(357, {3});
      w.CmdN(358);
    });
    Frame();
  }
  // Answers the question: 1 yes, 2 no.
  void Answer(int32_t id) {
    auto* choice = static_cast<ChoiceWindow*>(MessageWindowTable[0]);
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(RunToEnd(0));
    Window* button = choice->choices[id - 1];
    ASSERT_NE(button, nullptr);
    Click(button->x + 20, button->y + 5);
    RunToClose(0);
  }
  void CloseMessage() {
    for (int s = 0; s < kMessageWindowSlots; ++s) {
      if (!MessageWindowTable[s]) continue;
      ASSERT_TRUE(RunToEnd(s));
      Click();
      RunToClose(s);
    }
  }
};

// Yes with the money exactly the price: the night's 96 frames of fade, the jingle at the ninth, the active party
// healed (not the others), the gauge emptied and the money 0.
TEST_F(InnTest, ANightHealsTheActivePartyForThePrice) {
  GameState.partyMoney = 50;
  std::strcpy(MapState.partySlots[1], "00ESME");
  std::strcpy(GameState.records[1].id, "00ESME");
  std::strcpy(GameState.records[2].id, "00BORS");  // not in the party
  for (int k = 0; k < 3; ++k) {
    GameState.records[k].maxHp = 100;
    GameState.records[k].hp = 10;
    GameState.records[k].maxMp = 30;
    GameState.records[k].mp = 1;
    GameState.records[k].gauge = 90;
  }
  RunInnAt(50);
  EXPECT_EQ(EventRunner.inputLock, 5);
  Answer(1);
  Frame();
  ASSERT_NE(MessageWindowTable[0], nullptr) << "the accepted message";
  EXPECT_EQ(FieldScene.controlMode, 0);
  CloseMessage();
  std::vector<int32_t> kinds, levels;
  int jingle = -1;
  for (int f = 0; f < 100 && InnStep == 3; ++f) {
    plat::headless::ClearTrace();
    Frame();
    for (const std::string& l : plat::headless::TraceLines()) {
      if (l == "inn-jingle" && jingle < 0) jingle = f;
    }
    kinds.push_back(FieldScene.fade.kind);
    levels.push_back(FieldScene.fade.level);
  }
  ASSERT_EQ(kinds.size(), 96u);
  const std::vector<int32_t> out = {3, 7, 11, 15, 19, 23, 27, 31};
  EXPECT_EQ(std::vector<int32_t>(levels.begin(), levels.begin() + 8), out);
  EXPECT_EQ(levels[50], 31);
  EXPECT_EQ(std::vector<int32_t>(levels.begin() + 88, levels.begin() + 95),
            (std::vector<int32_t>{28, 24, 20, 16, 12, 8, 4}));
  EXPECT_EQ(kinds[0], 1);
  EXPECT_EQ(kinds[94], 1);
  EXPECT_EQ(kinds[95], 0);
  EXPECT_EQ(jingle, 8) << "the ninth tick";
  EXPECT_EQ(GameState.records[0].hp, 10) << "healed in the morning, not before";
  Frame();
  EXPECT_EQ(GameState.partyMoney, 0u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(GameState.records[k].hp, 100);
    EXPECT_EQ(GameState.records[k].mp, 30);
    EXPECT_EQ(GameState.records[k].gauge, 0);
  }
  EXPECT_EQ(GameState.records[2].hp, 10) << "not in the active party";
  EXPECT_EQ(FieldScene.controlMode, 1);
  CloseMessage();
  Frames(2);
  EXPECT_EQ(FlagBankA[vyktest::kDoneFlag], 1);
}

// Too little money: the fixed message and no night; no: the refused message; and closing the question without
// a choice ends the command. None of them costs anything.
TEST_F(InnTest, TooLittleMoneyNoAndNoChoiceEndTheStay) {
  GameState.partyMoney = 49;
  GameState.records[0].maxHp = 100;
  GameState.records[0].hp = 10;
  RunInnAt(50);
  Answer(1);
  Frame();
  ASSERT_NE(MessageWindowTable[0], nullptr);
  EXPECT_EQ(std::string(MessageWindowTable[0]->textCopy.get()), "お金が足りません。　");
  CloseMessage();
  Frames(2);
  EXPECT_EQ(FlagBankA[vyktest::kDoneFlag], 1);

  ClearEventTable();
  FlagBankA[vyktest::kDoneFlag] = 0;
  RunInnAt(50);
  Answer(2);
  Frame();
  ASSERT_NE(MessageWindowTable[0], nullptr);
  EXPECT_EQ(std::string(MessageWindowTable[0]->textCopy.get()), vyktest::kTexts[2]);
  CloseMessage();
  Frames(2);
  EXPECT_EQ(FlagBankA[vyktest::kDoneFlag], 1);

  ClearEventTable();
  FlagBankA[vyktest::kDoneFlag] = 0;
  RunInnAt(50);
  ASSERT_NE(MessageWindowTable[0], nullptr);
  MessageWindowTable[0]->Destroy(1);
  Frames(3);
  EXPECT_EQ(FlagBankA[vyktest::kDoneFlag], 1);
  EXPECT_EQ(MessageWindowTable[0], nullptr);
  EXPECT_EQ(GameState.partyMoney, 49u);
  EXPECT_EQ(GameState.records[0].hp, 10);
}

// The question's window beside the keeper, 466 wide and its text's height + 50 high (the text measures 40):
// y = py - 40 - 122, at least 0; x = px + 24, at most 154, while px is below 400, else px - 490, at least 5. The
// two answers sit 56 and 283 to the right, 5 below the text.
TEST_F(InnTest, TheQuestionWindowsSizeAndPlaceBesideTheKeeper) {
  const struct {
    int32_t px, py;  // the keeper's screen point
    int32_t x, y;
  } cases[] = {{500, 200, 10, 38},  {400, 200, 5, 38}, {399, 200, 154, 38}, {130, 200, 154, 38},
               {129, 200, 153, 38}, {496, 200, 6, 38}, {494, 200, 5, 38},   {500, 163, 10, 1},
               {500, 162, 10, 0},   {500, 161, 10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.px) + ", " + std::to_string(c.py));
    ClearEventTable();
    FieldGround.scrollX = 504 - c.px;
    FieldGround.scrollY = 208 - c.py;
    RunInnAt(50);
    auto* choice = static_cast<ChoiceWindow*>(MessageWindowTable[0]);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->boxX - 8, c.x);
    EXPECT_EQ(choice->boxY, c.y);
    EXPECT_EQ(choice->boxWidth, 466);
    EXPECT_EQ(choice->boxHeight, 40 + 50);
    ASSERT_EQ(choice->choiceCount, 2);
    EXPECT_EQ(choice->choices[0]->localX, c.x + 56);
    EXPECT_EQ(choice->choices[1]->localX, c.x + 283);
    EXPECT_EQ(choice->choices[0]->localY, c.y + 40 + 5);
    EXPECT_EQ(choice->choices[1]->localY, c.y + 40 + 5);
    choice->Destroy(1);
    Frames(3);
  }
}

// The inn's keeper and player turn to face each other as the question opens.
TEST_F(InnTest, KeeperAndPlayerFaceEachOtherAtTheQuestion) {
  LoadMapWith(People());
  auto* player = new FieldPlayer("00CYRA1F", FieldMap.terrain, 12, 8, FieldRootWindow);
  player->tileX = 9;
  player->tileY = 2;
  auto* keeper = static_cast<FieldNpc*>(MapContents.people[kKeeper]);
  SetNpcFacing(keeper, 2);
  RunInnAt(50);
  ASSERT_NE(MessageWindowTable[0], nullptr);
  EXPECT_EQ(keeper->facing, 3);
  EXPECT_EQ(player->facing, 1);
  MessageWindowTable[0]->Destroy(1);  // the stay ends without a choice
  Frames(3);
  player->Destroy(1);  // the fixture's stand-in is the field's player again
  FieldPlayerObject = player_;
}

// The question's two answers are white in either layout: 0x7FFF (5-5-5) or 0xFFFF (5-6-5).
TEST_F(InnTest, TheAnswersAreWhiteInEitherLayout) {
  const int32_t format = PixelFormat;
  for (const auto& [layout, white] : {std::pair<int32_t, uint16_t>{15, 0x7FFF}, {16, 0xFFFF}}) {
    SCOPED_TRACE(layout);
    PixelFormat = layout;
    ClearEventTable();
    RunInnAt(50);
    auto* choice = static_cast<ChoiceWindow*>(MessageWindowTable[0]);
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->choiceCount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(choice->choices[i]->captionColour, white) << i;
    choice->Destroy(1);
    Frames(3);
  }
  PixelFormat = format;
}

}  // namespace
