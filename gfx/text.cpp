// Text drawing and the glyph cache.
#include "gfx/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/sjis.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "platform/system.h"

uint16_t CurrentTextColour = 0;
uint8_t AdditiveText = 0;
int32_t SmallNumberFont = -1;
int32_t WideNumberFont = -1;

GlyphCache TheGlyphCache;
TextDrawer TheTextDrawer(&TheGlyphCache);

const char kPreloadedCharacters[] =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン。、～？";

namespace {

constexpr uint32_t kGlyphStorageBytes = kGlyphPlaces * kGlyphBytes;      // 16,384
constexpr uint32_t kLruBytes = kGlyphPlaces * sizeof(GlyphCache::Node);  // 4,096
constexpr uint32_t kPreloadBytes = 2048;

const uint16_t kBlankGlyph[kGlyphRows] = {};

// The columns of a 16-pixel-wide glyph at x that fall inside the target (bit 15 = the glyph's column 0).
inline uint32_t ColumnMask(const TextTarget& t, int x) {
  uint32_t mask = 0xFFFF;
  if (x < 0) mask = x <= -16 ? 0 : mask & ((1u << (16 + x)) - 1);
  int room = t.width - x;
  if (room <= 0) return 0;
  if (room < 16) mask &= ~((1u << (16 - room)) - 1);
  return mask;
}

// Applies op to every pixel of the target under a set bit of the 16 rows, cut to the target.
template <class Op>
inline void PutRows(const TextTarget& t, int x, int y, const uint16_t* rows, Op op) {
  if (!t.pixels) return;
  int first = std::max(0, -y);
  int last = std::min(kGlyphRows, t.height - y);
  if (first >= last) return;
  uint32_t mask = ColumnMask(t, x);
  if (!mask) return;
  uint16_t* line = t.pixels + static_cast<ptrdiff_t>(y + first) * t.pitch + x;
  for (int r = first; r < last; ++r, line += t.pitch) {
    uint32_t bits = rows[r] & mask;
    while (bits) {
      int c = __builtin_clz(bits) - 16;
      line[c] = op(line[c]);
      bits &= ~(0x8000u >> c);
    }
  }
}

inline uint16_t Add555(uint16_t d, uint16_t c) {
  uint32_t r = std::min<uint32_t>((d & 0x7C00u) + (c & 0x7C00u), 0x7C00u);
  uint32_t g = std::min<uint32_t>((d & 0x03E0u) + (c & 0x03E0u), 0x03E0u);
  uint32_t b = std::min<uint32_t>((d & 0x001Fu) + (c & 0x001Fu), 0x001Fu);
  return static_cast<uint16_t>((d & 0x8000u) | r | g | b);
}

// Green's upper five bits add and saturate; its lowest bit stays the destination's.
inline uint16_t Add565(uint16_t d, uint16_t c) {
  uint32_t r = std::min<uint32_t>((d & 0xF800u) + (c & 0xF800u), 0xF800u);
  uint32_t g = std::min<uint32_t>((d & 0x07C0u) + (c & 0x07C0u), 0x07C0u);
  uint32_t b = std::min<uint32_t>((d & 0x001Fu) + (c & 0x001Fu), 0x001Fu);
  return static_cast<uint16_t>(r | g | (d & 0x0020u) | b);
}

inline uint16_t CodeOf(const uint8_t* character) {
  return static_cast<uint16_t>(character[0] << 8 | character[1]);
}

// Hands take the code of each double-byte character of the string, in order, while it answers true. A lead byte
// without its trail ends the string, as a draw of it shows nothing there.
template <class Take>
void ForEachDoubleByteCode(const char* string, Take take) {
  for (const uint8_t* s = reinterpret_cast<const uint8_t*>(string); *s; ++s) {
    if (!IsSjisLeadByte(*s)) continue;
    if (s[1] == 0 || !take(CodeOf(s))) return;
    ++s;
  }
}

TextTarget BackBufferTarget() {
  return TextTarget{BackBufferPixels, kBackBufferWidth, kBackBufferWidth, kBackBufferHeight};
}

}  // namespace

// ---- the glyph cache ----

GlyphCache::~GlyphCache() { Destroy(); }

