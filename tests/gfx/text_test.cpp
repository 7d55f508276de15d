// The glyph cache, the drawer's walk over Shift-JIS strings, outlined, additive and clipped text.
#include "gfx/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "platform/font.h"
#include "tests/gfx/text_fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

using vyktest::Buffer;
using vyktest::FakeFont;

std::vector<uint16_t> LruOf(const GlyphCache& cache) {
  std::vector<uint16_t> codes(kGlyphPlaces);
  codes.resize(static_cast<size_t>(cache.LruCodes(codes.data(), kGlyphPlaces)));
  return codes;
}

// Distinct kanji codes outside the preload list: 0x889F onward, trail bytes 0x9F..0xFC.
uint16_t Kanji(int i) { return static_cast<uint16_t>(((0x88 + i / 94) << 8) | (0x9F + i % 94)); }

class GlyphCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font.Install();
    cache = std::make_unique<GlyphCache>();
    cache->CreateGlyphFont(kTextFace);
  }
  void TearDown() override {
    cache.reset();
    FakeFont::Uninstall();
  }
  FakeFont font;
  std::unique_ptr<GlyphCache> cache;
};

TEST_F(GlyphCacheTest, PreloadedKanaAreRenderedOnceAndNeverAgain) {
  cache->PreloadGlyphs(kPreloadedCharacters);
  EXPECT_EQ(cache->PreloadCount(), 96);
  EXPECT_EQ(cache->Capacity(), 512 - 96);
  EXPECT_EQ(font.calls, 96);
  for (int pass = 0; pass < 3; ++pass)
    for (const char* p = kPreloadedCharacters; *p; p += 2)
      cache->GetGlyph(static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1])));
  EXPECT_EQ(font.calls, 96);
  EXPECT_TRUE(LruOf(*cache).empty());
  // The glyph is the font's.
  uint16_t expected[16];
  FakeFont::Shape(0x82A0, expected);
  EXPECT_EQ(std::memcmp(cache->GetGlyph(0x82A0), expected, sizeof expected), 0);
}

TEST_F(GlyphCacheTest, TheListHolds415AndThe416thEvictsTheLeastRecent) {
  cache->PreloadGlyphs(kPreloadedCharacters);
  for (int i = 0; i < 415; ++i) cache->GetGlyph(Kanji(i));
  EXPECT_EQ(font.calls, 96 + 415);
  EXPECT_EQ(LruOf(*cache).size(), 415u);
  for (int i = 0; i < 415; ++i) cache->GetGlyph(Kanji(i));  // all hits
  EXPECT_EQ(font.calls, 96 + 415);

  cache->GetGlyph(Kanji(415));  // evicts Kanji(0), the least recently used
  EXPECT_EQ(font.calls, 96 + 416);
  std::vector<uint16_t> lru = LruOf(*cache);
  ASSERT_EQ(lru.size(), 415u);
  EXPECT_EQ(lru.front(), Kanji(415));
  EXPECT_EQ(lru.back(), Kanji(1));
  cache->GetGlyph(Kanji(0));  // rendered again
  EXPECT_EQ(font.calls, 96 + 417);
  uint16_t expected[16];
  FakeFont::Shape(Kanji(0), expected);
  EXPECT_EQ(std::memcmp(cache->GetGlyph(Kanji(0)), expected, sizeof expected), 0);
}

TEST_F(GlyphCacheTest, ALookupMovesTheGlyphToTheFront) {
  cache->PreloadGlyphs(kPreloadedCharacters);
  const uint16_t a = Kanji(0), b = Kanji(1);
  cache->GetGlyph(a);
  cache->GetGlyph(b);
  cache->GetGlyph(a);
  EXPECT_EQ(LruOf(*cache), (std::vector<uint16_t>{a, b}));
  for (int i = 2; i < 415; ++i) cache->GetGlyph(Kanji(i));
  cache->GetGlyph(Kanji(415));  // B goes, A stays
  int before = font.calls;
  cache->GetGlyph(a);
  EXPECT_EQ(font.calls, before);
  cache->GetGlyph(b);
  EXPECT_EQ(font.calls, before + 1);
}

