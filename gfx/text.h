// Text drawing and the glyph cache: Shift-JIS strings into 16-bit buffers of 640-pixel rows. Double-byte
// characters are 16 x 16 glyphs rendered once by the font and kept in the glyph cache; single bytes are the
// 8 x 16 glyphs of the built-in AsciiFont. On top: outlined text, the additive text of movie captions, and
// the two digit fonts made of sprites.
//
// The cache has 96 places for the preloaded kana and signs and 416 reused least recently used first, in the game's
// order (a singly linked list from a head node, move-to-front on a hit, the tail reused on a miss); beside it a
// code-to-place table and back links make a lookup constant time, so outlined text (nine passes over the string)
// stays cheap. AsciiFont is 7 x 16 (seven columns used): letters and half-width katakana from the public-domain
// Shinonome 8 x 16 fonts, digits our own bold design. Text is cut at the edges of the buffer it is drawn into. No
// text is ever drawn from an empty cache: a double-byte character drawn before InitTextSystem (a retry screen
// while the start-up still loads the cursor) brings it up early.
//
// A screen that knows what it will show soon hands those texts to PrepareGlyphs: their glyphs not yet in the
// cache wait in a queue of 64 codes (further ones are not queued), and each frame's window pass renders some of
// them into the cache (RenderPreparedGlyphs), as a draw would: two, less the glyphs the draws since the last pass
// rendered themselves (a message typing its text), so the frame that first shows the texts finds their glyphs
// there instead of rendering them all at once, and no frame renders many. What is drawn is the same either way.
#pragma once
#include <cstdint>

#include "base/memory.h"
#include "platform/font.h"

// The colour of DrawString, in the display's pixel layout.
extern uint16_t CurrentTextColour;
// 1 while movie captions draw: double-byte glyphs then add to the picture instead of covering it.
extern uint8_t AdditiveText;

// Glyphs of the bytes 0x20..0xDF: 16 rows from the top, row bit 6 the leftmost column .. bit 0 the seventh.
inline constexpr int kAsciiFontFirst = 0x20;
inline constexpr int kAsciiFontGlyphs = 192;
extern const uint8_t AsciiFont[kAsciiFontGlyphs][16];

inline constexpr int kGlyphPlaces = 512;
inline constexpr int kMaxPreloadGlyphs = 480;
inline constexpr int kGlyphRows = 16;
inline constexpr int kGlyphBytes = 32;
inline constexpr int kPreparedGlyphRoom = 64;
inline constexpr int kPreparedGlyphsPerFrame = 2;

// The cache of rendered double-byte glyphs: a preloaded part that is never evicted, and a part reused in
// least-recently-used order. Node n of the list owns glyph place n; node 0 is the head.
class GlyphCache {
 public:
  struct Node {
    uint32_t next;  // 0 ends the list
    uint32_t code;
  };

  GlyphCache() = default;
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Allocates the tables and opens the face (its name in Shift-JIS) with 16-pixel cells.
  void CreateGlyphFont(const char* face);
  // Renders the glyph of a code (lead * 256 + trail) into 16 rows.
  void RenderGlyph(uint16_t* destination, uint16_t code);
  // The double-byte characters of the string become the preloaded part (at most 480); the rest of the
  // places form the least-recently-used part, emptied.
  void PreloadGlyphs(const char* string);
  // The 16 rows of the code's glyph, rendered on a miss.
  const uint16_t* GetGlyph(uint16_t code);
  // Queues the code for rendering ahead of its first draw: nothing when its glyph is in the cache, the code is
  // queued already, the queue holds kPreparedGlyphRoom codes or the cache is not made.
  void Prepare(uint16_t code);
  // Renders queued codes, oldest first, until `most` glyphs were rendered or the queue is empty (a code whose
  // glyph came into the cache meanwhile costs nothing); each becomes the most recent of the list, as a draw
  // makes it. Returns the glyphs rendered.
  int RenderPrepared(int most);
  int PreparedCount() const { return preparedCount_; }
  // The glyphs rendered on a miss (draws and RenderPrepared alike) since the last call, or since the cache was
  // made or preloaded; the count starts again from 0.
  int TakeRenderCount();
  // Closes the font and frees the tables (as at exit).
  void Destroy();

  // True once CreateGlyphFont has run (until Destroy).
  bool Ready() const { return glyphs_.pointer != nullptr; }
  // For inspection and tests.
  int Capacity() const { return capacity_; }
  int PreloadCount() const { return preloadCount_; }
  // The codes of the least-recently-used part from the most to the least recent; returns how many.
  int LruCodes(uint16_t* codes, int room) const;
  plat::Font FontHandle() const { return font_; }

 private:
  uint16_t* Place(int n) { return reinterpret_cast<uint16_t*>(glyphs_.pointer) + n * kGlyphRows; }
  Node* Nodes() { return reinterpret_cast<Node*>(lru_.pointer); }
  const Node* Nodes() const { return reinterpret_cast<const Node*>(lru_.pointer); }
  uint16_t* Preload() { return reinterpret_cast<uint16_t*>(preload_.pointer); }
  void Unlink(int n);
  void LinkFront(int n);

