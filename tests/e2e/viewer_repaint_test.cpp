// Home and End repaint the whole terminal: text that another program wrote
// over the viewer's screen (a wall message, a background job's output, with
// or without colours left on) goes away, every cell the viewer's again.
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

using testing_support::NumberedRecords;
using testing_support::TempLog;

using ViewerRepaint = ViewerTest;

// The viewer's cells, wherever the hidden cursor stands.
testing::AssertionResult WaitForCells(PtyTerminal& term, const Snapshot& expected, std::string_view what) {
  auto seen = term.WaitFor(what, [&] { return CellDiff(expected, term.Snap()).empty(); });
  if (!seen) return seen << CellDiff(expected, term.Snap());
  return seen;
}

TEST_F(ViewerRepaint, HomeAndEndBringBackEveryCellAfterAnotherProgramWroteOverTheScreen) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  const std::string home = "\x1b[H";
  const std::string end = "\x1b[F";
  struct Case {
    std::string_view name;
    int rows;
    int cols;
    std::string junk;
    const std::string& key;
  };
  const Case cases[] = {
      {"a wall message at the cursor, then Home", 25, 80,
       "\r\n\aBroadcast message from root@board (pts/1):\r\n\r\nThe system is going down for reboot NOW!\r\n",
       home},
      {"coloured text put anywhere, then End", 25, 80,
       "\x1b[12;30H\x1b[41;33mJUNK\x1b[0m\x1b[1;1Hx\x1b[25;80Hz", end},
      {"text with its colours left on, then Home", 25, 80, "\x1b[5;5H\x1b[44;1;5mstill blue and bold", home},
      {"text outside the frame of a larger terminal, then End", 30, 100,
       "\x1b[30;1Houtside at the bottom\x1b[1;90Htop right\x1b[15;3Hleft", end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(c.rows, c.cols);
    const int top = (c.rows - 25) / 2;
    const int left = (c.cols - 80) / 2;
    term.Start(ViewerLaunch({log.Path()}));
    // The views Home and End lead to, as drawn with nothing over them: the
    // top row holds their first line and the frame is drawn to its last cell.
    auto shows = [&](int line) {
      return term.Text(top + kViewTop, left + kViewLeft, left + kViewLeft + kViewCols - 1) ==
                 RowOf(lines[static_cast<std::size_t>(line)]) &&
             term.Cell(top + 24, left + 79).text == "\u255D";
    };
    auto newestShown = [&] { return shows(99); };
    auto oldestShown = [&] { return shows(18); };
    ASSERT_TRUE(term.WaitFor("the newest view", newestShown));
    term.SendKeys(end);
    ASSERT_TRUE(term.WaitFor("the oldest view", oldestShown));
    const Snapshot oldest = term.Snap();
    term.SendKeys(home);
    ASSERT_TRUE(term.WaitFor("the newest view again", newestShown));
    const Snapshot newest = term.Snap();
    const Snapshot& expected = &c.key == &home ? newest : oldest;

    term.WriteAsOperator(c.junk);
    ASSERT_FALSE(CellDiff(newest, term.Snap()).empty()) << "the other program's text did not show";
    term.SendKeys(c.key);
    EXPECT_TRUE(WaitForCells(term, expected, "every cell the viewer's again"));
    ASSERT_TRUE(QuitWithEsc(term));
  }
}

// Colours another program left set (a message written with its background
// still red) never reach the cells a scroll brings: every update starts from
// a known pen, and the lines that scroll in take the terminal's own
// background, inside the frame and outside it.
TEST_F(ViewerRepaint, ColoursAnotherProgramLeftSetDoNotLeakIntoTheNextScroll) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  struct Case {
    std::string_view name;
    std::string key;
    int line;  // the top row's line once the key has acted
  };
  const Case cases[] = {{"Down", "\x1b[B", 98}, {"Up after Down", "\x1b[B\x1b[A", 99}, {"PgDn", "\x1b[6~", 81}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(30, 100);
    const int top = 2;
    const int left = 10;
    term.Start(ViewerLaunch({log.Path()}));
    auto shows = [&](int line) {
      return term.Text(top + kViewTop, left + kViewLeft, left + kViewLeft + kViewCols - 1) ==
             RowOf(lines[static_cast<std::size_t>(line)]);
    };
    ASSERT_TRUE(term.WaitFor("the newest view", [&] { return shows(99); }));
    const Snapshot before = term.Snap();
    term.WriteAsOperator("\x1b[41mMessage from root\r\n");
    term.SendKeys(c.key);
    ASSERT_TRUE(term.WaitFor("the view after the key", [&] { return shows(c.line); }));
    ASSERT_TRUE(term.Settle([&] { return shows(c.line); }, std::chrono::milliseconds(100), kTimeout));
    const Snapshot after = term.Snap();
    for (int row = 0; row < after.rows; ++row) {
      for (int col = 0; col < after.cols; ++col) {
        const bool inPicture = row >= top && row < top + 25 && col >= left && col < left + 80;
        const bool scrolled = row >= top + kViewTop && row < top + kViewTop + kViewRows;
        const TermCell& cell = after.At(row, col);
        if (inPicture && scrolled) {
          // No colour of the viewport rows or of the frame beside them is red.
          EXPECT_NE(cell.bg, ptyterm::Colour::Indexed(1)) << "(" << row << ", " << col << ") red";
        } else if (!inPicture && before.At(row, col).bg == ptyterm::Colour::Default()) {
          // Outside the picture only the message's own cells may be red.
          const bool message = term.Text(row).find("Message from root") != std::string::npos;
          if (!message) {
            EXPECT_EQ(cell.bg, ptyterm::Colour::Default()) << "(" << row << ", " << col << ")";
          }
        }
      }
    }
    ASSERT_TRUE(QuitWithEsc(term));
  }
}

}  // namespace
}  // namespace e2e
