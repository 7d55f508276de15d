// Scrambled reads against plain reads of the same file, the reference: the cost of unscrambling (and of the
// staging buffer) on top of the read itself. Arguments: bytes per read.
#include "tools/writers/scrambled.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/system.h"

namespace {

// The game's names are relative to the program folder: the benchmark works in the temporary folder.
const char* BenchFile() {
  static const bool made = [] {
    plat::SetCurrentDirectory(std::filesystem::temp_directory_path().string());
    std::vector<uint8_t> plain(1 << 20);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31);
    return writers::SaveScrambled("vykran-bench-scrambled.bin", plain);
  }();
  return made ? "vykran-bench-scrambled.bin" : "";
}

template <bool kScrambled>
void ReadWhole(benchmark::State& state) {
  uint32_t chunk = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> buffer(chunk);
  int32_t handle = OpenForRead(BenchFile());
  for (auto _ : state) {
    SeekFile(handle, 0, 0);
    for (uint32_t done = 0; done < (1u << 20); done += chunk) {
      if (kScrambled) {
        ReadScrambled(buffer.data(), chunk, 1, handle);
      } else {
        ReadFromFile(buffer.data(), chunk, 1, handle);
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  CloseFile(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}

void BM_ReadScrambled(benchmark::State& state) { ReadWhole<true>(state); }
void BM_ReferencePlainRead(benchmark::State& state) { ReadWhole<false>(state); }

}  // namespace

BENCHMARK(BM_ReadScrambled)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_ReferencePlainRead)->Arg(64)->Arg(1024)->Arg(65536);