  MemBlock glyphs_;   // 512 places of 32 bytes
  MemBlock lru_;      // 512 nodes
  MemBlock preload_;  // up to 480 codes (16-bit each, 2,048 bytes)
  int capacity_ = kGlyphPlaces;
  int nextUnused_ = 1;
  int preloadCount_ = 0;
  plat::Font font_ = plat::kNoFont;
  // Finding a code without walking the lists: for each code the place holding its glyph (0: none). Preloaded
  // glyphs sit at places >= capacity_, the list's below it. prev_ links each list node back (prev_[0] is the
  // last node), so moving a node to the front needs no walk; the list's order is the same.
  uint16_t where_[65536] = {};
  uint16_t prev_[kGlyphPlaces] = {};
  // The codes waiting to be rendered ahead of their draw, oldest first.
  uint16_t prepared_[kPreparedGlyphRoom] = {};
  int preparedCount_ = 0;
  int renders_ = 0;
};

// Where a character lands: pixel (x, y) of the drawer's target.
struct TextPoint {
  int x = 0, y = 0;
};

// The buffer a drawer writes: rows `pitch` pixels apart, `width` x `height` pixels; pixels outside are never
// written (glyphs are cut at the edges).
struct TextTarget {
  uint16_t* pixels = nullptr;
  int pitch = 640;
  int width = 640;
  int height = 480;
};

class TextDrawer {
 public:
  explicit TextDrawer(GlyphCache* glyphCache) : cache(glyphCache) {}
  virtual ~TextDrawer() = default;
  // Draws the character at *string (stepping *string to the trail byte of a double-byte one); returns the
  // point after it.
  virtual TextPoint DrawChar(TextPoint destination, const uint8_t** string);
  virtual TextPoint KeepDestination(TextPoint destination);
  virtual TextPoint DrawKanjiGlyph(TextPoint destination, const uint8_t* character, uint16_t colour);
  virtual TextPoint DrawAsciiGlyph(TextPoint destination, uint8_t byte, uint16_t colour);

  GlyphCache* cache;
  TextTarget target;
};

extern GlyphCache TheGlyphCache;
extern TextDrawer TheTextDrawer;

// The face of the game's text.
inline constexpr const char* kTextFace = "ＭＳ ゴシック";
// The kana and punctuation rendered at start-up and never evicted (Shift-JIS, 96 characters).
extern const char kPreloadedCharacters[];

// Opens the face, preloads the common kana, binds the drawer to the cache and makes the text colour white.
// Runs once: the first double-byte character drawn before it brings it up early, and a text colour chosen
// before that holds.
void InitTextSystem();
// The whole string on one line from pixel (x, y) (the top-left of the first glyph) into the back buffer in
// CurrentTextColour; returns the string's terminating zero byte. "%" and bytes below 32 draw nothing and
// take no room; a lead byte right before the end draws nothing.
const char* DrawString(int x, int y, const char* string);
// The same into a buffer of 640-pixel rows, `height` rows high.
const char* DrawStringTo(int x, int y, const char* string, uint16_t* buffer, int height = 480);
// The same into any target.
const char* DrawStringInto(const TextTarget& target, int x, int y, const char* string);
void SetTextColor(uint16_t colour);
// The double-byte characters of the string queued in the game's glyph cache (GlyphCache::Prepare); nothing
// before InitTextSystem.
void PrepareGlyphs(const char* string);
// The window pass's share of the queue: kPreparedGlyphsPerFrame glyphs less those rendered on a miss since the
// last call.
void RenderPreparedGlyphs();
// The string in CurrentTextColour over a black outline one pixel wide.
const char* DrawOutlinedText(int x, int y, const char* string);
// The same into any target.
const char* DrawOutlinedTextInto(const TextTarget& target, int x, int y, const char* string);
// Outlined, ending at x (8 pixels per byte of the string).
const char* DrawOutlinedTextRight(int x, int y, const char* string);
// Outlined, the one character at `character`.
void DrawOutlinedChar(int x, int y, const char* character);
// Per pixel of the glyph, each colour channel added to the buffer's and held at its maximum.
TextPoint DrawAdditiveGlyph555(TextPoint destination, const uint8_t* character, uint16_t colour);
TextPoint DrawAdditiveGlyph565(TextPoint destination, const uint8_t* character, uint16_t colour);

// The digit fonts: sprites 0..9 are the digits.
extern int32_t SmallNumberFont;
// The wide digit font's slot: nothing loads one yet, so it stays -1 and wide digits show the small font's.
extern int32_t WideNumberFont;
void LoadSmallNumberFont();
// Digits as sprites 8 pixels apart; "/" and ":" outlined; other bytes leave a gap.
void DrawSmallNumber(int x, int y, const char* string);
// Digits 10 pixels apart (the small font's while no wide font is loaded), "/" and ":" outlined 8 apart, other
// bytes leave a 10-pixel gap.
void DrawWideNumber(int x, int y, const char* string);
