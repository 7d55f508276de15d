// Small master tables written by the project's writer and parsed by the game's reader.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "app/winmain.h"
#include "base/memory.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "field/zone.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "tests/support/support.h"
#include "tools/writers/master_tables.h"

namespace vyktest {

inline void InstallTables(const writers::ItemMaster& items, const writers::AttackMaster& attacks = {}) {
  char why[256] = {};
  writers::Bytes a = writers::ItemMasterPlain(items);
  ASSERT_TRUE(ParseItemMaster(a.data().data(), a.size(), why, sizeof why)) << why;
  writers::Bytes b = writers::AttackMasterPlain(attacks);
  ASSERT_TRUE(ParseAttackMaster(b.data().data(), b.size(), why, sizeof why)) << why;
}

// A fresh headless platform, block and map state with no tables; the program folder (and current
// directory) a temporary folder.
struct DataTest : ::testing::Test {
  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    plat::headless::Reset();
    folder = MakeTempDir("data");
    ProgramFolder = folder;
    plat::SetCurrentDirectory(folder);
    if (!PackedBuffer) AllocWorkBlock();
    FreeMasterTables();
    std::memset(&GameState, 0, sizeof GameState);
    MapState = MapStateRecord{};
  }
  void TearDown() override {
    FreeMasterTables();
    plat::SetCurrentDirectory(VYK_BINARY_DIR);
  }
  std::string folder;
};

inline void SetId(char* field, size_t n, const char* id) {
  std::memset(field, 0, n);
  std::strncpy(field, id, n - 1);
}
template <size_t N>
void SetId(char (&field)[N], const char* id) {
  SetId(field, N, id);
}

}  // namespace vyktest
