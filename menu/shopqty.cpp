// The shop's quantity box (+1, +10, -1, -10 and OK) and the weapon comparison drawn with it.
#include <cstdio>
#include <cstring>

#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menu/campmenu.h"
#include "menu/shop.h"
#include "platform/input.h"
#include "ui/uidraw.h"

// Runs the quantity step of a purchase or sale and draws the weapon comparison in the same pass.
// OpenQuantityBox loads the registered box and sets the count to 1; HitTest then stores the spot
// under the pointer in hotSpot, OnLeftPress acts on that stored spot, and Draw lights it. The
// count and the unit price live in ShopVisit, shared with the shop panel. The comparison takes its
// own path: ComputeCompareArrows fills CompareArrows, and DrawCompareArrows reads it while
// ShopVisit.weaponStatsShown is set.
CompareArrowsRecord CompareArrows{};

namespace {

struct Spot {
  int32_t left, right, top, bottom;  // relative to the box, right and bottom exclusive
};
// In the order of hotSpot's values, which HitTest stores and OnLeftPress switches on; kParts keeps
// the same order, since Draw compares hotSpot with its index.
constexpr Spot kSpots[5] = {
    {134, 157, 11, 32}, {249, 271, 22, 49}, {134, 157, 51, 72}, {21, 43, 22, 49}, {198, 262, 74, 94}};
struct Part {
  int32_t dx, dy, sprite, hot;
};
constexpr Part kFrame = {8, 0, 17, 17};
constexpr Part kParts[5] = {
    {134, 11, 18, 19}, {249, 22, 22, 23}, {134, 51, 20, 21}, {21, 22, 24, 25}, {190, 74, 26, 27}};

ShopWindow* g_box = nullptr;

bool SpotEnabled(int32_t spot) {
  switch (spot) {
    case 0:
    case 1:
      return CanAddToQuantity(1);
    case 2:
    case 3:
      return ShopVisit.quantity > 1;
    default:
      return true;
  }
}

// The member in active party slot k, or null.
const CharacterRecord* Member(int32_t k) {
  if (MapState.partySlots[k][0] == 0) return nullptr;
  char id[13] = {};
  std::memcpy(id, MapState.partySlots[k], 12);
  return &GameState.records[FindRosterIndex(id)];
}

int32_t RosterIndexOf(int32_t k) {
  char id[13] = {};
  std::memcpy(id, MapState.partySlots[k], 12);
  return FindRosterIndex(id);
}

const WeaponRecord* HeldWeapon(const CharacterRecord& c, int32_t slot) {
  char id[13] = {};
  std::memcpy(id, c.equipment[slot], strnlen(c.equipment[slot], sizeof c.equipment[slot]));
  const int32_t i = id[0] ? FindWeaponIndex(id) : -1;
  return i >= 0 ? &WeaponTable.rows[i] : nullptr;
}

}  // namespace

// The window is Shown from the start; quantityBoxOpen decides whether the box appears, so the
// comparison can be drawn with the box closed.
ShopWindow::ShopWindow(Window* p, int32_t windowId, int32_t wx, int32_t wy, int32_t slot)
    : Window(p, windowId, wx, wy, WindowState::Shown), spriteSlot(slot) {
  g_box = this;
}

int32_t ShopWindow::HitTest() {
  // Cleared first, so that a closed box, a miss or a disabled spot leaves no old spot for the next
  // press.
  hotSpot = -1;
  if (!ShopVisit.quantityBoxOpen) return 0;
  const int32_t rx = InputState.fieldX - boxX, ry = InputState.fieldY - boxY;
  for (int32_t s = 0; s < 5; ++s) {
    const Spot& r = kSpots[s];
    if (SpotEnabled(s) && rx >= r.left && rx < r.right && ry >= r.top && ry < r.bottom) {
      hotSpot = s;
      break;
    }
  }
  return 1;  // while open the box takes the whole mouse
}

