// PC attributes to terminal renditions in the three colour modes: the colour
// order of the PC palette differs from the terminal's, and monochrome first
// folds every attribute onto the four a monochrome screen has.
#include "codes/colour_map.hpp"

#include <array>

namespace codes {
namespace {

constexpr std::array<int, 8> kTerminalOrder = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ColourMode ChooseColourMode(int colours, const char* noColor) {
  if (noColor != nullptr && noColor[0] != '\0') return ColourMode::kMonochrome;
  if (colours >= 16) return ColourMode::kColour16;
  if (colours >= 8) return ColourMode::kColour8;
  return ColourMode::kMonochrome;
}

int TerminalColour(int pcColour) {
  return kTerminalOrder[static_cast<std::size_t>(pcColour & 7)] + (pcColour & 8);
}

kit::Attr MonochromeAttr(kit::Attr attr) {
  if (attr == 0x00) return 0x00;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 7;
  kit::Attr mono;
  if (bg != 0) {
    mono = fg >= 8 ? 0x7F : 0x70;
  } else {
    // Dark grey on black is the shadow: it reads as plain text, not as white.
    mono = fg >= 9 ? 0x0F : 0x07;
  }
  return static_cast<kit::Attr>(mono | (attr & kit::kBlinkBit));
}

Rendition MapAttr(kit::Attr attr, ColourMode mode) {
  Rendition r;
  r.blink = (attr & kit::kBlinkBit) != 0;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 7;
  switch (mode) {
    case ColourMode::kColour16:
      r.fg = TerminalColour(fg);
      r.bg = TerminalColour(bg);
      break;
    case ColourMode::kColour8:
      r.fg = TerminalColour(fg & 7);
      r.bg = TerminalColour(bg);
      r.bold = fg >= 8;
      break;
    case ColourMode::kMonochrome: {
      kit::Attr mono = MonochromeAttr(attr);
      r.bold = (mono & 0x0F) == 0x0F;
      r.reverse = (mono & 0x70) == 0x70;
      r.hidden = (mono & 0x7F) == 0x00;
      break;
    }
  }
  return r;
}

int ColourPair(int fg, int bg) {
  if (fg < 0 || bg < 0) return 0;
  return 1 + (fg & 8) * 8 + (bg & 7) * 8 + (fg & 7);
}

}  // namespace codes
