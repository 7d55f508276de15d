/*
 * Builds throwaway install folders for the game, runs the game or a tool as a child process, and
 * gives back what the run left behind. A Sandbox is filled with generated archives and tables, its
 * environment is merged over this process's own, and the program is spawned with a script to
 * follow and a trace file to write. Process ids link the starting calls to the waiting ones, and
 * an id is good for one successful wait. Traces are read back as lines without their first word,
 * which the searching helpers compare by prefix. Temporary folders are noted in a static list and
 * deleted when the process that made it exits.
 */
#include "tests/support/support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "data/roster.h"
#include "tools/writers/archive.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/master_tables.h"
#include "tools/writers/picture.h"
#include "tools/writers/sprites.h"
#include "tools/writers/wallpaper.h"
#include "tools/writers/world_cells.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace vyktest {
namespace fs = std::filesystem;

namespace {

// The folders a test program made go with it when it ends (a forked child ending leaves its parent's alone);
// VYK_KEEP_TESTTMP=1 keeps them for a look after a failure.
struct TempDirs {
  // Recorded when the list is first built. A forked child inherits the object with the parent's id
  // in it, so the comparison in the destructor tells the two apart.
  pid_t owner = getpid();
  std::vector<fs::path> made;
  ~TempDirs() {
    if (getpid() != owner || std::getenv("VYK_KEEP_TESTTMP") != nullptr) return;
    // The overload with an error code does not report a failed removal by throwing, and an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    for (const fs::path& dir : made) fs::remove_all(dir, ignored);
  }
};

}  // namespace

// The name joins the tag, the process id and a running number, as in "app-4711-0". The id keeps
// test programs running side by side apart, and the number keeps the calls within one program
// apart.
std::string MakeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  static TempDirs dirs;
  static std::mutex guard;
  fs::path base = fs::path(VYK_BINARY_DIR) / "testtmp";
  fs::create_directories(base);
  fs::path dir = base / (tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // Process ids come round again, so a folder kept from an earlier run may bear the same name; the
  // caller must get an empty one.
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    // The counter is atomic, but the vector needs the lock when several threads make folders.
    std::lock_guard<std::mutex> lock(guard);
    dirs.made.push_back(dir);
  }
  return dir.string();
}

void MakeDirs(const std::string& path) { fs::create_directories(path); }

void WriteFile(const std::string& path, const std::string& contents) {
  fs::path p(path);
  // A bare file name has an empty parent path, for which there is no folder to make.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// A file that cannot be opened reads as an empty string, not as an error. StopProgram and the run
// results rely on this when a file is not there.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// What the title and its screens load from archive 0: black pictures (packed once per test program) and
// small sprite sets with a black palette.
std::vector<writers::ArchiveItem> ScreenItems() {
  static const std::vector<uint8_t> picture =
      writers::PackEntry(writers::PlainPictureFile(0x000000), writers::Pack::kAuto);
  writers::SpriteImage box;
  box.width = box.height = 4;
  // One palette index for each of the 4 x 4 pixels.
  box.pixels.assign(16, 1);
  std::vector<uint8_t> sprites = writers::WriteSpriteFile({box, box, box}, 1);
  std::vector<uint8_t> digits = writers::WriteSpriteFile(std::vector<writers::SpriteImage>(10, box), 1);
  std::vector<uint8_t> palette(768, 0);
  std::vector<writers::ArchiveItem> items;
  for (const char* name :
       {"1._bm", "2._bm", "3._bm", "4._bm", "disk1._bm", "disk2._bm", "disk3._bm", "ending._bm", "gover._bm"}) {
    // The contents stay empty because the bytes packed above are handed over in their place, which
    // spares packing the same picture again for each name.
    items.emplace_back(name, std::vector<uint8_t>{}, writers::Pack::kAuto, picture);
  }
  items.emplace_back("tmenu._sp", sprites);
  items.emplace_back("tmenu._pa", palette);
  items.emplace_back("ldpn._sp", sprites);
  items.emplace_back("ldpn._pa", palette);
  items.emplace_back("snfont._sp", digits);
  items.emplace_back("snfont._pa", palette);
  return items;
}

// Data archive 0 with what every start loads: the default cursor set and its palette (empty shapes and a black
// palette, or a white square), the four wallpaper tiles, and the title's pictures and sprites.
std::vector<writers::ArchiveItem> ArchiveZero(bool visibleCursor) {
  std::vector<uint8_t> cursor(768, 0), palette(768, 0);
  if (visibleCursor) {
    writers::SpriteImage square;
    square.width = square.height = 12;
    square.pixels.assign(12 * 12, 1);
    cursor = writers::WriteCursorSet({square});
    std::array<writers::Rgb6, 256> colours{};
    // 63 is the largest value of a six-bit channel, so entry 1 is white; the square's pixels all
    // hold index 1.
    colours[1] = {63, 63, 63};
    palette = writers::WritePaletteFile(colours);
  }
  std::vector<writers::ArchiveItem> items = {
      {"default._cu", cursor},
      {"default._pa", palette},
      {"wall01._vi", writers::WallpaperTileFile(writers::WeaveTile(4, 6, 14))},
      {"wall02._vi", writers::WallpaperTileFile(writers::WeaveTile(14, 6, 4))},
      {"wall03._vi", writers::WallpaperTileFile(writers::WeaveTile(4, 12, 6))},
      {"wall04._vi", writers::WallpaperTileFile(writers::WeaveTile(10, 10, 10))}};
  for (auto& item : ScreenItems()) items.push_back(std::move(item));
  return items;
}

}  // namespace

