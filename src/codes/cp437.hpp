// Code page 437 as the terminal shows it: each byte's Unicode character, and
// the look-alikes used where the locale is not UTF-8.
#pragma once

#include <cstdint>

namespace codes {

// The Unicode character of a code-page-437 byte; 0x00 and 0xFF are blanks,
// 0x01 to 0x1F and 0x7F are their graphic glyphs (0x18 is U+2191, 0x19 U+2193).
char32_t Cp437ToUnicode(std::uint8_t byte);

// How a byte is shown where the locale is not UTF-8. lineDrawing, when not 0,
// is the VT100 alternate-character-set letter of the terminal's line-drawing
// character to use ('l' top-left corner, 'k' top-right, 'm' bottom-left,
// 'j' bottom-right, 'q' horizontal, 'x' vertical, 't' 'u' 'v' 'w' the left,
// right, bottom and top tees, 'n' cross, '0' solid block, 'a' checker board,
// '-' '.' ',' '+' the up, down, left and right arrows); the letter is the
// index the terminal library's line-drawing map is looked up with. ascii is
// always a printable ASCII look-alike (0x20 to 0x7E), shown when lineDrawing
// is 0 or the terminal has no line-drawing set. Bytes 0x20 to 0x7E are themselves.
struct NarrowGlyph {
  char lineDrawing = 0;
  char ascii = ' ';
};

NarrowGlyph Cp437ToNarrow(std::uint8_t byte);

}  // namespace codes
