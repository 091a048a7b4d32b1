// The harness's rewrite of the ITU direct-colour form: only that form, only
// inside control sequences, the same however the stream is split.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "pty/colour_form_fix.hpp"
#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

// Each table entry goes through a fresh ColourFormFix once for every place the input can be cut in
// two, and the joined output of the two Take calls must equal the expected text. A second test
// calls Take twice on one object to pin down when bytes come out, which the joined comparison
// cannot see.
TEST(ColourFormFix, RewritesOnlyTheItuFormInsideSequencesAtEverySplit) {
  struct Case {
    std::string_view name;
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"foreground and background", "\x1b[38:2::1:2:3;48:2::4:5:6mX", "\x1b[38:2:1:2:3;48:2:4:5:6mX"},
      {"after other parameters", "a\x1b[0;1;38:2::255:255:85mb", "a\x1b[0;1;38:2:255:255:85mb"},
      {"the colon form stays", "\x1b[38:2:1:2:3m", "\x1b[38:2:1:2:3m"},
      {"the semicolon form stays", "\x1b[48;2;0;0;170m", "\x1b[48;2;0;0;170m"},
      {"text that looks like the form stays", "38:2::1:2:3", "38:2::1:2:3"},
      {"other sequences stay", "\x1b[?25l\x1b[3 q\x1b" "7\x1b(B\x1b]0;38:2::\x07", "\x1b[?25l\x1b[3 q\x1b" "7\x1b(B\x1b]0;38:2::\x07"},
      {"an ESC ends an unfinished sequence", "\x1b[38:2\x1b[48:2::1:2:3m", "\x1b[38:2\x1b[48:2:1:2:3m"},
      {"escapes in a row", "\x1b\x1b[38:2::9:9:9m", "\x1b\x1b[38:2:9:9:9m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Splits at 0 and at size() hand Take an empty piece, so empty input is covered before and
    // after the whole stream.
    for (std::size_t split = 0; split <= c.in.size(); ++split) {
      ColourFormFix fix;
      std::string out = fix.Take(c.in.substr(0, split));
      out += fix.Take(c.in.substr(split));
      EXPECT_EQ(Escaped(out), Escaped(c.out)) << "split after " << split << " bytes";
    }
  }
}

TEST(ColourFormFix, HoldsAnUnfinishedSequenceUntilItsLastByte) {
  ColourFormFix fix;
  // Only the text before the ESC may come out yet: whether a second colon follows is not known
  // until the next piece.
  EXPECT_EQ(Escaped(fix.Take("ab\x1b[38:2:")), "ab");
  EXPECT_EQ(Escaped(fix.Take(":1:2:3m")), Escaped("\x1b[38:2:1:2:3m"));
}

}  // namespace
}  // namespace e2e
