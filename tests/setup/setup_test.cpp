// The fix-up program, run for real from a folder of updated files into a sandbox's install: what the install
// holds afterwards, the one message box, the exit status; with the game running, closed first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/registry.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using vyktest::FindLine;

std::string U(const char* cp932) { return plat::Cp932ToUtf8(cp932); }

// Every file under a folder: its contents and permission bits, by its path under the folder.
using Tree = std::map<std::string, std::pair<std::string, unsigned>>;
Tree Snapshot(const std::string& folder) {
  Tree tree;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    struct stat st;
    stat(e.path().c_str(), &st);
    std::string contents = vyktest::ReadFile(e.path());
    // A large file (the program) is known by its size and hash, so that a failure message stays readable.
    if (contents.size() > 200) {
      contents =
          std::to_string(contents.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(contents));
    }
    tree[fs::relative(e.path(), folder).string()] = {contents, st.st_mode & 07777u};
  }
  return tree;
}

// The files of the update, as named beside the program, and the installed files they replace (spelt as the
// install has them).
struct Pair {
  const char* source;
  const char* installed;
};
const Pair kPairs[] = {{"Vykran", "Vykran"},
                       {"VYK_DAT3.HDR", "vyk_dat3.hdr"},
                       {"VYK_DAT3.LIB", "vyk_dat3.lib"},
                       {"VYK_DAT2.HDR", "Vyk_Dat2.hdr"},
                       {"VYKRAN.ATC", "Objs/Vykran.Atc"},
                       {"VYK_DAT2.LIB", "vyk_dat2.lib"}};

// A sandbox with an install (the game's program and archives 0 to 3, the master tables in "Objs") and,
// beside it, a folder of updated files holding the fix-up program; the install record names the install.
struct Scene {
  vyktest::Sandbox box{"setup"};
  std::string update = box.root + "/update";

  Scene() {
    vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
    for (const Pair& p : kPairs) {
      if (std::string(p.installed) != "Objs/Vykran.Atc") Write(box.install + "/" + p.installed, "old", 0644);
      Write(update + "/" + p.source, "new", 0644);
    }
    chmod((box.install + "/Vykran").c_str(), 0755);
    chmod((update + "/Vykran").c_str(), 0755);
    fs::copy_file(VYK_SETUP_BINARY, update + "/setup");
    SetRecord(box.install);
  }
  // "old NAME" or "new NAME", NAME the file's own name.
  static void Write(const std::string& path, const char* age, unsigned mode) {
    vyktest::WriteFile(path, age + (" " + path.substr(path.rfind('/') + 1)));
    chmod(path.c_str(), mode);
  }
  // The install record in the sandbox's registry file (the one setup reads), stored with its terminator.
  void SetRecord(const std::string& folder, uint32_t type = plat::kRegString) const {
    plat::UseRegistryFile(box.config + "/vykran/registry");
    plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\Setup", nullptr);
    EXPECT_NE(key, 0u);
    EXPECT_TRUE(plat::RegSetValue(key, "vyk_win", type, folder.c_str(), static_cast<uint32_t>(folder.size() + 1)));
    plat::RegCloseKey(key);
    plat::UseMemoryRegistry();
  }
  vyktest::RunResult Run(const char* faults = "") const {
    std::map<std::string, std::string> env;
    if (*faults) env["VYKRAN_FAULTS"] = faults;
    return vyktest::RunProgram(update + "/setup", box, "", {}, env);
  }
  // The install as a full update leaves it: each file replaced under the name it had, with the mode of its
  // new file.
  static Tree Updated(Tree tree) {
    for (const Pair& p : kPairs) {
      tree[p.installed] = {std::string("new ") + p.source, std::string(p.source) == "Vykran" ? 0755u : 0644u};
    }
    return tree;
  }
  std::string Failed(const char* source, const std::string& installed) const {
    return U("更新に失敗しました。") + "\n" + source + " -> " + box.install + "/" + installed + "\n" + source +
           U("を手動で更新してください。");
  }
};

// The one message box of a run, as the trace shows it.
std::string Box(const std::string& textUtf8, bool information) {
  std::string flat;
  for (char c : textUtf8) flat += c == '\n' ? std::string("\\n") : std::string(1, c);
  return "msgbox " + U("ラノヴァ SETUP") + " | " + flat + " -> ok (default)" +
         (information ? " [information]" : " [stop]");
}

// Checks the run's one box and its status.
void ExpectOutcome(const vyktest::RunResult& r, const std::string& textUtf8, int exitCode) {
  EXPECT_EQ(r.exitCode, exitCode) << r.stderrText;
  std::vector<std::string> boxes;
  for (const std::string& l : r.trace) {
    if (l.rfind("msgbox", 0) == 0) boxes.push_back(l);
  }
  EXPECT_EQ(boxes, std::vector<std::string>{Box(textUtf8, exitCode == 0)}) << r.stderrText;
}

