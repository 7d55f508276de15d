// The load screen's panel (a 400 x 316 picture, the demo's) drawn Shown, as every frame of the load screen
// draws it, in both pixel formats, in megapixels per second: the panel's draw beside the per-pixel scaled
// draw it made every frame before (the reduction at scale 1) and a memcpy of the picture's bytes (the
// memory-bandwidth floor), in the same run; and a frame of its opening zoom at 5/6.
// Goals: the Shown panel at least 8x the per-pixel scaled draw, and within 3x of the memcpy (its rows are
// copied into the back buffer's, 1,280 bytes apart).
#include "ui/panels.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/ratio.h"
#include "bench/scene.h"
#include "gfx/draw.h"
#include "gfx/spritebank.h"
#include "tools/writers/objects.h"
#include "ui/window.h"

namespace {

constexpr int kWidth = 400, kHeight = 316;
constexpr int64_t kPictureBytes = int64_t{kWidth} * kHeight * 2;

void NoCallback(int32_t, int32_t, int32_t, int32_t) {}

// A fresh display, a window root and a panel of a picture of varied colours, Shown (or at the frame of its
// opening given).
struct LoadPanelScene {
  ZoomPanel* panel = nullptr;
  explicit LoadPanelScene(int format, int openingFrame = -1) {
    bench::StartSpriteScene(format);
    std::array<writers::Rgb6, 256> pal{};
    for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i & 63), uint8_t((i * 3) & 63), uint8_t((i * 7) & 63)};
    writers::SpriteImage pic;
    pic.width = kWidth;
    pic.height = kHeight;
    for (int i = 0; i < kWidth * kHeight; ++i) pic.pixels.push_back(static_cast<uint16_t>((i * 13 / 7) & 255));
    std::vector<uint8_t> bytes = writers::WriteSpriteBank(pal, {pic});
    const int bank = ReadSpriteBankFromImage(bytes.data(), static_cast<uint32_t>(bytes.size()), "bench bank");
    CreateWindowRoot(NoCallback);
    panel = new ZoomPanel(WindowRoot, 100, 120, 80, bank, 0);
    panel->state = openingFrame < 0 ? WindowState::Shown : WindowState::Opening;
    panel->frame = openingFrame < 0 ? 0 : openingFrame;
    LockFrame();
  }
  ~LoadPanelScene() {
    UnlockFrame();
    DestroyWindowRoot();
    FreeAllSpriteSlots();
    DisplayShutdown();
  }
};

void BM_LoadPanelShown(benchmark::State& state) {
  LoadPanelScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.panel->Draw();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPictureBytes);
}

// The per-pixel reduction at scale 1, as the panel drew itself on every frame before.
void BM_LoadPanelScaledDraw(benchmark::State& state) {
  LoadPanelScene s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DrawScaledPicture(s.panel->x, s.panel->y, s.panel->pictureWidth, s.panel->pictureHeight, s.panel->picture,
                      1.0f);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPictureBytes);
}

// A frame of the opening zoom at 5/6 (reduced straight into the back buffer).
void BM_LoadPanelOpening(benchmark::State& state) {
  LoadPanelScene s(static_cast<int>(state.range(0)), 5);
  for (auto _ : state) {
    s.panel->Draw();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPictureBytes * 25 / 36);
}

void BM_ReferenceMemcpyPanel(benchmark::State& state) { vykbench::MemcpyReference(state, kPictureBytes); }

}  // namespace

BENCHMARK(BM_LoadPanelShown)->Arg(16)->Arg(15);
BENCHMARK(BM_LoadPanelScaledDraw)->Arg(16)->Arg(15);
BENCHMARK(BM_LoadPanelOpening)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyPanel);

int main(int argc, char** argv) {
  std::vector<vykbench::Ratio> ratios;
  for (const char* f : {"/16", "/15"}) {
    const std::string F = f, name = F == "/16" ? "5-6-5" : "5-5-5";
    ratios.push_back({"BM_LoadPanelShown" + F, "BM_LoadPanelScaledDraw" + F, 8.0,
                      "load panel, " + name + " >= 8x the per-pixel scaled draw"});
    ratios.push_back({"BM_LoadPanelShown" + F, "BM_ReferenceMemcpyPanel", 1.0 / 3,
                      "load panel, " + name + " within 3x memcpy"});
    ratios.push_back({"BM_LoadPanelOpening" + F, "BM_ReferenceMemcpyPanel"});
  }
  return vykbench::RunWithRatios(argc, argv, ratios);
}
