// PC attributes to terminal renditions in 16-colour, 8-colour and monochrome
// modes, the choice of mode, and the colour pair numbers.
#include "codes/colour_map.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <tuple>

namespace {

using codes::ColourMode;
using codes::MapAttr;
using codes::Rendition;

// Pins down how PC attribute bytes become terminal renditions in each of the three modes. The
// first MapAttr tests hand tables of rows to CheckAll, which maps each attribute and compares the
// whole Rendition, while Show turns a mismatch into readable text. Sweeps over all 256 attribute
// values then check what a few rows can't: that the colour modes lose nothing, and that folding to
// monochrome gives just a small set of values. Choosing a mode and numbering colour pairs are
// tested apart from the mapping. The tests share no state, so they can run in any order.
kit::Attr A(int attr) { return static_cast<kit::Attr>(attr); }

// Packs the six fields into a tuple so that GoogleTest can print them, in the same order as the
// braces in the tables. A failure can then be compared with its row by eye.
std::string Show(const Rendition& r) {
  return testing::PrintToString(std::make_tuple(r.fg, r.bg, r.bold, r.blink, r.reverse, r.hidden));
}

// The expected braces are filled by position, so the four flags are easy to swap without an error
// from the compiler. A colour of -1 stands for the terminal's default, as in the monochrome rows.
struct RenditionCase {
  std::string_view name;
  int attr;
  Rendition expected;  // fg, bg, bold, blink, reverse, hidden
};

// Compares whole renditions, so a flag set by mistake fails a row just as a wrong colour does.
// EXPECT rather than ASSERT lets the remaining rows run after a failure, and the trace names the
// row at fault.
void CheckAll(ColourMode mode, std::initializer_list<RenditionCase> cases) {
  for (const RenditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rendition got = MapAttr(A(c.attr), mode);
    EXPECT_EQ(got, c.expected) << "got " << Show(got) << ", want " << Show(c.expected);
  }
}

TEST(TerminalColour, ReordersThePcPaletteAndKeepsBrightness) {
  // The index is the PC colour and the value the terminal's. Bits 0 and 2 change places and bit 3
  // stays: 3 (011) becomes 6 (110), and 9 (1001) becomes 12 (1100).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(codes::TerminalColour(c), expected[c]);
  }
}

TEST(MapAttr, SixteenColoursShowBrightForegroundsAsColoursEightToFifteen) {
  // The low four bits are the foreground, bits 4 to 6 the background and bit 7 is blink. 0x4E
  // splits into foreground 14 and background 4, which reorder to 11 and 1. Bold stays false even
  // for bright colours.
  CheckAll(ColourMode::kColour16, {
      {"light grey on black", 0x07, {7, 0, false, false, false, false}},
      {"white on black", 0x0F, {15, 0, false, false, false, false}},
      {"shadow: dark grey on black", 0x08, {8, 0, false, false, false, false}},
      {"blinking shadow", 0x88, {8, 0, false, true, false, false}},
      {"white on blue", 0x1F, {15, 4, false, false, false, false}},
      {"black on light grey", 0x70, {0, 7, false, false, false, false}},
      {"yellow on red", 0x4E, {11, 1, false, false, false, false}},
      {"blinking white on green", 0xAF, {15, 2, false, true, false, false}},
      {"white on green", 0x2F, {15, 2, false, false, false, false}},
      {"white on cyan", 0x3F, {15, 6, false, false, false, false}},
      {"light cyan on black", 0x0B, {14, 0, false, false, false, false}},
      {"light red on black", 0x0C, {9, 0, false, false, false, false}},
      {"brown on magenta", 0x56, {3, 5, false, false, false, false}},
      {"black on black", 0x00, {0, 0, false, false, false, false}},
  });
}

