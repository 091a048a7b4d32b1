// Code page 437 as the terminal shows it: each byte's Unicode character, and
// the look-alikes used where the locale is not UTF-8.
#pragma once

#include <cstdint>

namespace term {

// The Unicode character of a code-page-437 byte; 0x00 and 0xFF are blanks,
// 0x01 to 0x1F and 0x7F are their graphic glyphs (0x18 is U+2191, 0x19 U+2193).
char32_t Cp437ToUnicode(std::uint8_t byte);

}  // namespace term
