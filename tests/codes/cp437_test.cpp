// The code-page-437 tables: each byte's Unicode character, and the
// line-drawing letters and ASCII look-alikes for locales that are not UTF-8.
#include "codes/cp437.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

#include "kit/border.hpp"

namespace {

using codes::Cp437ToNarrow;
using codes::Cp437ToUnicode;

// Checks two views of a code-page-437 byte: the Unicode character for UTF-8 output, and the narrow
// glyph, which pairs a line-drawing letter with an ASCII look-alike. Tables of chosen bytes fix
// exact values, and loops over all 256 bytes fix the rules that must hold everywhere, such as
// never giving a control code. One test takes its bytes from the kit's border styles, which ties
// the glyph table to the characters those borders really use. Bytes are kept as int in tables and
// loops and narrowed just before each call.
std::uint8_t Byte(int b) { return static_cast<std::uint8_t>(b); }

TEST(Cp437ToUnicode, SpotChecksEveryGlyphRange) {
  struct Case {
    std::string_view name;
    int byte;
    char32_t codePoint;
  };
  // Some glyphs have near twins in Unicode, so the rows fix which one is meant: 0xE1 is the sharp
  // s U+00DF and not the Greek beta, and 0xE6 the micro sign U+00B5 and not the Greek mu. The two
  // ends of the table, 0x00 and 0xFF, both show as a blank.
  const Case cases[] = {
      {"NUL is a blank", 0x00, 0x0020},
      {"white smiling face", 0x01, 0x263A},
      {"black smiling face", 0x02, 0x263B},
      {"heart", 0x03, 0x2665},
      {"bullet", 0x07, 0x2022},
      {"inverse bullet", 0x08, 0x25D8},
      {"white circle", 0x09, 0x25CB},
      {"inverse white circle", 0x0A, 0x25D9},
      {"eighth note", 0x0D, 0x266A},
      {"sun", 0x0F, 0x263C},
      {"right pointer", 0x10, 0x25BA},
      {"double exclamation", 0x13, 0x203C},
      {"pilcrow", 0x14, 0x00B6},
      {"section", 0x15, 0x00A7},
      {"up down arrow with base", 0x17, 0x21A8},
      {"up arrow", 0x18, 0x2191},
      {"down arrow", 0x19, 0x2193},
      {"right arrow", 0x1A, 0x2192},
      {"left arrow", 0x1B, 0x2190},
      {"right angle", 0x1C, 0x221F},
      {"down triangle", 0x1F, 0x25BC},
      {"blank", 0x20, 0x0020},
      {"backslash", 0x5C, 0x005C},
      {"tilde", 0x7E, 0x007E},
      {"house", 0x7F, 0x2302},
      {"C cedilla", 0x80, 0x00C7},
      {"e acute", 0x82, 0x00E9},
      {"A ring", 0x8F, 0x00C5},
      {"cent", 0x9B, 0x00A2},
      {"peseta", 0x9E, 0x20A7},
      {"florin", 0x9F, 0x0192},
      {"a acute", 0xA0, 0x00E1},
      {"reversed not", 0xA9, 0x2310},
      {"right guillemet", 0xAF, 0x00BB},
      {"light shade", 0xB0, 0x2591},
      {"dark shade", 0xB2, 0x2593},
      {"single vertical", 0xB3, 0x2502},
      {"single vertical double left", 0xB5, 0x2561},
      {"double down single left", 0xB8, 0x2555},
      {"double vertical", 0xBA, 0x2551},
      {"double up single left", 0xBE, 0x255B},
      {"single horizontal", 0xC4, 0x2500},
      {"single cross", 0xC5, 0x253C},
      {"double down and right", 0xC9, 0x2554},
      {"double horizontal", 0xCD, 0x2550},
      {"double cross", 0xCE, 0x256C},
      {"single up double horizontal", 0xCF, 0x2567},
      {"single up double right", 0xD4, 0x2558},
      {"single down double right", 0xD5, 0x2552},
      {"single down and right", 0xDA, 0x250C},
      {"full block", 0xDB, 0x2588},
      {"lower half", 0xDC, 0x2584},
      {"left half", 0xDD, 0x258C},
      {"right half", 0xDE, 0x2590},
      {"upper half", 0xDF, 0x2580},
      {"alpha", 0xE0, 0x03B1},
      {"sharp s", 0xE1, 0x00DF},
      {"micro", 0xE6, 0x00B5},
      {"intersection", 0xEF, 0x2229},
      {"identical to", 0xF0, 0x2261},
      {"bullet operator", 0xF9, 0x2219},
      {"middle dot", 0xFA, 0x00B7},
      {"superscript n", 0xFC, 0x207F},
      {"black square", 0xFE, 0x25A0},
      {"0xFF is a blank", 0xFF, 0x0020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp437ToUnicode(Byte(c.byte)), c.codePoint);
  }
}

TEST(Cp437ToUnicode, PrintableAsciiIsItself) {
  // The range stops at 0x7E because 0x7F is not itself here: it is the house, U+2302.
  for (int b = 0x20; b <= 0x7E; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Cp437ToUnicode(Byte(b)), static_cast<char32_t>(b));
  }
}

