// Glyph cells through FreeType, faces found through fontconfig, code page 932 decoded through iconv.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/font.h"
#include "platform/frametimes.h"
#include "platform/text.h"

namespace plat {
namespace {

// The game's face names (UTF-8) and the installed families that stand in for them, best first.
struct FaceMapping {
  const char8_t* game;
  const char8_t* families[3];
};
constexpr FaceMapping kFaceMappings[] = {
    {u8"ＭＳ ゴシック", {u8"IPAGothic", u8"IPAゴシック", u8"Noto Sans Mono CJK JP"}},
    {u8"ＭＳ Ｐゴシック", {u8"IPAPGothic", u8"IPAGothic", u8"Noto Sans CJK JP"}},
    {u8"ＭＳ 明朝", {u8"IPAMincho", u8"IPA明朝", u8"Noto Serif CJK JP"}},
};

constexpr int kMaxFonts = 8;

// A face's file mapped read-only with every page already in the mapping: a glyph rendered for the first time
// then reads its outline without a page fault (on a file mapping each fault costs tens of microseconds, and
// half the first renders took one). The file's pages are the page cache's, shared, not a private copy.
struct FaceFile {
  void* data = nullptr;
  size_t size = 0;
};

FaceFile MapFaceFile(const char* path) {
  FaceFile f;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return f;
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p != MAP_FAILED) f = FaceFile{p, static_cast<size_t>(st.st_size)};
  }
  close(fd);
  return f;
}

void UnmapFaceFile(FaceFile* f) {
  if (f->data) munmap(f->data, f->size);
  *f = FaceFile{};
}

struct FontEntry {
  bool used = false;
  int cellHeight = 0;
  int baseline = 0;
  FT_Face face = nullptr;
  FaceFile mapped;  // the face's file, when FreeType reads it from our mapping
  GlyphSourceFn source = nullptr;
  void* sourceContext = nullptr;
  char file[512] = {};
};

struct FontState {
  std::mutex lock;
  FT_Library library = nullptr;
  iconv_t decoder = reinterpret_cast<iconv_t>(-1);
  FontEntry fonts[kMaxFonts];
  GlyphSourceFn source = nullptr;
  void* sourceContext = nullptr;
};
FontState& State() {
  static FontState* state = new FontState;  // the game's static glyph cache closes its font at exit
  return *state;
}

FontEntry* Entry(Font font) {
  if (font == kNoFont || font > static_cast<Font>(kMaxFonts)) return nullptr;
  FontEntry& e = State().fonts[font - 1];
  return e.used ? &e : nullptr;
}

// Code page 932 to a code point; 0 when the bytes are not a character.
uint32_t Decode(FontState& s, uint16_t code) {
  if (s.decoder == reinterpret_cast<iconv_t>(-1)) {
    s.decoder = iconv_open("UTF-32LE", "CP932");
    if (s.decoder == reinterpret_cast<iconv_t>(-1)) return 0;
  }
  char in[2];
  size_t inLeft;
  if (code > 0xFF) {
    in[0] = static_cast<char>(code >> 8);
    in[1] = static_cast<char>(code & 0xFF);
    inLeft = 2;
  } else {
    in[0] = static_cast<char>(code);
    inLeft = 1;
  }
  unsigned char out[8];
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  size_t r = iconv(s.decoder, &src, &inLeft, &dst, &outLeft);
  iconv(s.decoder, nullptr, nullptr, nullptr, nullptr);
  if (r == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) return 0;
  return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
}

// The file (and face index) fontconfig offers for a family that covers Japanese; false when it finds none.
bool MatchFamily(const char* family, std::string* file, int* index) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  bool found = false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match) {
    FcChar8* path = nullptr;
    FcLangSet* langs = nullptr;
    int faceIndex = 0;
    bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                    FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    if (japanese && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
      *file = reinterpret_cast<const char*>(path);
      *index = faceIndex;
      found = true;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

// Sizes the face so that its ascent and descent fill the cell; returns the baseline row.
bool SizeFace(FT_Face face, int cellHeight, int* baseline) {
  if (FT_IS_SCALABLE(face)) {
    int ascent = face->ascender;
    int descent = -face->descender;
    if (ascent + descent <= 0) {
      ascent = face->units_per_EM;
      descent = 0;
    }
    double em = static_cast<double>(cellHeight) * face->units_per_EM / (ascent + descent);
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72)) return false;
    *baseline = static_cast<int>(std::lround(static_cast<double>(cellHeight) * ascent / (ascent + descent)));
    return true;
  }
  // A bitmap face: the strike nearest the cell height.
  int best = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i)
    if (best < 0 || std::abs(face->available_sizes[i].height - cellHeight) <
                        std::abs(face->available_sizes[best].height - cellHeight))
      best = i;
  if (best < 0 || FT_Select_Size(face, best)) return false;
  *baseline = static_cast<int>(face->size->metrics.ascender >> 6);
  return true;
}

Font NewEntry(FontState& s) {
  for (int i = 0; i < kMaxFonts; ++i)
    if (!s.fonts[i].used) {
      s.fonts[i] = FontEntry{};
      s.fonts[i].used = true;
      return static_cast<Font>(i + 1);
    }
  return kNoFont;
}

}  // namespace

void InstallGlyphSource(GlyphSourceFn source, void* context) {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.source = source;
  s.sourceContext = context;
}

