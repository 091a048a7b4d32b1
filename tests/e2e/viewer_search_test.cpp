// The keyword search in a real terminal: the search window with its field and
// cursor, the found line as a white-on-green bar on the middle row, repeats
// walking towards older lines, the blinking "Not Found!" box, and hits at
// either end of the log leaving blank rows.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::LineText;
using testing_support::NumberedText;
using testing_support::Record;
using testing_support::TempLog;

using ViewerSearch = ViewerTest;

constexpr int kBarAttr = 0x2F;
constexpr int kMiddleRow = 9;

// 100 lines, light grey all: "Mark" in lines 90, 60, 59 and 10; the newest
// and the oldest lines say so.
std::vector<std::string> SearchLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) {
    char head[16];
    std::snprintf(head, sizeof head, "Record %06d ", i);
    std::string text = NumberedText(i);
    if (i == 90 || i == 60 || i == 59 || i == 10) text = head + std::string("has a Mark in it");
    if (i == 99) text = head + std::string("newest entry");
    if (i == 0) text = head + std::string("oldest entry");
    lines.push_back(LineText(text));
  }
  return lines;
}

std::string LogOf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += Record(line);
  return bytes;
}

// Every viewport cell in its colour: the bar on barRow (or none, -1), light
// grey on black elsewhere, blank rows included.
bool ColoursRight(const PtyTerminal& term, int barRow) {
  for (int r = 0; r < kViewRows; ++r) {
    if (!ShowsText(term, kViewTop + r, kViewLeft, ViewRow(term, r), r == barRow ? kBarAttr : 0x07)) return false;
  }
  return true;
}

testing::AssertionResult WaitForFound(PtyTerminal& term, const std::vector<std::string>& lines, int top, int barRow,
                                      const std::string& what) {
  const std::vector<std::string> rows = ViewOf(lines, top);
  auto seen = term.WaitFor(what, [&] { return ShowsView(term, rows) && ColoursRight(term, barRow); });
  if (seen) return seen;
  seen << ViewDiff(term, rows);
  for (int r = 0; r < kViewRows; ++r) {
    auto right = ShowsText(term, kViewTop + r, kViewLeft, ViewRow(term, r), r == barRow ? kBarAttr : 0x07);
    if (!right) {
      std::string message = right.message();
      seen << "row " << r << " " << message.substr(0, message.find('\n')) << "\n";
    }
  }
  return seen;
}

// The search window, fully drawn, with the cursor in its field.
bool SearchWindowOpen(const PtyTerminal& term) {
  return term.Text(12, 28, 49) == "[" + std::string(20, ' ') + "]" && term.Cursor() == CursorState{12, 29, true} &&
         term.Text(8, 32, 47) == windows::kSearchTitle.text;
}

testing::AssertionResult OpenSearch(PtyTerminal& term, std::string_view keys) {
  term.SendKeys(keys);
  return term.WaitFor("the search window with the cursor in its field", [&] { return SearchWindowOpen(term); });
}

// A shadow cell keeps the character under it and shows dark grey on black.
testing::AssertionResult IsShadow(const PtyTerminal& term, const Snapshot& under, int row, int col) {
  return ShowsText(term, row, col, under.At(row, col).text, 0x08);
}

