// The viewer's main screen in a real terminal: the frame, title, credit, hint
// and shadow in their colours, each line in its colour, every byte of a log
// shown as its character without reaching the terminal as a control code,
// the movement keys in every form terminals send, and keys that do nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/cp437_glyphs.hpp"
#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::NumberedRecords;
using testing_support::Record;
using testing_support::TempLog;

using ViewerMainScreen = ViewerTest;
using ViewerNavigation = ViewerTest;

struct Spot {
  std::string name;
  int row;
  int col;
  std::string text;
  int attr;
};

void ExpectSpots(const PtyTerminal& term, const std::vector<Spot>& spots) {
  for (const Spot& spot : spots) {
    TermCell shown = term.Cell(spot.row, spot.col);
    EXPECT_TRUE(LooksLike(shown, spot.text, spot.attr))
        << spot.name << " (" << spot.row << ", " << spot.col << "): " << Describe(shown) << ", want "
        << Want(spot.text, spot.attr);
  }
}

TEST_F(ViewerMainScreen, FrameTitleCreditHintAndShadowInTheirColours) {
  TempLog log(NumberedRecords(0, 40));
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(NumberedLines(0, 40), 39)));
  const std::string title(windows::kTitle.text);
  const std::string hint(windows::kHint.text);
  EXPECT_EQ(term.Text(0, 12, 65), title);
  EXPECT_EQ(term.Text(22, 30, 49), hint);

  std::vector<Spot> spots = {
      {"main window, top-left corner", 0, 0, "\u2554", 0x1F},
      {"main window, top-right corner", 0, 79, "\u2557", 0x1F},
      {"main window, bottom-left corner", 24, 0, "\u255A", 0x1F},
      {"main window, bottom-right corner", 24, 79, "\u255D", 0x1F},
      {"main window, top line before the title", 0, 11, "\u2550", 0x1F},
      {"main window, top line after the title", 0, 66, "\u2550", 0x1F},
      {"main window, bottom line before the credit", 24, 19, "\u2550", 0x1F},
      {"main window, left side", 12, 0, "\u2551", 0x1F},
      {"main window, right side", 12, 79, "\u2551", 0x1F},
      {"main window, interior", 1, 1, " ", 0x1F},
      {"main window, interior left of the log window", 12, 6, " ", 0x1F},
      {"log window, top-left corner", 2, 7, "\u2552", 0x70},
      {"log window, top-right corner", 2, 72, "\u2555", 0x70},
      {"log window, bottom-left corner", 22, 7, "\u2558", 0x70},
      {"log window, bottom-right corner", 22, 72, "\u255B", 0x70},
      {"log window, top line", 2, 40, "\u2550", 0x70},
      {"log window, left side", 3, 7, "\u2502", 0x70},
      {"log window, right side", 21, 72, "\u2502", 0x70},
      {"log window, bottom line before the hint", 22, 29, "\u2550", 0x70},
      {"log window, bottom line after the hint", 22, 50, "\u2550", 0x70},
      {"viewport, first column", 3, 8, " ", 0x07},
      {"viewport, last column", 21, 71, " ", 0x07},
      {"shadow, right strip, top", 3, 73, " ", 0x08},
      {"shadow, right strip, second column", 3, 74, " ", 0x08},
      {"shadow, right strip, bottom", 22, 74, " ", 0x08},
      {"shadow, bottom strip, first cell", 23, 9, " ", 0x08},
      {"shadow, bottom strip, last cell", 23, 74, " ", 0x08},
      {"not shadow: right of the top border", 2, 73, " ", 0x1F},
      {"not shadow: left of the bottom strip", 23, 8, " ", 0x1F},
      {"not shadow: right of the right strip", 12, 75, " ", 0x1F},
      {"not shadow: below the bottom strip", 24, 10, "\u2550", 0x1F},
  };
  for (int i = 0; i < static_cast<int>(title.size()); ++i) {
    spots.push_back({"title", 0, 12 + i, title.substr(static_cast<std::size_t>(i), 1), 0x1E});
  }
  for (int i = 0; i < static_cast<int>(hint.size()); ++i) {
    spots.push_back({"hint", 22, 30 + i, hint.substr(static_cast<std::size_t>(i), 1), 0x4E});
  }
  ExpectSpots(term, spots);

  // The credit: text of its own from column 20, white on blue, ending before
  // the bottom-right corner with the border line after it.
  int end = 20;
  while (end < 79 && term.Cell(24, end).text != "\u2550") ++end;
  EXPECT_GT(end, 21) << term.Picture();
  EXPECT_LT(end, 79) << "the credit runs into the corner\n" << term.Picture();
  EXPECT_NE(term.Text(24, 20, end - 1).find_first_not_of(' '), std::string::npos);
  for (int col = 20; col < end; ++col) {
    TermCell shown = term.Cell(24, col);
    EXPECT_TRUE(LooksLike(shown, shown.text, 0x1F)) << "credit (24, " << col << "): " << Describe(shown);
  }
  for (int col = end; col < 79; ++col) EXPECT_EQ(term.Cell(24, col).text, "\u2550") << "(24, " << col << ")";
  EXPECT_FALSE(term.Cursor().visible);
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerMainScreen, EachLineShowsInItsColourOnBlack) {
  struct Line {
    std::string text;
    int colour;
  };
  // Oldest first, as in the file.
  const std::vector<Line> lines = {
      {"09-06-93 (12:32) (3) ZORVA KELTIMUN (14400E) (G) QUANDEL FORKS", 11},
      {"      => CONNECT 14400/ARQ/V32/LAPM/V42BIS", 7},
      {"      Support (1) Conference Joined", 2},
      {"      Bulletin Read: 3", 3},
      {"      (D) SHOWFR11.ZIP  Completed using Z (B)  T/E=1  CPS=1877", 14},
      {"      Batch Dnld: 1  Bytes: 76526  Avg. CPS: 1877", 14},
      {"      Opened Door (MAIL) at 12:46", 10},
      {"      Minutes Used: 15", 7},
      {"09-06-93 (12:47) (3) ZORVA KELTIMUN Off Normally", 11},
      {std::string(62, '*'), 6},
      {"      Carrier Lost ...", 12},
      {"      Scheduled Event ran at 04:00", 15},
      {"      Time Limit Exceeded.", 5},
      {"      Keyboard Time Expired!", 9},
      {"      Sorry, @FIRST@, you are not registered in Conference 7", 12},
      {"*** NEW USER ***", 13},
      {"      Message Left: #1234", 9},
      {"      Comment Left: to SYSOP", 14},
      {"      RNET.EXE network mail run", 2},
      {"      Batch Upld: 2  Bytes: 91234  Avg. CPS: 1650", 15},
      {"      (U) NEWGAME.ZIP  completed using Z", 7},
      {"      Sorry, @FIRST@, DOOR selected is not available.", 12},
      {"      Sorry, you may not page the Sysop for CHAT now", 10},
  };
  std::string bytes;
  std::vector<std::string> texts;
  for (const Line& line : lines) {
    bytes += Record(line.text);
    texts.push_back(testing_support::LineText(line.text));
  }
  TempLog log(bytes);
  const int newest = static_cast<int>(lines.size()) - 1;
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(texts, newest)));

  auto expectColours = [&](int top) {
    for (int r = 0; r < kViewRows; ++r) {
      const Line& line = lines[static_cast<std::size_t>(top - r)];
      SCOPED_TRACE("row " + std::to_string(r) + ": " + line.text);
      // The blank before the text and the 62 text cells; the 64th column is
      // a blank whose colour does not show.
      for (int c = 0; c < 63; ++c) {
        TermCell shown = term.Cell(kViewTop + r, kViewLeft + c);
        ASSERT_TRUE(LooksLike(shown, shown.text, line.colour))
            << "column " << c << ": " << Describe(shown) << ", want colour " << line.colour;
      }
    }
  };
  expectColours(newest);
  term.SendKeys("\x1b[F");
  ASSERT_TRUE(WaitForView(term, ViewOf(texts, 18), "the oldest 19 lines"));
  expectColours(18);
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerNavigation, MovementKeysMoveTheViewInEveryForm) {
  // 60 lines: pages of 18 meet both ends with a remainder of 5.
  TempLog log(NumberedRecords(0, 60));
  const std::vector<std::string> lines = NumberedLines(0, 60);
  struct Step {
    std::string name;
    std::string keys;
    int top;  // the line on row 0 afterwards
  };
  // Every step changes the view, so that each wait sees the keys acted on.
  const Step steps[] = {
      {"Up and PgUp at the newest view do nothing, then Down", "\x1b[A\x1b[5~\x1b[B", 58},
      {"Down (SS3)", "\x1bOB", 57},
      {"Up (SS3)", "\x1bOA", 58},
      {"Up (CSI)", "\x1b[A", 59},
      {"PgDn: a page of 18, 41 older lines below", "\x1b[6~", 41},
      {"PgDn: a page of 18, 23 older lines below", "\x1b[6~", 23},
      {"PgDn: the last 5 at once", "\x1b[6~", 18},
      {"Down and PgDn at the oldest view do nothing, then Up", "\x1b[B\x1b[6~\x1b[A", 19},
      {"End (CSI)", "\x1b[F", 18},
      {"PgUp: a page of 18", "\x1b[5~", 36},
      {"PgUp: another page of 18", "\x1b[5~", 54},
      {"PgUp: the last 5", "\x1b[5~", 59},
      {"End (SS3)", "\x1bOF", 18},
      {"Home (SS3)", "\x1bOH", 59},
      {"End (~ form)", "\x1b[4~", 18},
      {"Home (CSI)", "\x1b[H", 59},
      {"Down twice", "\x1b[B\x1b[B", 57},
      {"Home (~ form)", "\x1b[1~", 59},
      {"two pages down in one go", "\x1b[6~\x1b[6~", 23},
  };
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 59)));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    term.SendKeys(step.keys);
    ASSERT_TRUE(WaitForView(term, ViewOf(lines, step.top), step.name));
  }
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerNavigation, PagesAreSeenToRollARowAtATime) {
  // The emulator takes the output a byte at a time; row 0 must show each
  // line that passes it, in turn, not jump to the end of the page.
  TempLog log(NumberedRecords(0, 60));
  const std::vector<std::string> lines = NumberedLines(0, 60);
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 59)));
  struct Page {
    std::string name;
    std::string keys;
    int from;
    int to;
  };
  const Page pages[] = {{"PgDn", "\x1b[6~", 59, 41}, {"PgUp", "\x1b[5~", 41, 59}};
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    const int step = page.to < page.from ? -1 : 1;
    std::vector<int> expected;
    std::vector<std::string> rows;
    for (int line = page.from + step; line != page.to + step; line += step) {
      expected.push_back(line);
      rows.push_back(RowOf(lines[static_cast<std::size_t>(line)]));
    }
    std::vector<int> seen;  // the lines row 0 showed whole, in order, each once
    term.Watch(1, [&] {
      std::string row = ViewRow(term, 0);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (row != rows[i]) continue;
        if (seen.empty() || seen.back() != expected[i]) seen.push_back(expected[i]);
        return;
      }
    });
    term.SendKeys(page.keys);
    ASSERT_TRUE(WaitForView(term, ViewOf(lines, page.to), "the page's last view"));
    term.Watch(1, {});
    EXPECT_EQ(seen, expected);
  }
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerNavigation, KeysOutsideTheTableDoNothing) {
  struct Key {
    std::string name;
    std::string bytes;
  };
  const Key keys[] = {
      {"letter a", "a"},
      {"letter Q", "Q"},
      {"letter x (not Alt-X)", "x"},
      {"letter f (not Alt-F)", "f"},
      {"letter h (not Alt-H)", "h"},
      {"keypad 2 with Num Lock", "2"},
      {"keypad 8 with Num Lock", "8"},
      {"space", " "},
      {"Enter", "\r"},
      {"line feed", "\n"},
      {"Tab", "\t"},
      {"Backspace", "\x7f"},
      {"Left", "\x1b[D"},
      {"Right", "\x1bOC"},
      {"Insert", "\x1b[2~"},
      {"Delete", "\x1b[3~"},
      {"F2", "\x1bOQ"},
      {"F4", "\x1bOS"},
      {"F5", "\x1b[15~"},
      {"F6", "\x1b[17~"},
      {"F7", "\x1b[18~"},
      {"F8", "\x1b[19~"},
      {"F9", "\x1b[20~"},
      {"F10", "\x1b[21~"},
      {"F11", "\x1b[23~"},
      {"F12", "\x1b[24~"},
      {"Shift-Up", "\x1b[1;2A"},
      {"Ctrl-Down", "\x1b[1;5B"},
      {"Alt-PgDn", "\x1b[6;3~"},
      {"Ctrl-Shift-End", "\x1b[1;6F"},
      {"Shift-F3", "\x1b[1;2R"},
      {"Ctrl-F1", "\x1b[1;5P"},
      {"Ctrl-C", "\x03"},
      {"Ctrl-Z", "\x1a"},
      {"Ctrl-Backslash", "\x1c"},
      {"Alt-B", "\x1b" "b"},
      {"Alt-1", "\x1b" "1"},
      {"a typed \u00F8, Alt-X with the meta bit in UTF-8", "\xc3\xb8"},
      {"a typed \u00E6, Alt-F with the meta bit in UTF-8", "\xc3\xa6"},
      {"a typed \u00E8, Alt-H with the meta bit in UTF-8", "\xc3\xa8"},
      {"an unknown CSI sequence", "\x1b[99~"},
      {"an unknown sequence with parameters", "\x1b[5;9;11Z"},
      {"a focus event", "\x1b[I"},
      {"a device attributes answer", "\x1b[?64;1;2c"},
      {"pasted text markers", "\x1b[200~\x1b[201~"},
      {"a mouse report (X10)", "\x1b[M !!"},
      {"a mouse report (SGR)", "\x1b[<0;10;5M"},
  };
  TempLog log(NumberedRecords(0, 60));
  const std::vector<std::string> lines = NumberedLines(0, 60);
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 59)));
  term.SendKeys("\x1b[B");
  ASSERT_TRUE(WaitForView(term, ViewOf(lines, 58), "one line down"));
  const Snapshot start = term.Snap();
  // Each key is followed by Down or Up, alternately: the view must move by
  // exactly that one line, so the key in front did nothing, used up no byte
  // of the movement key and opened nothing.
  bool down = true;
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    term.SendKeys(key.bytes);
    term.SendKeys(down ? "\x1b[B" : "\x1b[A");
    ASSERT_TRUE(WaitForView(term, ViewOf(lines, down ? 57 : 58), key.name + ", then a movement key"));
    ASSERT_TRUE(term.Running());
    down = !down;
  }
  EXPECT_EQ(FrameDiff(start, term.Snap()), "");
  EXPECT_EQ(term.Bells(), 0);
  ASSERT_TRUE(QuitWithEsc(term));
}

