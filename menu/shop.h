// Shops, their quantity box, inns and the yes/no confirm panel.
//
// A shop is set up by event commands (301..307: the stock, the keeper, the messages, the price rate) and run
// by the open-shop command (308) from its command slot, one step a frame: the greeting beside the keeper, the
// shop panel (buy, sell and repair tabs, the goods list, the quantity box and the weapon comparison), the
// farewell. While the panel is up the field's window callback passes the shop's control ids to ShopHandler.
// Prices are the master tables' times the shop's rate, formed in double precision and rounded to tens.
//
// An inn is set up by 351..357 and run by 358: the keeper's yes/no question, the night (a fade to black and
// back with a jingle), the party healed and the price taken.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/window.h"

// ---- the stock and the set-up ----

inline constexpr int32_t kShopStockRows = 50;

// One stock row as the shop keeps it: texts are fixed fields, a full one has no terminator.
struct ShopGoodsRow {
  char id[10];
  uint8_t itemClass;  // 0 weapon, 1 armour, 2 usable, 3 other; 255 an id of no table
  uint8_t icon;
  char name[24];
  char text[40];   // the description (empty for weapons)
  uint32_t price;  // the master table's
};
static_assert(sizeof(ShopGoodsRow) == 80);

struct ShopGoodsListRecord {
  uint32_t count;
  ShopGoodsRow rows[kShopStockRows];
};
extern ShopGoodsListRecord ShopGoodsList;

struct ShopSetupRecord {
  int32_t keeper;    // a person of the map
  int32_t greeting;  // message numbers of the map's table
  int32_t name;
  int32_t farewell;
  float rate;    // the price factor
  int32_t step;  // the open-shop step, 0..5
};
extern ShopSetupRecord ShopSetup;

// The visit's run-time state, shared by the shop panel and its quantity box; reset as each panel opens.
struct ShopVisitRecord {
  int32_t row = 0;        // the row chosen: buying the stock row, selling and repairing the goods list's row
  int32_t quantity = 0;   // how many pieces (1 unless the quantity box changes it)
  int32_t unitPrice = 0;  // what one piece costs or pays, set once as the row is chosen
  int32_t heldCount = 0;  // how many of the pressed row's item the party has
  int32_t weaponStatsShown = 0;
  int32_t quantityBoxOpen = 0;
  void Reset() { *this = ShopVisitRecord{}; }
};
extern ShopVisitRecord ShopVisit;
struct CompareArrowsRecord {
  int32_t canEquip[4];
  int32_t difference[4][4];  // attack, defence, limit, hit: the held weapon's minus the hovered one's
};
extern CompareArrowsRecord CompareArrows;

// ---- the control ids ----

enum ShopControlId : int32_t {
  kShopPanelId = 300,
  kBuyTabId = 301,
  kSellTabId = 302,
  kRepairTabId = 303,
  kLeaveButtonId = 304,
  kGoodsListId = 305,
  kBuyConfirmed = 310,
  kSellConfirmed = 311,
  kRepairConfirmed = 312,
  kQuantityBoxId = 350,
  kShopDescriptionId = 10000,
};
// The list rows' values by tab.
inline constexpr int32_t kBuyRowValue = 1004, kSellRowValue = 1005, kRepairRowValue = 1006;

// ---- prices ----

// Truncated toward zero, then to the nearest ten (halves up); beyond the int32 range held at
// 2,147,483,640 and -2,147,483,640.
int32_t RoundToTen(double x);
int32_t ShopBuyPrice(uint32_t price, float rate);
// A weapon at full durability, armour and items: half; a worn weapon as listed: a quarter, at least 10.
int32_t ShopSellPrice(uint32_t price, float rate, bool wornWeapon);
// What selling a worn weapon pays: half of the unit price (the full-durability price) cut to tens, at least 10.
int32_t WornWeaponPayment(int32_t unitPrice);
int32_t ShopRepairPrice(uint32_t price, float rate);

// ---- the commands (event command slots) ----