TEST(Cp437ToUnicode, EveryByteIsDistinctButTheTwoBlanks) {
  std::set<char32_t> seen;
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
  // end.
  for (int b = 0; b < 256; ++b) seen.insert(Cp437ToUnicode(Byte(b)));
  // 0x00 and 0xFF share the blank of 0x20.
  EXPECT_EQ(seen.size(), 254u);
  // The count alone would not show which bytes coincide, so the two blanks are checked by name.
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U' ');
}

TEST(Cp437ToUnicode, NoByteBecomesAControlCode) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char32_t cp = Cp437ToUnicode(Byte(b));
    // As a plain integer the value prints in hex when a check fails.
    auto value = static_cast<std::uint32_t>(cp);
    // Rules out the control ranges below 0x20 and from 0x7F to 0x9F. A terminal could act on such
    // a character instead of drawing it.
    EXPECT_FALSE(value < 0x20 || (value >= 0x7F && value <= 0x9F)) << std::hex << value;
    // Surrogates are not characters and have no valid UTF-8 form.
    EXPECT_FALSE(value >= 0xD800 && value <= 0xDFFF) << std::hex << value;
  }
}

TEST(Cp437ToNarrow, LookAlikeIsAlwaysPrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char ascii = Cp437ToNarrow(Byte(b)).ascii;
    // Both bounds are needed whether char is signed or not: a byte such as 0x80 is negative and
    // fails here where char is signed, and fails the upper bound where it is unsigned.
    EXPECT_GE(ascii, 0x20);
    EXPECT_LE(ascii, 0x7E);
  }
}

TEST(Cp437ToNarrow, PrintableAsciiIsItselfWithNoLineDrawing) {
  for (int b = 0x20; b <= 0x7E; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Cp437ToNarrow(Byte(b)).ascii, static_cast<char>(b));
    // A null letter means that the byte has no line-drawing form.
    EXPECT_EQ(Cp437ToNarrow(Byte(b)).lineDrawing, '\0');
  }
}

TEST(Cp437ToNarrow, LineDrawingLettersAreOnlyThoseTheTerminalSetHas) {
  // These are letters of the terminal's alternate character set, where for example q is a
  // horizontal line and x a vertical one. Any other letter would come out as a wrong glyph or as
  // plain text.
  constexpr std::string_view kKnown = "lkmjqxtuvwn0a-.,+`fgyz{}~";
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char letter = Cp437ToNarrow(Byte(b)).lineDrawing;
    if (letter != '\0') {
      EXPECT_NE(kKnown.find(letter), std::string_view::npos) << letter;
    }
  }
}

