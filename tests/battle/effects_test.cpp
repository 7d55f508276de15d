// Effect objects: a timeline frame by frame (its parts, its sound, its definition freed and the slot reused),
// the raw entries, SpawnEffectNow's answer, the full tables, broken definition files, parts' own colours,
// numbers, marks and the hit flash.
#include "battle/effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/objects.h"
#include "sound/effects.h"
#include "tests/battle/units_fixture.h"
#include "tools/writers/archive.h"
#include "tools/writers/bytes.h"
#include "tools/writers/effects.h"
#include "tools/writers/wave.h"

namespace {

using vyktest::BattleUnitsTest;
using vyktest::DotBank;
using vyktest::Queued;
using writers::FxRowContent;

class EffectsTest : public BattleUnitsTest {
 protected:
  void SetUp() override {
    BattleUnitsTest::SetUp();
    SoundEnabled = 1;
    ClearEffectVoices();
    ASSERT_TRUE(StartDirectSound());
    // A sound of 10 ms.
    writers::Bytes tone;
    for (int i = 0; i < 441; ++i) tone.U32(0x03E803E8);
    writers::SaveFile(folder_ + "/objs/hit.sef", writers::WaveFile(tone.data()));
  }
  void TearDown() override {
    StopAllEffects();
    CloseSoundDevice();
    BattleUnitsTest::TearDown();
  }
  static int Playing() {
    int n = 0;
    for (auto* v : EffectVoices.voices) n += v && plat::SoundBufferPlaying(v);
    return n;
  }
  void Data(const std::vector<writers::ArchiveItem>& items) {
    ASSERT_TRUE(writers::WriteArchive(folder_, kObjectArchive, items));
  }
  // A part of 3 frames (sprites of its own bank) shown in the order 0, 1, 2, 1, two frames a step, on layer 3.
  static std::vector<uint8_t> Part(int32_t period = 2, std::vector<uint32_t> sequence = {0, 1, 2, 1},
                                   uint8_t red = 63) {
    std::array<int32_t, 16> header{};
    header[1] = period;
    header[2] = 3;
    return writers::WriteObjectSpriteFile(header, sequence, DotBank(3, red));
  }
  // What one update queued, as text: "slot:frame@x,y" per sprite in queue order.
  static std::string Frame() {
    UpdateEffects();
    std::string out;
    for (const Queued& q : TakeQueue()) {
      out += (out.empty() ? "" : " ") + std::to_string(q.sprite) + "@" + std::to_string(q.x) + "," +
             std::to_string(q.y);
    }
    return out;
  }
};

// Two sprite rows of the same part (frames 0 and 5) and a sound (frame 3): each part shows its sequence two
// frames a step; the sound is heard in the fourth update; the definition lives until its last part ended and
// its slot is taken again at once.
TEST_F(EffectsTest, ATimelineFrameByFrame) {
  Data({{"EFX._OB",
         writers::WriteFxDefinitionFile({{0, "OPART", 0, 4, -2}, {1, "hit", 3}, {0, "OPART", 5, -4, 2}})},
        {"OPART._OB", Part()}});
  ASSERT_EQ(SpawnEffect("EFX", 100, 200), 0);
  const FxDefinition& d = FxDefinitions[0];
  ASSERT_EQ(d.rowCount, 3);
  EXPECT_NE(d.parts[0].slot, d.parts[2].slot) << "each row loads its own copy";
  const std::string a1 = "1@104,198", a2 = "2@104,198", a3 = "3@104,198";
  const std::string b1 = "1@96,202", b2 = "2@96,202", b3 = "3@96,202";
  const std::vector<std::string> expected = {
      a1, a1, a2, a2, a3, a3 + " " + b1, a2 + " " + b1, a2 + " " + b2, b2, b3, b3, b2, b2, "", ""};
  for (size_t k = 0; k < expected.size(); ++k) {
    const int before = Playing();
    EXPECT_EQ(Frame(), expected[k]) << "update " << k + 1;
    EXPECT_EQ(Playing() - before, k == 3 ? 1 : 0) << "update " << k + 1;
    EXPECT_EQ(FxDefinitions[0].inUse, k < 14 ? 1 : 0) << "update " << k + 1;
  }
  for (const FxInstance& f : FxInstances) EXPECT_EQ(f.kind, kFxFree);
  EXPECT_EQ(SpawnEffect("EFX", 0, 0), 0);
}

// The raw names are read piece by piece: a raw definition and a raw part play like packed ones.
// SpawnEffectNow starts the rows of frame 0 at once and answers the last part it started, and "none" is not
// instance 0 (which a pop-up holds here).
TEST_F(EffectsTest, RawEntriesAndSpawnEffectNow) {
  Data({{"OBD.OBC", writers::WriteFxDefinitionFile({{0, "OBOMB", 0}, {0, "OBOMB", 0, 10}, {0, "OBOMB", 2}}),
         writers::Pack::kRaw},
        {"OBOMB.OBC", Part(1, {2}), writers::Pack::kRaw},
        {"LATE._OB", writers::WriteFxDefinitionFile({{1, "hit", 0}, {0, "OPART", 1}})},
        {"OPART._OB", Part()}});
  ASSERT_EQ(ShowNumber(&Party(0), 5), 0);
  const int32_t part = SpawnEffectNow("OBD", 50, 60);
  ASSERT_NE(part, kNoFxPart);
  EXPECT_EQ(FxInstances[part].kind, kFxPart);
  EXPECT_EQ(FxInstances[part].x, 60) << "the second row, the last one of frame 0";
  UpdateEffects();
  std::vector<Queued> q = TakeQueue();
  int parts = 0;
  for (const Queued& e : q) parts += e.layer == 3 && e.sprite == 3;
  EXPECT_EQ(parts, 2) << "both rows of frame 0 shown in the first update";
  // No part at frame 0: none, even though its sound was played at once.
  const int before = Playing();
  EXPECT_EQ(SpawnEffectNow("LATE", 0, 0), kNoFxPart);
  EXPECT_EQ(Playing() - before, 1);
}

// With every definition slot busy nothing is loaded (100, and no part for SpawnEffectNow); with every instance
// busy the definition is let go at once, its sprite slots with it.
TEST_F(EffectsTest, FullTables) {
  Data({{"WAIT._OB", writers::WriteFxDefinitionFile({{1, "hit", 50}})},
        {"EFX._OB", writers::WriteFxDefinitionFile({{0, "OPART", 0}})},
        {"OPART._OB", Part()}});
  for (int i = 0; i < kFxDefinitions; ++i) ASSERT_EQ(SpawnEffect("WAIT", 0, 0), i);
  EXPECT_EQ(SpawnEffect("EFX", 0, 0), kNoFxDefinition);
  EXPECT_EQ(SpawnEffectNow("EFX", 0, 0), kNoFxPart);
  ShutdownEffects();
  for (FxInstance& f : FxInstances) f.kind = kFxLevelUp;
  int taken = 0;
  for (int s = 0; s < kSpriteSlots; ++s) taken += SpriteSlot.taken[s];
  EXPECT_EQ(SpawnEffect("EFX", 0, 0), kNoFxDefinition);
  EXPECT_EQ(FxDefinitions[0].inUse, 0);
  int after = 0;
  for (int s = 0; s < kSpriteSlots; ++s) after += SpriteSlot.taken[s];
  EXPECT_EQ(after, taken);
  EXPECT_EQ(ShowMissMark(&Party(0), 0), kNoFxInstance);
  FxInstances[199].kind = kFxFree;
  EXPECT_EQ(SpawnEffect("EFX", 0, 0), 0);
  EXPECT_EQ(FxInstances[199].kind, kFxTimeline);
}

// A frame period of 0 counts as 1; an empty sequence ends its part at once, so its timeline ends too.
TEST_F(EffectsTest, PartsWithoutFramesPerStepOrSequence) {
  Data({{"ZERO._OB", writers::WriteFxDefinitionFile({{0, "OZERO", 0}})},
        {"OZERO._OB", Part(0)},
        {"NONE._OB", writers::WriteFxDefinitionFile({{0, "ONONE", 0}})},
        {"ONONE._OB", Part(2, {})}});
  ASSERT_EQ(SpawnEffect("ZERO", 0, 100), 0);
  std::vector<std::string> shown;
  for (int k = 0; k < 5; ++k) shown.push_back(Frame());
  EXPECT_EQ(shown, (std::vector<std::string>{"1@0,100", "2@0,100", "3@0,100", "2@0,100", ""}));
  ASSERT_EQ(SpawnEffect("NONE", 0, 100), 1);
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(FxDefinitions[1].inUse, 1);
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(FxDefinitions[1].inUse, 0);
}

// Each part keeps its own colours: the 33rd part loaded leaves those of the first, still running, alone.
TEST_F(EffectsTest, EachPartDrawsInItsOwnColours) {
  std::vector<writers::ArchiveItem> items;
  std::vector<FxRowContent> rows;
  for (int i = 0; i < 33; ++i) {
    const std::string name = "OP" + std::to_string(i);
    items.push_back({name + "._OB", Part(2, {0, 1, 2, 1}, static_cast<uint8_t>(10 + i))});
    rows.push_back({0, name, 0});
  }
  items.push_back({"MANY._OB", writers::WriteFxDefinitionFile(rows)});
  Data(items);
  const int palettes = PaletteSlot.count;
  ASSERT_EQ(SpawnEffect("MANY", 0, 0), 0);
  EXPECT_EQ(PaletteSlot.count, palettes) << "no palette slot taken";
  const FxDefinition& d = FxDefinitions[0];
  for (int i : {0, 1, 31, 32}) {
    const SpriteRecord& r = SpriteSlot.records[d.parts[i].slot][0];
    EXPECT_EQ(r.palette[1], ((10 + i) >> 1) << 11) << i;
  }
}

// A definition whose rows do not fit it or have a name without its end is the fatal error naming it, packed or
// raw; any number of rows that fits is read (a timeline shows what its instances allow).
TEST_F(EffectsTest, BrokenDefinitionsAreRefused) {
  auto rows = [](int n) { return writers::WriteFxDefinitionFile(std::vector<FxRowContent>(n, {1, "hit", 99})); };
  std::vector<uint8_t> cut = rows(2);
  cut.pop_back();
  std::vector<uint8_t> huge = rows(1);
  huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;  // null: read
  } cases[] = {
      {"201 rows", rows(201), nullptr},
      {"a row cut short", cut, "too short for its rows"},
      {"a count of 4 billion", huge, "too short for its rows"},
      {"no count", {1, 0}, "too short for its row count"},
      {"a name of 10 bytes", writers::WriteFxDefinitionFile({{1, "hit"}, {1, "ABCDEFGHIJ"}}),
       "row 1 name has no end"},
  };
  const std::string folder = folder_;
  for (const auto& c : cases) {
    for (bool raw : {false, true}) {
      const std::string entry = raw ? "OBD.OBC" : "EFX._OB";
      SCOPED_TRACE(std::string(c.what) + " " + entry);
      ASSERT_TRUE(writers::WriteArchive(folder, kObjectArchive,
                                        {{entry, c.bytes, raw ? writers::Pack::kRaw : writers::Pack::kAuto}}));
      auto run = c.why ? vyktest::TraceOfErrorExit : vyktest::TraceOfExit;
      std::vector<std::string> lines = run([&] {
        plat::StartupWith(plat::BackendKind::Headless);
        ProgramFolder = folder;
        plat::SetCurrentDirectory(folder);
        AllocWorkBlock();
        FxDefinitionRows read;
        ReadFxDefinitionFile(raw ? "OBD" : "EFX", &read);
        plat::Trace("read %u", read.count);
        FreeFxDefinitionRows(&read);
        QuitProgram();
      });
      const int box = vyktest::FindLine(lines, "msgbox ");
      if (!c.why) {
        EXPECT_LT(box, 0);
        EXPECT_GE(vyktest::FindLine(lines, "read 201"), 0);
        continue;
      }
      ASSERT_GE(box, 0);
      EXPECT_NE(lines[box].find("Broken File : " + entry + " (" + c.why + ")"), std::string::npos) << lines[box];
    }
  }
}

