// The mixing blitters in MB/s of pixels written, beside two general-purpose 16-bit blitters measured in the
// same run: pixman's OVER of an r5g6b5 (or x1r5g5b5) source through a constant 50% a8 mask, and SDL2's
// surface blit with an alpha modulation of 128; for the additive-like screen mode also their additive
// operators (pixman ADD, SDL_BLENDMODE_ADD). Goals: at least as fast as the faster reference; every
// translucency level (1 to 7 of 8) at least 1.5x SDL's blit at the same alpha (32 a level); the table modes
// within 15x a memcpy of the picture (a speed ratio of at least 1/15). On a 48 x 64 character, where the cost
// is per run and per sprite, every mode at least 1.5x its SDL peer of the same rectangle: each level SDL's
// alpha blit at the same alpha, the brightening modes (lighten, screen, dodge, the screen of the dodge) SDL's
// additive blit, the darkening ones (shadow, darken, burn, difference) its modulating blit; each of these
// pairs is measured ours then the peer's, one after the other. BM_Translucent4SpriteNewPalette draws the character
// through a palette that changes before every draw (no goal: the cost of a first draw through a palette, which
// the AVX2 path's kept colours cannot serve). VYK_BENCH_VECTORS=avx2 measures the path of a processor without
// AVX-512 (bench/ratio.h).
// Arguments: 16 for 5-6-5, 15 for 5-5-5.
#include "gfx/blend.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <vector>

#include "app/winmain.h"
#include "bench/ratio.h"
#include "bench/scene.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "tools/writers/sprites.h"

