// The kit probe's 256 attributes on terminals of 16 or more colours (direct
// colour included), of 8 colours and without colour: each cell's colours as
// red, green and blue, bold, blink and reverse as the terminal layer's colour
// mapping gives them. A PC colour shows as its VGA colour: through the
// terminal's palette (which the harness makes the VGA palette) or as RGB.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/hex.hpp"
#include "support/kit_probe_screen.hpp"
#include "support/programs.hpp"
#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

using testing_support::Hex;

// PC colour c (0-7) as the terminal's colour number.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

enum class Palette { k16, k8, kMono };

struct ColourCase {
  const char* name;
  std::string term;
  std::vector<std::pair<std::string, std::string>> env;
  Palette palette;
  // False where the entry has no way to blink (no blink capability).
  bool blinks = true;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

struct MonoLook {
  int attr;
  bool bold;
  bool reverse;
};

// The monochrome looks that are fixed: normal, bold, reverse, each also blinking.
constexpr MonoLook kMonoLooks[] = {
    {0x07, false, false}, {0x0F, true, false}, {0x70, false, true},
    {0x87, false, false}, {0x8F, true, false}, {0xF0, false, true},
};

// What the terminal must show for attr. In monochrome only the looks above
// are fixed, and attribute 00 (black on black) shows nothing; for other
// attributes bold and reverse are taken as shown.
TermCell Expected(const ColourCase& terminal, int attr, const TermCell& shown, std::string text) {
  const Palette palette = terminal.palette;
  TermCell cell;
  cell.text = std::move(text);
  cell.blink = terminal.blinks && (attr & 0x80) != 0;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  switch (palette) {
    case Palette::k16:
      cell.fg = Colour::Indexed(fg < 8 ? kTerminalColour[fg] : 8 + kTerminalColour[fg - 8]);
      cell.bg = Colour::Indexed(kTerminalColour[bg]);
      break;
    case Palette::k8:
      cell.fg = Colour::Indexed(kTerminalColour[fg & 7]);
      cell.bold = fg >= 8;
      cell.bg = Colour::Indexed(kTerminalColour[bg]);
      break;
    case Palette::kMono:
      cell.bold = shown.bold;
      cell.reverse = shown.reverse;
      for (const MonoLook& look : kMonoLooks) {
        if (look.attr == attr) {
          cell.bold = look.bold;
          cell.reverse = look.reverse;
        }
      }
      if (attr == 0x00) cell.text = " ";
      break;
  }
  return cell;
}

std::string Shade(const Colour& colour, const char* fallback) {
  std::optional<std::uint32_t> rgb = RgbOf(colour);
  if (!rgb) return fallback;
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(*rgb));
  return text;
}

// A cell as the operator sees it: its colours as red, green and blue, so a
// palette colour and the same colour sent as RGB look alike; reverse video
// with the colours swapped looks the same as the colours the other way
// round, and a character in its own background colour (not bold, so not
// brightened) looks like a blank.
std::string Look(const TermCell& cell) {
  std::string fg = Shade(cell.fg, "default foreground");
  std::string bg = Shade(cell.bg, "default background");
  if (cell.reverse) std::swap(fg, bg);
  std::string marks = std::string(cell.blink ? " blink" : "") + (cell.underline ? " underline" : "");
  if (cell.text == " " || (fg == bg && !cell.bold)) return "blank on " + bg + marks;
  return "'" + cell.text + "' " + fg + " on " + bg + (cell.bold ? " bold" : "") + marks;
}

// An 8-colour terminal has 64 colour pairs and the first is the terminal's
// default, so one of the 64 colour combinations may be impossible to make:
// that one (and only that one) may show in other colours, its bold and blink
// still right.
bool SameButColours(const TermCell& shown, const TermCell& want) {
  return shown.text == want.text && shown.bold == want.bold && shown.blink == want.blink &&
         shown.underline == want.underline;
}

class ProbeColours : public ProbeTestWithParam<ColourCase> {
 protected:
  void SetUp() override {
    ProbeTestWithParam<ColourCase>::SetUp();
    if (IsSkipped()) return;
    Launch launch = ProbeLaunch();
    launch.term = GetParam().term;
    launch.env = GetParam().env;
    ASSERT_TRUE(StartProbe(term_, launch));
    ASSERT_TRUE(Settle(term_));
  }

  PtyTerminal term_{25, 80};
};

