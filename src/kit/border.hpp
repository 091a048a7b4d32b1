// The six border styles: 13 code-page-437 characters each, in the order
// top-left, top, top-right, left, right, bottom-left, bottom, bottom-right,
// cross, left tee, right tee, top tee, bottom tee.
#pragma once

#include <array>
#include <cstdint>

namespace kit {

enum class BorderStyle : int {
  kSingle = 0,        // single line on all four sides
  kDouble = 1,        // double line on all four sides
  kSingleTopDoubleSide = 2,  // single horizontal lines, double vertical lines
  kDoubleTopSingleSide = 3,  // double horizontal lines, single vertical lines
  kHalfBlock = 4,     // solid half blocks
  kNone = 5,          // no border: the interior is the whole rectangle
};

enum BorderPart : int {
  kTopLeft = 0, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight,
  kCross, kLeftTee, kRightTee, kTopTee, kBottomTee,
};

using BorderChars = std::array<std::uint8_t, 13>;

// The characters of a style.
const BorderChars& BorderCharsOf(BorderStyle style);

}  // namespace kit
