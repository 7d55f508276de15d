// The settings file across real runs of the game: defaults on the first start, kept afterwards, the volume
// base and the wallpaper written back at exit, and left alone by a run without sound or one that stopped
// before it read them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/text.h"
#include "tests/support/support.h"

namespace {

const char* const kRun = "at ms 1500 close\n";

class SettingsRun : public ::testing::Test {
 protected:
  SettingsRun() : box_("settings-run") { vyktest::WriteFile(box_.disc + "/vyk_win.cd1", "1"); }
  std::string Registry() const { return vyktest::ReadFile(box_.config + "/vykran/registry"); }
  void Run(const std::vector<std::string>& args = {}) {
    vyktest::RunResult r = vyktest::RunGame(box_, kRun, args);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_GE(vyktest::FindLine(r.trace, "window-destroyed"), 0);
  }
  // Replaces one value line of the file, as a person editing it would.
  void Edit(const std::string& name, const std::string& value) {
    std::string text = Registry();
    size_t at = text.find("\"" + name + "\"=");
    ASSERT_NE(at, std::string::npos) << name;
    size_t end = text.find('\n', at);
    text.replace(at, end - at, "\"" + name + "\"=" + value);
    vyktest::WriteFile(box_.config + "/vykran/registry", text);
  }
  static bool Has(const std::string& text, const std::string& line) {
    return text.find("\n" + line + "\n") != std::string::npos;
  }
  vyktest::Sandbox box_;
};

TEST_F(SettingsRun, DefaultsOnFirstStartKeptAfterwardsAndTwoValuesWrittenBack) {
  Run();
  std::string first = Registry();
  for (const char* line : {
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel\\vyk_win]",
           "\"DisplayName\"=str:\"ラノヴァ\"",
           "\"________\"=\"ラノヴァの設定値\"",
           "\"_Kabegami\"=hex:01",
           "\"_Kabegami_\"=\"01～08:壁紙\"",
           "\"_Font\"=\"ＭＳ ゴシック\"",
           "\"_SynVol\"=hex:ff,7f",
           "\"_SynVol_\"=\"ボリューム\"",
           "\"_EtcMode1\"=hex:02",
           "\"_EtcMode__\"=\"(PageUp,PageDownで表示ON/OFFのヤツね)\"",
           "\"_KeyBoard_3\"=\"3:移動～SHIFT＋(十字キー), マウス～(十字キー)\"",
           "\"_EtcPos_\"=\"0:右下,1:右,2:左上,3:左,4:中央\"",
           "\"Install\"=\"1\"",
           "\"Install_\"=\"ここはいじらないでね(マジで)\"",
       }) {
    // The literals are CP932, like the game's; the file is UTF-8.
    EXPECT_TRUE(Has(first, plat::Cp932ToUtf8(line))) << plat::Cp932ToUtf8(line) << "\n" << first;
  }

  Run();
  EXPECT_EQ(Registry(), first) << "a second start keeps the settings";

  // Values as a person might leave them: a wallpaper out of range, a one-byte volume.
  Edit("_Kabegami", "hex:07");
  Edit("_SynVol", "hex:40");
  Run();
  std::string third = Registry();
  EXPECT_TRUE(Has(third, "\"_Kabegami\"=hex:01")) << "read as 1, written back at exit";
  EXPECT_TRUE(Has(third, "\"_SynVol\"=hex:40,00")) << "read as 64, written back as two bytes";

  Edit("_Kabegami", "hex:07");
  Edit("_SynVol", "hex:40");
  Run({"/SAFE"});
  std::string safe = Registry();
  EXPECT_TRUE(Has(safe, "\"_SynVol\"=hex:40")) << "a run without sound leaves the stored volume";
  EXPECT_TRUE(Has(safe, "\"_Kabegami\"=hex:01"));
}

// Another program holding the registry's lock, or a registry that cannot be read, never stops the start: the
// game runs on and stderr names the file and why.
TEST_F(SettingsRun, AHeldLockOrAnUnreadableFileIsNamedAndTheGameRunsOn) {
  Run();
  std::string registry = box_.config + "/vykran/registry";
  int held = open((registry + ".lock").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  vyktest::RunResult locked = vyktest::RunGame(box_, kRun);
  flock(held, LOCK_UN);
  close(held);
  EXPECT_EQ(locked.exitCode, 0) << locked.stderrText;
  EXPECT_GE(vyktest::FindLine(locked.trace, "window-destroyed"), 0);
  EXPECT_NE(locked.stderrText.find("Vykran: the settings file " + registry + " is locked by another program"),
            std::string::npos)
      << locked.stderrText;
  EXPECT_GE(vyktest::FindLine(locked.trace, "settings-file locked " + registry), 0);

  std::filesystem::remove(registry);
  vyktest::MakeDirs(registry);
  vyktest::RunResult unreadable = vyktest::RunGame(box_, kRun);
  EXPECT_EQ(unreadable.exitCode, 0) << unreadable.stderrText;
  EXPECT_NE(
      unreadable.stderrText.find("Vykran: the settings file " + registry + " cannot be read: not a regular file"),
      std::string::npos)
      << unreadable.stderrText;
  EXPECT_GE(vyktest::FindLine(unreadable.trace, "settings-file cannot be read " + registry), 0);
}

TEST_F(SettingsRun, AStartThatStopsBeforeReadingTheSettingsLeavesTheFileByteForByte) {
  Run();
  Edit("_SynVol", "hex:e8,03");  // 1000
  Edit("_Kabegami", "hex:03");
  const std::string before = Registry();
  struct Case {
    const char* what;
    const char* faults;
    std::string script;
    std::string ending;  // the trace line that shows how the start stopped
  } cases[] = {
      {"the display's primary surface cannot be made", "display-primary", "",
       plat::Cp932ToUtf8("msgbox 致命的なエラーです。 | ")},
      // Both notices of the missing index (the file, then the entry) given up with a right click.
      {"data archive 0 is missing and the player gives up", "open:vyk_dat0.hdr",
       "at ms 1500 button right down\nat ms 1600 button right up\nat ms 1700 button right down\n",
       "retry-screen-answer give-up"},
  };
  for (const Case& c : cases) {
    vyktest::RunResult r = vyktest::RunGame(box_, c.script, {}, {{"VYKRAN_FAULTS", c.faults}});
    ASSERT_FALSE(r.trace.empty()) << c.what;
    EXPECT_GE(vyktest::FindLine(r.trace, c.ending), 0) << c.what;
    EXPECT_LT(vyktest::FindLine(r.trace, "title saves"), 0) << c.what;
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_EQ(r.trace.back(), "exit 1") << c.what;
    EXPECT_EQ(Registry(), before) << c.what;
  }
}

}  // namespace