// Numbers: "%d"'s digits 10 pixels apart, centred (5 pixels left of the point per digit), positive, negative
// (their magnitude) and item digits of their own sprites.
TEST_F(EffectsTest, NumberDigits) {
  BattleUnit& u = Party(0);
  u.PixelX = 300;
  u.PixelY = 210;
  struct Case {
    int kind;
    int32_t value;
    std::vector<Queued> queued;  // at age 20, plain
  } cases[] = {
      {kFxNumber, 0, {{4, 0, 65, 295, 200, 0}}},
      {kFxNumber,
       12345,
       {{4, 0, 66, 275, 200, 0},
        {4, 0, 67, 285, 200, 0},
        {4, 0, 68, 295, 200, 0},
        {4, 0, 69, 305, 200, 0},
        {4, 0, 70, 315, 200, 0}}},
      {kFxNumber, -7, {{4, 0, 82, 295, 200, 0}}},
      {kFxItemNumber, 30, {{4, 0, 88, 290, 200, 0}, {4, 0, 85, 300, 200, 0}}},
  };
  for (const Case& c : cases) {
    InitEffects();
    ASSERT_EQ(c.kind == kFxNumber ? ShowNumber(&u, c.value) : ShowItemNumber(&u, c.value), 0);
    for (int age = 1; age < 20; ++age) UpdateEffects();
    ClearDrawQueue();
    UpdateEffects();
    EXPECT_EQ(TakeQueue(), c.queued) << c.value;
  }
}

