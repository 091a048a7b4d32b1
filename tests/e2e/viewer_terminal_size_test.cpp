// The viewer's screen size comes from the terminal: LINES and COLUMNS left in
// the environment by an earlier size count only when the terminal reports
// none. Each run is compared cell for cell with the same keys on a plain
// 80 x 25 terminal, centred where the terminal is larger.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/kit_refusals.hpp"
#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::NumberedRecords;
using testing_support::TempLog;

using ViewerTerminalSize = ViewerTest;

// The 80 x 25 screen of reference stands centred in the terminal, every
// other cell blank in the terminal's own colours; empty when it does.
std::string CentredDiff(const Snapshot& reference, const PtyTerminal& term) {
  const int top = (term.Rows() - reference.rows) / 2;
  const int left = (term.Cols() - reference.cols) / 2;
  const TermCell blank;
  for (int row = 0; row < term.Rows(); ++row) {
    for (int col = 0; col < term.Cols(); ++col) {
      const int r = row - top;
      const int c = col - left;
      const bool inside = r >= 0 && r < reference.rows && c >= 0 && c < reference.cols;
      const TermCell& want = inside ? reference.At(r, c) : blank;
      TermCell shown = term.Cell(row, col);
      if (!(shown == want)) {
        return "(" + std::to_string(row) + ", " + std::to_string(col) + "): " + Describe(shown) + ", want " +
               Describe(want);
      }
    }
  }
  return {};
}

testing::AssertionResult WaitCentred(PtyTerminal& term, const Snapshot& reference, std::string_view what) {
  auto seen = term.WaitFor(what, [&] { return CentredDiff(reference, term).empty(); });
  if (!seen) return seen << CentredDiff(reference, term);
  return seen;
}

TEST_F(ViewerTerminalSize, TheSizeTheTerminalReportsWinsOverLinesAndColumns) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  const std::string end = "\x1b[F";

  // The reference: the first screen and the screen after End on 80 x 25.
  Snapshot first;
  Snapshot afterEnd;
  {
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));
    first = term.Snap();
    term.SendKeys(end);
    ASSERT_TRUE(WaitForView(term, ViewOf(lines, 18), "the oldest view"));
    afterEnd = term.Snap();
    ASSERT_TRUE(QuitWithEsc(term));
  }

  struct Case {
    std::string_view name;
    int rows;
    int cols;
    bool reportsNoSize;
    std::vector<std::pair<std::string, std::string>> env;
  };
  const Case cases[] = {
      {"a stale 80 x 25 in a 100 x 30 terminal", 30, 100, false, {{"COLUMNS", "80"}, {"LINES", "25"}}},
      {"a stale 20 x 5 in an 80 x 25 terminal", 25, 80, false, {{"COLUMNS", "20"}, {"LINES", "5"}}},
      {"a stale 80 x 25 in a 120 x 40 terminal", 40, 120, false, {{"COLUMNS", "80"}, {"LINES", "25"}}},
      {"a terminal that reports no size, LINES and COLUMNS set", 25, 80, true, {{"COLUMNS", "80"}, {"LINES", "25"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(c.rows, c.cols);
    if (c.reportsNoSize) term.ReportSize(0, 0);
    Launch launch = ViewerLaunch({log.Path()});
    launch.env = c.env;
    term.Start(launch);
    ASSERT_TRUE(WaitCentred(term, first, "the first screen, whole and centred"));
    term.SendKeys(end);
    ASSERT_TRUE(WaitCentred(term, afterEnd, "the oldest view, whole and centred"));
    ASSERT_TRUE(QuitWithEsc(term));
  }
}

// With no size from the terminal and none in the environment, the terminal
// description's own (24 rows for xterm) is the size, and too small.
TEST_F(ViewerTerminalSize, NoSizeReportedAndNoneInTheEnvironmentTakesTheDescriptionsSize) {
  TempLog log(NumberedRecords(0, 100));
  PtyTerminal term(25, 80);
  term.ReportSize(0, 0);
  term.Start(ViewerLaunch({log.Path()}));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(255));
  // xterm-256color's description says 80 x 24.
  EXPECT_EQ(Escaped(term.Stderr()), Escaped(std::string(kTooSmallRefusal) + "This terminal is 80 columns by 24 rows.\n"));
}

}  // namespace
}  // namespace e2e