TEST(Setup, UpdatesTheWholeInstallOrLeavesItAsItWas) {
  struct Case {
    const char* name;
    void (*prepare)(const Scene&);
    const char* faults;
    // The outcome: the update went through (""), a source is missing ("missing"), or the copy of this
    // source to this target (under the install, as on disk or as given) failed.
    const char* failed;
    const char* target;
  };
  const Case cases[] = {
      {"a normal update, over a read-only target",
       [](const Scene& s) { chmod((s.box.install + "/vyk_dat3.lib").c_str(), 0444); }, "", "", ""},
      {"an install without archive 3 gets it under the names the game opens",
       [](const Scene& s) {
         fs::remove(s.box.install + "/vyk_dat3.hdr");
         fs::remove(s.box.install + "/vyk_dat3.lib");
       },
       "", "", ""},
      {"a file missing beside the program", [](const Scene& s) { fs::remove(s.update + "/VYK_DAT3.LIB"); }, "",
       "missing", ""},
      {"the last copy fails half way", nullptr, "write-after:4:install/VYK_DAT2.LIB", "VYK_DAT2.LIB",
       "vyk_dat2.lib"},
      {"the last rename fails after the five before it went through", nullptr, "rename:install/vyk_dat2.lib",
       "VYK_DAT2.LIB", "vyk_dat2.lib"},
      {"the install has no objs folder",
       [](const Scene& s) { fs::rename(s.box.install + "/Objs", s.box.root + "/Objs"); }, "", "VYKRAN.ATC",
       "objs/Vykran.Atc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    if (c.prepare) c.prepare(scene);
    const std::string failed = c.failed;
    const std::string text = failed.empty()        ? U("正常に更新しました。")
                             : failed == "missing" ? U("コピー元のVYK_DAT3.LIBが見つかりません。")
                                                   : scene.Failed(c.failed, c.target);
    const Tree before = Snapshot(scene.box.install);
    const Tree sources = Snapshot(scene.update);
    auto r = scene.Run(c.faults);
    ExpectOutcome(r, text, failed.empty() ? 0 : 1);
    EXPECT_EQ(Snapshot(scene.box.install), failed.empty() ? Scene::Updated(before) : before)
        << "the install holds the new files under their names on disk, or is as it was (and no temporary files)";
    EXPECT_EQ(Snapshot(scene.update), sources);
  }
}

// The six files go in one order: the program, archive 3's index and data, archive 2's index, the attack table,
// and archive 2's data last. The sources are checked in that order (the first missing one is named), copied
// in that order (the first copy that fails is named, whichever fail after it), and replaced in that order.
TEST(Setup, TheSixFilesGoInTheirOrder) {
  const char* const kOrder[] = {"Vykran",       "VYK_DAT3.HDR", "VYK_DAT3.LIB",
                                "VYK_DAT2.HDR", "VYKRAN.ATC",   "VYK_DAT2.LIB"};
  const char* const kTargets[] = {"Vykran",       "vyk_dat3.hdr",    "vyk_dat3.lib",
                                  "Vyk_Dat2.hdr", "Objs/Vykran.Atc", "vyk_dat2.lib"};
  {
    Scene scene;
    auto r = scene.Run();
    ExpectOutcome(r, U("正常に更新しました。"), 0);
    std::vector<std::string> replaced;
    for (const std::string& l : r.trace) {
      const std::string prefix = "setup-replaced " + scene.box.install + "/";
      if (l.rfind(prefix, 0) == 0) replaced.push_back(l.substr(prefix.size()));
    }
    EXPECT_EQ(replaced, std::vector<std::string>(std::begin(kTargets), std::end(kTargets)));
  }
  constexpr int kFiles = 6;
  for (int first = 0; first < kFiles; ++first) {
    SCOPED_TRACE(kOrder[first]);
    // This file and every one after it are missing beside the program.
    Scene missing;
    for (int i = first; i < kFiles; ++i) fs::remove(missing.update + "/" + kOrder[i]);
    ExpectOutcome(missing.Run(), U("コピー元の") + kOrder[first] + U("が見つかりません。"), 1);
    // This file's copy and every later one fail.
    Scene failing;
    std::string faults;
    for (int i = first; i < kFiles; ++i) {
      faults += std::string(faults.empty() ? "" : ",") + "write:install/" + kTargets[i];
    }
    const Tree before = Snapshot(failing.box.install);
    ExpectOutcome(failing.Run(faults.c_str()), failing.Failed(kOrder[first], kTargets[first]), 1);
    EXPECT_EQ(Snapshot(failing.box.install), before);
  }
}

// The install record must name the game's folder (an absolute folder holding the program and data archive 0)
// whose every target path fits in 259 bytes; anything else is no install, and nothing is written anywhere.
TEST(Setup, TheInstallRecordMustNameTheGamesFolder) {
  struct Case {
    const char* name;
    // The record's folder, made and set by the case (empty: no record at all).
    std::string (*folder)(const Scene&);
    uint32_t type;
    const char* says;  // what stderr says of a refused record ("": the update goes through)
  };
  // A copy of the install whose path is exactly `length` bytes long.
  static auto longInstall = [](const Scene& s, size_t length) {
    std::string folder = s.box.root + "/" + std::string(length - s.box.root.size() - 1, 'L');
    fs::copy(s.box.install, folder, fs::copy_options::recursive);
    return folder;
  };
  const uint32_t text = plat::kRegString;
  const Case cases[] = {
      {"no record", [](const Scene&) { return std::string(); }, text, "no install record"},
      {"a binary value", [](const Scene& s) { return s.box.install; }, plat::kRegBinary, "is not a string"},
      {"a relative folder", [](const Scene&) { return std::string("install"); }, text, "not an absolute folder"},
      {"a folder with a parent part", [](const Scene& s) { return s.box.install + "/../install"; }, text,
       "not an absolute folder"},
      {"a folder that does not exist", [](const Scene& s) { return s.box.root + "/gone"; }, text, "holds no"},
      {"a folder with the program but no archives", [](const Scene& s) { return s.update; }, text,
       "holds no vyk_dat0.hdr"},
      {"a folder whose longest target takes 259 bytes", [](const Scene& s) { return longInstall(s, 243); }, text,
       ""},
      {"a folder whose longest target would take 260 bytes", [](const Scene& s) { return longInstall(s, 244); },
       text, "too long"},
      {"a folder with a trailing slash", [](const Scene& s) { return s.box.install + "/"; }, text, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    std::string folder = c.folder(scene);
    fs::remove(scene.box.config + "/vykran/registry");
    if (!folder.empty()) scene.SetRecord(folder, c.type);
    std::string installed =
        folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    bool real = !installed.empty() && installed[0] == '/' && fs::is_directory(installed);
    const Tree before = real ? Snapshot(installed) : Tree{};
    const Tree install = Snapshot(scene.box.install);
    auto r = scene.Run();
    bool refused = *c.says != 0;
    ExpectOutcome(r, refused ? U("ラノヴァがインストールされていません。") : U("正常に更新しました。"), refused);
    if (!refused) {
      EXPECT_EQ(Snapshot(installed), Scene::Updated(before));
      continue;
    }
    EXPECT_EQ(Snapshot(scene.box.install), install);
    if (real) {
      EXPECT_EQ(Snapshot(installed), before) << "nothing was written where the record points";
    }
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
  }
}

// A game standing at its title is asked to close, leaves in order, and only then are its files replaced.
TEST(Setup, ARunningGameIsClosedFirstThenTheInstallIsUpdated) {
  Scene scene;
  std::string trace = scene.box.root + "/game.txt";
  // The game stays until it is asked to close (the idle limit ends it long after any test would).
  int game = vyktest::StartGame(scene.box, "pace real\nidle-limit 600000\n", trace);
  ASSERT_GT(game, 0);
  if (!vyktest::WaitForTraceLine(trace, "title saves")) {
    vyktest::WaitGameOrKill(game, 0);
    FAIL() << "the game never reached its title";
  }
  const Tree before = Snapshot(scene.box.install);
  auto r = scene.Run();
  EXPECT_EQ(vyktest::WaitGameOrKill(game), 0);
  std::vector<std::string> played = vyktest::ReadTrace(trace);
  EXPECT_TRUE(
      vyktest::StepsOutOfOrder(played, {"title saves", "window-destroyed", "display-closed", "exit 0"}).empty());
  ExpectOutcome(r, U("正常に更新しました。"), 0);
  int closed = FindLine(r.trace, "close-request Sorrel closed");
  EXPECT_GE(closed, 0);
  EXPECT_GT(FindLine(r.trace, "setup-replaced"), closed) << "nothing was replaced before the game had ended";
  EXPECT_EQ(Snapshot(scene.box.install), Scene::Updated(before));
}

// A game that takes the request but does not end within the 10 s wait, or that does not answer at all, keeps
// its install as it was: the box names the program for a manual update.
TEST(Setup, AGameThatDoesNotEndInTimeGetsNothingCopied) {
  struct Case {
    const char* name;
    bool stopped;    // the holder is stopped: nobody answers
    double atLeast;  // seconds setup waits before it gives up
  };
  const Case cases[] = {{"it never ends", false, 10.0}, {"it does not answer", true, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    int holder =
        vyktest::StartProgram(VYK_HOLDER_BINARY, scene.box, "", scene.box.root + "/holder.txt", {"Sorrel", "-1"});
    ASSERT_GT(holder, 0);
    setenv("XDG_RUNTIME_DIR", scene.box.runtime.c_str(), 1);
    ASSERT_TRUE(vyktest::WaitUntil([] { return plat::WindowClassRunning("Sorrel"); }))
        << "the holder never claimed the class";
    if (c.stopped) {
      ASSERT_TRUE(vyktest::StopProgram(holder));
    }
    const Tree before = Snapshot(scene.box.install);
    auto r = scene.Run();
    ExpectOutcome(r, scene.Failed("Vykran", "Vykran"), 1);
    EXPECT_GE(r.seconds, c.atLeast);
    EXPECT_LT(r.seconds, c.atLeast + 50.0) << "setup gives up on its own, however busy the machine";
    EXPECT_EQ(Snapshot(scene.box.install), before);
    EXPECT_EQ(waitpid(holder, nullptr, WNOHANG), 0) << "the holder is still there";
    kill(holder, SIGKILL);
    vyktest::WaitGame(holder);
  }
}

}  // namespace
