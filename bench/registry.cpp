// The registry file: a start that opens the settings key and reads its values from a file of N values, one
// query of a file that has not changed, and one change of a value (the file written anew, flushed and
// renamed). Goal: 100,000 values cost well under 100 ms to start.
#include "platform/registry.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/writers/registry.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Sorrel\\vyk_win";

// A registry file of n binary values under the settings key; its path.
std::string MakeRegistry(int n) {
  writers::RegistryKey key{kKey, {}};
  char name[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "V%06d", i);
    key.values.push_back({name, {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)}});
  }
  std::string path = "/tmp/vyk-bench-registry-" + std::to_string(getpid()) + "-" + std::to_string(n);
  std::ofstream(path, std::ios::binary) << writers::BuildRegistry({key});
  return path;
}

// One two-byte value read, as the game reads its settings.
bool QueryValue(plat::RegKey key, const char* name) {
  uint8_t bytes[2];
  uint32_t length = sizeof bytes;
  return plat::RegQueryValue(key, name, bytes, &length, nullptr);
}

// Back to the private store; the file and its lock removed.
void RemoveRegistry(const std::string& path) {
  plat::UseMemoryRegistry();
  unlink(path.c_str());
  unlink((path + ".lock").c_str());
}

// What a start does: the key opened, 40 values read (the game reads about that many), from a file not read yet.
void BM_RegistryStart(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::string path = MakeRegistry(n);
  char name[16];
  for (auto _ : state) {
    plat::UseRegistryFile(path);
    plat::RegKey key = plat::RegOpenKey(kKey);
    for (int i = 0; i < 40; ++i) {
      std::snprintf(name, sizeof name, "v%06d", (i * 2477) % n);
      benchmark::DoNotOptimize(QueryValue(key, name));
    }
    plat::RegCloseKey(key);
  }
  RemoveRegistry(path);
}
BENCHMARK(BM_RegistryStart)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One query once the file has been read: a look at the file's identity and a lookup by hash.
void BM_RegistryQuery(benchmark::State& state) {
  std::string path = MakeRegistry(100000);
  plat::UseRegistryFile(path);
  plat::RegKey key = plat::RegOpenKey(kKey);
  int i = 0;
  char name[16];
  for (auto _ : state) {
    std::snprintf(name, sizeof name, "V%06d", i++ % 100000);
    benchmark::DoNotOptimize(QueryValue(key, name));
  }
  plat::RegCloseKey(key);
  RemoveRegistry(path);
}
BENCHMARK(BM_RegistryQuery)->Unit(benchmark::kMicrosecond);

// One value set to a new value in a file of 100,000: the lock, the look at the file, the line changed in place,
// the file written whole to a temporary file, flushed and renamed over it.
void BM_RegistryChange(benchmark::State& state) {
  std::string path = MakeRegistry(100000);
  plat::UseRegistryFile(path);
  plat::RegKey key = plat::RegOpenKey(kKey);
  uint8_t value = 0;
  for (auto _ : state) {
    ++value;
    benchmark::DoNotOptimize(plat::RegSetValue(key, "V050000", plat::kRegBinary, &value, 1));
  }
  plat::RegCloseKey(key);
  RemoveRegistry(path);
}
BENCHMARK(BM_RegistryChange)->Unit(benchmark::kMillisecond);

}  // namespace
