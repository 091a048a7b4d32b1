// UTF-8 for the whole program, in one place: how long a character is by its
// lead byte, a code point's bytes, and whether the C library's character set
// (as setlocale left it) is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// How many bytes the character that lead begins takes: 1 for ASCII, 2 to 4
// for a lead byte of UTF-8 (C2 to F4); 0 for a byte that begins nothing (a
// continuation byte, C0, C1, F5 to FF).
constexpr std::size_t Utf8SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point's UTF-8 bytes appended to out.
inline void AppendUtf8(std::string& out, char32_t codePoint) {
  auto cp = static_cast<std::uint32_t>(codePoint);
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline std::string Utf8(char32_t codePoint) {
  std::string out;
  AppendUtf8(out, codePoint);
  return out;
}

// The locale's character set is UTF-8 (nl_langinfo's CODESET).
bool LocaleIsUtf8();

}  // namespace kit