TEST_F(ViewerSearch, SearchWindowAsksForTheTextWithTheCursorInTheField) {
  struct Case {
    std::string name;
    std::string keys;
  };
  const Case cases[] = {{"Alt-F", "\x1b" "f"}, {"Alt-S", "\x1bs"}, {"Alt-F with the letter in capitals", "\x1b" "F"}};
  const std::vector<std::string> lines = SearchLines();
  TempLog log(LogOf(lines));
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));
  const Snapshot before = term.Snap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenSearch(term, c.keys));
    EXPECT_TRUE(ShowsText(term, 8, 17, "\u250C\u2500", 0x4E));
    EXPECT_TRUE(ShowsText(term, 8, 31, "\u2500", 0x4E));
    for (const windows::TextRow& r : {windows::kSearchTitle, windows::kSearchPrompt, windows::kSearchField})
      EXPECT_TRUE(ShowsText(term, r.row, r.col, r.text, r.attr)) << r.text;
    EXPECT_TRUE(ShowsText(term, 8, 48, "\u2500", 0x4E));
    EXPECT_TRUE(ShowsText(term, 8, 62, "\u2510", 0x4E));
    EXPECT_TRUE(ShowsText(term, 12, 17, "\u2502", 0x4E));
    EXPECT_TRUE(ShowsText(term, 12, 62, "\u2502", 0x4E));
    EXPECT_TRUE(ShowsText(term, 16, 17, "\u2514\u2500", 0x4E));
    EXPECT_TRUE(ShowsText(term, 16, 61, "\u2500\u2518", 0x4E));
    EXPECT_TRUE(ShowsText(term, 9, 18, std::string(44, ' '), 0x4F));
    EXPECT_TRUE(ShowsText(term, 10, 18, "  Please enter the string to search for:    ", 0x4F));
    EXPECT_TRUE(ShowsText(term, 12, 18, std::string(10, ' '), 0x4F));
    EXPECT_TRUE(ShowsText(term, 12, 28, "[" + std::string(20, ' ') + "]", 0x0B));
    EXPECT_TRUE(ShowsText(term, 12, 50, std::string(12, ' '), 0x4F));
    EXPECT_TRUE(ShowsText(term, 15, 18, std::string(44, ' '), 0x4F));
    for (int row = 9; row <= 16; ++row) {
      EXPECT_TRUE(IsShadow(term, before, row, 63));
      EXPECT_TRUE(IsShadow(term, before, row, 64));
    }
    for (int col = 19; col <= 64; ++col) EXPECT_TRUE(IsShadow(term, before, 17, col));
    EXPECT_EQ(term.Cell(8, 63), before.At(8, 63)) << "above the right strip";
    EXPECT_EQ(term.Cell(17, 18), before.At(17, 18)) << "left of the bottom strip";

    // Typed text fills the field in white on black; Backspace takes the last
    // character back; Tab, arrows and function keys do nothing there; the
    // 21st character does not go in.
    term.SendKeys("abcdefghijklmnopqrsX\x7f\t\x1b[D\x1b[A\x1bOQ\x1b[6~tuvw");
    ASSERT_TRUE(term.WaitFor("twenty characters in the field", [&] {
      return term.Text(12, 28, 49) == "[abcdefghijklmnopqrst]";
    }));
    EXPECT_TRUE(ShowsText(term, 12, 29, "abcdefghijklmnopqrst", 0x0F));
    EXPECT_TRUE(ShowsText(term, 12, 49, "]", 0x0B));
    // Esc abandons the search: the screen as it was, the viewer still running.
    term.SendKeys("\x1b");
    ASSERT_TRUE(WaitForScreen(term, before, "the screen before the search"));
    EXPECT_TRUE(term.Running());
  }
  // Enter on an empty field abandons it too.
  ASSERT_TRUE(OpenSearch(term, "\x1b" "f"));
  term.SendKeys("\r");
  ASSERT_TRUE(WaitForScreen(term, before, "the screen before the empty search"));
  term.SendKeys("\x1b[B");
  ASSERT_TRUE(WaitForView(term, ViewOf(lines, 98), "Down after the abandoned searches"));
  ASSERT_TRUE(QuitWithEsc(term));
}

