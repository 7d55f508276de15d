// Conversion between the game's code page 932 and UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// A double-byte character's first byte in code page 932: 0x81..0x9F or 0xE0..0xFC. The platform reads names
// by it (folding a registry name's case, decoding a font's face name); the game's text drawer has a wider rule
// of its own (base/sjis.h) and does not use this one.
inline bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Bytes that do not convert become U+FFFD (or '?' the other way); never fails.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace plat