namespace {

constexpr int kSpriteW = 48, kSpriteH = 64, kScreenW = 624, kScreenH = 480;

struct Scene {
  int character = -1, picture = -1;
};

// A fresh display in the format, a palette, a 48 x 64 character with a ragged outline and a 624 x 480
// picture that covers the play area; the back buffer holds a busy picture to mix with.
Scene Setup(int format) {
  bench::StartSpriteScene(format);
  writers::SpriteImage pic;
  pic.width = kScreenW;
  pic.height = kScreenH;
  for (int i = 0; i < kScreenW * kScreenH; ++i) pic.pixels.push_back(static_cast<uint16_t>((i * 13) & 255));
  Scene s;
  s.character = bench::LoadSprites({bench::RaggedCharacter(kSpriteW, kSpriteH)}, 1, "bench._sp");
  s.picture = bench::LoadSprites({pic}, 1, "picture._sp");
  LockFrame();
  for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
  UnlockFrame();
  return s;
}

// kind < 10: blend mode; kind >= 10: translucency level kind - 10.
void Mix(benchmark::State& state, bool full, int kind) {
  Scene s = Setup(static_cast<int>(state.range(0)));
  int slot = full ? s.picture : s.character;
  const SpriteRecord* r = &SpriteSlot.records[slot][0];
  LockFrame();
  for (auto _ : state) {
    if (kind >= 10) {
      DrawSpriteRecordTranslucent(full ? 8 : 300, full ? 0 : 200, r, kind - 10);
    } else {
      DrawSpriteRecordBlended(full ? 8 : 300, full ? 0 : 200, r, kind);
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

void BM_Translucent4Sprite(benchmark::State& state) { Mix(state, false, 14); }
// The character at level 4 through a palette of its own that changes before every draw (a palette fade), so no
// colours read for an earlier draw can serve: the cost of its first draw through a palette.
void BM_Translucent4SpriteNewPalette(benchmark::State& state) {
  Scene s = Setup(static_cast<int>(state.range(0)));
  SpriteRecord r = SpriteSlot.records[s.character][0];
  uint16_t own[256];
  std::copy(r.palette, r.palette + 256, own);
  r.palette = own;
  uint16_t fade = 0;
  LockFrame();
  for (auto _ : state) {
    own[255] = fade++ & 0x7FFF;  // never one of the last few palettes again
    DrawSpriteRecordTranslucent(300, 200, &r, 4);
    benchmark::ClobberMemory();
  }
  UnlockFrame();
  int64_t px = bench::CoveredPixels(s.character);
  state.SetItemsProcessed(state.iterations() * px);
  state.SetBytesProcessed(state.iterations() * px * 2);
  FreeAllSpriteSlots();
  DisplayShutdown();
}
// Every level k of eight and every mode on the character: BM_Translucent<k>Sprite, BM_Blend<mode>Sprite.
template <int kKind>
void BM_MixSprite(benchmark::State& state) {
  Mix(state, false, kKind);
}
void BM_Translucent4Screen(benchmark::State& state) { Mix(state, true, 14); }
// Every other level k of eight: BM_Translucent<k>Screen, measured against SDL at alpha 32 k.
template <int kLevel>
void BM_TranslucentScreen(benchmark::State& state) {
  Mix(state, true, 10 + kLevel);
}
void BM_DodgeScreen(benchmark::State& state) { Mix(state, true, kBlendDodge); }
void BM_BurnScreen(benchmark::State& state) { Mix(state, true, kBlendBurn); }
void BM_DifferenceScreen(benchmark::State& state) { Mix(state, true, kBlendDifference); }
void BM_ScreenBlendSprite(benchmark::State& state) { Mix(state, false, kBlendScreen); }
void BM_ScreenBlendScreen(benchmark::State& state) { Mix(state, true, kBlendScreen); }
void BM_LightenScreen(benchmark::State& state) { Mix(state, true, kBlendLighten); }
void BM_ShadowScreen(benchmark::State& state) { Mix(state, true, kBlendShadow); }

// A busy 16-bit picture for the references.
void Fill(uint16_t* p, int n, uint32_t seed) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint16_t>((i + seed) * 2654435761u >> 9);
}

// pixman: source w x h onto a 640 x 480 destination, op OVER through a 50% mask or ADD without one.
void Pixman(benchmark::State& state, bool full, pixman_op_t op, bool fullMask) {
  const pixman_format_code_t f = state.range(0) == 16 ? PIXMAN_r5g6b5 : PIXMAN_x1r5g5b5;
  const int w = full ? kScreenW : kSpriteW, h = full ? kScreenH : kSpriteH;
  std::vector<uint16_t> src(static_cast<size_t>(w) * h), dst(640 * 480);
  Fill(src.data(), w * h, 1);
  Fill(dst.data(), 640 * 480, 7);
  pixman_image_t* s = pixman_image_create_bits(f, w, h, reinterpret_cast<uint32_t*>(src.data()), w * 2);
  pixman_image_t* d = pixman_image_create_bits(f, 640, 480, reinterpret_cast<uint32_t*>(dst.data()), 1280);
  std::vector<uint8_t> maskBits(fullMask ? static_cast<size_t>((w + 3) & ~3) * h : 4, 0x80);
  pixman_image_t* m = nullptr;
  if (op == PIXMAN_OP_OVER) {
    if (fullMask) {
      m = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(maskBits.data()), (w + 3) & ~3);
    } else {
      m = pixman_image_create_bits(PIXMAN_a8, 1, 1, reinterpret_cast<uint32_t*>(maskBits.data()), 4);
      pixman_image_set_repeat(m, PIXMAN_REPEAT_NORMAL);
    }
  }
  for (auto _ : state) {
    pixman_image_composite32(op, s, m, d, 0, 0, 0, 0, full ? 8 : 300, full ? 0 : 200, w, h);
    benchmark::ClobberMemory();
  }
  if (m) pixman_image_unref(m);
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetItemsProcessed(state.iterations() * w * h);
  state.SetBytesProcessed(state.iterations() * w * h * 2);
}

// SDL2: a 16-bit surface blit with an alpha modulation (blend mode BLEND) or additive (blend mode ADD).
void Sdl(benchmark::State& state, bool full, SDL_BlendMode mode, Uint8 alpha = 128) {
  const Uint32 f = state.range(0) == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
  const int w = full ? kScreenW : kSpriteW, h = full ? kScreenH : kSpriteH;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, f);
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, f);
  for (int y = 0; y < h; ++y)
    Fill(reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch), w, y * w);
  for (int y = 0; y < 480; ++y)
    Fill(reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d->pixels) + y * d->pitch), 640, y * 640 + 7);
  SDL_SetSurfaceBlendMode(s, mode);
  if (mode == SDL_BLENDMODE_BLEND) SDL_SetSurfaceAlphaMod(s, alpha);
  SDL_Rect to{full ? 8 : 300, full ? 0 : 200, w, h};
  for (auto _ : state) {
    SDL_Rect at = to;
    SDL_BlitSurface(s, nullptr, d, &at);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(s);
  SDL_FreeSurface(d);
  state.SetItemsProcessed(state.iterations() * w * h);
  state.SetBytesProcessed(state.iterations() * w * h * 2);
}

