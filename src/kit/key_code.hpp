// PC key codes: BIOS scan code in the high byte, character in the low byte
// (0 for keys without a character), as a US keyboard delivers them.
#pragma once

#include <cstdint>

namespace kit {

using KeyCode = std::uint16_t;

inline constexpr std::uint8_t KeyChar(KeyCode key) { return static_cast<std::uint8_t>(key & 0xFF); }

namespace keys {
inline constexpr KeyCode kEsc = 0x011B;
inline constexpr KeyCode kEnter = 0x1C0D;
inline constexpr KeyCode kBackspace = 0x0E08;
inline constexpr KeyCode kTab = 0x0F09;
inline constexpr KeyCode kAltA = 0x1E00;
inline constexpr KeyCode kAltF = 0x2100;
inline constexpr KeyCode kAltH = 0x2300;
inline constexpr KeyCode kAltS = 0x1F00;
inline constexpr KeyCode kAltX = 0x2D00;
inline constexpr KeyCode kCtrlL = 0x260C;
inline constexpr KeyCode kF1 = 0x3B00;
inline constexpr KeyCode kF2 = 0x3C00;
inline constexpr KeyCode kF3 = 0x3D00;
inline constexpr KeyCode kF10 = 0x4400;
inline constexpr KeyCode kF11 = 0x8500;
inline constexpr KeyCode kF12 = 0x8600;
inline constexpr KeyCode kHome = 0x4700;
inline constexpr KeyCode kUp = 0x4800;
inline constexpr KeyCode kPgUp = 0x4900;
inline constexpr KeyCode kEnd = 0x4F00;
inline constexpr KeyCode kDown = 0x5000;
inline constexpr KeyCode kPgDn = 0x5100;
// A sequence the terminal backend could not name: swallowed whole and
// delivered as this one code, which no key table holds.
inline constexpr KeyCode kUnknown = 0xFF00;
}  // namespace keys

}  // namespace kit