void ShopWindow::OnLeftPress() {
  pressed = 1;
  switch (hotSpot) {
    case 0:
      if (CanAddToQuantity(1)) ++ShopVisit.quantity;
      break;
    case 1:
      // Added singly, so the count stops at the limit: from 5 with a maximum of 8 and money
      // enough, three steps succeed and the rest do nothing.
      for (int i = 0; i < 10; ++i) {
        if (CanAddToQuantity(1)) ++ShopVisit.quantity;
      }
      break;
    case 2:
      if (ShopVisit.quantity > 1) --ShopVisit.quantity;
      break;
    case 3:
      // Held at 1 or more: 25 becomes 15, 11 becomes 1, and 7 becomes 1 too.
      ShopVisit.quantity = ShopVisit.quantity >= 11 ? ShopVisit.quantity - 10 : 1;
      break;
    case 4:
      if (answerId == kBuyConfirmed) {
        ShowConfirmPanel("本当に買いますか？", "", kBuyConfirmed, -1);
      } else {
        ShowConfirmPanel("本当に売りますか？", "", kSellConfirmed, -1);
      }
      break;
    default:
      break;
  }
}

void ShopWindow::OnLeftRelease() { pressed = 0; }

void ShopWindow::OnRightPress() { ShopVisit.quantityBoxOpen = 0; }

void ShopWindow::OnLeftClick() {}

void ShopWindow::Draw() {
  if (ShopVisit.quantityBoxOpen) {
    const int32_t sx = boxX + 8, sy = boxY;
    UiDraw.sprite(sx + kFrame.dx, sy + kFrame.dy, spriteSlot, kFrame.sprite);
    for (int32_t s = 0; s < 5; ++s) {
      const Part& p = kParts[s];
      UiDraw.sprite(sx + p.dx, sy + p.dy, spriteSlot, hotSpot == s ? p.hot : p.sprite);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%7d x %2d = %7d", ShopVisit.unitPrice, ShopVisit.quantity,
                  ShopVisit.unitPrice * ShopVisit.quantity);
    SetTextColor(PixelFormat == 15 ? 0x6F7B : 0xDEDB);
    DrawString(boxX + 64, boxY + 29, text);
    if (ShopIconSlot() >= 0) UiDraw.sprite(boxX + 32, boxY + 76, ShopIconSlot(), icon);
    DrawString(boxX + 48, boxY + 76, name);
  }
  DrawCompareArrows();
}

void ShopWindow::Destroy(uint32_t flags) {
  // Only the registered box clears the pointer, so a newer box that has already taken its place
  // stays registered.
  if (g_box == this) g_box = nullptr;
  Window::Destroy(flags);
}

void OpenQuantityBox(int32_t answerId, int32_t, int32_t maximum, const char* name, int32_t icon) {
  // Set before the box is looked for, so the visit has a quantity of 1 even when no box exists.
  ShopVisit.quantity = 1;
  if (!g_box) return;
  ShopWindow& b = *g_box;
  b.answerId = answerId;
  b.boxX = 16;
  b.boxY = 160;
  b.maximum = maximum;
  b.hotSpot = -1;
  b.pressed = 0;
  CopyTextBounded(b.name, sizeof b.name, name, std::strlen(name));
  b.icon = icon;
  // With the box at (16, 160) this is (248, 248); relative to the box that is (232, 88), inside
  // the OK spot's 198..261 by 74..93.
  plat::SetCursorPosition(b.boxX + 232, b.boxY + 88);
}

bool CanAddToQuantity(int32_t n) {
  if (!g_box) return false;
  // Formed in 64 bits, so that neither the sum nor the price product can overflow. Money limits
  // purchases only: with 1,000 held and a unit price of 300, a fourth piece needs 1,200 and is
  // refused.
  const int64_t next = int64_t{ShopVisit.quantity} + n;
  if (next > g_box->maximum) return false;
  return g_box->answerId != kBuyConfirmed || int64_t{GameState.partyMoney} >= next * ShopVisit.unitPrice;
}

