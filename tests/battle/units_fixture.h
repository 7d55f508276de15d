// The battle's unit-level tests: a table of units built by hand (no set-up), a sprite bank for them, the second
// battle window library's 200 sprites, and the draw queue read back as (layer, slot, sprite, x, y, mode).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/rand.h"
#include "battle/effects.h"
#include "battle/state.h"
#include "gfx/drawqueue.h"
#include "gfx/fieldmap.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"
#include "tests/support/headless_fixture.h"
#include "tools/writers/objects.h"

namespace vyktest {

// One queue entry in the terms tests expect: x counts from the play area's left edge, sprite
// counts from 1, and slot and sprite stay -1 when the record lies in no loaded bank. Equality
// compares all six fields, so a whole queue can be checked with one EXPECT_EQ.
struct Queued {
  int layer, slot, sprite, x, y, mode;
  bool operator==(const Queued&) const = default;
};
// Must stay in the namespace of Queued, where gtest finds it by argument lookup when it prints a
// mismatch.
inline std::ostream& operator<<(std::ostream& o, const Queued& q) {
  return o << "{layer " << q.layer << " slot " << q.slot << " sprite " << q.sprite << " at " << q.x << "," << q.y
           << " mode " << q.mode << "}";
}

// A bank of n one-pixel sprites whose colour 1 is (red, 0, 0).
inline std::vector<uint8_t> DotBank(int n, uint8_t red = 63) {
  std::array<writers::Rgb6, 256> palette{};
  palette[1] = {red, 0, 0};
  // The single pixel holds palette index 1. All n sprites look alike, so tests tell them apart by
  // record position, not by colour.
  writers::SpriteImage dot{1, 1, 0, 0, {1}, {}};
  return writers::WriteSpriteBank(palette, std::vector<writers::SpriteImage>(n, dot));
}

class BattleUnitsTest : public HeadlessTest {
 protected:
  static constexpr int kUnits = 6;
  void SetUp() override {
    HeadlessTest::SetUp();
    // TearDown keeps this block, so a later test in the same process must not allocate it again.
    if (!PackedBuffer) AllocWorkBlock();
    ResetSpriteSlots();
    FieldMap = FieldMapRecord{};
    SetCurrentMapChipSet(nullptr);
    ClearDrawQueue();
    FrameCounter = QuarterFrameCounter = 0;
    GameSrand(1);
    std::memset(units_, 0, sizeof units_);
    BattleParams = BattleParamsBlock{};
    BattleParams.Units = units_;
    BattleParams.UnitCount = kUnits;
    // The zeroed block would name slot 0 as actor and target; -1 means nobody.
    BattleParams.CurrentActor = BattleParams.CurrentTarget = -1;
    const std::vector<uint8_t> window = DotBank(200), unit = DotBank(30);
    BattleParams.WindowSlot2 = ReadSpriteBankFromImage(window.data(), static_cast<uint32_t>(window.size()), "w");
    unitSlot_ = ReadSpriteBankFromImage(unit.data(), static_cast<uint32_t>(unit.size()), "u");
    for (BattleUnit& u : units_) {
      // After the memset, 0 would mean that row 0 is selected. The loop covers the spare units
      // too, though UnitCount leaves them out.
      u.CurrentAnimation = -1;
      u.SpriteSlot = unitSlot_;
      u.Layer = 1;
    }
    InitEffects();
  }
  void TearDown() override {
    ShutdownEffects();
    ClearDrawQueue();
    // Drops the pointer to units_, which dies with the fixture.
    BattleParams = BattleParamsBlock{};
    FreeAllSpriteSlots();
    HeadlessTest::TearDown();
  }

  // Slot i as a party member ("0" as the id's second character) or an enemy, in play.
  BattleUnit& Party(int i, int32_t waitBase = 90, int32_t hp = 10) { return Put(i, "00M", waitBase, hp); }
  BattleUnit& Enemy(int i, int32_t waitBase = 75, int32_t hp = 10) { return Put(i, "E1", waitBase, hp); }
  BattleUnit& Put(int i, const char* id, int32_t waitBase, int32_t hp) {
    BattleUnit& u = units_[i];
    std::snprintf(u.Id, sizeof u.Id, "%s", id);
    u.Sheet.waitBase = waitBase;
    u.Sheet.hp = hp;
    u.UnitState = kUnitActive;
    // Slots stand 48 pixels apart: slot 0 at x 100, slot 4 at 292.
    u.PixelX = 100 + 48 * i;
    u.PixelY = 200;
    return u;
  }
  // An animation row of the unit.
  static void Row(BattleUnit& u, int row, const char* name, std::vector<uint32_t> frames, uint32_t ticks = 1,
                  uint32_t count = 0xFFFFFFFF) {
    CharAnimation& a = u.Animations[row];
    std::snprintf(a.name, sizeof a.name, "%s", name);
    a.framesPerStep = ticks;
    // The default count means "as many as frames"; any other value, even 0 or one above 10, is
    // stored as given so tests can build bad rows.
    a.stepCount = count == 0xFFFFFFFF ? static_cast<uint32_t>(frames.size()) : count;
    // Frame numbers count from 0, while SpriteIndex counts from 1. Entries past the given frames
    // keep their old values.
    for (size_t k = 0; k < frames.size() && k < 10; ++k) a.sprites[k] = frames[k];
  }

  // The draw queue, layer by layer, and emptied.
  static std::vector<Queued> TakeQueue() {
    std::vector<Queued> out;
    for (int layer = 0; layer < kDrawLayers; ++layer) {
      for (int e = DrawQueue.head[layer]; e != kDrawQueueNone; e = DrawQueue.entries[e].next) {
        const DrawQueueEntry& q = DrawQueue.entries[e];
        Queued item{layer, -1, -1, q.x - kPlayAreaLeft, q.y, q.mode};
        for (int s = 0; s < kSpriteSlots; ++s) {
          // The entry holds only a record pointer, so its bank is found by address range: the
          // third record of slot s gives sprite 3.
          if (SpriteSlot.records[s] && q.record >= SpriteSlot.records[s] &&
              q.record < SpriteSlot.records[s] + SpriteSlot.count[s]) {
            item.slot = s;
            item.sprite = static_cast<int>(q.record - SpriteSlot.records[s]) + 1;
          }
        }
        out.push_back(item);
      }
    }
    ClearDrawQueue();
    return out;
  }

  BattleUnit units_[kUnits + kSpareUnits];
  int unitSlot_ = -1;
};

}  // namespace vyktest
