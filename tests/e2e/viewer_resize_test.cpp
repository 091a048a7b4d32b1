// The viewer when its terminal is resized while it runs: too small, a notice
// of the size it needs; large enough again, the same screen cell for cell and
// the same state, whether the main view, the search field or Help was up.
#include <csignal>
#include <functional>
#include <optional>
#include <string>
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

using ViewerResize = ViewerTest;

// One line of text that names the size needed, and nothing of the viewer.
bool ShowsSizeNotice(const PtyTerminal& term) {
  const std::optional<std::string> line = OnlyLine(term);
  return line && line->find("80") != std::string::npos && line->find("25") != std::string::npos &&
         line->find("Record") == std::string::npos && line->find("\u2550") == std::string::npos;
}

TEST_F(ViewerResize, TooSmallShowsTheNoticeAndTheSameScreenComesBack) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  struct Case {
    std::string name;
    std::string setUp;                               // keys that bring the screen to be kept
    std::function<bool(const PtyTerminal&)> ready;   // that screen, drawn to its end
    std::string carryOn;                             // keys after the resizes
    int topAfter;                                    // the view they lead to
  };
  const Case cases[] = {
      {"the main view after a page down", "\x1b[6~",
       [&](const PtyTerminal& term) { return ShowsView(term, ViewOf(lines, 81)); }, "\x1b[B", 80},
      {"the search field with text in it, the cursor shown", "\x1b" "frecord 0000",
       [](const PtyTerminal& term) {
         return term.Text(12, 28, 49) == "[record 0000         ]" && term.Cursor() == CursorState{12, 40, true};
       },
       "42\r", 51},
      {"the Help window", "\x1bOP",
       [](const PtyTerminal& term) {
         return term.Text(18, 24, 54) == "Press any key to exit from help" &&
                LooksLike(term.Cell(20, 70), term.Cell(20, 70).text, 0x08);
       },
       "\x1b[A", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));
    term.SendKeys(c.setUp);
    ASSERT_TRUE(term.WaitFor("the screen to keep", [&] { return c.ready(term); }));
    const Snapshot before = term.Snap();

    term.Resize(20, 60);
    ASSERT_TRUE(term.WaitFor("the size notice", [&] { return ShowsSizeNotice(term); }));
    EXPECT_TRUE(term.Running());
    term.Resize(25, 80);
    ASSERT_TRUE(WaitForScreen(term, before, "the screen as before, cell for cell"));

    term.SendKeys(c.carryOn);
    ASSERT_TRUE(WaitForView(term, ViewOf(lines, c.topAfter), "the viewer carrying on where it was"));
    ASSERT_TRUE(QuitWithEsc(term));
  }
}

TEST_F(ViewerResize, LargerTerminalShowsTheScreenCentred) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));
  const Snapshot before = term.Snap();
  term.Resize(31, 100);
  // Centred: the 80 x 25 screen from row 3, column 10.
  ASSERT_TRUE(term.WaitFor("the screen centred in 100 x 31", [&] {
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        if (!(term.Cell(3 + row, 10 + col) == before.At(row, col))) return false;
      }
    }
    return true;
  }));
  for (int row : {0, 2, 28, 30}) EXPECT_EQ(term.Text(row), std::string(100, ' ')) << "row " << row;
  EXPECT_EQ(term.Text(15, 0, 9), std::string(10, ' '));
  EXPECT_EQ(term.Text(15, 90, 99), std::string(10, ' '));
  term.Resize(25, 80);
  ASSERT_TRUE(WaitForScreen(term, before, "the screen as before in 80 x 25"));
  ASSERT_TRUE(QuitWithEsc(term));
}

// The scroll region is set for the terminal's size at every repaint after a
// resize and at every ending: after a step that left a region set and a
// resize to more rows, the last region sent before the shell's prompt is
// the whole new screen, never the old size's.
TEST_F(ViewerResize, EveryRepaintAfterAResizeAndEveryEndingSetTheWholeScreenAsTheRegion) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  struct Case {
    std::string_view name;
    int signal;  // 0: Esc
  };
  const Case cases[] = {{"Esc", 0}, {"SIGTERM", SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));
    term.SendKeys("\x1b[B");
    ASSERT_TRUE(WaitForView(term, ViewOf(lines, 98), "a line older"));
    const std::size_t beforeResize = term.Written().size();
    term.Resize(40, 100);
    ASSERT_TRUE(term.WaitFor("the screen centred anew", [&] {
      return term.Text(7 + kViewTop, 10 + kViewLeft, 10 + kViewLeft + kViewCols - 1) == RowOf(lines[98]);
    }));
    const std::string repaint = term.Written().substr(beforeResize);
    EXPECT_NE(repaint.find("\x1b[1;40r"), std::string::npos) << Escaped(repaint);
    // A step in the new size leaves the viewport's region set.
    term.SendKeys("\x1b[B");
    ASSERT_TRUE(term.WaitFor("a line older in the new size", [&] {
      return term.Text(7 + kViewTop, 10 + kViewLeft, 10 + kViewLeft + kViewCols - 1) == RowOf(lines[97]);
    }));
    if (c.signal == 0) {
      term.SendKeys("\x1b");
    } else {
      term.SendSignal(c.signal);
    }
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    // The last region set is the whole 40-row screen.
    const std::string& out = term.Written();
    std::size_t lastRegion = std::string::npos;
    for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
      const std::size_t end = out.find_first_not_of("0123456789;", at + 2);
      if (end != std::string::npos && out[end] == 'r' && end > at + 2) lastRegion = at;
    }
    ASSERT_NE(lastRegion, std::string::npos);
    EXPECT_EQ(out.substr(lastRegion, 7), "\x1b[1;40r");
  }
}

}  // namespace
}  // namespace e2e
