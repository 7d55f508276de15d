// Running the real programs from a benchmark: the demo data set built once into a temporary folder, and a
// program run with its environment, its CPU time taken from the kernel's account of the child.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace vykbench {

inline std::string g_root, g_demo;  // the temporary folder and the demo data set in it

// Runs the program (argv[0] a path) with the environment changed by env, output thrown away; true when it
// ended with status 0. cpuSeconds (may be null) receives its user and system time.
inline bool Run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                double* cpuSeconds = nullptr) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    if (!env.count(kv.substr(0, kv.find('=')))) envStrings.push_back(kv);
  }
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = argv;
  for (auto& s : argStrings) args.push_back(s.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (cpuSeconds) {
    *cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                  usage.ru_stime.tv_usec / 1e6;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Builds the demo data set (once a run) into a fresh temporary folder.
inline bool BuildDemo() {
  if (!g_demo.empty()) return true;
  char tmpl[] = "/tmp/vykran-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  g_root = tmpl;
  g_demo = g_root + "/demo";
  return Run({VYK_DEMO_BINARY, g_demo}, {});
}

}  // namespace vykbench
