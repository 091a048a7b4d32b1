// What each code-page-437 byte must look like on a UTF-8 terminal, written out
// here on its own so that the program's table is checked, not copied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace e2e {

// The Unicode character a terminal must show for byte; 0x00 and 0xFF are
// blanks (U+0020).
char32_t Cp437Glyph(std::uint8_t byte);
// The UTF-8 a terminal must show for bytes, a glyph a byte.
std::string Cp437Text(std::string_view bytes);

}  // namespace e2e
