// PC key codes: BIOS scan code in the high byte, character in the low byte
// (0 for keys without a character), as a US keyboard delivers them. The one
// table of the named codes: those the viewer's tables hold, and the others
// the terminal backend delivers.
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

// Codes no key table of the viewer holds. kAltEsc comes only as ESC with the
// meta bit. Shift with a cursor or paging key, every other modifier
// combination and every function key with a modifier is kUnknown.
inline constexpr KeyCode kAltEsc = 0x0100;
inline constexpr KeyCode kShiftTab = 0x0F00;
inline constexpr KeyCode kLeft = 0x4B00;
inline constexpr KeyCode kRight = 0x4D00;
inline constexpr KeyCode kInsert = 0x5200;
inline constexpr KeyCode kDelete = 0x5300;
inline constexpr KeyCode kCtrlUp = 0x8D00;
inline constexpr KeyCode kCtrlDown = 0x9100;
inline constexpr KeyCode kCtrlLeft = 0x7300;
inline constexpr KeyCode kCtrlRight = 0x7400;
inline constexpr KeyCode kCtrlHome = 0x7700;
inline constexpr KeyCode kCtrlEnd = 0x7500;
inline constexpr KeyCode kCtrlPgUp = 0x8400;
inline constexpr KeyCode kCtrlPgDn = 0x7600;
inline constexpr KeyCode kCtrlInsert = 0x9200;
inline constexpr KeyCode kCtrlDelete = 0x9300;
inline constexpr KeyCode kAltUp = 0x9800;
inline constexpr KeyCode kAltDown = 0xA000;
inline constexpr KeyCode kAltLeft = 0x9B00;
inline constexpr KeyCode kAltRight = 0x9D00;
inline constexpr KeyCode kAltHome = 0x9700;
inline constexpr KeyCode kAltEnd = 0x9F00;
inline constexpr KeyCode kAltPgUp = 0x9900;
inline constexpr KeyCode kAltPgDn = 0xA100;
inline constexpr KeyCode kAltInsert = 0xA200;
inline constexpr KeyCode kAltDelete = 0xA300;
// A sequence the terminal backend could not name: swallowed whole and
// delivered as this one code, which no key table holds.
inline constexpr KeyCode kUnknown = 0xFF00;
}  // namespace keys

}  // namespace kit
