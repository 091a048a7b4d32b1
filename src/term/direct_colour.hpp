// Colour numbers for terminals whose colour numbers are RGB values (2^24
// colours, a number being 0xRRGGBB): there each of the 16 terminal colours is
// given as its value in the standard VGA palette. Pure; the capability
// strings come from the caller.
#pragma once

#include <cstdint>
#include <string>

namespace term {

// From this many colours up, a terminal's colour numbers are RGB values.
inline constexpr int kDirectColours = 1 << 24;

// The VGA palette's RGB value of terminal colour t (0 to 15, terminal order:
// 1 red 0xAA0000, 3 brown 0xAA5500, 4 blue 0x0000AA ... 15 white 0xFFFFFF).
std::uint32_t VgaRgb(int terminalColour);

// True when setColour (a setaf or setab string) sends value as an RGB value,
// not as a palette index: flipping the lowest bit of value's red part then
// changes exactly one byte of what is sent. (A number below the entry's
// palette size is sent as that palette entry, whatever its bits.)
bool SendsAsRgb(const std::string& setColour, std::uint32_t value);

// The colour number for terminal colour t: its VGA value where every one of
// the two capabilities that the terminal has sends it as RGB; otherwise t,
// which those entries send as their palette's colour t (black everywhere,
// 0x0000AA blue where the numbers below 256 are the 256-colour palette).
int DirectColourNumber(int terminalColour, const std::string& setaf, const std::string& setab);

}  // namespace term
