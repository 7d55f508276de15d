// Code page 932 to and from UTF-8 through iconv. The game's texts use characters (such as U+FF5E) that
// strict Shift_JIS lacks, so the converter is CP932.
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace plat {
namespace {

std::string Convert(const char* to, const char* from, std::string_view in, const char* replacement) {
  // Both code pages keep the ASCII bytes as they are: a text of those alone needs no converter.
  bool ascii = true;
  for (char ch : in) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) return std::string(in);
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char ch : in) out += (static_cast<unsigned char>(ch) < 0x80) ? ch : '?';
    return out;
  }
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[256];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An unconvertible or cut-off sequence: replace one byte and go on.
      out += replacement;
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD"); }
std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?"); }

}  // namespace plat