TEST(MapAttr, EightColoursShowBrightForegroundsBold) {
  // The foreground keeps just its low three bits and the bright bit moves to bold. In 0x4E,
  // foreground 14 reorders to 11, which shows as 3 with bold.
  CheckAll(ColourMode::kColour8, {
      {"light grey on black", 0x07, {7, 0, false, false, false, false}},
      {"white on black", 0x0F, {7, 0, true, false, false, false}},
      {"shadow: dark grey on black", 0x08, {0, 0, true, false, false, false}},
      {"blinking shadow", 0x88, {0, 0, true, true, false, false}},
      {"white on blue", 0x1F, {7, 4, true, false, false, false}},
      {"black on light grey", 0x70, {0, 7, false, false, false, false}},
      {"yellow on red", 0x4E, {3, 1, true, false, false, false}},
      {"blinking white on green", 0xAF, {7, 2, true, true, false, false}},
      {"white on green", 0x2F, {7, 2, true, false, false, false}},
      {"light cyan on black", 0x0B, {6, 0, true, false, false, false}},
      {"brown on magenta", 0x56, {3, 5, false, false, false, false}},
  });
}

TEST(MapAttr, MonochromeUsesNormalBoldAndReverseInDefaultColours) {
  // In these rows a background other than black gives reverse, whatever its colour. Dark grey on
  // black is not bold, unlike the other bright foregrounds. Blink is enough to keep 0x80 from
  // being hidden as 0x00 is.
  CheckAll(ColourMode::kMonochrome, {
      {"light grey on black", 0x07, {-1, -1, false, false, false, false}},
      {"white on black", 0x0F, {-1, -1, true, false, false, false}},
      {"shadow reads as plain text", 0x08, {-1, -1, false, false, false, false}},
      {"blinking shadow", 0x88, {-1, -1, false, true, false, false}},
      {"white on blue", 0x1F, {-1, -1, true, false, true, false}},
      {"black on light grey", 0x70, {-1, -1, false, false, true, false}},
      {"yellow on red", 0x4E, {-1, -1, true, false, true, false}},
      {"blinking white on green", 0xAF, {-1, -1, true, true, true, false}},
      {"white on green", 0x2F, {-1, -1, true, false, true, false}},
      {"light blue on black", 0x09, {-1, -1, true, false, false, false}},
      {"blue on black", 0x01, {-1, -1, false, false, false, false}},
      {"light grey on red", 0x47, {-1, -1, false, false, true, false}},
      {"attribute 00 is a blank", 0x00, {-1, -1, false, false, false, true}},
      {"blinking black on black is shown", 0x80, {-1, -1, false, true, false, false}},
  });
}

TEST(MonochromeAttr, FoldsEveryAttributeOntoTheMonochromeOnes) {
  struct Case {
    std::string_view name;
    int attr;
    int mono;
  };
  // Dark grey folds to plain 0x07 on black but to bright 0x7F on light grey. Blink is carried over
  // on top of the folded value: 0xAF is 0x2F with blink, so 0x7F becomes 0xFF.
  const Case cases[] = {
      {"light grey on black", 0x07, 0x07}, {"white on black", 0x0F, 0x0F},
      {"dark grey on black", 0x08, 0x07},  {"blinking dark grey", 0x88, 0x87},
      {"light blue on black", 0x09, 0x0F}, {"yellow on black", 0x0E, 0x0F},
      {"blue on black", 0x01, 0x07},       {"white on blue", 0x1F, 0x7F},
      {"light grey on blue", 0x17, 0x70},  {"black on light grey", 0x70, 0x70},
      {"dark grey on light grey", 0x78, 0x7F}, {"yellow on red", 0x4E, 0x7F},
      {"blinking white on green", 0xAF, 0xFF}, {"white on green", 0x2F, 0x7F},
      {"attribute 00", 0x00, 0x00},        {"blink on black on black", 0x80, 0x87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codes::MonochromeAttr(A(c.attr)), A(c.mono));
  }
}

TEST(MonochromeAttr, GivesOnlyMonochromeAttributesKeepsBlinkAndIsStable) {
  // These are the values without the blink bit, which is masked off before the lookup and compared
  // separately.
  const std::set<int> allowed = {0x00, 0x07, 0x0F, 0x70, 0x7F};
  for (int attr = 0; attr < 256; ++attr) {
    SCOPED_TRACE(attr);
    kit::Attr mono = codes::MonochromeAttr(A(attr));
    EXPECT_EQ(allowed.count(mono & 0x7F), 1u);
    EXPECT_EQ(mono & 0x80, attr & 0x80);
    // Folding a folded value must change nothing, so a caller may apply it twice without harm.
    EXPECT_EQ(codes::MonochromeAttr(mono), mono);
  }
}