void GlyphCache::Destroy() {
  if (font_ != plat::kNoFont) plat::CloseFont(font_);
  font_ = plat::kNoFont;
  FreeMemBlock(&glyphs_);
  FreeMemBlock(&lru_);
  FreeMemBlock(&preload_);
  capacity_ = kGlyphPlaces;
  nextUnused_ = 1;
  preloadCount_ = 0;
  std::memset(where_, 0, sizeof where_);
  std::memset(prev_, 0, sizeof prev_);
  preparedCount_ = 0;
  renders_ = 0;
}

void GlyphCache::CreateGlyphFont(const char* face) {
  Destroy();
  AllocMemBlock(&glyphs_, kGlyphStorageBytes);
  AllocMemBlock(&lru_, kLruBytes);
  AllocMemBlock(&preload_, kPreloadBytes);
  Nodes()[0].next = 0;
  prev_[0] = 0;
  font_ = plat::OpenFont(face, kGlyphRows);
  if (font_ == plat::kNoFont)
    std::fprintf(stderr, "Vykran: no Japanese font was found (fonts-ipafont-gothic); kanji and kana stay blank\n");
}

void GlyphCache::RenderGlyph(uint16_t* destination, uint16_t code) {
  if (font_ == plat::kNoFont || !plat::RenderGlyph(font_, code, destination))
    std::memset(destination, 0, kGlyphBytes);
}

void GlyphCache::PreloadGlyphs(const char* string) {
  if (!glyphs_.pointer) return;
  int count = 0;
  ForEachDoubleByteCode(string, [&](uint16_t code) {
    Preload()[count++] = code;
    return count < kMaxPreloadGlyphs;
  });
  preloadCount_ = count;
  capacity_ = kGlyphPlaces - count;
  nextUnused_ = 1;
  Nodes()[0].next = 0;
  prev_[0] = 0;
  std::memset(where_, 0, sizeof where_);
  preparedCount_ = 0;
  renders_ = 0;
  for (int i = 0; i < count; ++i) {
    uint16_t code = Preload()[i];
    if (!where_[code]) where_[code] = static_cast<uint16_t>(capacity_ + i);  // the first of equal codes
    RenderGlyph(Place(capacity_ + i), code);
  }
}

void GlyphCache::Unlink(int n) {
  Node* nodes = Nodes();
  int before = prev_[n];
  int after = static_cast<int>(nodes[n].next);
  nodes[before].next = static_cast<uint32_t>(after);
  prev_[after] = static_cast<uint16_t>(before);  // after 0: the list's new last node
}

void GlyphCache::LinkFront(int n) {
  Node* nodes = Nodes();
  int first = static_cast<int>(nodes[0].next);
  nodes[n].next = static_cast<uint32_t>(first);
  prev_[first] = static_cast<uint16_t>(n);
  nodes[0].next = static_cast<uint32_t>(n);
  prev_[n] = 0;
}

const uint16_t* GlyphCache::GetGlyph(uint16_t code) {
  if (!glyphs_.pointer) return kBlankGlyph;
  int place = where_[code];
  if (place >= capacity_) return Place(place);  // preloaded
  if (place > 0) {                              // in the list: becomes the most recent
    if (Nodes()[0].next != static_cast<uint32_t>(place)) {
      Unlink(place);
      LinkFront(place);
    }
    return Place(place);
  }
  int n;
  if (nextUnused_ < capacity_) {
    n = nextUnused_++;
  } else {
    n = prev_[0];  // the least recently used
    if (n == 0) {  // no list at all: nothing to keep the glyph in
      static uint16_t scratch[kGlyphRows];
      RenderGlyph(scratch, code);
      return scratch;
    }
    where_[Nodes()[n].code] = 0;
    Unlink(n);
  }
  LinkFront(n);
  Nodes()[n].code = code;
  where_[code] = static_cast<uint16_t>(n);
  RenderGlyph(Place(n), code);
  ++renders_;
  return Place(n);
}

void GlyphCache::Prepare(uint16_t code) {
  if (!glyphs_.pointer || where_[code] != 0 || preparedCount_ >= kPreparedGlyphRoom) return;
  for (int i = 0; i < preparedCount_; ++i)
    if (prepared_[i] == code) return;
  prepared_[preparedCount_++] = code;
}

