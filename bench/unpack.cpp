// The archive unpacker on 1 MB entries packed by our writer, beside zlib's inflate of the same bytes
// compressed by zlib at level 6. Goals: method B at least 2x inflate on both samples, method A at least 4x.
#include "base/unpack.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/ratio.h"
#include "tools/writers/archive.h"
#include "tools/writers/samples.h"

namespace {

using Bytes = std::vector<uint8_t>;
// 1 << 20 is 1,048,576 bytes, the unpacked size asked of both samples.
constexpr size_t kSize = 1 << 20;

// Both samples are built on the first call, whichever kind is asked for, and then kept. The
// benchmarks call this before their timed loops, so generating the data is not measured. Kind 0 is
// the sprites; any other value gives the text.
const Bytes& Data(int kind) {
  static const Bytes sprites = writers::SampleSprites(kSize);
  static const Bytes text = writers::SampleText(kSize);
  return kind == 0 ? sprites : text;
}

// Packs once outside the loop and times only the unpacking.
void Ours(benchmark::State& state, int kind, writers::Pack how) {
  const Bytes& data = Data(kind);
  Bytes stored = writers::PackEntry(data, how);
  Bytes out(data.size() + 64);
  for (auto _ : state) {
    // ArchiveUnpack takes both cursors by address, so each pass sets them afresh to the buffer
    // starts.
    const uint8_t* src = stored.data();
    uint8_t* dst = out.data();
    int32_t n = ArchiveUnpack(&src, stored.data() + stored.size(), &dst, out.data() + out.size());
    // A result other than the full unpacked length marks the run as an error, so a short unpack
    // cannot pass for a fast one.
    if (n != static_cast<int32_t>(data.size())) state.SkipWithError("unpack failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Counts unpacked bytes, as Zlib below does, so the two throughputs compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  // Packed size over unpacked size: 262,144 stored bytes for this 1 MB would show as 0.25.
  state.counters["ratio"] = static_cast<double>(stored.size()) / static_cast<double>(data.size());
}

void Zlib(benchmark::State& state, int kind) {
  const Bytes& data = Data(kind);
  // compressBound gives the worst-case size for the buffer; compress2 then overwrites packedSize
  // with the length really written, which the loop and the ratio use.
  uLongf packedSize = compressBound(data.size());
  Bytes packed(packedSize);
  compress2(packed.data(), &packedSize, data.data(), data.size(), 6);
  Bytes out(data.size());
  for (auto _ : state) {
    // uncompress reads n as the room available and writes back the length produced, so it is set
    // again on each pass.
    uLongf n = out.size();
    if (uncompress(out.data(), &n, packed.data(), packedSize) != Z_OK || n != data.size())
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(packedSize) / static_cast<double>(data.size());
}

// The capture name becomes part of the benchmark's name, as in "Ours/sprites_A"; main pairs the
// runs by these strings, so a rename has to be made in both places.
BENCHMARK_CAPTURE(Ours, sprites_A, 0, writers::Pack::kMethodA);
BENCHMARK_CAPTURE(Ours, sprites_B, 0, writers::Pack::kMethodB);
BENCHMARK_CAPTURE(Ours, sprites_auto, 0, writers::Pack::kAuto);
BENCHMARK_CAPTURE(Zlib, sprites, 0);
BENCHMARK_CAPTURE(Ours, text_A, 1, writers::Pack::kMethodA);
BENCHMARK_CAPTURE(Ours, text_B, 1, writers::Pack::kMethodB);
BENCHMARK_CAPTURE(Ours, text_auto, 1, writers::Pack::kAuto);
BENCHMARK_CAPTURE(Zlib, text, 1);

}  // namespace

int main(int argc, char** argv) {
  return vykbench::RunWithRatios(
      argc, argv,
      {{"Ours/sprites_A", "Zlib/sprites", 4, "unpack method A, sprites >= 4x zlib inflate"},
       {"Ours/sprites_B", "Zlib/sprites", 2, "unpack method B, sprites >= 2x zlib inflate"},
       {"Ours/sprites_auto", "Zlib/sprites"},
       {"Ours/text_A", "Zlib/text", 4, "unpack method A, text >= 4x zlib inflate"},
       {"Ours/text_B", "Zlib/text", 2, "unpack method B, text >= 2x zlib inflate"},
       {"Ours/text_auto", "Zlib/text"}});
}
