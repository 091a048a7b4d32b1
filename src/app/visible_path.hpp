// A path as the operator's messages write it: byte for byte into a file or a
// pipe, and on a terminal with every control byte in a visible form, so that
// a file name cannot move the cursor, switch screens or retitle the window.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// How a path goes into a message on standard output.
enum class PathForm {
  kAsTyped,       // standard output is no terminal: every byte as typed
  kVisibleUtf8,   // a terminal, the locale's character set UTF-8
  kVisible8Bit,   // a terminal, any other character set
};

// The form for standard output as it is now: a terminal or not, and the
// locale's character set (taken by setlocale before).
PathForm PathFormForStandardOutput();

// The path in the given form. A C0 control or DEL becomes caret notation
// (ESC is ^[, NUL ^@, DEL ^?); a C1 control becomes \x80 to \x9f when it is a
// single byte (any byte 0x80 to 0x9F in an 8-bit locale, one outside a valid
// character in UTF-8) and \u0080 to \u009f when it is the UTF-8 character
// (C2 80 to C2 9F). Every other byte, valid UTF-8 text included, stays.
std::string VisiblePath(std::string_view path, PathForm form);

}  // namespace korvane
