// A number as upper-case hex digits, at least digits of them ("1F", "0148"):
// how the tests name attributes, bytes and key codes in what they report.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

inline std::string Hex(long value, int digits = 2) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*lX", digits, static_cast<unsigned long>(value));
  return text;
}

}  // namespace testing_support
