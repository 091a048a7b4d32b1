// What the kit writes on standard error when it refuses a terminal, as the
// operator reads it: a blank line, the refusal with a bell, and a line
// break; the line that gives the reason follows it.
#pragma once

#include <string_view>

namespace e2e {

inline constexpr std::string_view kNoTerminalRefusal = "\nNo usable terminal -- exiting!\a\n";
inline constexpr std::string_view kTooSmallRefusal =
    "\nScreen must be at least 80 columns by 25 rows -- exiting!\a\n";

}  // namespace e2e