TEST_F(GlyphCacheTest, PreloadStopsAt480CodesAndAtALeadByteWithoutTrail) {
  std::string many;
  for (int i = 0; i < 500; ++i) {
    uint16_t code = Kanji(i);
    many += static_cast<char>(code >> 8);
    many += static_cast<char>(code & 0xFF);
  }
  cache->PreloadGlyphs(many.c_str());
  EXPECT_EQ(cache->PreloadCount(), 480);
  EXPECT_EQ(cache->Capacity(), 32);
  // 31 list nodes are left.
  for (int i = 480; i < 480 + 31; ++i) cache->GetGlyph(Kanji(i));
  EXPECT_EQ(LruOf(*cache).size(), 31u);
  cache->GetGlyph(Kanji(600));
  EXPECT_EQ(LruOf(*cache).size(), 31u);

  cache->PreloadGlyphs(
      "A\x88\x9F"
      "b\x88");  // ASCII stepped over; the lone lead byte ends the scan
  EXPECT_EQ(cache->PreloadCount(), 1);
  EXPECT_EQ(cache->Capacity(), 511);
  EXPECT_TRUE(LruOf(*cache).empty());
}

TEST_F(GlyphCacheTest, WithoutPreloadEvery511PlacesAreTheList) {
  for (int i = 0; i < 512; ++i) cache->GetGlyph(Kanji(i));
  std::vector<uint16_t> lru = LruOf(*cache);
  ASSERT_EQ(lru.size(), 511u);
  EXPECT_EQ(lru.front(), Kanji(511));
  EXPECT_EQ(lru.back(), Kanji(1));
}

// Queued codes are rendered oldest first, a budget at a time, into the list as a draw would put them; a code in
// the cache (preloaded, in the list, queued already, or drawn while it waited) costs nothing.
TEST_F(GlyphCacheTest, PreparedGlyphsAreRenderedAheadAndTheDrawFindsThem) {
  cache->PreloadGlyphs(kPreloadedCharacters);
  cache->GetGlyph(Kanji(10));
  const int start = font.calls;
  for (uint16_t code : {Kanji(0), Kanji(1), uint16_t{0x82A0}, Kanji(1), Kanji(10), Kanji(2), Kanji(3), Kanji(4)})
    cache->Prepare(code);
  EXPECT_EQ(cache->PreparedCount(), 5);
  EXPECT_EQ(font.calls, start) << "nothing rendered while queued";

  EXPECT_EQ(cache->RenderPrepared(2), 2);
  EXPECT_EQ(font.calls, start + 2);
  EXPECT_EQ(LruOf(*cache), (std::vector<uint16_t>{Kanji(1), Kanji(0), Kanji(10)}));
  cache->GetGlyph(Kanji(3));  // drawn before its turn
  EXPECT_EQ(font.calls, start + 3);
  EXPECT_EQ(cache->RenderPrepared(2), 2);  // Kanji(2) and Kanji(4); Kanji(3) is passed over
  EXPECT_EQ(font.calls, start + 5);
  EXPECT_EQ(cache->PreparedCount(), 0);
  EXPECT_EQ(cache->RenderPrepared(2), 0);

  for (int i = 0; i < 5; ++i) {
    uint16_t expected[16];
    FakeFont::Shape(Kanji(i), expected);
    EXPECT_EQ(std::memcmp(cache->GetGlyph(Kanji(i)), expected, sizeof expected), 0) << i;
  }
  EXPECT_EQ(font.calls, start + 5) << "every prepared glyph is a hit";
}

TEST_F(GlyphCacheTest, TheQueueHolds64CodesAndAPreloadEmptiesIt) {
  cache->PreloadGlyphs(kPreloadedCharacters);
  for (int i = 0; i < 65; ++i) cache->Prepare(Kanji(i));
  EXPECT_EQ(cache->PreparedCount(), 64);
  EXPECT_EQ(cache->RenderPrepared(100), 64);
  const int before = font.calls;
  cache->GetGlyph(Kanji(63));
  EXPECT_EQ(font.calls, before);
  cache->GetGlyph(Kanji(64));  // never queued
  EXPECT_EQ(font.calls, before + 1);

  cache->Prepare(Kanji(200));
  cache->PreloadGlyphs(kPreloadedCharacters);
  EXPECT_EQ(cache->PreparedCount(), 0);
  cache->Destroy();
  cache->Prepare(Kanji(201));  // no cache: nothing to queue into
  EXPECT_EQ(cache->PreparedCount(), 0);
}

TEST(PreloadList, IsTheNinetySixKanaAndPunctuationInCodePage932) {
  EXPECT_EQ(std::strlen(kPreloadedCharacters), 192u);
  for (const char* p = kPreloadedCharacters; *p; p += 2) EXPECT_TRUE(IsSjisLeadByte(static_cast<uint8_t>(*p)));
  // "あ" first; "～" as 81 60 (a code page 932 mapping that strict Shift_JIS lacks); "？" last.
  EXPECT_EQ(std::string(kPreloadedCharacters, 2), "\x82\xA0");
  EXPECT_NE(std::string(kPreloadedCharacters).find("\x81\x60"), std::string::npos);
  EXPECT_EQ(std::string(kPreloadedCharacters + 190), "\x81\x48");
}

