// The kit probe's 256 code-page-437 characters as the terminal shows them: as
// their Unicode characters in a UTF-8 locale; in a locale that is not UTF-8,
// as ASCII and the terminal's line-drawing set, never a control character.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/cp437_glyphs.hpp"
#include "support/hex.hpp"
#include "support/kit_probe_screen.hpp"
#include "support/programs.hpp"
#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

using testing_support::Hex;

// Stops after the given number of entries so that a screen wrong throughout does not flood the
// failure message; the callers print the full count beside the list.
std::string Listed(const std::vector<std::string>& lines, std::size_t most = 16) {
  std::string out;
  for (std::size_t i = 0; i < lines.size() && i < most; ++i) out += lines[i] + "\n";
  return out;
}

// The code points of a cell's UTF-8 text.
std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the lead byte's payload bits. For E2 94 80 extra is 2 and the mask 0x3F >> 2
    // = 0x0F, so cp starts as 2, becomes 0x94 with the second byte and 0x2500 with the third.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    // The length check keeps a character cut off at the end from being read past the text; the
    // step after the loop still moves beyond it, so the outer loop ends.
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The DEC line-drawing set as the emulator shows it (ESC ( 0, bytes 60-7E).
constexpr std::u32string_view kLineDrawingSet =
    U"\u25C6\u2592\u2409\u240C\u240D\u240A\u00B0\u00B1\u2424\u240B\u2518\u2510\u250C\u2514\u253C"
    U"\u23BA\u23BB\u2500\u23BC\u23BD\u251C\u2524\u2534\u252C\u2502\u2A7D\u2A7E\u03C0\u2260\u00A3\u00B7";
// Its lines and corners.
constexpr std::u32string_view kLines = U"\u2500\u2502\u250C\u2510\u2514\u2518\u251C\u2524\u252C\u2534\u253C";

Launch ProbeIn(std::string locale) {
  Launch launch = ProbeLaunch();
  launch.locale = std::move(locale);
  return launch;
}

class ProbeGlyphs : public ProbeTest {};

TEST_F(ProbeGlyphs, EveryCodePage437ByteArrivesAsItsUnicodeCharacter) {
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartProbe(term, ProbeIn("C.UTF-8")));
  ASSERT_TRUE(Settle(term));
  ProbeScreen probe(term);
  std::vector<std::string> wrong;
  for (int byte = 0; byte < 256; ++byte) {
    std::string shown = probe.Cell(byte / 16, byte % 16).text;
    std::string want = Utf8(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    if (shown != want) wrong.push_back(Hex(byte) + ": '" + shown + "', want '" + want + "'");
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of 256 characters shown wrong:\n" << Listed(wrong);
}

class ProbeGlyphsWithoutUtf8 : public ProbeTestWithParam<const char*> {};

TEST_P(ProbeGlyphsWithoutUtf8, NoCellHoldsAControlCharacterAndBoxesAreLines) {
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartProbe(term, ProbeIn(GetParam())));
  ASSERT_TRUE(Settle(term));

  std::vector<std::string> wrong;
  for (int row = 0; row < term.Rows(); ++row) {
    for (int col = 0; col < term.Cols(); ++col) {
      std::string text = term.Cell(row, col).text;
      for (char32_t cp : CodePoints(text)) {
        bool ascii = cp >= 0x20 && cp <= 0x7E;
        if (!ascii && kLineDrawingSet.find(cp) == std::u32string_view::npos) {
          wrong.push_back("(" + std::to_string(row) + ", " + std::to_string(col) + "): '" + text + "'");
        }
      }
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " cells neither ASCII nor line drawing:\n" << Listed(wrong);

  ProbeScreen probe(term);
  for (int byte = 0x21; byte <= 0x7E; ++byte) {
    EXPECT_EQ(probe.Cell(byte / 16, byte % 16).text, std::string(1, static_cast<char>(byte))) << Hex(byte);
  }
  // The single lines are the terminal's own; the double ones become lines too.
  for (int byte = 0xB3; byte <= 0xDA; ++byte) {
    std::string shown = probe.Cell(byte / 16, byte % 16).text;
    std::u32string cps = CodePoints(shown);
    char32_t want = Cp437Glyph(static_cast<std::uint8_t>(byte));
    if (kLines.find(want) != std::u32string_view::npos) {
      EXPECT_EQ(shown, Utf8(want)) << Hex(byte);
    } else {
      EXPECT_TRUE(cps.size() == 1 && kLines.find(cps[0]) != std::u32string_view::npos)
          << Hex(byte) << " shown as '" << shown << "'";
    }
  }
  EXPECT_EQ(probe.Text(kWindowTop, kWindowLeft, kWindowLeft + 1), "\u250C\u2500");
  EXPECT_EQ(probe.Cell(kWindowTop, kWindowRight).text, "\u2510");
  EXPECT_EQ(probe.Cell(kWindowTop + 2, kWindowLeft).text, "\u2502");
  EXPECT_EQ(probe.Text(kWindowBottom, kWindowRight - 1, kWindowRight), "\u2500\u2518");
  EXPECT_EQ(probe.Cell(kWindowBottom, kWindowLeft).text, "\u2514");
  EXPECT_EQ(probe.Text(kWindowTop, 52, 58), " Probe ");
}

INSTANTIATE_TEST_SUITE_P(Locales, ProbeGlyphsWithoutUtf8, testing::Values("C", "POSIX", ""),
                         [](const testing::TestParamInfo<const char*>& param) {
                           // GoogleTest does not accept an empty parameter name, so the empty
                           // locale needs a word of its own.
                           std::string name = param.param;
                           return name.empty() ? std::string("Unset") : name;
                         });

}  // namespace
// In a Latin-1 locale the characters of code page 437 that Latin-1 has (é,
// ü, ñ, Ç, £, ¿, ½, °...) are shown as themselves, not as look-alikes; the
// lines are still the terminal's line drawing, and no byte of 0x80 to 0x9F
// (the 8-bit controls) is ever sent.
TEST_F(ProbeGlyphs, InALatin1LocaleTheLocalesOwnCharactersAreShown) {
  std::string why;
  const std::optional<Latin1Locale> latin1 = Latin1Locale::Make(why);
  if (!latin1) GTEST_SKIP() << why;
  PtyTerminal term(25, 80);
  term.SetEncoding(Encoding::kLatin1);
  Launch launch = ProbeIn("");
  latin1->Apply(launch);
  ASSERT_TRUE(StartProbe(term, launch));
  ASSERT_TRUE(Settle(term));
  ProbeScreen probe(term);
  for (int byte : {0x80, 0x81, 0x82, 0x87, 0x9C, 0xA0, 0xA4, 0xA5, 0xA8, 0xAB, 0xAE, 0xE1, 0xE6, 0xF1, 0xF8, 0xFA, 0xFD}) {
    const std::string want = Utf8(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    EXPECT_EQ(probe.Cell(byte / 16, byte % 16).text, want) << Hex(byte);
  }
  EXPECT_EQ(probe.Text(kWindowTop, kWindowLeft, kWindowLeft + 1), "\u250C\u2500");
  for (unsigned char b : term.Written()) {
    if (b >= 0x80 && b < 0xA0) {
      ADD_FAILURE() << "an 8-bit control " << Hex(b) << " was sent";
      break;
    }
  }
}

}  // namespace e2e