Sandbox::Sandbox(const std::string& tag) {
  root = MakeTempDir(tag);
  install = root + "/install";
  disc = root + "/disc";
  runtime = root + "/run";
  config = root + "/config";
  for (const std::string& d : {install, disc, runtime, config}) fs::create_directories(d);
  // The XDG base directory rules require the runtime folder to be open to its owner alone, so
  // whatever the umask left is replaced.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  writers::WriteArchive(install, 0, ArchiveZero(false));
  // The game loads its master tables and builds a new game's roster at start; an installed folder always has
  // them (empty tables, and blank sheets for the twelve characters in data archive 1).
  writers::WriteMasterTables(install, {}, {});
  // And the world cells (none held).
  writers::WriteWorldCells(install, {});
  std::vector<writers::ArchiveItem> sheets;
  for (const RosterEntry& r : kRoster) {
    std::string name = r.sheet;
    // The roster's sheet names are lower-cased for the archive. The cast matters because tolower
    // is undefined for negative char values other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    sheets.emplace_back(name + "._ch", writers::CharacterFile(writers::CharacterSheet{}));
  }
  writers::WriteArchive(install, 1, sheets);
}

// Replaces the whole of archive 0, so call it before the program is started, since the archive is
// loaded at the start.
void Sandbox::UseVisibleCursor() const { writers::WriteArchive(install, 0, ArchiveZero(true)); }

std::map<std::string, std::string> Sandbox::Env() const {
  return {{"VYKRAN_PLATFORM", "headless"},
          {"VYKRAN_HOME", install},
          {"XDG_RUNTIME_DIR", runtime},
          {"XDG_CONFIG_HOME", config},
          {"VYKRAN_DRIVES", "Q=" + disc + ":cdrom"}};
}

// Cuts each line after its first space, so "120 probe opened 5" becomes "probe opened 5"; a line
// with no space is kept whole. A missing file gives no lines, which lets callers poll before the
// program has created its trace.
std::vector<std::string> ReadTrace(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t space = line.find(' ');
    lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return lines;
}

namespace {

// This process's environment with the variables of the map set (an empty value unsets one), in the form
// posix_spawn takes.
class Environment {
 public:
  // Inherited entries named in the map are left out first, so that no variable appears twice. With
  // DISPLAY mapped to an empty value, an inherited "DISPLAY=:0" is dropped here and nothing is
  // added below.
  explicit Environment(const std::map<std::string, std::string>& set) {
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      if (!set.count(kv.substr(0, kv.find('=')))) strings_.push_back(kv);
    }
    for (const auto& [k, v] : set) {
      if (!v.empty()) strings_.push_back(k + "=" + v);
    }
  }
  // The pointers lead into strings_, so the array holds only while this object lives. The closing
  // null marks its end for posix_spawn.
  char** data() {
    pointers_.clear();
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
    return pointers_.data();
  }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

}  // namespace

