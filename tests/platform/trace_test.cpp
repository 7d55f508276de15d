// The trace the headless backend keeps for tests: a window of the latest lines, while the trace file gets
// every line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/control.h"
#include "platform/system.h"
#include "tests/support/support.h"

namespace {

TEST(KeptTrace, IsTheLatest50000LinesAndTheFileHasThemAll) {
  std::string file = vyktest::MakeTempDir("kept-trace") + "/trace.txt";
  setenv("VYKRAN_TRACE", file.c_str(), 1);
  plat::StartupWith(plat::BackendKind::Headless);
  plat::headless::ClearTrace();
  constexpr int kLines = 50000 + 7;
  for (int i = 0; i < kLines; ++i) plat::Trace("line %d", i);
  std::vector<std::string> kept = plat::headless::TraceLines();
  unsetenv("VYKRAN_TRACE");
  ASSERT_EQ(kept.size(), 50000u);
  EXPECT_EQ(kept.front(), "line 7");
  EXPECT_EQ(kept.back(), "line " + std::to_string(kLines - 1));
  std::vector<std::string> written = vyktest::ReadTrace(file);
  ASSERT_EQ(written.size(), static_cast<size_t>(kLines));
  EXPECT_EQ(written.front(), "line 0");
  plat::StartupWith(plat::BackendKind::Headless);
}

}  // namespace
