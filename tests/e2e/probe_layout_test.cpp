// Where the kit probe's 80 x 25 screen stands in terminals of several sizes
// (centred, everything around it blank in the terminal's default colours),
// and where the cursor stands when the kit shows it.
#include <string>

#include <gtest/gtest.h>

#include "support/kit_probe_screen.hpp"
#include "support/programs.hpp"
#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

class ProbeLayout : public ProbeTest {};

TEST_F(ProbeLayout, ScreenIsCentredAndTheCellsAroundItAreBlank) {
  struct Case {
    int rows;
    int cols;
    Origin origin;
  };
  const Case cases[] = {
      {25, 80, {0, 0}},
      {30, 100, {2, 10}},
      {40, 120, {7, 20}},
      {27, 84, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    PtyTerminal term(c.rows, c.cols);
    ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
    ASSERT_TRUE(Settle(term));
    const int top = c.origin.row;
    const int left = c.origin.col;
    EXPECT_EQ(term.Text(top + kCountRow, left, left + 5), "KEYS 1");
    EXPECT_EQ(term.Text(top + 4, left, left + 3), "@ABC");
    EXPECT_EQ(term.Text(top + kWindowTop, left + kWindowLeft, left + kWindowLeft + 1), "\u250C\u2500");
    EXPECT_EQ(term.Cell(top + kWindowBottom, left + kWindowRight).text, "\u2518");

    const TermCell blank;
    int outside = 0;
    for (int row = 0; row < c.rows; ++row) {
      for (int col = 0; col < c.cols; ++col) {
        if (row >= top && row < top + kKitRows && col >= left && col < left + kKitCols) continue;
        ++outside;
        TermCell shown = term.Cell(row, col);
        ASSERT_EQ(shown, blank) << "outside the kit's screen at (" << row << ", " << col << ")\n" << term.Picture();
      }
    }
    EXPECT_EQ(outside, c.rows * c.cols - kKitRows * kKitCols);
  }
}

TEST_F(ProbeLayout, CursorShowsAtTheWindowsWritingPositionOnlyWhenAsked) {
  PtyTerminal term(30, 100);
  ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
  ASSERT_TRUE(Settle(term));
  EXPECT_FALSE(term.Cursor().visible);

  // Interior row 2, column 3 of the window at (19, 40): kit (22, 44), moved
  // by the centring origin (2, 10).
  const CursorState shown{24, 54, true};
  ASSERT_TRUE(PressKey(term, "c", "2E63"));
  ASSERT_TRUE(term.WaitFor("the cursor shown", [&] { return term.Cursor() == shown; }));
  ASSERT_TRUE(PressKey(term, "h", "2368"));
  ASSERT_TRUE(term.WaitFor("the cursor hidden", [&] { return !term.Cursor().visible; }));
  ASSERT_TRUE(PressKey(term, "c", "2E63"));
  ASSERT_TRUE(term.WaitFor("the cursor shown again", [&] { return term.Cursor() == shown; }));
}

}  // namespace
}  // namespace e2e