int GlyphCache::RenderPrepared(int most) {
  int rendered = 0, taken = 0;
  while (taken < preparedCount_ && rendered < most) {
    const uint16_t code = prepared_[taken++];
    if (where_[code] != 0) continue;  // drawn since it was queued
    GetGlyph(code);
    ++rendered;
  }
  std::memmove(prepared_, prepared_ + taken, static_cast<size_t>(preparedCount_ - taken) * sizeof prepared_[0]);
  preparedCount_ -= taken;
  return rendered;
}

int GlyphCache::TakeRenderCount() {
  const int n = renders_;
  renders_ = 0;
  return n;
}

int GlyphCache::LruCodes(uint16_t* codes, int room) const {
  if (!lru_.pointer) return 0;
  int count = 0;
  for (uint32_t n = Nodes()[0].next; n != 0 && count < room; n = Nodes()[n].next)
    codes[count++] = static_cast<uint16_t>(Nodes()[n].code);
  return count;
}

// ---- the drawer ----

namespace {

// A text drawn before the start-up brings the text system up.
void StartTextSystemEarly() {
  // The colour chosen before holds; one never chosen (the first, black) is the start-up's white.
  const uint16_t colour = CurrentTextColour;
  InitTextSystem();
  if (colour != 0) CurrentTextColour = colour;
}

}  // namespace

TextPoint TextDrawer::DrawChar(TextPoint destination, const uint8_t** string) {
  const uint8_t* s = *string;
  if (!IsSjisLeadByte(*s)) return DrawAsciiGlyph(destination, *s, CurrentTextColour);
  if (s[1] == 0) return destination;  // a lead byte at the very end: the string ends at its zero
  *string = s + 1;
  if (cache == &TheGlyphCache && !cache->Ready()) StartTextSystemEarly();
  if (AdditiveText)
    return PixelFormat == 15 ? DrawAdditiveGlyph555(destination, s, CurrentTextColour)
                             : DrawAdditiveGlyph565(destination, s, CurrentTextColour);
  return DrawKanjiGlyph(destination, s, CurrentTextColour);
}

TextPoint TextDrawer::KeepDestination(TextPoint destination) { return destination; }

TextPoint TextDrawer::DrawKanjiGlyph(TextPoint destination, const uint8_t* character, uint16_t colour) {
  PutRows(target, destination.x, destination.y, cache->GetGlyph(CodeOf(character)),
          [colour](uint16_t) { return colour; });
  return TextPoint{destination.x + 16, destination.y};
}

TextPoint TextDrawer::DrawAsciiGlyph(TextPoint destination, uint8_t byte, uint16_t colour) {
  if (byte >= kAsciiFontFirst && byte < kAsciiFontFirst + kAsciiFontGlyphs) {
    const uint8_t* glyph = AsciiFont[byte - kAsciiFontFirst];
    uint16_t rows[kGlyphRows];
    for (int r = 0; r < kGlyphRows; ++r) rows[r] = static_cast<uint16_t>((glyph[r] & 0x7F) << 9);
    PutRows(target, destination.x, destination.y, rows, [colour](uint16_t) { return colour; });
  }
  return TextPoint{destination.x + 8, destination.y};
}

TextPoint DrawAdditiveGlyph555(TextPoint destination, const uint8_t* character, uint16_t colour) {
  TextDrawer& d = TheTextDrawer;
  PutRows(d.target, destination.x, destination.y, d.cache->GetGlyph(CodeOf(character)),
          [colour](uint16_t p) { return Add555(p, colour); });
  return TextPoint{destination.x + 16, destination.y};
}

TextPoint DrawAdditiveGlyph565(TextPoint destination, const uint8_t* character, uint16_t colour) {
  TextDrawer& d = TheTextDrawer;
  PutRows(d.target, destination.x, destination.y, d.cache->GetGlyph(CodeOf(character)),
          [colour](uint16_t p) { return Add565(p, colour); });
  return TextPoint{destination.x + 16, destination.y};
}

// ---- strings ----

