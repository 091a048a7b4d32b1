// Colour numbers on direct-colour terminals, worked out from the set-colour
// strings of real terminal descriptions: the VGA value where the entry sends
// it as RGB, the palette colour where it would read that value as an index.
#include "term/direct_colour.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// The strings as the descriptions hold them (ESC written as \x1b).
const std::string kXtermDirectFg =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
// Below 8 the value goes into the short 4x form; from 8 up it is cut into three bytes by division
// and masking. For 0x555555 that gives 48:2::85:85:85, with an empty field between the 2 and the
// red value.
const std::string kXtermDirectBg =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
// Values 8 to 15 add the character 'R', which is 82, so 12 is sent as 94. The inner condition
// needs its own %; before the outer one, hence two at the end.
const std::string kDirect16Fg =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e%?%p1%{16}%<%t%p1%'R'%+%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;%;m";
const std::string kDirect16Bg =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e%?%p1%{16}%<%t%p1%{92}%+%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;%;m";
// Here the index range reaches up to 255: 12 gives a 9 followed by 12 - 8, that is 94, while 170
// gives 38;5;170. The first value sent as RGB is 256, as 38:2::0:1:0.
const std::string kDirect256Fg =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e%?%p1%{256}%<%t38;5;%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;%;m";
const std::string kDirect256Bg =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e%?%p1%{256}%<%t48;5;%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;%;m";
const std::string kVteDirectFg =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m";
const std::string kVteDirectBg =
    "\x1b[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m";
// With no RGB branch, any value from 16 up lands in the index form, so 0xAA0000 would go out as
// 38;5;11141120.
const std::string kXterm256Fg = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
const std::string kXterm256Bg = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";

// Terminal colours 0 to 15 in the VGA palette, terminal order.
constexpr std::array<int, 16> kVga = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

TEST(SendsAsRgb, TellsAnRgbValueFromAPaletteIndex) {
  struct Case {
    std::string_view name;
    // A reference member, so the temporary string in the no-capability row lives as long as the
    // array only because Case is an aggregate initialised with braces. Giving Case a constructor
    // would leave that reference dangling.
    const std::string& setColour;
    std::uint32_t value;
    bool rgb;
  };
  const Case cases[] = {
      {"xterm-direct white", kXtermDirectFg, 0xFFFFFF, true},
      {"xterm-direct dark grey", kXtermDirectBg, 0x555555, true},
      {"xterm-direct blue", kXtermDirectFg, 0x0000AA, true},
      {"xterm-direct black is palette colour 0", kXtermDirectFg, 0x000000, false},
      {"xterm-direct 7 is palette colour 7", kXtermDirectFg, 7, false},
      {"direct16: 12 is palette colour 12", kDirect16Fg, 12, false},
      {"direct16: 16 is RGB", kDirect16Fg, 16, true},
      {"direct256: blue 0x0000AA is palette colour 170", kDirect256Fg, 0x0000AA, false},
      {"direct256: 0x000100 is RGB", kDirect256Bg, 0x000100, true},
      {"vte-direct brown", kVteDirectFg, 0xAA5500, true},
      {"a 256-colour entry never", kXterm256Fg, 0xAA0000, false},
      {"no capability", std::string(), 0xFFFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(term::SendsAsRgb(c.setColour, c.value), c.rgb);
  }
}

TEST(DirectColourNumber, VgaValuesExceptWhereTheEntryWouldReadThemAsPaletteIndexes) {
  struct Case {
    std::string_view name;
    const std::string& setaf;
    const std::string& setab;
    std::array<int, 16> numbers;
  };
  std::array<int, 16> vga = kVga;
  // Blue, 0x0000AA or 170, is the only non-black VGA value below 256, so it alone changes when an
  // entry reads values up to 255 as indexes. Black is 0 either way, and the next larger value,
  // 0x00AA00, is 43520.
  std::array<int, 16> blueFromPalette = kVga;
  blueFromPalette[4] = 4;
  std::array<int, 16> palette{};
  for (int t = 0; t < 16; ++t) palette[static_cast<std::size_t>(t)] = t;
  const std::string none;
  // In the mixed row the foreground string would send 170 as RGB but the background string would
  // send 48;5;170, so one number has to suit both strings at once.
  const Case cases[] = {
      {"xterm-direct", kXtermDirectFg, kXtermDirectBg, vga},
      {"xterm-direct16", kDirect16Fg, kDirect16Bg, vga},
      {"xterm-direct256: blue is 170 there, so palette blue", kDirect256Fg, kDirect256Bg, blueFromPalette},
      {"either capability reading blue as an index is enough", kXtermDirectFg, kDirect256Bg, blueFromPalette},
      {"vte-direct", kVteDirectFg, kVteDirectBg, vga},
      {"a foreground capability alone", kVteDirectFg, none, vga},
      {"no RGB form at all: the palette", kXterm256Fg, kXterm256Bg, palette},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int t = 0; t < 16; ++t) {
      EXPECT_EQ(term::DirectColourNumber(t, c.setaf, c.setab), c.numbers[static_cast<std::size_t>(t)])
          << "terminal colour " << t;
    }
  }
}

}  // namespace
