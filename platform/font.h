// Fonts: a face at a pixel cell height, rendering one character of code page 932 into a one-bit cell.
//
// The game's "ＭＳ ゴシック" maps to IPAGothic (Debian's fonts-ipafont-gothic) through fontconfig; other names go
// to fontconfig as they are, asking for a face that covers Japanese. For IPAGothic the cell of 16 is an em of 16
// pixels with the baseline at row 14; glyphs are rendered monochrome by FreeType with the face's own hinting.
// Codes are decoded with iconv's "CP932" (so 0x8160 is U+FF5E and the NEC and IBM extensions are characters). When
// no Japanese face is found the game runs with blank double-byte glyphs and says so on standard error.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// A font handle; 0 is no font.
using Font = uint32_t;
inline constexpr Font kNoFont = 0;

// Cells are 16 pixels wide: one 16-bit word per row, bit 15 the leftmost pixel.
inline constexpr int kGlyphCellWidth = 16;
inline constexpr int kMaxGlyphCellHeight = 32;

// Opens a face by its name in code page 932 (as the game spells it) with cells cellHeight pixels high: the
// face's ascent plus descent fill the cell and the baseline sits at the ascent. The game's own face names
// map to installed faces through one table; any other name goes to the system's font matching. 0 when no
// face can be found or cellHeight is out of range.
Font OpenFont(const char* faceCp932, int cellHeight);
// Renders one character, a single byte or lead * 256 + trail, as text drawn at the cell's top-left corner:
// rows[0 .. cellHeight - 1], anything past 16 columns or the cell's height cut off. A code that is not a
// character of code page 932, or that the face has no glyph for (the user-defined area), gives a blank cell
// and false. Monochrome: no smoothing.
bool RenderGlyph(Font font, uint16_t code, uint16_t* rows);
void CloseFont(Font font);
// The file the face was loaded from ("" for a glyph source or no font).
std::string FontFile(Font font);

// A source of glyphs in place of the installed faces, for tests and tools that need exact, stable shapes.
// While one is installed every font opened afterwards renders through it (the face name is not matched).
// The source fills rows[0 .. cellHeight - 1] (already cleared) and tells whether the code has a glyph.
using GlyphSourceFn = bool (*)(void* context, uint16_t code, int cellHeight, uint16_t* rows);
// Null: the installed faces again (for fonts opened afterwards).
void InstallGlyphSource(GlyphSourceFn source, void* context);

}  // namespace plat
