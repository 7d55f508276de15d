// Animated map objects and map effects on a written map: frame sequences, timelines with their sounds as
// played, the terrain a solid object leaves behind, broken effect files and the tables' limits.
#include "field/mapeffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/field/things_fixture.h"

namespace {

// A definition file whose row count says n.
std::vector<uint8_t> WithCount(std::vector<uint8_t> file, uint8_t n) {
  file[0] = n;
  return file;
}

const std::vector<std::string> kRoom = {"##############", "#............#", "#............#", "#............#",
                                        "##############"};

class MapEffectTest : public vyktest::ThingsTest {
 protected:
  // Plays the effect until it stops (at most 20 frames): per frame, the sounds started in it.
  std::vector<std::vector<uint32_t>> PlayedUntilStopped(MapEffect* e) {
    PlayMapEffect(e);
    std::vector<std::vector<uint32_t>> heard;
    while (e->running && heard.size() < 20) {
      Frame();
      heard.push_back(NewSounds());
    }
    return heard;
  }
  // Frames until the effect stops (at most limit); the frames taken, -1 when it keeps running.
  static int UntilStopped(MapEffect* e, int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (!e->running) return n;
    }
    return -1;
  }
};

TEST_F(MapEffectTest, AnObjectPlaysItsSequenceForEver) {
  objects5_.push_back({"OFLAG._OB", ObjectFile(2, 0, {3, 1, 4})});
  objects5_.push_back({"ONONE._OB", ObjectFile(1, 0, {})});
  Enter(kRoom, {{.name = "OFLAG", .tileX = 4, .tileY = 2}, {.name = "ONONE", .tileX = 6, .tileY = 2}}, 1, 1);
  MapGObj* flag = Object<MapGObj>(0);
  std::vector<int32_t> frames{flag->frame};
  for (int i = 0; i < 8; ++i) {
    Frame();
    frames.push_back(flag->frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{3, 3, 1, 1, 4, 4, 3, 3, 1}));
  // What the picture gets: the sequence's value is the slot's sprite, on the file's layer.
  ClearDrawQueue();
  UpdateWindows();
  ASSERT_EQ(DrawQueue.count, 1 + 1);  // the flag and the player
  // An empty sequence is never drawn and never advances.
  MapGObj* none = Object<MapGObj>(1);
  EXPECT_EQ(none->frame, 0);
  Frames(5);
  EXPECT_EQ(none->step, 0);
  EXPECT_EQ(none->frame, 0);
}

TEST_F(MapEffectTest, TimelinesStopTheFrameAfterTheirLastPartEnds) {
  objects5_.push_back({"OSPARK._OB", ObjectFile(4, 0, {1, 2, 3})});
  objects5_.push_back(
      {"ESOUND._OB", writers::WriteFxDefinitionFile({{.type = 1, .name = "light1", .startFrame = 0},
                                                     {.type = 1, .name = "shine", .startFrame = 3}})});
  objects5_.push_back({"ETWO._OB", writers::WriteFxDefinitionFile(
                                       {{.type = 0, .name = "OSPARK", .startFrame = 0},
                                        {.type = 0, .name = "OSPARK", .startFrame = 10, .dx = 5, .dy = -7}})});
  Enter(kRoom, {{.name = "ESOUND", .tileX = 2, .tileY = 2}, {.name = "ETWO", .tileX = 5, .tileY = 2}}, 1, 1);

  // Sounds only: each played at its frame (recorded by what the voices play), stopped the frame after the last.
  auto* sounds = Object<MapEffect>(0);
  const std::vector<std::vector<uint32_t>> heard = PlayedUntilStopped(sounds);
  EXPECT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard, (std::vector<std::vector<uint32_t>>{{SoundBytes(10)}, {}, {}, {SoundBytes(20)}, {}}));

  // Parts at 0 and 10 of 3 steps x 4 updates: each reports after its 12th update (from the frame after its
  // spawn); the effect stops once both have: in the same pass, as children update before their parent.
  auto* two = Object<MapEffect>(1);
  PlayMapEffect(two);
  Frame();
  ASSERT_EQ(two->childCount, 1);
  auto* first = static_cast<MapGObj*>(two->firstChild);
  EXPECT_EQ(first->pixelX, 5 * 48 + 24);
  for (int i = 0; i < 11; ++i) Frame();
  EXPECT_EQ(two->finishedParts, 0);
  Frame();  // the first part's 12th update
  EXPECT_EQ(two->finishedParts, 1);
  ASSERT_EQ(two->childCount, 1);
  EXPECT_EQ(static_cast<MapGObj*>(two->firstChild)->pixelY, 2 * 32 + 16 - 7);
  EXPECT_EQ(UntilStopped(two), 10);  // the second part's last 10 updates
  EXPECT_EQ(two->childCount, 0);
}

