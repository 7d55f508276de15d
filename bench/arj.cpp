// The ARJ reader's decoder on a 1 MB member made by Debian's arj with -m1 (our writer's stream when arj is
// not installed), beside zlib's inflate of the same bytes compressed by zlib at level 6.
#include "base/arj.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/memory.h"
#include "bench/ratio.h"
#include "tools/writers/arj.h"
#include "tools/writers/bytes.h"
#include "tools/writers/samples.h"

namespace {

using Bytes = std::vector<uint8_t>;
// 1 << 20 is 1,048,576 bytes, an even number, so the two halves of 524,288 that Sample() joins add
// up to exactly this size.
constexpr size_t kSize = 1 << 20;

struct Member {
  Bytes data;     // the original
  Bytes archive;  // the archive image
  const char* maker;
};

// Half sprites, half text: a tile set's mix of pixels and tables.
Bytes Sample() {
  Bytes data = writers::SampleSprites(kSize / 2);
  Bytes text = writers::SampleText(kSize / 2);
  data.insert(data.end(), text.begin(), text.end());
  return data;
}

// Built on the first call and kept for the whole run, so the three benchmarks work on the same
// bytes and the setup stays outside their timed loops.
const Member& TheMember() {
  static Member m = [] {
    Member m{Sample(), {}, "our writer"};
    // The process id keeps two runs at the same time out of each other's directory.
    std::string dir = "/tmp/vykbench-arj-" + std::to_string(getpid());
    std::string cmd = "mkdir -p " + dir + " && cd " + dir + " && arj a -y -m1 t.arj member.bin >/dev/null 2>&1";
    // The && chain stops at the first step that fails; the archive then stays empty, which selects
    // our writer below.
    if (std::system("command -v arj >/dev/null 2>&1") == 0 && writers::SaveFile(dir + "/member.bin", m.data) &&
        std::system(cmd.c_str()) == 0) {
      std::ifstream in(dir + "/t.arj", std::ios::binary);
      m.archive.assign(std::istreambuf_iterator<char>(in), {});
      m.maker = "arj -m1";
    }
    std::system(("rm -rf " + dir).c_str());
    if (m.archive.empty()) m.archive = writers::ArjArchive({{"member.bin", m.data, 1}});
    std::fprintf(stderr, "ARJ member made by %s: %zu bytes from %zu\n", m.maker, m.archive.size(), m.data.size());
    return m;
  }();
  return m;
}

// The header search runs once, before the loop, so only the decoding is timed.
void ArjDecoder(benchmark::State& state) {
  const Member& m = TheMember();
  ArjMember info;
  if (ArjFindMember(m.archive.data(), m.archive.size(), &info) != kArjOk || info.method != 1) {
    state.SkipWithError("no method-1 member");
    return;
  }
  Bytes out(info.size);
  for (auto _ : state) {
    if (ArjDecode(m.archive.data() + info.dataOffset, info.packedSize, out.data(), info.size) != kArjOk)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Compared after the loop, so the check costs no measured time; it sees the output of the last
  // pass.
  if (out != m.data) state.SkipWithError("decoded bytes differ");
  // Counts unpacked bytes, as the other two benchmarks do; packed sizes differ between the formats
  // and would skew the ratios.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * m.data.size()));
}

// The whole reader from the image: header search, decoding and the CRC check.
void ArjUnpackWhole(benchmark::State& state) {
  const Member& m = TheMember();
  for (auto _ : state) {
    uint8_t* out;
    uint32_t size;
    if (ArjUnpack(m.archive.data(), m.archive.size(), &out, &size) != kArjOk) state.SkipWithError("unpack failed");
    benchmark::DoNotOptimize(out);
    // Each pass gets a new buffer from ArjUnpack, so its release is part of the measured time.
    MemFree(out, size);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * m.data.size()));
}

void ZlibInflate(benchmark::State& state) {
  const Member& m = TheMember();
  uLongf packedSize = compressBound(m.data.size());
  Bytes packed(packedSize);
  // packedSize goes in as the buffer's capacity and comes back as the compressed length, which the
  // loop passes to uncompress.
  compress2(packed.data(), &packedSize, m.data.data(), m.data.size(), 6);
  Bytes out(m.data.size());
  for (auto _ : state) {
    // Set again for each pass because uncompress overwrites it with the length it wrote.
    uLongf n = out.size();
    if (uncompress(out.data(), &n, packed.data(), packedSize) != Z_OK) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * m.data.size()));
}

BENCHMARK(ArjDecoder);
BENCHMARK(ArjUnpackWhole);
BENCHMARK(ZlibInflate);

}  // namespace

int main(int argc, char** argv) {
  // The strings must match the function names registered above with BENCHMARK.
  return vykbench::RunWithRatios(argc, argv, {{"ArjDecoder", "ZlibInflate"}, {"ArjUnpackWhole", "ZlibInflate"}});
}