std::string Repeated(std::string_view glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// The "Not Found!" box over the screen under: its border, the blinking
// words, its shadow; everything else as it was.
testing::AssertionResult ShowsNotFound(const PtyTerminal& term, const Snapshot& under) {
  std::vector<testing::AssertionResult> checks = {
      ShowsText(term, 11, 31, "\u2552" + Repeated("\u2550", 16) + "\u2555", 0x2E),
      ShowsText(term, 12, 31, "\u2502", 0x2E),
      ShowsText(term, 12, 32, "   Not Found!", 0xAF),
      ShowsText(term, 12, 45, "   ", 0x2F),
      ShowsText(term, 12, 48, "\u2502", 0x2E),
      ShowsText(term, 13, 31, "\u2558", 0x2E),
      ShowsText(term, 13, 48, "\u255B", 0x2E),
  };
  for (int row = 12; row <= 13; ++row) {
    checks.push_back(IsShadow(term, under, row, 49));
    checks.push_back(IsShadow(term, under, row, 50));
  }
  for (int col = 33; col <= 50; ++col) checks.push_back(IsShadow(term, under, 14, col));
  for (const auto& check : checks) {
    if (!check) return check;
  }
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      bool box = row >= 11 && row <= 13 && col >= 31 && col <= 48;
      bool shadow = (row >= 12 && row <= 13 && col >= 49 && col <= 50) || (row == 14 && col >= 33 && col <= 50);
      if (!box && !shadow && !(term.Cell(row, col) == under.At(row, col))) {
        return testing::AssertionFailure() << "(" << row << ", " << col << ") changed under the box: "
                                           << Describe(under.At(row, col)) << " -> " << Describe(term.Cell(row, col));
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST_F(ViewerSearch, RepeatBeforeAnySearchShowsNotFound) {
  const std::vector<std::string> lines = SearchLines();
  TempLog log(LogOf(lines));
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));
  const Snapshot view = term.Snap();
  for (const char* keys : {"\x0c", "\x1bOR"}) {
    SCOPED_TRACE(Escaped(keys));
    term.SendKeys(keys);
    ASSERT_TRUE(term.WaitFor("the Not Found! box", [&] { return ShowsNotFound(term, view); }))
        << ShowsNotFound(term, view).message();
    term.SendKeys("\x1b");
    ASSERT_TRUE(WaitForScreen(term, view, "the view as before"));
  }
  term.SendKeys("\x1b[B");
  ASSERT_TRUE(WaitForView(term, ViewOf(lines, 98), "Down after the two misses"));
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerSearch, FoundLinesAreBarsOnTheMiddleRowAndRepeatsWalkTowardsOlderLines) {
  const std::vector<std::string> lines = SearchLines();
  TempLog log(LogOf(lines));
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));

  // Typed in capitals, with a slip taken back; found in any case.
  ASSERT_TRUE(OpenSearch(term, "\x1b" "f"));
  term.SendKeys("MARX\x7fK");
  ASSERT_TRUE(term.WaitFor("MARK in the field, the cursor after it", [&] {
    return term.Text(12, 29, 33) == "MARK " && term.Cursor() == CursorState{12, 33, true};
  }));
  term.SendKeys("\r");
  ASSERT_TRUE(WaitForFound(term, lines, 99, kMiddleRow, "line 90 found on screen row 12"));
  EXPECT_EQ(term.Text(12, 8, 71), RowOf(lines[90]));
  EXPECT_FALSE(term.Cursor().visible);

  struct Step {
    std::string name;
    std::string keys;
    int found;
  };
  const Step repeats[] = {
      {"Ctrl-L", "\x0c", 60},
      {"F3 (SS3)", "\x1bOR", 59},
      {"F3 (CSI)", "\x1b[R", 10},
  };
  for (const Step& step : repeats) {
    SCOPED_TRACE(step.name);
    term.SendKeys(step.keys);
    ASSERT_TRUE(WaitForFound(term, lines, step.found + 9, kMiddleRow, "line " + std::to_string(step.found) + " found"));
  }

  // No older line holds it: the blinking box over the unchanged view, which
  // any key takes away, Esc included, without ending the viewer.
  const Snapshot view = term.Snap();
  struct Miss {
    std::string name;
    std::string keys;
    std::string dismiss;
  };
  const Miss misses[] = {{"Ctrl-L, closed with Esc", "\x0c", "\x1b"},
                         {"F3, closed with Alt-X", "\x1bOR", "\x1bx"},
                         {"F3 again, closed with a letter", "\x1bOR", "q"}};
  for (const Miss& miss : misses) {
    SCOPED_TRACE(miss.name);
    term.SendKeys(miss.keys);
    ASSERT_TRUE(term.WaitFor("the Not Found! box", [&] { return ShowsNotFound(term, view); }))
        << ShowsNotFound(term, view).message();
    term.SendKeys(miss.dismiss);
    ASSERT_TRUE(WaitForScreen(term, view, "the view as before the miss"));
    EXPECT_TRUE(term.Running());
  }

  // The bar moves with the rows it scrolls with; Home redraws without it.
  term.SendKeys("\x1b[A");
  ASSERT_TRUE(WaitForFound(term, lines, 20, kMiddleRow + 1, "one line up, the bar one row lower"));
  term.SendKeys("\x1b[H");
  ASSERT_TRUE(WaitForFound(term, lines, 99, -1, "the newest lines after Home, no bar"));
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerSearch, HitsAtEitherEndLeaveBlankRowsThatTheKeysDoNotScrollInto) {
  const std::vector<std::string> lines = SearchLines();
  TempLog log(LogOf(lines));
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));
  struct Step {
    std::string name;
    std::string keys;
    int top;
    int barRow;
  };
  const Step steps[] = {
      {"the newest line found: rows 0 to 8 blank", "\x1bsnewest\r", 108, 9},
      {"Up and PgUp do nothing there, Down does", "\x1b[A\x1b[5~\x1b[B", 107, 8},
      {"the oldest line found: rows 10 to 18 blank", "\x1bsOLDEST\r", 9, 9},
      {"Down and PgDn do nothing there, Up does", "\x1b[B\x1b[6~\x1b[A", 10, 10},
      {"PgUp from there: a page of 18, the bar gone below", "\x1b[5~", 28, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    term.SendKeys(step.keys);
    ASSERT_TRUE(WaitForFound(term, lines, step.top, step.barRow, step.name));
  }
  ASSERT_TRUE(QuitWithEsc(term));
}

}  // namespace
}  // namespace e2e