// Every attribute looks different in both colour modes: bright is never lost
// (16 colours by colour, 8 colours by bold), blink and background neither.
TEST(MapAttr, ColourModesKeepEveryAttributeDistinct) {
  for (ColourMode mode : {ColourMode::kColour16, ColourMode::kColour8}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Reverse and hidden can be left out of the tuple because both are asserted false for each
    // attribute in the loop.
    std::set<std::tuple<int, int, bool, bool>> seen;
    for (int attr = 0; attr < 256; ++attr) {
      Rendition r = MapAttr(A(attr), mode);
      EXPECT_FALSE(r.reverse || r.hidden);
      EXPECT_EQ(r.bold, mode == ColourMode::kColour8 && (attr & 0x08) != 0);
      seen.insert({r.fg, r.bg, r.bold, r.blink});
    }
    // 256 attributes giving 256 different tuples means that no two share a look.
    EXPECT_EQ(seen.size(), 256u);
  }
}

TEST(MapAttr, BrightAndBoldAreNotTheSameThing) {
  // 0x0F and 0x07 differ in the bright bit alone, so whatever differs between the renditions comes
  // from brightness.
  Rendition bright16 = MapAttr(0x0F, ColourMode::kColour16);
  Rendition grey16 = MapAttr(0x07, ColourMode::kColour16);
  Rendition bright8 = MapAttr(0x0F, ColourMode::kColour8);
  Rendition grey8 = MapAttr(0x07, ColourMode::kColour8);
  EXPECT_NE(bright16.fg, grey16.fg);
  EXPECT_FALSE(bright16.bold);
  EXPECT_EQ(bright8.fg, grey8.fg);
  EXPECT_TRUE(bright8.bold);
  EXPECT_FALSE(grey8.bold);
}

TEST(ChooseColourMode, FromTheTerminalsColoursAndNoColor) {
  struct Case {
    std::string_view name;
    int colours;
    const char* noColor;
    ColourMode mode;
  };
  // The mode steps up at 16, not before: 15 colours still give the 8-colour mode. A null noColor
  // means the variable is unset. An empty one counts as unset too, while any text does, even "0",
  // and it overrides the number of colours.
  const Case cases[] = {
      {"no colours", 0, nullptr, ColourMode::kMonochrome},
      {"colours unknown", -1, nullptr, ColourMode::kMonochrome},
      {"two colours", 2, nullptr, ColourMode::kMonochrome},
      {"eight colours", 8, nullptr, ColourMode::kColour8},
      {"fifteen colours", 15, nullptr, ColourMode::kColour8},
      {"sixteen colours", 16, nullptr, ColourMode::kColour16},
      {"256 colours", 256, nullptr, ColourMode::kColour16},
      {"NO_COLOR empty is ignored", 256, "", ColourMode::kColour16},
      {"NO_COLOR set", 256, "1", ColourMode::kMonochrome},
      {"NO_COLOR set on eight colours", 8, "yes", ColourMode::kMonochrome},
      {"NO_COLOR 0 is set too", 16, "0", ColourMode::kMonochrome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codes::ChooseColourMode(c.colours, c.noColor), c.mode);
  }
}

TEST(ColourPair, NumbersEveryColourCombinationFromOne) {
  std::set<int> seen;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      SCOPED_TRACE(testing::Message() << fg << " on " << bg);
      int pair = codes::ColourPair(fg, bg);
      // Pair 0 is kept for the default colours, so numbering starts at 1.
      EXPECT_GE(pair, 1);
      EXPECT_LE(pair, codes::kColourPairCount);
      // The combinations eight colours can make fit the first 64 pairs.
      if (fg < 8) {
        // Eight foregrounds on eight backgrounds make 64 combinations, so together with the
        // uniqueness check at the end they fill pairs 1 to 64 exactly.
        EXPECT_LE(pair, 64);
      }
      seen.insert(pair);
    }
  }
  // 16 foregrounds times 8 backgrounds; a smaller set would mean that two combinations share a
  // number.
  EXPECT_EQ(seen.size(), 128u);
}

// One default colour is enough to give pair 0, even when the other is a real colour such as 7.
TEST(ColourPair, DefaultColoursArePairZero) {
  EXPECT_EQ(codes::ColourPair(-1, -1), 0);
  EXPECT_EQ(codes::ColourPair(-1, 0), 0);
  EXPECT_EQ(codes::ColourPair(7, -1), 0);
}

}  // namespace
