// Field objects: their saved part (24 bytes, the window state checked when it loads) and their moves.
#include "field/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/files.h"
#include "tests/support/headless_fixture.h"
#include "tools/writers/bytes.h"
#include "tools/writers/scrambled.h"

namespace {

// Round-trips a field object through a scrambled save file, feeds the loader altered blocks, and
// applies position steps. Each test builds its objects under a root window that SetUp makes after
// the base fixture is ready and TearDown destroys before the base fixture goes.
class FieldObjectTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    root_ = new RootWindow();
  }
  void TearDown() override {
    root_->Destroy(1);
    HeadlessTest::TearDown();
  }
  Window* root_ = nullptr;
};

TEST_F(FieldObjectTest, TheSavedPartIsSixWordsAndLoadsBack) {
  FieldObject* o = new FieldObject(root_);
  o->tileX = 3;
  o->tileY = 4;
  o->pixelX = 3 * 48 + 30;
  o->pixelY = 4 * 32 + 10;
  o->frame = 7;
  o->state = WindowState::Closing;
  int32_t file = CreateForWrite("object.sav");
  ASSERT_TRUE(o->SaveFieldObject(file));
  CloseFile(file);
  writers::Bytes plain;
  // The words in file order: tile x and y, pixel x (3 * 48 + 30 = 174) and y (4 * 32 + 10 = 138),
  // frame, then Closing as 3.
  for (int32_t v : {3, 4, 174, 138, 7, 3}) plain.I32(v);
  const std::vector<uint8_t> stored = writers::Scramble(plain.data());
  EXPECT_EQ(vyktest::ReadFile(Path("object.sav")), std::string(stored.begin(), stored.end()));

  FieldObject* back = new FieldObject(root_);
  file = OpenForRead("object.sav");
  ASSERT_TRUE(back->LoadFieldObject(file));
  CloseFile(file);
  EXPECT_EQ(back->tileX, 3);
  EXPECT_EQ(back->tileY, 4);
  EXPECT_EQ(back->pixelX, 174);
  EXPECT_EQ(back->pixelY, 138);
  EXPECT_EQ(back->frame, 7);
  EXPECT_EQ(back->state, WindowState::Closing);
}

TEST_F(FieldObjectTest, AWindowStateOfNoKindOrAShortBlockIsRefused) {
  struct Case {
    int32_t state;
    size_t bytes;
    bool loads;
  } cases[] = {{0, 24, true}, {3, 24, true}, {4, 24, false}, {-1, 24, false}, {1, 23, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    writers::Bytes plain;
    for (int32_t v : {1, 2, 72, 80, 5, c.state}) plain.I32(v);
    plain.data().resize(c.bytes);
    ASSERT_TRUE(writers::SaveScrambled(Path("object.sav"), plain.data()));
    FieldObject* o = new FieldObject(root_);
    // Set beforehand so that a refused load can be seen to leave the state alone.
    o->state = WindowState::Hidden;
    const int32_t file = OpenForRead("object.sav");
    EXPECT_EQ(o->LoadFieldObject(file), c.loads);
    CloseFile(file);
    EXPECT_EQ(o->state, c.loads ? static_cast<WindowState>(c.state) : WindowState::Hidden);
    o->Destroy(1);
  }
}

TEST_F(FieldObjectTest, SetPositionMovesTheAnchorByTheStep) {
  FieldObject* o = new FieldObject(root_);
  o->pixelX = 100;
  o->pixelY = 50;
  o->SetPosition(-4, 6);
  // The second call shows that the anchor accumulates (100 - 4 - 4 = 92, 50 + 6 + 6 = 62) while x
  // and y hold just the latest step.
  o->SetPosition(-4, 6);
  EXPECT_EQ(o->pixelX, 92);
  EXPECT_EQ(o->pixelY, 62);
  EXPECT_EQ(o->x, -4);
  EXPECT_EQ(o->y, 6);
}

}  // namespace
