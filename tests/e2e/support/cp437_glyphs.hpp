// What each code-page-437 byte must look like on a UTF-8 terminal, written out
// here on its own so that the program's table is checked, not copied.
#pragma once

#include <cstdint>

namespace e2e {

// The Unicode character a terminal must show for byte; 0x00 and 0xFF are
// blanks (U+0020).
char32_t Cp437Glyph(std::uint8_t byte);

}  // namespace e2e
