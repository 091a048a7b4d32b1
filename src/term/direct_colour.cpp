// The VGA palette for direct-colour terminals, and the check of how an entry
// sends a colour number: the bytes of its capability decide, as no terminfo
// field says below which number the entry's palette is meant.
#include "term/direct_colour.hpp"

#include <array>
#include <cstddef>

#include "term/terminfo.hpp"

namespace term {

namespace {

constexpr std::array<std::uint32_t, 16> kVga = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

constexpr std::uint32_t kLowestRedBit = 0x010000;

}  // namespace

std::uint32_t VgaRgb(int terminalColour) { return kVga[static_cast<std::size_t>(terminalColour & 15)]; }

bool SendsAsRgb(const std::string& setColour, std::uint32_t value) {
  if (setColour.empty()) return false;
  // A decimal, hexadecimal or octal component whose lowest bit flips changes
  // in its last digit alone; a palette index turned into a number past the
  // palette is sent in another form altogether.
  const std::string sent = ExpandCapability(setColour, static_cast<int>(value));
  const std::string flipped = ExpandCapability(setColour, static_cast<int>(value ^ kLowestRedBit));
  if (sent.size() != flipped.size()) return false;
  int differing = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) differing += sent[i] != flipped[i] ? 1 : 0;
  return differing == 1;
}

int DirectColourNumber(int terminalColour, const std::string& setaf, const std::string& setab) {
  const std::uint32_t rgb = VgaRgb(terminalColour);
  bool rgbEverywhere = !setaf.empty() || !setab.empty();
  for (const std::string* capability : {&setaf, &setab}) {
    if (!capability->empty() && !SendsAsRgb(*capability, rgb)) rgbEverywhere = false;
  }
  return rgbEverywhere ? static_cast<int>(rgb) : terminalColour;
}

}  // namespace term
