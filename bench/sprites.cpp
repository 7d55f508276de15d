// The sprite blitters and the present, in megapixels per second, beside a plain memcpy of the same bytes in
// the same run (the memory-bandwidth floor), and SDL2's 8-bit palette blit of the full-screen picture. Goals: the
// full-screen picture within 2x of its memcpy and at least 2x SDL's palette blit, the character sprite within
// 4x, the present within 1.5x of a memcpy of 614,400 bytes.
#include "tools/writers/sprites.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/winmain.h"
#include "bench/ratio.h"
#include "bench/scene.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "platform/system.h"

namespace {

struct Scene {
  int character = -1, picture = -1, directCharacter = -1, directPicture = -1;
};

// A fresh display in the format, a palette, a 48 x 64 character with a ragged outline and a 624 x 480
// picture that covers the play area.
Scene Setup(int format) {
  bench::StartSpriteScene(format);
  writers::SpriteImage ch = bench::RaggedCharacter(48, 64);
  writers::SpriteImage pic;
  pic.width = 624;
  pic.height = 480;
  for (int i = 0; i < 624 * 480; ++i) pic.pixels.push_back(static_cast<uint16_t>(i & 255));
  Scene s;
  s.character = bench::LoadSprites({ch}, 1, "bench._sp");
  s.picture = bench::LoadSprites({pic}, 1, "picture._sp");
  for (auto* img : {&ch, &pic}) {
    for (uint16_t& v : img->pixels) v = writers::StoredDirectPixel(v & 31, (v >> 2) & 31, (v >> 3) & 31);
  }
  s.directCharacter = bench::LoadSprites({ch}, 2, "direct._sp");
  s.directPicture = bench::LoadSprites({pic}, 2, "dpicture._sp");
  return s;
}

void Draw(benchmark::State& state, bool full, bool direct) {
  Scene s = Setup(static_cast<int>(state.range(0)));
  int slot = direct ? (full ? s.directPicture : s.directCharacter) : (full ? s.picture : s.character);
  LockFrame();
  for (auto _ : state) {
    if (direct) {
      DrawDirectSprite(full ? 8 : 300, full ? 0 : 200, slot, 0);
    } else {
      DrawSprite(full ? 8 : 300, full ? 0 : 200, slot, 0);
    }
    benchmark::ClobberMemory();
  }
  UnlockFrame();
  int64_t px = bench::CoveredPixels(slot);
  state.SetItemsProcessed(state.iterations() * px);
  state.SetBytesProcessed(state.iterations() * px * 2);
  FreeAllSpriteSlots();
  DisplayShutdown();
}

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bytes / 2));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_DrawCharacterSprite(benchmark::State& state) { Draw(state, false, false); }
void BM_DrawFullScreenPicture(benchmark::State& state) { Draw(state, true, false); }
void BM_DrawDirectCharacterSprite(benchmark::State& state) { Draw(state, false, true); }
void BM_DrawDirectFullScreenPicture(benchmark::State& state) { Draw(state, true, true); }
// The references: the same number of bytes as the covered pixels of each sprite.
void BM_ReferenceMemcpyCharacter(benchmark::State& state) {
  Scene s = Setup(16);
  size_t bytes = static_cast<size_t>(bench::CoveredPixels(s.character)) * 2;
  FreeAllSpriteSlots();
  DisplayShutdown();
  Memcpy(state, bytes);
}
void BM_ReferenceMemcpyFullScreen(benchmark::State& state) { Memcpy(state, 624 * 480 * 2); }

// SDL2's blit of an 8-bit surface with a 256-colour palette onto a 16-bit screen: the general tool's palette
// lookup, the peer of the full-screen palette picture.
void BM_SdlPaletteFullScreen(benchmark::State& state) {
  const Uint32 f = state.range(0) == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 624, 480, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, f);
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {uint8_t((i & 63) * 4), uint8_t(((i * 3) & 63) * 4), uint8_t(((i * 7) & 63) * 4), 255};
  SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 624; ++x)
      static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = uint8_t((y * 624 + x) & 255);
  for (auto _ : state) {
    SDL_Rect at{8, 0, 624, 480};
    SDL_BlitSurface(s, nullptr, d, &at);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(s);
  SDL_FreeSurface(d);
  state.SetItemsProcessed(state.iterations() * 624 * 480);
  state.SetBytesProcessed(state.iterations() * 624 * 480 * 2);
}

void BM_Present(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(UpdatePrimary());
  state.SetBytesProcessed(state.iterations() * 614400);
  FreeAllSpriteSlots();
  DisplayShutdown();
}
void BM_ReferenceMemcpyPresent(benchmark::State& state) { Memcpy(state, 614400); }

}  // namespace

BENCHMARK(BM_DrawCharacterSprite)->Arg(16)->Arg(15);
BENCHMARK(BM_DrawDirectCharacterSprite)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyCharacter);
BENCHMARK(BM_DrawFullScreenPicture)->Arg(16)->Arg(15);
BENCHMARK(BM_DrawDirectFullScreenPicture)->Arg(16)->Arg(15);
BENCHMARK(BM_SdlPaletteFullScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyFullScreen);
BENCHMARK(BM_Present)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyPresent);

int main(int argc, char** argv) {
  return vykbench::RunWithRatios(argc, argv,
                                 {{"BM_DrawFullScreenPicture/16", "BM_SdlPaletteFullScreen/16", 2,
                                   "palette-source picture, full screen 5-6-5 >= 2x SDL 8-bit blit"},
                                  {"BM_DrawFullScreenPicture/15", "BM_SdlPaletteFullScreen/15", 2,
                                   "palette-source picture, full screen 5-5-5 >= 2x SDL 8-bit blit"},
                                  {"BM_DrawFullScreenPicture/16", "BM_ReferenceMemcpyFullScreen"},
                                  {"BM_DrawCharacterSprite/16", "BM_ReferenceMemcpyCharacter"},
                                  {"BM_Present/16", "BM_ReferenceMemcpyPresent"}});
}