TEST(AsciiFontTable, HasTheGameZeroAndSevenColumns) {
  const uint8_t zero[16] = {0x00, 0x3E, 0x7F, 0x63, 0x63, 0x63, 0x63, 0x63,
                            0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x7F, 0x3E};
  EXPECT_EQ(std::memcmp(AsciiFont['0' - 0x20], zero, 16), 0);
  for (int g = 0; g < kAsciiFontGlyphs; ++g)
    for (int r = 0; r < 16; ++r) EXPECT_EQ(AsciiFont[g][r] & 0x80, 0) << g;
  const uint8_t blank[16] = {};
  EXPECT_EQ(std::memcmp(AsciiFont[0], blank, 16), 0);            // space
  EXPECT_NE(std::memcmp(AsciiFont[0xB1 - 0x20], blank, 16), 0);  // half-width katakana A
}

// ---- the drawer ----

class TextDrawTest : public vyktest::TextFixture {};

struct WalkCase {
  const char* name;
  const char* text;
  // The string drawn piece by piece: each piece at its x.
  std::vector<std::pair<const char*, int>> pieces;
  size_t length;  // where the returned pointer lands
};

TEST_F(TextDrawTest, WalksTheStringByTheLeadByteRule) {
  const WalkCase cases[] = {
      {"ascii", "AB", {{"A", 0}, {"B", 8}}, 2},
      {"percent and control bytes take no room",
       "A%\x01\x1F"
       "B",
       {{"A", 0}, {"B", 8}},
       5},
      {"half-width katakana advance 8",
       "\xB1\xDF"
       "A",
       {{"\xB1", 0}, {"\xDF", 8}, {"A", 16}},
       3},
      {"a double-byte character advances 16",
       "\x88\x9F"
       "A\x82\xA0",
       {{"\x88\x9F", 0}, {"A", 16}, {"\x82\xA0", 24}},
       5},
      {"a trail byte may be below 0x80", "\x88\x40\x88\x5C", {{"\x88\x40", 0}, {"\x88\x5C", 16}}, 4},
      {"a lead byte at the end stops at the zero", "A\x88", {{"A", 0}}, 2},
      {"0xE0 and 0xFC lead too", "\xE0\x40\xFC\x4B", {{"\xE0\x40", 0}, {"\xFC\x4B", 16}}, 4},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer whole(24), parts(24);
    SetTextColor(0x1234);
    const char* end = DrawStringTo(4, 2, c.text, whole.pixels(), whole.height);
    EXPECT_EQ(end, c.text + c.length);
    EXPECT_EQ(*end, 0);
    for (const auto& piece : c.pieces)
      DrawStringTo(4 + piece.second, 2, piece.first, parts.pixels(), parts.height);
    EXPECT_EQ(whole.data, parts.data);
    EXPECT_GT(whole.Count(0x1234), 0);
  }
}

// A string is queued as it is drawn (ASCII and a lead byte at the end are no glyphs); the window pass renders
// two a frame, and the string drawn afterwards renders nothing and looks as it does unprepared.
TEST_F(TextDrawTest, APreparedStringIsRenderedTwoAFrameAndDrawsTheSame) {
  const char* text =
      "A\x88\x9F\x88\xA0"
      "b\x82\xA0\x88\xA1\x88\xA2\x88\xA3\x88";
  Buffer plain(20), prepared(20);
  SetTextColor(0x1234);
  DrawStringTo(0, 0, text, plain.pixels(), plain.height);
  TheGlyphCache.Destroy();
  TheGlyphCache.CreateGlyphFont(kTextFace);
  TheGlyphCache.PreloadGlyphs(kPreloadedCharacters);

  const int start = font.calls;
  PrepareGlyphs(text);
  EXPECT_EQ(TheGlyphCache.PreparedCount(), 5) << "the preloaded kana is in the cache already";
  const int wanted[] = {2, 4, 5, 5};
  for (int frame : wanted) {
    RenderPreparedGlyphs();
    EXPECT_EQ(font.calls, start + frame);
  }
  DrawStringTo(0, 0, text, prepared.pixels(), prepared.height);
  EXPECT_EQ(font.calls, start + 5);
  EXPECT_EQ(prepared.data, plain.data);
}