void InitTextSystem() {
  // Once: a text drawn before start-up got here (a retry screen while the cursor loads) brought it up early.
  if (TheGlyphCache.Ready()) return;
  TheGlyphCache.CreateGlyphFont(kTextFace);
  TheGlyphCache.PreloadGlyphs(kPreloadedCharacters);
  TheTextDrawer.cache = &TheGlyphCache;
  // White until a screen chooses its colour, so that the first texts can be read.
  SetTextColor(PixelFormat == 15 ? 0x7FFF : 0xFFFF);
  std::string file = plat::FontFile(TheGlyphCache.FontHandle());
  plat::Trace("text-font %s", TheGlyphCache.FontHandle() == plat::kNoFont ? "none"
                              : file.empty()                              ? "source"
                                                                          : file.c_str());
}

const char* DrawStringInto(const TextTarget& target, int x, int y, const char* string) {
  TextDrawer& drawer = TheTextDrawer;
  drawer.target = target;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(string);
  TextPoint at{x, y};
  while (*s) {
    if (*s != '%' && *s >= 32) at = drawer.DrawChar(at, &s);
    ++s;
  }
  return reinterpret_cast<const char*>(s);
}

const char* DrawString(int x, int y, const char* string) {
  return DrawStringInto(BackBufferTarget(), x, y, string);
}

const char* DrawStringTo(int x, int y, const char* string, uint16_t* buffer, int height) {
  return DrawStringInto(TextTarget{buffer, kBackBufferWidth, kBackBufferWidth, height}, x, y, string);
}

void SetTextColor(uint16_t colour) { CurrentTextColour = colour; }

void PrepareGlyphs(const char* string) {
  if (!string) return;
  ForEachDoubleByteCode(string, [](uint16_t code) {
    TheGlyphCache.Prepare(code);
    return true;
  });
}

void RenderPreparedGlyphs() {
  const int drawn = TheGlyphCache.TakeRenderCount();
  if (drawn < kPreparedGlyphsPerFrame) TheGlyphCache.RenderPrepared(kPreparedGlyphsPerFrame - drawn);
  TheGlyphCache.TakeRenderCount();  // the queue's renders are not the next draws'
}

const char* DrawOutlinedTextInto(const TextTarget& target, int x, int y, const char* string) {
  static const int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  // Up before the outline's black is set, so that an early start-up cannot take the outline for the colour.
  if (TheTextDrawer.cache == &TheGlyphCache && !TheGlyphCache.Ready() && string) {
    bool doubleByte = false;
    ForEachDoubleByteCode(string, [&doubleByte](uint16_t) { return !(doubleByte = true); });
    if (doubleByte) StartTextSystemEarly();
  }
  uint16_t colour = CurrentTextColour;
  CurrentTextColour = 0;
  for (const auto& d : kAround) DrawStringInto(target, x + d[0], y + d[1], string);
  CurrentTextColour = colour;
  return DrawStringInto(target, x, y, string);
}

const char* DrawOutlinedText(int x, int y, const char* string) {
  return DrawOutlinedTextInto(BackBufferTarget(), x, y, string);
}

const char* DrawOutlinedTextRight(int x, int y, const char* string) {
  return DrawOutlinedText(x - 8 * static_cast<int>(std::strlen(string)), y, string);
}

void DrawOutlinedChar(int x, int y, const char* character) {
  char one[3] = {character[0], 0, 0};
  if (IsSjisLeadByte(static_cast<uint8_t>(character[0]))) one[1] = character[1];
  DrawOutlinedText(x, y, one);
}

// ---- digit fonts ----

void LoadSmallNumberFont() { SmallNumberFont = LoadSpriteLibrary("snfont._sp", "snfont._pa"); }

void DrawSmallNumber(int x, int y, const char* string) {
  for (const char* p = string; *p; ++p, x += 8) {
    if (*p >= '0' && *p <= '9')
      DrawSprite(x, y, SmallNumberFont, *p - '0');
    else if (*p == '/' || *p == ':')
      DrawOutlinedChar(x, y, p);
  }
}

void DrawWideNumber(int x, int y, const char* string) {
  // No wide digit pictures are loaded by anything (and no label of the game asks for the wide style): the small
  // font's digits stand in, at the wide advance, so that a label of that style still shows its number.
  const int32_t font = WideNumberFont >= 0 ? WideNumberFont : SmallNumberFont;
  for (const char* p = string; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (font >= 0) DrawSprite(x, y, font, *p - '0');
      x += 10;
    } else if (*p == '/' || *p == ':') {
      DrawOutlinedChar(x, y, p);
      x += 8;
    } else {
      x += 10;
    }
  }
}