TEST_P(ProbeColours, EveryAttributeArrivesAsTheMappingSays) {
  ProbeScreen probe(term_);
  std::vector<std::string> wrong;
  int unmade = -1;  // the one colour combination allowed to be impossible
  for (int attr = 0; attr < 256; ++attr) {
    TermCell shown = probe.Cell(attr / 16, 20 + attr % 16);
    TermCell want = Expected(GetParam(), attr, shown, "X");
    if (Look(shown) == Look(want)) continue;
    int combination = attr & 0x77;
    if (GetParam().palette == Palette::k8 && SameButColours(shown, want) && (unmade < 0 || unmade == combination)) {
      unmade = combination;
      continue;
    }
    wrong.push_back(Hex(attr) + ": " + Look(shown) + ", want " + Look(want));
  }
  std::string listed;
  for (std::size_t i = 0; i < wrong.size() && i < 16; ++i) listed += wrong[i] + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of 256 attributes shown wrong:\n" << listed;
}

TEST_P(ProbeColours, TextWindowAndShadowTakeTheirAttributes) {
  struct Place {
    const char* name;
    int row;
    int col;
    std::string text;
    int attr;
  };
  const Place places[] = {
      {"key label", kKeyRow, 0, "K", 0x0F},
      {"count label", kCountRow, 0, "K", 0x0F},
      {"glyph table", 4, 1, "A", 0x07},
      {"window corner", kWindowTop, kWindowLeft, "\u250C", 0x4E},
      {"window side", kWindowTop + 2, kWindowRight, "\u2502", 0x4E},
      {"window title", kWindowTop, 53, "P", 0x4F},
      {"window text", kWindowTop + 2, 50, "E", 0x4F},
      {"window interior", kWindowTop + 3, 45, " ", 0x4F},
      {"shadow right of the window", kWindowTop + 1, kWindowRight + 2, " ", 0x08},
      {"shadow below the window", kWindowBottom + 1, kWindowLeft + 2, " ", 0x08},
      {"outside the shadow", kWindowBottom + 1, kWindowLeft + 1, " ", 0x07},
  };
  ProbeScreen probe(term_);
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    TermCell shown = probe.Cell(place.row, place.col);
    TermCell want = Expected(GetParam(), place.attr, shown, place.text);
    EXPECT_EQ(Look(shown), Look(want)) << "attribute " << Hex(place.attr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ProbeColours,
    testing::Values(ColourCase{"Xterm256Colours", "xterm-256color", {}, Palette::k16},
                    ColourCase{"EmptyNoColorKeepsColour", "xterm-256color", {{"NO_COLOR", ""}}, Palette::k16},
                    ColourCase{"Screen256Colours", "screen-256color", {}, Palette::k16},
                    ColourCase{"Tmux256Colours", "tmux-256color", {}, Palette::k16},
                    ColourCase{"XtermDirectColour", "xterm-direct", {}, Palette::k16},
                    ColourCase{"XtermDirectColourPalette16Below", "xterm-direct16", {}, Palette::k16},
                    ColourCase{"XtermDirectColourPalette256Below", "xterm-direct256", {}, Palette::k16},
                    ColourCase{"TmuxDirectColour", "tmux-direct", {}, Palette::k16},
                    ColourCase{"KittyDirectColourNoBlink", "kitty-direct", {}, Palette::k16, false},
                    ColourCase{"VteDirectColour", "vte-direct", {}, Palette::k16},
                    ColourCase{"KonsoleDirectColour", "konsole-direct", {}, Palette::k16},
                    ColourCase{"AlacrittyDirectColour", "alacritty-direct", {}, Palette::k16},
                    ColourCase{"Xterm8ColoursBrightIsBold", "xterm", {}, Palette::k8},
                    ColourCase{"LinuxConsole8Colours", "linux", {}, Palette::k8},
                    ColourCase{"NoColorIsMonochrome", "xterm-256color", {{"NO_COLOR", "1"}}, Palette::kMono},
                    ColourCase{"NoColorOn8Colours", "xterm", {{"NO_COLOR", "yes"}}, Palette::kMono},
                    ColourCase{"NoColorOnDirectColour", "xterm-direct", {{"NO_COLOR", "1"}}, Palette::kMono},
                    ColourCase{"Vt100HasNoColours", "vt100", {}, Palette::kMono},
                    ColourCase{"XtermMonoHasNoColoursNorBlink", "xterm-mono", {}, Palette::kMono, false}),
    [](const testing::TestParamInfo<ColourCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace e2e