int StartGame(const Sandbox& box, const std::string& script, const std::string& tracePath,
              const std::vector<std::string>& args, std::map<std::string, std::string> extraEnv) {
  return StartProgram(VYK_GAME_BINARY, box, script, tracePath, args, std::move(extraEnv));
}

// Returns -1 when the spawn fails, which the waiting functions accept and answer with -1. Standard
// output is not redirected, so the child shares the test's.
int StartProgram(const std::string& binary, const Sandbox& box, const std::string& script,
                 const std::string& tracePath, const std::vector<std::string>& args,
                 std::map<std::string, std::string> extraEnv) {
  // Numbered scripts let several programs run in one sandbox without overwriting each other's.
  static std::atomic<int> counter{0};
  std::string scriptPath = box.root + "/script" + std::to_string(counter++) + ".txt";
  WriteFile(scriptPath, script);
  std::map<std::string, std::string> env = box.Env();
  env["VYKRAN_SCRIPT"] = scriptPath;
  env["VYKRAN_TRACE"] = tracePath;
  // Applied after the sandbox's variables and the script and trace paths, so a test can override
  // any of them.
  for (auto& [k, v] : extraEnv) env[k] = v;
  // A game run sees a display only when the test gives it one.
  env.emplace("DISPLAY", "");
  // emplace leaves a value from extraEnv alone. Otherwise the empty value makes Environment drop
  // the variable, even if this process has it.
  env.emplace("WAYLAND_DISPLAY", "");
  Environment envp(env);
  std::vector<std::string> argStrings{binary};
  for (const auto& a : args) argStrings.push_back(a);
  std::vector<char*> argv;
  // Taken only once argStrings is complete, because a later push_back could move the strings and
  // leave these pointers dangling.
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string errPath = tracePath + ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns an error number instead of a process id, and pid is unspecified after a
  // failure, hence the reset. The binary is a path; PATH is not searched.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Ids of zero or below are refused because kill would take them as process groups. A stopped
// program does not end by itself, so let it continue (SIGCONT) before WaitGame, which would
// otherwise block.
bool StopProgram(int pid) {
  if (pid <= 0 || kill(pid, SIGSTOP) != 0) return false;
  // The stop reaches each thread on its own way back from the kernel: wait until every one stands.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    bool all = true;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
      std::string stat = ReadFile(task.path().string() + "/stat");
      // The thread's name stands in parentheses and may itself contain spaces or a ")", so the
      // last one is sought. In "42 (vyk) T 1" it is at index 7 and the state letter at 9. An empty
      // or cut-off file counts as not stopped, and the loop looks again.
      size_t close = stat.rfind(')');
      all = all && close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
    }
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Blocks without a time limit. A normal end gives the exit code, and an end by signal gives 128
// plus its number, as shells do: SIGKILL (9) gives 137.
int WaitGame(int pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (done()) return true;
    // Asks once more after the deadline, so an event that came just after the last check still
    // counts. Even with zero seconds the condition is asked.
    if (std::chrono::steady_clock::now() >= until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool WaitForTraceLine(const std::string& path, const std::string& prefix, int seconds) {
  // The trace is read from its beginning at each poll, so a line written before this call
  // satisfies it too.
  return WaitUntil([&] { return FindLine(ReadTrace(path), prefix) >= 0; }, seconds);
}

int WaitGameOrKill(int pid, int seconds) {
  if (pid <= 0) return -1;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs and its id once it has ended. That answer
  // also collects the child, and WaitUntil then stops at once without asking again.
  if (WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  kill(pid, SIGKILL);
  // Collects the killed child so that it does not remain as a zombie.
  waitpid(pid, nullptr, 0);
  return -1;
}

RunResult RunGame(const Sandbox& box, const std::string& script, const std::vector<std::string>& args,
                  std::map<std::string, std::string> extraEnv) {
  return RunProgram(VYK_GAME_BINARY, box, script, args, std::move(extraEnv));
}

// Waits without a limit, so the script must bring the program to its end. The time measured
// includes writing the script and starting the process, but not reading the results.
RunResult RunProgram(const std::string& binary, const Sandbox& box, const std::string& script,
                     const std::vector<std::string>& args, std::map<std::string, std::string> extraEnv) {
  static std::atomic<int> counter{0};
  std::string tracePath = box.root + "/trace" + std::to_string(counter++) + ".txt";
  auto start = std::chrono::steady_clock::now();
  int pid = StartProgram(binary, box, script, tracePath, args, std::move(extraEnv));
  RunResult r;
  r.exitCode = WaitGame(pid);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.trace = ReadTrace(tracePath);
  r.stderrText = ReadFile(tracePath + ".stderr");
  return r;
}

// Output goes to files rather than pipes, so a tool that writes a lot cannot stall on a full pipe
// while WaitGame waits for it.
ToolResult RunTool(const std::string& binary, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extraEnv) {
  static std::atomic<int> counter{0};
  std::string base = MakeTempDir("tool") + "/run" + std::to_string(counter++);
  std::string outPath = base + ".out", errPath = base + ".err";
  std::vector<std::string> argStrings{binary};
  for (const auto& a : args) argStrings.push_back(a);
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  Environment envp(extraEnv);
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ToolResult r;
  r.exitCode = WaitGame(pid);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

std::string DemoDataSet() { return std::string(VYK_BINARY_DIR) + "/tests/demo-data"; }

ToolResult CopyDemoDataSet(const std::string& dest) {
  const std::string shared = DemoDataSet();
  struct stat set, demo;
  // Times are compared in whole seconds and a tie counts as fresh: a set from second 1000 serves a
  // demo program from 1000, one from 999 does not.
  if (stat((shared + "/install").c_str(), &set) != 0 || stat(VYK_DEMO_BINARY, &demo) != 0 ||
      set.st_mtim.tv_sec < demo.st_mtim.tv_sec) {
    return RunTool(VYK_DEMO_BINARY, {dest});
  }
  // The folder must exist first: "/." as the source then copies the set's contents into it, hidden
  // files included, rather than a folder named demo-data.
  MakeDirs(dest);
  // cp keeps the files' times: the saved game's fixed modification time is part of the set.
  ToolResult r = RunTool("/bin/cp", {"-a", shared + "/.", dest});
  if (r.exitCode != 0) r.err = "cannot copy the demo data set " + shared + " to " + dest + ": " + r.err;
  return r;
}

namespace {

std::vector<std::string> TraceOfExitWith(const std::function<void()>& body, int status) {
  // Made before the fork, so the folder belongs to the parent and outlives the child's exit.
  std::string trace = MakeTempDir("exit") + "/trace";
  // The variable is set in the child alone. Status 3 differs from both expected ones, so a body
  // that returns fails the test, and the empty pattern accepts any error output.
  EXPECT_EXIT(
      {
        setenv("VYKRAN_TRACE", trace.c_str(), 1);
        body();
        std::exit(3);  // the body was to end the program
      },
      ::testing::ExitedWithCode(status), "");
  return ReadTrace(trace);
}

}  // namespace

std::vector<std::string> TraceOfExit(const std::function<void()>& body) { return TraceOfExitWith(body, 0); }

std::vector<std::string> TraceOfErrorExit(const std::function<void()>& body) { return TraceOfExitWith(body, 1); }

int FindLine(const std::vector<std::string>& trace, const std::string& prefix, int from) {
  // A negative start counts as 0, and one past the end finds nothing.
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(trace.size()); ++i) {
    if (trace[i].compare(0, prefix.size(), prefix) == 0) return i;
  }
  return -1;
}

// For a trace of a, b, c and the steps a, c, b, the search finds a at 0 and c at 2, then looks for
// b from 3 and reports b as missing.
std::vector<std::string> StepsOutOfOrder(const std::vector<std::string>& trace,
                                         const std::vector<std::string>& steps) {
  std::vector<std::string> missing;
  int at = 0;
  for (const std::string& step : steps) {
    int found = FindLine(trace, step, at);
    if (found < 0) {
      missing.push_back(step);
    } else {
      // Moving past the found line means that a step listed twice needs two lines. After a missing
      // step the position stays where it was.
      at = found + 1;
    }
  }
  return missing;
}

}  // namespace vyktest