// Every line style of the kit's borders draws with the single-line set, each
// part with its own piece, and falls back to - = | + in ASCII.
TEST(Cp437ToNarrow, EveryLineBorderStyleUsesTheMatchingLineDrawingPiece) {
  // One letter for each part of BorderChars, in the same order: l, k, m and j are corners, n is
  // the cross, and t, u, w and v are the tees. The string and BorderChars share an index, so a
  // part added to the kit needs a letter here.
  constexpr std::string_view kPieces = "lqkxxmqjntuwv";
  const kit::BorderStyle styles[] = {kit::BorderStyle::kSingle, kit::BorderStyle::kDouble,
                                     kit::BorderStyle::kSingleTopDoubleSide,
                                     kit::BorderStyle::kDoubleTopSingleSide};
  for (kit::BorderStyle style : styles) {
    const kit::BorderChars& chars = kit::BorderCharsOf(style);
    for (std::size_t part = 0; part < chars.size(); ++part) {
      SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(style) << " part " << part);
      codes::NarrowGlyph g = Cp437ToNarrow(chars[part]);
      // The same letter is expected for all four styles, since the terminal's set has no double
      // lines.
      EXPECT_EQ(g.lineDrawing, kPieces[part]);
      char ascii = g.ascii;
      // Only horizontals have two look-alikes, so either is accepted here.
      if (kPieces[part] == 'q') {
        EXPECT_TRUE(ascii == '-' || ascii == '=') << ascii;
      } else if (kPieces[part] == 'x') {
        EXPECT_EQ(ascii, '|');
      } else {
        EXPECT_EQ(ascii, '+');
      }
    }
  }
}

TEST(Cp437ToNarrow, BlocksShadesAndArrows) {
  struct Case {
    std::string_view name;
    int byte;
    char lineDrawing;
    char ascii;
  };
  // Line drawing has fewer glyphs than the code page, so several bytes share one letter: the three
  // shades give a, and the full and half blocks give 0. An arrow and the triangle pointing the
  // same way agree in both columns, as 0x18 and 0x1E do with - and ^.
  const Case cases[] = {
      {"light shade", 0xB0, 'a', '#'},
      {"medium shade", 0xB1, 'a', '#'},
      {"dark shade", 0xB2, 'a', '#'},
      {"full block", 0xDB, '0', '#'},
      {"lower half block", 0xDC, '0', '#'},
      {"left half block", 0xDD, '0', '#'},
      {"right half block", 0xDE, '0', '#'},
      {"upper half block", 0xDF, '0', '#'},
      {"up arrow", 0x18, '-', '^'},
      {"down arrow", 0x19, '.', 'v'},
      {"right arrow", 0x1A, '+', '>'},
      {"left arrow", 0x1B, ',', '<'},
      {"up triangle", 0x1E, '-', '^'},
      {"down triangle", 0x1F, '.', 'v'},
      {"right pointer", 0x10, '+', '>'},
      {"left pointer", 0x11, ',', '<'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    codes::NarrowGlyph g = Cp437ToNarrow(Byte(c.byte));
    EXPECT_EQ(g.lineDrawing, c.lineDrawing);
    EXPECT_EQ(g.ascii, c.ascii);
  }
}

TEST(Cp437ToNarrow, LookAlikesOfLettersAndSymbols) {
  struct Case {
    std::string_view name;
    int byte;
    char ascii;
  };
  // Accents are dropped but case is kept: 0x82 gives e and 0x90 gives E. The sharp s becomes B, by
  // its shape rather than its sound.
  const Case cases[] = {
      {"NUL", 0x00, ' '},         {"smiling face", 0x01, 'o'}, {"house", 0x7F, '^'},
      {"C cedilla", 0x80, 'C'},   {"u umlaut", 0x81, 'u'},     {"e acute", 0x82, 'e'},
      {"E acute", 0x90, 'E'},     {"n tilde", 0xA4, 'n'},      {"inverted question", 0xA8, '?'},
      {"left guillemet", 0xAE, '<'}, {"sharp s", 0xE1, 'B'},   {"pound", 0x9C, 'L'},
      {"plus-minus", 0xF1, '+'},  {"degree", 0xF8, 'o'},       {"middle dot", 0xFA, '.'},
      {"superscript two", 0xFD, '2'}, {"0xFF", 0xFF, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp437ToNarrow(Byte(c.byte)).ascii, c.ascii);
  }
}

TEST(Cp437ToNarrow, LettersAndControlGlyphsHaveNoLineDrawing) {
  // Samples from both ends of the table and its letters; 0xFE, the black square, has no
  // line-drawing letter although the blocks do.
  const int bytes[] = {0x01, 0x07, 0x0D, 0x12, 0x1D, 0x7F, 0x80, 0x82, 0xA4, 0xE0, 0xE1, 0xFE, 0xFF};
  for (int b : bytes) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Cp437ToNarrow(Byte(b)).lineDrawing, '\0');
  }
}

}  // namespace