// All bytes 0x01 to 0xFF but CR and Ctrl-Z, which the reading rules act on,
// as records of 62 (the last one padded with blanks).
std::vector<std::string> EveryByteTexts() {
  std::string all;
  for (int b = 0x01; b <= 0xFF; ++b) {
    if (b != 0x0D && b != 0x1A) all += static_cast<char>(b);
  }
  std::vector<std::string> texts;
  for (std::size_t at = 0; at < all.size(); at += 62) texts.push_back(testing_support::LineText(all.substr(at, 62)));
  return texts;
}

TEST_F(ViewerMainScreen, EveryByteShowsAsItsCharacterAndNeverAsAControlCode) {
  struct Case {
    std::string name;
    std::string locale;
    std::string term;
    bool utf8;
  };
  // In the C locale the frame's line drawing is letters sent between the
  // line-drawing shifts, on descriptions that shift with SO and SI
  // (screen-256color) and with ESC ( 0 and ESC ( B (xterm-256color).
  const Case cases[] = {{"UTF-8 locale", "C.UTF-8", "xterm-256color", true},
                        {"C locale", "C", "screen-256color", false},
                        {"C locale, xterm", "C", "xterm-256color", false}};
  const std::vector<std::string> texts = EveryByteTexts();
  ASSERT_EQ(texts.size(), 5u);
  // Older plain lines first, so that the log fills the viewport.
  const int plain = 16;
  std::string bytes = NumberedRecords(0, plain);
  for (const std::string& text : texts) bytes += Record(text);
  TempLog log(bytes);
  TempLog reference(NumberedRecords(0, plain + 5));
  const std::vector<std::string> referenceLines = NumberedLines(0, plain + 5);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same screen on a plain log: everything outside the viewport must match it.
    Snapshot frame;
    {
      PtyTerminal term(25, 80);
      Launch launch = ViewerLaunch({reference.Path()});
      launch.locale = c.locale;
      launch.term = c.term;
      ASSERT_TRUE(StartViewer(term, launch, ViewOf(referenceLines, plain + 4)));
      frame = term.Snap();
      ASSERT_TRUE(QuitWithEsc(term));
    }

    PtyTerminal term(25, 80);
    Launch launch = ViewerLaunch({log.Path()});
    launch.locale = c.locale;
    launch.term = c.term;
    term.Start(launch);
    // Row r < 5 shows texts[4 - r]; the plain lines below.
    auto rowsShown = [&] {
      for (int r = 5; r < kViewRows; ++r) {
        if (ViewRow(term, r) != RowOf(testing_support::NumberedText(plain + 4 - r))) return false;
      }
      return FrameDrawn(term);
    };
    ASSERT_TRUE(term.WaitFor("the plain lines under the five of every byte", rowsShown));
    for (int r = 0; r < 5; ++r) {
      const std::string& text = texts[static_cast<std::size_t>(4 - r)];
      SCOPED_TRACE("row " + std::to_string(r));
      auto rowRight = [&] {
        if (term.Cell(kViewTop + r, kViewLeft).text != " " || term.Cell(kViewTop + r, kViewLeft + 63).text != " ") {
          return false;
        }
        for (int i = 0; i < 62; ++i) {
          auto byte = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
          std::string shown = term.Cell(kViewTop + r, kViewLeft + 1 + i).text;
          if (c.utf8) {
            if (shown != Utf8(Cp437Glyph(byte))) return false;
          } else if (byte >= 0x20 && byte <= 0x7E) {
            if (shown != std::string(1, static_cast<char>(byte))) return false;
          } else {
            // A look-alike or a line-drawing character: one printable
            // character in one cell.
            if (shown.empty() || static_cast<unsigned char>(shown[0]) < 0x20 || shown[0] == 0x7F) return false;
          }
        }
        return true;
      };
      EXPECT_TRUE(term.WaitFor("the bytes of record " + std::to_string(r) + " in their cells", rowRight));
    }
    EXPECT_EQ(FrameDiff(frame, term.Snap()), "") << term.Picture();
    EXPECT_EQ(term.Bells(), 0);
    EXPECT_FALSE(term.Cursor().visible);
    ASSERT_TRUE(QuitWithEsc(term));
    EXPECT_EQ(term.Stdout(), "");
    EXPECT_EQ(term.Stderr(), "");
  }
}

}  // namespace
}  // namespace e2e