// A row's name is any text that ends inside its 10 bytes: the map with such an effect loads, the sounds of
// names that are no plain file names of the objs folder are refused as they play (nothing is heard, nothing
// else opened), and the timeline goes on with the others.
TEST_F(MapEffectTest, SoundRowsOfNamesThatAreNoFileNamesPlayNothing) {
  objects5_.push_back(
      {"ENAMES._OB", writers::WriteFxDefinitionFile({{.type = 1, .name = "light1", .startFrame = 0},
                                                     {.type = 1, .name = "..\\x", .startFrame = 1},
                                                     {.type = 1, .name = "se/x", .startFrame = 1},
                                                     {.type = 1, .name = "", .startFrame = 2},
                                                     {.type = 1, .name = "x:y", .startFrame = 2},
                                                     {.type = 1, .name = "shine", .startFrame = 3}})});
  Enter(kRoom, {{.name = "ENAMES", .tileX = 2, .tileY = 2}}, 1, 1);
  auto* sounds = Object<MapEffect>(0);
  const std::vector<std::vector<uint32_t>> heard = PlayedUntilStopped(sounds);
  EXPECT_EQ(heard.size(), 5u);
  // A refused name takes its turn of the voices and leaves it empty (nothing plays: a size of 0).
  EXPECT_EQ(heard, (std::vector<std::vector<uint32_t>>{{SoundBytes(10)}, {0, 0}, {0, 0}, {SoundBytes(20)}, {}}));
  EXPECT_EQ(Lines("effect-refused").size(), 4u);
}

TEST_F(MapEffectTest, PartsWaitWhileTheFieldIsPausedButTheTimelineRuns) {
  objects5_.push_back({"OSPARK._OB", ObjectFile(1, 0, {1, 2})});
  objects5_.push_back(
      {"EMIX._OB", writers::WriteFxDefinitionFile({{.type = 0, .name = "OSPARK", .startFrame = 0},
                                                   {.type = 1, .name = "shine", .startFrame = 2}})});
  Enter(kRoom, {{.name = "EMIX", .tileX = 2, .tileY = 2}}, 1, 1);
  auto* e = Object<MapEffect>(0);
  PlayMapEffect(e);
  FieldScene.paused = 1;
  Frames(3);
  EXPECT_EQ(NewSounds(), std::vector<uint32_t>{SoundBytes(20)});
  ASSERT_EQ(e->childCount, 1);
  EXPECT_EQ(static_cast<MapGObj*>(e->firstChild)->step, 0);
  EXPECT_TRUE(e->running);
  FieldScene.paused = 0;
  EXPECT_EQ(UntilStopped(e), 2);  // the part's two updates
}

TEST_F(MapEffectTest, ASolidObjectGivesBackOnlyTheBitItSet) {
  objects5_.push_back({"OROCK._OB", ObjectFile(1, 1, {1})});
  objects5_.push_back({"OMIST._OB", ObjectFile(1, 0, {1, 1})});
  objects5_.push_back({"EMIST._OB", writers::WriteFxDefinitionFile({{.type = 0, .name = "OMIST"}})});
  Enter(kRoom,
        {{.name = "OROCK", .tileX = 4, .tileY = 2},
         {.name = "OROCK", .tileX = 0, .tileY = 2},
         {.name = "EMIST", .tileX = 6, .tileY = 2}},
        1, 1);
  EXPECT_EQ(At(4, 2), 0x01);
  // Marks set by others while it stands stay when it goes: a person's bit 7, an enemy's bit 6.
  FieldMap.terrain[2 * width_ + 4] |= 0xC0;
  MapContents.objects[0]->Destroy(1);
  MapContents.objects[0] = nullptr;
  EXPECT_EQ(At(4, 2), 0xC0);
  // On a wall the wall stays.
  MapContents.objects[1]->Destroy(1);
  MapContents.objects[1] = nullptr;
  EXPECT_EQ(At(0, 2), 0x01);
  // A part is never solid and, when it ends, leaves the cell as it then is (the player's mark that came and
  // went while it ran is not brought back).
  FieldMap.terrain[2 * width_ + 6] = 0x80;
  PlayMapEffect(Object<MapEffect>(2));
  Frame();
  EXPECT_EQ(At(6, 2), 0x80);
  FieldMap.terrain[2 * width_ + 6] = 0;
  Frames(5);
  EXPECT_FALSE(Object<MapEffect>(2)->running);
  EXPECT_EQ(At(6, 2), 0);
}