void ClearCompareArrows() { CompareArrows = CompareArrowsRecord{}; }

void ComputeCompareArrows(int32_t weaponRow, int32_t itemClass) {
  ClearCompareArrows();
  if (itemClass != kItemWeapon || weaponRow < 0 || weaponRow >= WeaponTable.count) return;
  const WeaponRecord& w = WeaponTable.rows[weaponRow];
  for (int32_t k = 0; k < 4; ++k) {
    const CharacterRecord* c = Member(k);
    if (!c) continue;
    const WeaponRecord* e = HeldWeapon(*c, 0);
    bool suits = false;
    // Pairs the member's weaponKind with the weapon's kind: 0 and 1 match directly, 3 takes kind
    // 4, and a kind 3 weapon is compared with what equipment slot 1 holds.
    switch (c->weaponKind) {
      case 2:
        suits = w.kind == 3;
        if (suits) e = HeldWeapon(*c, 1);
        break;
      case 0:
      case 1:
        suits = w.kind == c->weaponKind;
        break;
      case 3:
        suits = w.kind == 4;
        break;
      default:
        break;
    }
    // STR at 78, INT at 80, DEX at 82.
    const bool strong = c->str >= w.shown[0] && c->dex >= w.shown[2] && c->intel >= w.shown[1];
    CompareArrows.canEquip[k] = suits && strong ? 1 : 0;
    // An empty slot counts as zeros: against an attack of 30 the difference is -30, drawn as
    // picture 14; a held 40 gives 10 and picture 16.
    const int32_t mine[4] = {e ? e->attack : 0, e ? e->guardCut : 0, e ? e->guardAbsorb : 0, e ? e->hitBonus : 0};
    const int32_t theirs[4] = {w.attack, w.guardCut, w.guardAbsorb, w.hitBonus};
    for (int j = 0; j < 4; ++j) CompareArrows.difference[k][j] = mine[j] - theirs[j];
  }
}

namespace {

// The comparison's words, and what a member who cannot equip the weapon shows in place of its arrows.
const char* const kCompareWords[4] = {"攻", "防", "限", "命"};
const char kNoCompare[] = "－";

}  // namespace

void PrepareCompareGlyphs() {
  for (const char* word : kCompareWords) PrepareGlyphs(word);
  PrepareGlyphs(kNoCompare);
}

void DrawCompareArrows() {
  if (!ShopVisit.weaponStatsShown) return;
  SetTextColor(PixelFormat == 15 ? 0x7BDE : 0xF79E);
  for (int32_t k = 0; k < 4; ++k) {
    if (MapState.partySlots[k][0] == 0) continue;
    const int32_t x = 196 + 96 * k;
    for (int j = 0; j < 4; ++j) DrawString(x, 392 + 16 * j, kCompareWords[j]);
    const int32_t portrait = RosterIndexOf(k) + 12;
    if (CompareArrows.canEquip[k]) {
      UiDraw.sprite(x - 24, 444, CampSmallPortraitSlot(), portrait);
    } else if (const SpriteRecord* r = UiSpriteRecord(CampSmallPortraitSlot(), portrait)) {
      // A member who cannot equip the weapon gets the blended portrait and dashes; the differences
      // computed for that member are not drawn.
      DrawSpriteRecordBlended(x - 24, 444, r, 1);
    }
    for (int j = 0; j < 4; ++j) {
      if (CompareArrows.canEquip[k]) {
        const int32_t d = CompareArrows.difference[k][j];
        UiDraw.sprite(x + 17, 393 + 16 * j, ShopSpriteSlot(), d > 0 ? 16 : d == 0 ? 15 : 14);
      } else {
        DrawString(x + 16, 392 + 16 * j, kNoCompare);
      }
    }
  }
}