// The pass renders two glyphs less those the draws since the last pass rendered on a miss.
TEST_F(TextDrawTest, GlyphsDrawnOnAMissTakeThePassesShare) {
  Buffer b(20);
  for (int i = 0; i < 8; ++i) TheGlyphCache.Prepare(Kanji(i));
  const struct {
    const char* drawn;  // rendered on a miss before the pass
    int queueLeft;
  } frames[] = {
      {"", 6},
      {"\x89\x40", 5},          // one drawn: one from the queue
      {"\x89\x41\x89\x42", 5},  // two drawn: none
      {"\x89\x43\x89\x44\x89\x45", 5},
      {"\x89\x43", 3},  // a hit renders nothing
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.drawn);
    DrawStringTo(0, 0, f.drawn, b.pixels(), b.height);
    RenderPreparedGlyphs();
    EXPECT_EQ(TheGlyphCache.PreparedCount(), f.queueLeft);
  }
}

TEST_F(TextDrawTest, OutlinedTextIsTheColourOverABlackRing) {
  // Both pixel formats draw the same picture: plain colour writes.
  for (int32_t format : {15, 16}) {
    PixelFormat = format;
    Buffer b(20);
    b.Fill(0x0010);
    uint16_t white = format == 15 ? 0x7FFF : 0xFFFF;
    SetTextColor(white);
    const char* text = "A\x88\x9F";
    DrawOutlinedTextInto(b.Target(), 1, 1, text);
    EXPECT_EQ(CurrentTextColour, white);
    // Every pixel of the text is the colour; every pixel next to one and not in it is black.
    Buffer plain(20);
    SetTextColor(1);
    DrawStringTo(1, 1, text, plain.pixels(), plain.height);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        bool ink = plain.At(x, y) == 1;
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) near |= plain.InBounds(x + dx, y + dy) && plain.At(x + dx, y + dy) == 1;
        uint16_t want = ink ? white : near ? 0 : 0x0010;
        ASSERT_EQ(b.At(x, y), want) << x << "," << y;
      }
    SetTextColor(white);
    ExpectGolden(b, 40, 20, "outlined");
  }
}

TEST_F(TextDrawTest, RightAlignedTextEndsAtItsX) {
  Buffer right(480), left(480);
  SetTextColor(0x7FFF);
  right.Use();
  DrawOutlinedTextRight(100, 2, "\x88\x9F");
  left.Use();
  DrawOutlinedText(84, 2, "\x88\x9F");
  EXPECT_EQ(right.data, left.data);
}

TEST_F(TextDrawTest, OutlinedCharDrawsOneCharacter) {
  Buffer one(480), ref(480);
  SetTextColor(0x7FFF);
  one.Use();
  DrawOutlinedChar(10, 2,
                   "\x88\x9F"
                   "AB");
  DrawOutlinedChar(40, 2, "AB");
  ref.Use();
  DrawOutlinedText(10, 2, "\x88\x9F");
  DrawOutlinedText(40, 2, "A");
  EXPECT_EQ(one.data, ref.data);
}

struct AdditiveCase {
  int32_t format;
  uint16_t under, colour, want;
};

TEST_F(TextDrawTest, AdditiveGlyphsSaturateEachChannel) {
  const AdditiveCase cases[] = {
      {15, 0x7FFF, 0x4210, 0x7FFF},  // over white stays white
      {15, 0x0000, 0x4210, 0x4210},  // over black gives the colour
      {15, 0x8000, 0x4210, 0xC210},  // bit 15 stays
      {15, 0x3C0F, 0x4631, 0x7E3F},  // red 15+17 -> 31, green 0+17, blue 15+17 -> 31
      {16, 0xFFFF, 0x8410, 0xFFFF}, {16, 0x0000, 0x8410, 0x8410},
      {16, 0x0020, 0x8410, 0x8430},  // the lowest green bit stays the buffer's
      {16, 0x07C0, 0x0040, 0x07C0},  // green's upper five bits hold at 31
      {16, 0x0000, 0x0020, 0x0000},  // the colour's lowest green bit adds nothing
  };
  for (const AdditiveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << std::hex << c.under << "+" << c.colour);
    PixelFormat = c.format;
    Buffer b(20);
    b.Fill(c.under);
    SetTextColor(c.colour);
    AdditiveText = 1;
    DrawStringTo(0, 0,
                 "\x88\x9F"
                 "A",
                 b.pixels(), b.height);
    AdditiveText = 0;
    uint16_t shape[16];
    FakeFont::Shape(0x889F, shape);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(b.At(x, y), (shape[y] >> (15 - x)) & 1 ? c.want : c.under);
    // Single bytes stay opaque.
    const uint8_t* a = AsciiFont['A' - 0x20];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(b.At(16 + x, y), (a[y] >> (6 - x)) & 1 ? c.colour : c.under);
  }
}