Font OpenFont(const char* faceCp932, int cellHeight) {
  if (cellHeight <= 0 || cellHeight > kMaxGlyphCellHeight) return kNoFont;
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.source) {
    Font font = NewEntry(s);
    if (FontEntry* e = Entry(font)) {
      e->cellHeight = cellHeight;
      e->source = s.source;
      e->sourceContext = s.sourceContext;
    }
    return font;
  }
  if (!s.library && FT_Init_FreeType(&s.library)) {
    s.library = nullptr;
    return kNoFont;
  }

  // The face name in UTF-8 (the decoder works a character at a time).
  std::string name;
  std::string_view raw = faceCp932 ? faceCp932 : "";
  for (size_t i = 0; i < raw.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(raw[i]);
    uint16_t code = b;
    if (IsCp932LeadByte(b) && i + 1 < raw.size())
      code = static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(raw[++i]));
    uint32_t cp = code < 0x80 ? code : Decode(s, code);
    if (cp == 0) continue;
    if (cp < 0x80) {
      name += static_cast<char>(cp);
    } else if (cp < 0x800) {
      name += static_cast<char>(0xC0 | cp >> 6);
      name += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      name += static_cast<char>(0xE0 | cp >> 12);
      name += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      name += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  const char* families[3] = {name.c_str(), nullptr, nullptr};
  for (const FaceMapping& m : kFaceMappings)
    if (name == reinterpret_cast<const char*>(m.game))
      for (int i = 0; i < 3; ++i) families[i] = reinterpret_cast<const char*>(m.families[i]);

  std::string file;
  int index = 0;
  bool found = false;
  for (int i = 0; i < 3 && families[i] && !found; ++i) found = MatchFamily(families[i], &file, &index);
  if (!found) return kNoFont;

  // The same face either way: from our mapping when the file maps, else as FreeType opens files itself.
  FaceFile mapped = MapFaceFile(file.c_str());
  FT_Face face = nullptr;
  const FT_Error opened = mapped.data ? FT_New_Memory_Face(s.library, static_cast<const FT_Byte*>(mapped.data),
                                                           static_cast<FT_Long>(mapped.size), index, &face)
                                      : FT_New_Face(s.library, file.c_str(), index, &face);
  if (opened) {
    UnmapFaceFile(&mapped);
    return kNoFont;
  }
  int baseline = 0;
  Font font = SizeFace(face, cellHeight, &baseline) ? NewEntry(s) : kNoFont;
  FontEntry* e = Entry(font);
  if (!e) {
    FT_Done_Face(face);
    UnmapFaceFile(&mapped);
    return kNoFont;
  }
  e->face = face;
  e->mapped = mapped;
  e->cellHeight = cellHeight;
  e->baseline = baseline;
  std::snprintf(e->file, sizeof e->file, "%s", file.c_str());
  return font;
}

bool RenderGlyph(Font font, uint16_t code, uint16_t* rows) {
  ZoneTimer zone(kZoneFonts);
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FontEntry* e = Entry(font);
  if (!e) return false;
  for (int y = 0; y < e->cellHeight; ++y) rows[y] = 0;
  if (e->source) return e->source(e->sourceContext, code, e->cellHeight, rows);

  uint32_t cp = Decode(s, code);
  if (cp == 0) return false;
  FT_UInt glyph = FT_Get_Char_Index(e->face, cp);
  if (glyph == 0) return false;
  if (FT_Load_Glyph(e->face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return false;
  const FT_GlyphSlot slot = e->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int top = e->baseline - slot->bitmap_top;
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    int y = top + static_cast<int>(r);
    if (y < 0 || y >= e->cellHeight) continue;
    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      // A byte at a time: pixel c of byte k (bit 7 - c) is column left + 8k + c, bit 15 - column of the row.
      uint32_t row = 0;
      for (unsigned k = 0; 8 * k < bitmap.width; ++k) {
        uint32_t v = line[k];
        if (bitmap.width - 8 * k < 8) v &= 0xFFu << (8 - (bitmap.width - 8 * k)) & 0xFFu;  // past the width
        const int shift = 8 - slot->bitmap_left - 8 * static_cast<int>(k);
        if (shift >= 16) continue;  // wholly left of the cell
        if (shift <= -8) break;     // wholly right of it, and so is the rest
        row |= shift >= 0 ? v << shift : v >> -shift;
      }
      rows[y] = static_cast<uint16_t>(rows[y] | (row & 0xFFFFu));
      continue;
    }
    for (unsigned c = 0; c < bitmap.width; ++c) {
      int x = slot->bitmap_left + static_cast<int>(c);
      if (x < 0 || x >= kGlyphCellWidth) continue;
      bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                     ? ((line[c >> 3] >> (7 - (c & 7))) & 1)
                     : (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && line[c] >= 128);
      if (ink) rows[y] = static_cast<uint16_t>(rows[y] | (0x8000u >> x));
    }
  }
  return true;
}

void CloseFont(Font font) {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FontEntry* e = Entry(font);
  if (!e) return;
  if (e->face) FT_Done_Face(e->face);
  UnmapFaceFile(&e->mapped);  // after the face: FreeType reads it until it is done
  *e = FontEntry{};
}

std::string FontFile(Font font) {
  FontState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FontEntry* e = Entry(font);
  return e ? std::string(e->file) : std::string();
}

}  // namespace plat
