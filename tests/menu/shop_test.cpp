// Shops, the quantity box and inns: prices, the stock's limits, buying, selling and repairing at the money and
// inventory limits, the box's steps, and the inn's stay with its night, all run by event commands on a map.
#include "menu/shop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/inventory.h"
#include "data/master.h"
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
    FieldControlMode = 1;
    QuantityBoxOpen = 0;
  }
  void TearDown() override {
    ClearShopStock();
    DialogueTest::TearDown();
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
  ItemList* List() { return static_cast<ItemList*>(WindowRoot->FindChild(kShopPanelId)->FindChild(kGoodsListId)); }
  ShopWindow* Box() {
    return static_cast<ShopWindow*>(WindowRoot->FindChild(kShopPanelId)->FindChild(kQuantityBoxId));
  }
  // A press on the row, then a second click on it, as the list reports them.
  void Choose(int32_t value, int32_t row) {
    ShopHandler(kGoodsListId, 2, value, row);
    ShopHandler(kGoodsListId, 7, value, row);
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
  EXPECT_EQ(FieldControlMode, 0);
  EXPECT_TRUE(WeaponShop());
  EXPECT_NE(WindowRoot->FindChild(kShopPanelId)->FindChild(kRepairTabId), nullptr) << "a weapon shop repairs";
  EXPECT_EQ(List()->rowCount, 2);
  EXPECT_EQ(FlagBankA[vyktest::kDoneFlag], 0);
  ShopHandler(kLeaveButtonId, 2, 0, 0);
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
  EXPECT_EQ(FieldControlMode, 1);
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
  UiDraw.outlinedText = DrawOutlinedText;  // the labels' real text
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
  ShopHandler(kGoodsListId, 2, kBuyRowValue, 1);  // the potion: its description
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
  ShopHandler(kBuyConfirmed, 2, 0, 0);
  EXPECT_EQ(CountItem("POTION"), 1);
  EXPECT_EQ(GameState.partyMoney, 0u);
}

// Two potions through the box: +10 stops where the money ends, the money is spent and the inventory holds them.
TEST_F(ShopTest, BuyingWithTheQuantityBoxStopsAtTheMoney) {
  GameState.partyMoney = 250;
  OpenShopOf({"POTION"});
  Choose(kBuyRowValue, 0);
  ASSERT_EQ(QuantityBoxOpen, 1);
  EXPECT_EQ(Box()->maximum, 99);
  PressSpot(1);  // +10
  EXPECT_EQ(ShopQuantity, 2) << "100 each, 250 money";
  EXPECT_FALSE(CanAddToQuantity(1));
  ShopHandler(kBuyConfirmed, 2, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 50u);
  EXPECT_EQ(CountItem("POTION"), 2);
  EXPECT_EQ(QuantityBoxOpen, 0);
  EXPECT_EQ(List()->rows[0].disabled, 1) << "what costs more than the money left is disabled";
}

// The box's -1 and -10, and a right press that cancels it without buying.
TEST_F(ShopTest, TheBoxStepsDownAndARightPressCancels) {
  OpenShopOf({"POTION"});
  Choose(kBuyRowValue, 0);
  for (const auto& [from, to] : {std::pair{7, 1}, {15, 5}, {11, 1}, {2, 1}}) {
    ShopQuantity = from;
    PressSpot(3);
    EXPECT_EQ(ShopQuantity, to) << from;
  }
  ShopQuantity = 3;
  PressSpot(2);
  EXPECT_EQ(ShopQuantity, 2);
  Box()->OnRightPress();
  EXPECT_EQ(QuantityBoxOpen, 0);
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
  ShopHandler(kBuyConfirmed, 2, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 1000u);
  EXPECT_EQ(CountItem("WAXE"), 0);
  Choose(kBuyRowValue, 1);  // a potion stacks onto the held one
  ShopHandler(kBuyConfirmed, 2, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 900u);
  EXPECT_EQ(CountItem("POTION"), 2);
}

// A weapon shop's sell tab lists only weapons; a worn sword listed at 260 pays 250, a whole one its half.
TEST_F(ShopTest, SellingInAWeaponShop) {
  Give("WSWORD", 20);
  Give("POTION", 5);
  Give("WSWORD", 40);
  OpenShopOf({"WSWORD", "POTION"});
  ShopHandler(kSellTabId, 0, 0, 0);
  ASSERT_EQ(List()->rowCount, 2) << "the two swords, not the potions";
  Choose(kSellRowValue, 0);
  EXPECT_EQ(QuantityBoxOpen, 0) << "a weapon asks the confirm panel";
  ShopHandler(kSellConfirmed, 2, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 1250u);
  Choose(kSellRowValue, 0);
  ShopHandler(kSellConfirmed, 2, 0, 0);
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
  ShopHandler(kSellTabId, 0, 0, 0);
  ASSERT_EQ(List()->rowCount, 1) << "no weapons";
  Choose(kSellRowValue, 0);
  ASSERT_EQ(QuantityBoxOpen, 1);
  PressSpot(1);
  PressSpot(0);
  EXPECT_EQ(ShopQuantity, 5);
  ShopHandler(kSellConfirmed, 2, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 250u);
  EXPECT_EQ(CountItem("POTION"), 0);
}

// A stack sold through the box is named by its item's name alone, without the count the list shows.
TEST_F(ShopTest, TheQuantityBoxNamesTheItemOfTheStackSold) {
  Give("POTION", 2);
  Give("STONE", 3);
  OpenShopOf({"POTION"});
  ShopHandler(kSellTabId, 0, 0, 0);
  ASSERT_EQ(List()->rowCount, 2);
  const struct {
    int32_t row;
    const char* name;
    int32_t maximum;
  } cases[] = {{0, "薬", 2}, {1, "石", 3}};
  for (const auto& c : cases) {
    Choose(kSellRowValue, c.row);
    ASSERT_EQ(QuantityBoxOpen, 1) << c.row;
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
  const UiDrawOps saved = UiDraw;
  UiDraw.sprite = [](int x, int y, int slot, int index) {
    if (slot == ShopSpriteSlot() && x == 196 + 17 && y >= 393) arrows.push_back(index);
  };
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
  ShopHandler(kBuyConfirmed, 2, 0, 0);
  EXPECT_EQ(CountItem("WSWORD"), 2);
  EXPECT_TRUE(labelsEmpty());
  EXPECT_EQ(drawn(), sword) << "after the purchase";
  ShopHandler(kBuyTabId, 0, 0, 0);
  EXPECT_EQ(drawn(), sword) << "the same tab again";
  ShopHandler(kRepairTabId, 0, 0, 0);
  EXPECT_EQ(drawn(), none) << "another tab";
  Choose(kRepairRowValue, 0);
  ShopHandler(kRepairConfirmed, 2, 0, 0);
  EXPECT_EQ(GameState.inventory[0].value, 40);
  EXPECT_EQ(drawn(), sword) << "after the repair";
  ShopHandler(kSellTabId, 0, 0, 0);
  Choose(kSellRowValue, 1);
  EXPECT_EQ(drawn(), axe);
  ShopHandler(kSellConfirmed, 2, 0, 0);
  EXPECT_EQ(CountItem("WAXE"), 0);
  EXPECT_TRUE(labelsEmpty());
  EXPECT_EQ(drawn(), axe) << "after the sale";
  UiDraw = saved;
}

// Repair: only worn weapons are listed, one the money cannot pay is disabled, a repair pays and restores.
TEST_F(ShopTest, RepairRestoresTheDurabilityForThePrice) {
  GameState.partyMoney = 340;
  Give("WSWORD", 10);
  Give("WAXE", 30);
  OpenShopOf({"WSWORD"});
  ShopHandler(kRepairTabId, 0, 0, 0);
  ASSERT_EQ(List()->rowCount, 1);
  EXPECT_EQ(List()->rows[0].disabled, 0);
  Choose(kRepairRowValue, 0);
  ShopHandler(kRepairConfirmed, 2, 0, 0);
  EXPECT_EQ(GameState.partyMoney, 0u);
  EXPECT_EQ(GameState.inventory[0].value, 40);
  EXPECT_EQ(List()->rowCount, 0);
}

// The comparison: a member with no weapon shows the hovered weapon's values as negatives.
TEST_F(ShopTest, AMemberWithoutAWeaponComparesWithTheNegatives) {
  OpenShopOf({"WSWORD"});
  ShopHandler(kGoodsListId, 2, kBuyRowValue, 0);
  EXPECT_EQ(WeaponStatsShown, 1);
  EXPECT_EQ(CompareArrows.canEquip[0], 1);
  EXPECT_EQ((std::vector<int32_t>(CompareArrows.difference[0], CompareArrows.difference[0] + 4)),
            (std::vector<int32_t>{-20, -5, -3, -7}));
  EXPECT_EQ(HeldCount, 0);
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
  EXPECT_EQ(InputLock, 5);
  Answer(1);
  Frame();
  ASSERT_NE(MessageWindowTable[0], nullptr) << "the accepted message";
  EXPECT_EQ(FieldControlMode, 0);
  CloseMessage();
  std::vector<int32_t> kinds, levels;
  int jingle = -1;
  for (int f = 0; f < 100 && InnStep == 3; ++f) {
    plat::headless::ClearTrace();
    Frame();
    for (const std::string& l : plat::headless::TraceLines()) {
      if (l == "inn-jingle" && jingle < 0) jingle = f;
    }
    kinds.push_back(FieldFade.kind);
    levels.push_back(FieldFade.level);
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
  EXPECT_EQ(FieldControlMode, 1);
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

}  // namespace