TEST_F(TextDrawTest, TextIsCutAtTheBufferEdges) {
  struct Place {
    int x, y;
  };
  const Place places[] = {{0, 0}, {-5, -9}, {630, 3}, {600, 10}, {-20, 4}, {3, -16}, {638, 15}};
  for (const Place& p : places) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    // A 640 x 16 buffer between guard rows, and the same text into a roomy buffer.
    std::vector<uint16_t> guarded(640 * (16 + 2), 0xEEEE);
    SetTextColor(0x7FFF);
    DrawOutlinedTextInto(TextTarget{guarded.data() + 640, 640, 640, 16}, p.x, p.y,
                         "A\x88\x9F\x82\xA0"
                         "B");
    for (int i = 0; i < 640; ++i) {
      ASSERT_EQ(guarded[i], 0xEEEE);
      ASSERT_EQ(guarded[640 * 17 + i], 0xEEEE);
    }
    std::vector<uint16_t> roomy(800 * 64, 0xEEEE);
    DrawOutlinedTextInto(TextTarget{roomy.data(), 800, 800, 64}, p.x + 80, p.y + 24,
                         "A\x88\x9F\x82\xA0"
                         "B");
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 640; ++x) {
        uint16_t want = (x + 80 < 800) ? roomy[(y + 24) * 800 + x + 80] : 0xEEEE;
        ASSERT_EQ(guarded[640 * (y + 1) + x], want) << x << "," << y;
      }
  }
}

TEST_F(TextDrawTest, WideNumbersWithoutAFontLeaveTheirRoom) {
  Buffer wide(480), ref(480);
  SetTextColor(0x7FFF);
  wide.Use();
  DrawWideNumber(8, 2, "12/3:x4");
  ref.Use();
  DrawOutlinedChar(28, 2, "/");
  DrawOutlinedChar(46, 2, ":");
  EXPECT_EQ(wide.data, ref.data);
}

}  // namespace

namespace {

TEST(TextSystem, AKanjiDrawnBeforeStartUpBringsItUpOnce) {
  vyktest::FakeFont font;
  font.Install();
  TheGlyphCache.Destroy();
  CurrentTextColour = 0;
  vyktest::Buffer b(20);
  DrawStringTo(0, 0, "\x88\x9F", b.pixels(), b.height);
  EXPECT_TRUE(TheGlyphCache.Ready());
  EXPECT_EQ(TheGlyphCache.PreloadCount(), 96);
  EXPECT_EQ(font.calls, 96 + 1);
  EXPECT_NE(CurrentTextColour, 0) << "white until a screen chooses";
  EXPECT_GT(b.Count(CurrentTextColour), 0);
  InitTextSystem();  // the start-up's own call finds it up
  EXPECT_EQ(font.calls, 96 + 1);
  TheGlyphCache.Destroy();
  vyktest::FakeFont::Uninstall();
}

// A colour chosen before the start-up holds over it: a kanji drawn first, plain or outlined, shows the same
// pixels as after the start-up (the outline black, the text red), and the colour stays red for the next text.
TEST(TextSystem, AColourChosenBeforeStartUpHoldsOverIt) {
  vyktest::FakeFont font;
  font.Install();
  const uint16_t red = 0xF800;
  const char* const kText = "A\x88\x9F";
  struct Case {
    const char* name;
    bool outlined;
  } cases[] = {{"plain", false}, {"outlined", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vyktest::Buffer early(480), late(480);
    vyktest::ScopedSwap pixels(BackBufferPixels);
    for (vyktest::Buffer* b : {&early, &late}) {
      if (b == &early) TheGlyphCache.Destroy();
      SetTextColor(red);
      b->Use();
      if (c.outlined) {
        DrawOutlinedText(20, 20, kText);
      } else {
        DrawString(20, 20, kText);
      }
      EXPECT_TRUE(TheGlyphCache.Ready());
      EXPECT_EQ(CurrentTextColour, red);
    }
    EXPECT_GT(late.Count(red), 0);
    EXPECT_EQ(early.Count(0xFFFF) + early.Count(0x7FFF), 0) << "nothing white";
    EXPECT_EQ(early.data, late.data);
  }
  TheGlyphCache.Destroy();
  vyktest::FakeFont::Uninstall();
}

}  // namespace
