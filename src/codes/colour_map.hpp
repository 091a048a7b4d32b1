// From a PC attribute byte to what the terminal is asked to show: colours,
// bold, blink, reverse video. Pure functions; nothing here talks to a terminal.
#pragma once

#include "kit/cell.hpp"

namespace codes {

// How many colours the terminal can show, as far as the screen is concerned.
enum class ColourMode {
  kColour16,    // bright foregrounds as terminal colours 8 to 15
  kColour8,     // bright foregrounds as bold of terminal colours 0 to 7
  kMonochrome,  // no colours: normal, bold and reverse video
};

// What one cell looks like on the terminal. fg and bg are terminal colour
// numbers (fg 0 to 15, bg 0 to 7), or -1 for the terminal's default colours
// in monochrome. hidden: the cell is shown as a blank (attribute 00 in
// monochrome, black on black).
struct Rendition {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool hidden = false;

  friend bool operator==(const Rendition&, const Rendition&) = default;
};

// Monochrome with no colours or with NO_COLOR set and not empty (noColor is
// the variable's value, nullptr when unset); otherwise 16 colours from 16 up,
// 8 colours from 8 up.
ColourMode ChooseColourMode(int colours, const char* noColor);

// The terminal colour of PC colour c (0 to 15): [0, 4, 2, 6, 1, 5, 3, 7][c & 7],
// plus 8 for the bright colours 8 to 15.
int TerminalColour(int pcColour);

// The attribute a monochrome screen shows for attr: 07 or 0F on black,
// 70 or 7F on light grey (0F and 7F for bright foregrounds, though 08 on black
// is 07); 00 stays 00; the blink bit kept.
kit::Attr MonochromeAttr(kit::Attr attr);

Rendition MapAttr(kit::Attr attr, ColourMode mode);

// Colour pair numbers 1 to 128 for (fg 0 to 15, bg 0 to 7), so that pairs can
// be made on first use; pair 0 stays the terminal's default. The 64 pairs of
// fg 0 to 7 come first (1 to 64), so 8-colour mode needs no others.
// Any fg or bg of -1 is pair 0.
inline constexpr int kColourPairCount = 128;
int ColourPair(int fg, int bg);

}  // namespace codes