// The shop's commands (ClearShopStock ... OpenShop) and the inn's (ClearInnSetup ... RunInn) put into the event
// command table; the program does it once at start-up.
void RegisterShopCommands();
void RegisterInnCommands();

class FieldNpc;
// The keeper of a shop or an inn: person `index` of the map; any other number is the map's fatal error, which
// names the command.
FieldNpc* Keeper(int32_t index, const char* command);
// Keeper and player turn to face each other, their columns compared first.
void FaceKeeper(FieldNpc& keeper);

// Appends the item to the stock; false (nothing added) when the stock holds 50 rows.
bool AddShopGoods(const char* id);
void ClearShopStock();

// ---- the panel ----

// The shop's window callback for its controls (the tabs, the goods list and the three answers); extra is the
// list's row.
void ShopHandler(int32_t id, int32_t code, int32_t value, int32_t extra);
// True while a shop panel exists: the field's clicks are ignored.
bool ShopPanelOpen();
// Builds, opens and fills the shop panel (the sprites loaded); the second step of a visit.
void OpenShopPanel();
// Refills the goods list for a tab (301 buy, 302 sell, 303 repair; any other id only empties it).
void FillShopList(int32_t tab);
// True when the first stock row is a weapon.
bool WeaponShop();
// The question of two lines; yes reports (yesId, kWindowClick, 0, 0) to the window callback, no reports noId
// (-1: none).
void ShowConfirmPanel(const char* line1, const char* line2, int32_t yesId, int32_t noId);

// ---- the quantity box (and the weapon comparison it draws) ----

class ShopWindow : public Window {
 public:
  ShopWindow(Window* parent, int32_t id, int32_t x, int32_t y, int32_t spriteSlot);
  int32_t HitTest() override;
  void OnLeftPress() override;
  void OnLeftRelease() override;
  void OnRightPress() override;
  void OnLeftClick() override;
  void Draw() override;
  void Destroy(uint32_t flags) override;

  int32_t hotSpot = -1;  // 0 +1, 1 +10, 2 -1, 3 -10, 4 OK
  int32_t boxX = 16, boxY = 160;
  int32_t answerId = kBuyConfirmed;
  int32_t maximum = 0;
  int32_t pressed = 0;
  char name[40] = {};
  int32_t icon = 0;
  int32_t spriteSlot;
};

// The box's data for a purchase (310) or a sale (311) and the pointer on its OK; the caller sets
// ShopVisit.quantityBoxOpen when the box is to show.
void OpenQuantityBox(int32_t answerId, int32_t row, int32_t maximum, const char* name, int32_t icon);
bool CanAddToQuantity(int32_t n);
// The description and the six value labels cleared, and the comparison.
void ClearShopInfo();
void ClearCompareArrows();
// The comparison of the weapon of the weapon table's row with what each active member holds.
void ComputeCompareArrows(int32_t weaponRow, int32_t itemClass);
void DrawCompareArrows();
// The comparison's words queued for the glyph cache (gfx/text.h PrepareGlyphs).
void PrepareCompareGlyphs();
// The shop's sprite slots while a panel exists (-1 none): its own pictures and the icons.
int32_t ShopSpriteSlot();
int32_t ShopIconSlot();

// ---- the inn ----

struct InnSetupRecord {
  int32_t keeper;
  int32_t question;
  int32_t price;
  int32_t accepted;
  int32_t refused;
  int32_t morning;
};
extern InnSetupRecord InnSetup;
// The open message window (table slot + 1, 0 none) and the inn step (1 yes, 2 no, 3 night, 4 morning, 5 end).
extern int32_t InnWindow, InnStep;

// ---- shared by the shop and the inn ----

// Copies a text into a field of size bytes with a terminator, never splitting a double-byte character.
void CopyTextBounded(char* out, size_t size, const char* text, size_t textLength);
// A message window placed beside a person's screen point: y = py - h - 72 (at least 0); x = px + 24 (at most
// 620 - w) when px < 400, else px - w - 24 (at least 5).
void PlaceBesidePerson(int32_t px, int32_t py, int32_t w, int32_t h, int32_t* x, int32_t* y);
