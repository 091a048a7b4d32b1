// One cell of the PC text screen: a code-page-437 character byte and an
// attribute byte (foreground in bits 0-3, background in bits 4-6, blink in bit 7).
#pragma once

#include <cstdint>

namespace kit {

using Attr = std::uint8_t;

inline constexpr Attr kBlinkBit = 0x80;
inline constexpr Attr kShadowAttr = 0x08;

struct Cell {
  std::uint8_t ch = ' ';
  Attr attr = 0x07;

  friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace kit
