// The kit probe when the terminal is resized while it runs: too small, a
// notice of the size needed, and the same screen cell for cell once the
// terminal is large enough again; larger, the screen centred anew.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/kit_probe_screen.hpp"
#include "support/programs.hpp"
#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

// A one-line notice that names the size needed, and nothing of the probe.
bool ShowsSizeNotice(const PtyTerminal& term) {
  if (term.FindRow("KEYS") >= 0 || term.FindRow("Esc quits") >= 0) return false;
  const std::optional<std::string> line = OnlyLine(term);
  return line && line->find("80") != std::string::npos && line->find("25") != std::string::npos;
}

class ProbeResize : public ProbeTest {};

TEST_F(ProbeResize, TooSmallShowsANoticeAndTheScreenComesBackCellForCell) {
  struct Case {
    int rows;
    int cols;
  };
  const Case cases[] = {{20, 60}, {25, 79}, {24, 80}};
  PtyTerminal term(30, 100);
  ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
  // The cursor shown, at the window's writing position, so it must come back too.
  ASSERT_TRUE(PressKey(term, "c", "2E63"));
  ASSERT_TRUE(term.WaitFor("the cursor shown", [&] { return term.Cursor() == CursorState{24, 54, true}; }));
  const Snapshot before = term.Snap();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    term.Resize(c.rows, c.cols);
    ASSERT_TRUE(term.WaitFor("the size notice", [&] { return ShowsSizeNotice(term); }));
    term.Resize(30, 100);
    ASSERT_TRUE(term.WaitFor("the screen as before", [&] { return SnapshotDiff(before, term.Snap()).empty(); }))
        << SnapshotDiff(before, term.Snap());
  }
  EXPECT_TRUE(term.Running());
}

TEST_F(ProbeResize, KeysStillCountAfterAResize) {
  PtyTerminal term(30, 100);
  ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
  ASSERT_TRUE(PressKey(term, "a", "1E61"));
  term.Resize(20, 60);
  ASSERT_TRUE(term.WaitFor("the size notice", [&] { return ShowsSizeNotice(term); }));
  term.Resize(25, 80);
  ProbeScreen probe(term);
  ASSERT_TRUE(term.WaitFor("the probe back", [&] { return probe.Drawn() && probe.KeyCount() == 1; }));
  ASSERT_TRUE(PressKey(term, "\x1b[B", "5000"));
  EXPECT_EQ(probe.KeyCount(), 2);
}

TEST_F(ProbeResize, LargerTerminalCentresTheScreenAnew) {
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
  ASSERT_TRUE(Settle(term));
  term.Resize(40, 120);
  // Origin (7, 20): the count row at terminal row 25, the window's corner at (26, 60).
  ASSERT_TRUE(term.WaitFor("the screen centred in 120 x 40", [&] {
    return term.Text(25, 20, 25) == "KEYS 1" && term.Cell(26, 60).text == "\u250C" &&
           term.Text(26 + 2, 20 + 50, 20 + 58) == "Esc quits";
  }));
  EXPECT_EQ(term.FindRow("KEYS"), 25);
  EXPECT_EQ(term.Text(0), std::string(120, ' '));
  EXPECT_EQ(term.Text(18, 0, 19), std::string(20, ' '));
}

}  // namespace
}  // namespace e2e
