// Outlined text through the glyph cache and the Gothic face. Reference: copying one whole back buffer
// (640 x 480 pixels), the least a frame costs. Goal: a four-line message page (160 characters, outlined,
// cached) under 0.5 ms, 1.5 % of a 33 ms frame.
#include "gfx/text.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 40 characters of kanji and kana.
const char kLine[] = "旅人は森の奥で古い城を見つけた。扉を開けると、冷たい風が吹き抜けていく。宝箱発見";

std::vector<uint16_t>& Buffer() {
  static std::vector<uint16_t> pixels(640 * 480, 0x1234);
  return pixels;
}

void Ready() {
  static bool done = false;
  if (!done) {
    InitTextSystem();
    done = true;
  }
}

}  // namespace

static void BM_ReferenceCopyBackBuffer(benchmark::State& state) {
  std::vector<uint16_t> from(640 * 480, 0x4321);
  std::vector<uint16_t>& to = Buffer();
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReferenceCopyBackBuffer);

static void BM_OutlinedLineCached(benchmark::State& state) {
  Ready();
  TextTarget target{Buffer().data(), 640, 640, 480};
  SetTextColor(0xFFFF);
  DrawOutlinedTextInto(target, 16, 100, kLine);
  for (auto _ : state) {
    DrawOutlinedTextInto(target, 16, 100, kLine);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_OutlinedLineCached);

static void BM_OutlinedPageCached(benchmark::State& state) {
  Ready();
  TextTarget target{Buffer().data(), 640, 640, 480};
  SetTextColor(0xFFFF);
  for (auto _ : state) {
    for (int line = 0; line < 4; ++line) DrawOutlinedTextInto(target, 16, 300 + 20 * line, kLine);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 160);
}
BENCHMARK(BM_OutlinedPageCached);

// Every character a miss: the line is 40 kanji from a cycle of 470 distinct ones, more than the cache's list
// holds, so each is rendered through the face again.
static void BM_OutlinedLineCold(benchmark::State& state) {
  Ready();
  std::vector<std::string> lines;
  int next = 0;
  for (int l = 0; l < 47; ++l) {
    std::string s;
    for (int i = 0; i < 10; ++i, ++next) {
      s += static_cast<char>(0x88 + next / 94);
      s += static_cast<char>(0x9F + next % 94);
    }
    lines.push_back(s);
  }
  // Four different groups of ten per line: 40 characters.
  TextTarget target{Buffer().data(), 640, 640, 480};
  SetTextColor(0xFFFF);
  size_t at = 0;
  for (auto _ : state) {
    std::string line = lines[at % 47] + lines[(at + 1) % 47] + lines[(at + 2) % 47] + lines[(at + 3) % 47];
    at += 4;
    DrawOutlinedTextInto(target, 16, 100, line.c_str());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_OutlinedLineCold);