void BM_PixmanOverSprite(benchmark::State& state) { Pixman(state, false, PIXMAN_OP_OVER, false); }
void BM_PixmanOverScreen(benchmark::State& state) { Pixman(state, true, PIXMAN_OP_OVER, false); }
void BM_PixmanOverFullMaskScreen(benchmark::State& state) { Pixman(state, true, PIXMAN_OP_OVER, true); }
void BM_PixmanAddScreen(benchmark::State& state) { Pixman(state, true, PIXMAN_OP_ADD, false); }
void BM_PixmanAddSprite(benchmark::State& state) { Pixman(state, false, PIXMAN_OP_ADD, false); }
void BM_SdlAlphaSprite(benchmark::State& state) { Sdl(state, false, SDL_BLENDMODE_BLEND); }
void BM_SdlAlphaScreen(benchmark::State& state) { Sdl(state, true, SDL_BLENDMODE_BLEND); }
template <int kLevel>
void BM_SdlAlphaLevelScreen(benchmark::State& state) {
  Sdl(state, true, SDL_BLENDMODE_BLEND, 32 * kLevel);
}
// The floor of the full-screen mixes: a memcpy of the picture's bytes.
void BM_ReferenceMemcpyScreen(benchmark::State& state) {
  vykbench::MemcpyReference(state, kScreenW * kScreenH * 2);
}
void BM_SdlAddScreen(benchmark::State& state) { Sdl(state, true, SDL_BLENDMODE_ADD); }
void BM_SdlAddSprite(benchmark::State& state) { Sdl(state, false, SDL_BLENDMODE_ADD); }
void BM_SdlModSprite(benchmark::State& state) { Sdl(state, false, SDL_BLENDMODE_MOD); }
template <int kLevel>
void BM_SdlAlphaLevelSprite(benchmark::State& state) {
  Sdl(state, false, SDL_BLENDMODE_BLEND, 32 * kLevel);
}

}  // namespace