TEST_F(MapEffectTest, TheTablesHoldThirtyTwoObjectsAndSixteenEffects) {
  struct Case {
    char letter;
    int limit;
    const char* box;
  } cases[] = {{'O', 32, "Not Enough MapGObjBase"}, {'E', 16, "Not Enough MapEffectBase"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    std::vector<writers::MapObject> objects;
    auto add = [&](int i) {
      const std::string name = std::string(1, c.letter) + std::to_string(i);
      objects5_.push_back(
          {name + "._OB", c.letter == 'O' ? ObjectFile(1, 0, {1}) : writers::WriteFxDefinitionFile({})});
      objects.push_back({.name = name, .tileX = 1 + i % 12, .tileY = 1 + (i / 12) % 3});
    };
    for (int i = 0; i < c.limit; ++i) add(i);
    Enter(kRoom, objects, 1, 1);
    EXPECT_EQ(c.letter == 'O' ? MapGObjBase.count : MapEffectBase.count, c.limit);
    TearDown();
    SetUp();
    objects.clear();
    for (int i = 0; i <= c.limit; ++i) add(i);
    const std::string box = FatalBox([&] {
      AllocWorkBlock();
      Enter(kRoom, objects, 1, 1);
    });
    EXPECT_NE(box.find(c.box), std::string::npos) << box;
    TearDown();
    SetUp();
  }
}

TEST_F(MapEffectTest, ABrokenEffectFileIsTheFatalErrorNamingIt) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    writers::Pack how;
    const char* box;
  } cases[] = {
      {"EBAD", {1, 0}, writers::Pack::kAuto, "Broken File : EBAD._OB (too short for its row count)"},
      {"EBAD", WithCount(writers::WriteFxDefinitionFile({{.name = "a"}}), 2), writers::Pack::kAuto,
       "Broken File : EBAD._OB (too short for its rows)"},
      {"EBAD", writers::WriteFxDefinitionFile({{.type = 1, .name = "abcdefghij"}}), writers::Pack::kAuto,
       "Broken File : EBAD._OB (row 0 name has no end)"},
      // A raw entry, read piece by piece, is checked the same.
      {"OBOMB", WithCount(writers::WriteFxDefinitionFile({{.name = "a"}}), 3), writers::Pack::kRaw,
       "Broken File : OBOMB.OBC (too short for its rows)"},
      {"OBOMB", writers::WriteFxDefinitionFile({{.type = 1, .name = "x:yzabcdef"}}), writers::Pack::kRaw,
       "Broken File : OBOMB.OBC (row 0 name has no end)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    const std::string entry = std::string(c.name) + (c.how == writers::Pack::kRaw ? ".OBC" : "._OB");
    Archive(5, {{entry, c.file, c.how}});
    const std::string box = FatalBox([&] {
      AllocWorkBlock();
      FxDefinitionRows rows;
      ReadFxDefinitionFile(c.name, &rows);
    });
    EXPECT_NE(box.find(c.box), std::string::npos) << box;
  }
}

TEST_F(MapEffectTest, EffectFilesReadAlikeInBothForms) {
  const std::vector<writers::FxRowContent> rows = {
      {.type = 0, .name = "OSPARK", .startFrame = 4, .dx = -3, .dy = 9}};
  // A double-byte name whose trail byte is 0x5C is no separator.
  const std::vector<writers::FxRowContent> sjis = {{.type = 1, .name = "表示"}};
  Archive(5, {{"EGOOD._OB", writers::WriteFxDefinitionFile(sjis)},
              {"OGARO.OBC", writers::WriteFxDefinitionFile(sjis), writers::Pack::kRaw}});
  for (const char* name : {"EGOOD", "OGARO"}) {
    FxDefinitionRows read;
    ReadFxDefinitionFile(name, &read);
    ASSERT_EQ(read.count, 1u) << name;
    EXPECT_STREQ(read.rows[0].name, "表示");
    FreeFxDefinitionRows(&read);
  }
  Archive(5, {{"EGOOD._OB", writers::WriteFxDefinitionFile({rows[0]})},
              {"OGARO.OBC", writers::WriteFxDefinitionFile({rows[0]}), writers::Pack::kRaw}});
  for (const char* name : {"EGOOD", "OGARO"}) {
    FxDefinitionRows read;
    ReadFxDefinitionFile(name, &read);
    ASSERT_EQ(read.count, 1u) << name;
    EXPECT_EQ(read.rows[0].type, 0);
    EXPECT_STREQ(read.rows[0].name, "OSPARK");
    EXPECT_EQ(read.rows[0].startFrame, 4);
    EXPECT_EQ(read.rows[0].dx, -3);
    EXPECT_EQ(read.rows[0].dy, 9);
    FreeFxDefinitionRows(&read);
  }
}

}  // namespace
