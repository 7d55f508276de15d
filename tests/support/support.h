// Helpers shared by the tests: temporary folders, files, and running the real program headless.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vyktest {

// A fresh folder under the build's temporary area, removed by nobody (CTest runs are short-lived).
std::string MakeTempDir(const std::string& tag);
void WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);
void MakeDirs(const std::string& path);

// A sandbox for one program run: installed folder, disc folder, runtime and config folders.
struct Sandbox {
  std::string root, install, disc, runtime, config;
  explicit Sandbox(const std::string& tag);
  // Rewrites data archive 0 with a cursor set whose shape 0 is a white 12 x 12 square (its hot spot at the
  // top-left corner) instead of the empty set.
  void UseVisibleCursor() const;
  // The environment of a headless run in this sandbox (disc Q: is a CD-ROM drive at `disc`).
  std::map<std::string, std::string> Env() const;
};

struct RunResult {
  int exitCode = -1;
  std::vector<std::string> trace;  // trace lines without their time stamps
  std::string stderrText;
  double seconds = 0;
};

// Runs the program with the environment and script; waits for it to end.
RunResult RunGame(const Sandbox& box, const std::string& script, const std::vector<std::string>& args = {},
                  std::map<std::string, std::string> extraEnv = {});
// The same for another build of the game (VYK_PROBE_BINARY: the probe, tests/support/probe_main.cpp).
RunResult RunProgram(const std::string& binary, const Sandbox& box, const std::string& script,
                     const std::vector<std::string>& args = {}, std::map<std::string, std::string> extraEnv = {});

// Runs a tool (vykdata) with the arguments and the test's environment (with extraEnv's variables set); its
// standard output and error are captured.
struct ToolResult {
  int exitCode = -1;
  std::string out, err;
};
ToolResult RunTool(const std::string& binary, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extraEnv = {});

// The demo data set (what `vykdemo DEST` writes) in DEST, a folder of the test's own: a copy of the set CTest
// builds once per configuration before the tests that need it (the fixture `demo_data`, into DemoDataSet()),
// so a test may change its copy freely. Without that set, or when it is older than the demo program, the
// demo program builds the test a set of its own. A non-zero exit code says it failed, err says why.
ToolResult CopyDemoDataSet(const std::string& dest);
// Where the shared demo data set of this build lives.
std::string DemoDataSet();

// Starts the program without waiting; returns its process id. WaitGame collects it.
int StartGame(const Sandbox& box, const std::string& script, const std::string& tracePath,
              const std::vector<std::string>& args = {}, std::map<std::string, std::string> extraEnv = {});
int StartProgram(const std::string& binary, const Sandbox& box, const std::string& script,
                 const std::string& tracePath, const std::vector<std::string>& args = {},
                 std::map<std::string, std::string> extraEnv = {});
int WaitGame(int pid);
// Stops the program (SIGSTOP) and waits until every thread of it stands; false when it does not stop.
bool StopProgram(int pid);
std::vector<std::string> ReadTrace(const std::string& path);

// Runs the body in a child process that must leave through the program's way out the player chose (status 0),
// and gives back the trace the child wrote. The body starts its own platform (the trace file is named before
// it runs).
std::vector<std::string> TraceOfExit(const std::function<void()>& body);
// The same for a body that must leave through the way out of an error (status 1).
std::vector<std::string> TraceOfErrorExit(const std::function<void()>& body);

// How long a test waits for an event of another process or thread before it calls it missing: far beyond what
// the slowest machine needs (a loaded 2-core machine running the sanitizer build), well inside CTest's limit of
// a test (tests/CMakeLists.txt). A passing test waits only as long as the event takes.
inline constexpr int kPatienceSeconds = 90;
// Polls done() until it is true or the patience runs out; the last answer of done().
bool WaitUntil(const std::function<bool()>& done, int seconds = kPatienceSeconds);
// Waits until a line of the trace file (time stamps left off) begins with the prefix; false when none did in
// time.
bool WaitForTraceLine(const std::string& path, const std::string& prefix, int seconds = kPatienceSeconds);
// Waits for a started program to end, within the patience; its exit code, or -1 when it had to be killed.
int WaitGameOrKill(int pid, int seconds = kPatienceSeconds);

// True when some line of the trace begins with the prefix; the index of the first such line, or -1.
int FindLine(const std::vector<std::string>& trace, const std::string& prefix, int from = 0);
// The steps (line prefixes) the trace does not show in their order: each step is looked for after the line
// of the step found before it, and a missing step is passed over. Empty when every step is there in order.
std::vector<std::string> StepsOutOfOrder(const std::vector<std::string>& trace,
                                         const std::vector<std::string>& steps);

}  // namespace vyktest