BENCHMARK(BM_Translucent4Sprite)->Arg(16)->Arg(15);
BENCHMARK(BM_PixmanOverSprite)->Arg(16)->Arg(15);
BENCHMARK(BM_SdlAlphaSprite)->Arg(16)->Arg(15);
BENCHMARK(BM_Translucent4SpriteNewPalette)->Arg(16)->Arg(15);
BENCHMARK(BM_Translucent4Screen)->Arg(16)->Arg(15);
#define VYK_LEVEL(k, alpha)                                                                 \
  BENCHMARK(BM_TranslucentScreen<k>)->Name("BM_Translucent" #k "Screen")->Arg(16)->Arg(15); \
  BENCHMARK(BM_SdlAlphaLevelScreen<k>)->Name("BM_SdlAlpha" #alpha "Screen")->Arg(16)->Arg(15);
VYK_LEVEL(1, 32)
VYK_LEVEL(2, 64)
VYK_LEVEL(3, 96)
VYK_LEVEL(5, 160)
VYK_LEVEL(6, 192)
VYK_LEVEL(7, 224)
#undef VYK_LEVEL
BENCHMARK(BM_PixmanOverScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_PixmanOverFullMaskScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_SdlAlphaScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_ScreenBlendSprite)->Arg(16)->Arg(15);
BENCHMARK(BM_PixmanAddSprite)->Arg(16)->Arg(15);
BENCHMARK(BM_SdlAddSprite)->Arg(16)->Arg(15);
BENCHMARK(BM_ScreenBlendScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_PixmanAddScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_SdlAddScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_LightenScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_ShadowScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_DodgeScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_BurnScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_DifferenceScreen)->Arg(16)->Arg(15);
BENCHMARK(BM_ReferenceMemcpyScreen);
// The character in every level and mode, each beside its SDL peer.
#define VYK_LEVEL(k, alpha)                                                              \
  BENCHMARK(BM_MixSprite<10 + k>)->Name("BM_Translucent" #k "Sprite")->Arg(16)->Arg(15); \
  BENCHMARK(BM_SdlAlphaLevelSprite<k>)->Name("BM_SdlAlpha" #alpha "Sprite")->Arg(16)->Arg(15);
VYK_LEVEL(1, 32)
VYK_LEVEL(2, 64)
VYK_LEVEL(3, 96)
VYK_LEVEL(5, 160)
VYK_LEVEL(6, 192)
VYK_LEVEL(7, 224)
#undef VYK_LEVEL
#define VYK_MODE(mode, name, peer)                                            \
  BENCHMARK(BM_MixSprite<mode>)->Name("BM_" name "Sprite")->Arg(16)->Arg(15); \
  BENCHMARK(peer)->Name("BM_" name "Sprite_peer")->Arg(16)->Arg(15);
VYK_MODE(kBlendShadow, "Shadow", BM_SdlModSprite)
VYK_MODE(kBlendDodge, "Dodge", BM_SdlAddSprite)
VYK_MODE(kBlendLighten, "Lighten", BM_SdlAddSprite)
VYK_MODE(kBlendScreenOfDodge, "ScreenOfDodge", BM_SdlAddSprite)
VYK_MODE(kBlendBurn, "Burn", BM_SdlModSprite)
VYK_MODE(kBlendDifference, "Difference", BM_SdlModSprite)
VYK_MODE(kBlendDarken, "Darken", BM_SdlModSprite)
#undef VYK_MODE

int main(int argc, char** argv) {
  std::vector<vykbench::Ratio> pairs;
  for (const char* f : {"/16", "/15"}) {
    std::string F = f;
    for (const char* ref : {"BM_PixmanOverSprite", "BM_SdlAlphaSprite"})
      pairs.push_back({"BM_Translucent4Sprite" + F, ref + F});
    pairs.push_back({"BM_Translucent4SpriteNewPalette" + F, "BM_SdlAlphaSprite" + F});
    for (const char* ref : {"BM_PixmanOverScreen", "BM_PixmanOverFullMaskScreen", "BM_SdlAlphaScreen"}) {
      pairs.push_back({"BM_Translucent4Screen" + F, ref + F});
    }
    for (const char* ref : {"BM_PixmanOverSprite", "BM_SdlAlphaSprite", "BM_PixmanAddSprite", "BM_SdlAddSprite"}) {
      pairs.push_back({"BM_ScreenBlendSprite" + F, ref + F});
    }
    for (const char* ref : {"BM_PixmanOverScreen", "BM_SdlAlphaScreen", "BM_PixmanAddScreen", "BM_SdlAddScreen"}) {
      pairs.push_back({"BM_ScreenBlendScreen" + F, ref + F});
    }
  }
  for (const char* f : {"/16", "/15"}) {
    std::string F = f, in = F == "/16" ? " 5-6-5" : " 5-5-5";
    pairs.push_back({"BM_Translucent4Screen" + F, "BM_SdlAlphaScreen" + F, 1.5,
                     "translucency 4/8, full screen" + in + " >= 1.5x SDL alpha 128"});
    for (int k : {1, 2, 3, 5, 6, 7}) {
      const std::string level = std::to_string(k), alpha = std::to_string(32 * k);
      pairs.push_back({"BM_Translucent" + level + "Screen" + F, "BM_SdlAlpha" + alpha + "Screen" + F, 1.5,
                       "translucency " + level + "/8, full screen" + in + " >= 1.5x SDL alpha " + alpha});
    }
    // The character: level 4 and the screen against the peers measured above, the others against their own.
    pairs.push_back({"BM_Translucent4Sprite" + F, "BM_SdlAlphaSprite" + F, 1.5,
                     "translucency 4/8, 48 x 64 sprite" + in + " >= 1.5x SDL alpha 128"});
    for (int k : {1, 2, 3, 5, 6, 7}) {
      const std::string level = std::to_string(k), alpha = std::to_string(32 * k);
      pairs.push_back({"BM_Translucent" + level + "Sprite" + F, "BM_SdlAlpha" + alpha + "Sprite" + F, 1.5,
                       "translucency " + level + "/8, 48 x 64 sprite" + in + " >= 1.5x SDL alpha " + alpha});
    }
    pairs.push_back({"BM_ScreenBlendSprite" + F, "BM_SdlAddSprite" + F, 1.5,
                     "mode ScreenBlend, 48 x 64 sprite" + in + " >= 1.5x SDL add"});
    for (const char* mode : {"Lighten", "Dodge", "ScreenOfDodge"}) {
      pairs.push_back({std::string("BM_") + mode + "Sprite" + F, std::string("BM_") + mode + "Sprite_peer" + F,
                       1.5, std::string("mode ") + mode + ", 48 x 64 sprite" + in + " >= 1.5x SDL add"});
    }
    for (const char* mode : {"Shadow", "Darken", "Burn", "Difference"}) {
      pairs.push_back({std::string("BM_") + mode + "Sprite" + F, std::string("BM_") + mode + "Sprite_peer" + F,
                       1.5, std::string("mode ") + mode + ", 48 x 64 sprite" + in + " >= 1.5x SDL modulate"});
    }
    for (const char* mode : {"ScreenBlend", "Dodge", "Burn", "Difference"}) {
      pairs.push_back({std::string("BM_") + mode + "Screen" + F, "BM_ReferenceMemcpyScreen", 1.0 / 15,
                       std::string("table mode ") + mode + ", full screen" + in + " <= 15x memcpy"});
    }
  }
  return vykbench::RunWithRatios(argc, argv, pairs);
}
