// Conversion between the game's code page 932 and UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// Bytes that do not convert become U+FFFD (or '?' the other way); never fails.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace plat
