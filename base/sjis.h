// Shift-JIS text, the game's one rule for it: which byte starts a double-byte character and how many bytes a
// character takes. Every reader of the game's text walks it by this rule (the text drawer, the windows, the
// file names, the notice lines); only the platform's conversion to and from Unicode keeps the code page's own.
#pragma once
#include <cstddef>
#include <cstdint>

// A byte that starts a double-byte character: 0x80..0x9F or 0xE0..0xFF. Bytes below 0x80 and the half-width
// katakana 0xA0..0xDF are characters of their own. The trail byte may be any byte but the terminator (0x5C,
// the backslash, among them).
inline bool IsSjisLeadByte(uint8_t b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

// The bytes of the character at p: 2 for a lead byte followed by its trail, else 1 (a lead byte right before
// the terminator is one byte on its own, so no walk steps over the end).
inline size_t SjisCharBytes(const char* p) { return IsSjisLeadByte(static_cast<uint8_t>(p[0])) && p[1] ? 2 : 1; }