// Numbers and marks wait their delay, flash white for 8 frames, stand 32, fade out for 9 and end: a miss mark
// with delay 35 shows from age 35 to 83. The level-up mark stays; the hit flash sets the screen's flash level
// for 4 frames and clears it.
TEST_F(EffectsTest, PopUpTiming) {
  BattleUnit& u = Party(0);
  u.PixelX = 300;
  u.PixelY = 210;
  ASSERT_EQ(ShowMissMark(&u, 35), 0);
  ASSERT_EQ(ShowBreakMark(&u, 0), 1);
  ASSERT_EQ(ShowLevelUpMark(0), 2);
  ASSERT_EQ(ShowHitFlash(&u), 3);
  ASSERT_EQ(ShowNumberDelayed(&u, 4, 10), 4);
  struct Sprite {
    int sprite, mode;  // -1: not drawn
  };
  auto find = [](const std::vector<Queued>& q, int sprite) {
    for (const Queued& e : q) {
      if (e.sprite == sprite) return e.mode;
    }
    return -1;
  };
  std::vector<int> flash;
  for (int age = 1; age <= 90; ++age) {
    UpdateEffects();
    flash.push_back(BattleParams.FlashLevel);
    const std::vector<Queued> q = TakeQueue();
    const int miss = find(q, 181), broken = find(q, 172), level = find(q, 166), digit = find(q, 69);
    const int expectMiss = age < 35 ? -1 : age <= 42 ? 63 - age : age <= 74 ? 0 : age <= 83 ? 93 - age : -1;
    EXPECT_EQ(miss, expectMiss) << "age " << age;
    const int expectBreak = age <= 7 ? 28 - age : age <= 39 ? 0 : age <= 48 ? 58 - age : -1;
    EXPECT_EQ(broken, expectBreak) << "age " << age;
    EXPECT_EQ(level, age <= 7 ? 28 - age : 0) << "age " << age;
    const int expectDigit = age < 10 ? -1 : age <= 17 ? 38 - age : age <= 49 ? 0 : age <= 58 ? 68 - age : -1;
    EXPECT_EQ(digit, expectDigit) << "age " << age;
  }
  EXPECT_EQ(std::vector<int>(flash.begin(), flash.begin() + 6), (std::vector<int>{16, 31, 21, 11, 0, 0}));
  EXPECT_EQ(FxInstances[0].kind, kFxFree);
  EXPECT_EQ(FxInstances[3].kind, kFxFree);
  EXPECT_EQ(FxInstances[2].kind, kFxLevelUp);
}

}  // namespace
