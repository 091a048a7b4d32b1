// The cursor as the operator sees it: hidden where the terminal can hide it,
// otherwise parked on the terminal's bottom-right cell after every update;
// in the search field at the next free cell, as a blinking underline where
// the terminal can set the shape, and the terminal's own shape back at every
// ending.
#include <signal.h>

#include <functional>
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
using Form = CursorShape::Form;

// Where the viewer's 80 x 25 screen stands in the terminal.
struct Place {
  int top = 0;
  int left = 0;
};

Place CentredIn(const PtyTerminal& term) { return {(term.Rows() - 25) / 2, (term.Cols() - 80) / 2}; }

// Viewport row 0 shows the line, whatever the terminal's colours.
bool TopRowShows(const PtyTerminal& term, const std::string& line) {
  Place at = CentredIn(term);
  return term.Text(at.top + kViewTop, at.left + kViewLeft, at.left + kViewLeft + kViewCols - 1) == RowOf(line);
}

bool SearchFieldShows(const PtyTerminal& term, const std::string& text) {
  Place at = CentredIn(term);
  std::string field = "[" + text + std::string(20 - text.size(), ' ') + "]";
  return term.Text(at.top + 12, at.left + 28, at.left + 49) == field;
}

bool HelpShown(const PtyTerminal& term) {
  Place at = CentredIn(term);
  return term.Text(at.top + 18, at.left + 24, at.left + 54) == "Press any key to exit from help";
}

// The viewer on a log of 100 numbered records, on a terminal of a given type.
class ViewerCursor : public ViewerTest {
 protected:
  void Start(PtyTerminal& term, const std::string& type = Launch{}.term) {
    Launch launch = ViewerLaunch({log_.Path()});
    launch.term = type;
    term.Start(launch);
  }
  testing::AssertionResult WaitForFirstView(PtyTerminal& term) {
    return term.WaitFor("the first view", [&] { return TopRowShows(term, lines_[99]); });
  }

  const TempLog log_{NumberedRecords(0, 100)};
  const std::vector<std::string> lines_ = NumberedLines(0, 100);
};

TEST_F(ViewerCursor, WhereItCannotBeHiddenItIsParkedOnTheBottomRightCellAfterEveryUpdate) {
  struct Case {
    std::string_view name;
    std::string term;
    int rows;
    int cols;
    bool canHide;
  };
  const Case cases[] = {
      {"vt100", "vt100", 25, 80, false},
      {"vt102", "vt102", 25, 80, false},
      {"ansi", "ansi", 25, 80, false},
      {"xterm-mono", "xterm-mono", 25, 80, false},
      {"vt100 in a larger terminal: a blank outside the frame", "vt100", 30, 100, false},
      {"xterm-256color hides it", "xterm-256color", 25, 80, true},
  };
  struct Step {
    std::string_view name;
    std::string keys;
    std::function<bool(const PtyTerminal&)> shows;
    int fieldCol = -1;  // the cursor stands in the search field, at this column
  };
  auto top = [&](int line) { return [&, line](const PtyTerminal& t) { return TopRowShows(t, lines_[static_cast<std::size_t>(line)]); }; };
  const Step steps[] = {
      {"the first view", "", top(99)},
      {"Down", "\x1b[B", top(98)},
      {"PgDn", "\x1b[6~", top(80)},
      {"Up", "\x1b[A", top(81)},
      {"End", "\x1b[F", top(18)},
      {"Help", "\x1bOP", HelpShown},
      {"a key closing Help", "\x1b[B", [&](const PtyTerminal& t) { return !HelpShown(t) && TopRowShows(t, lines_[18]); }},
      {"the search field", "\x1b" "f", [](const PtyTerminal& t) { return SearchFieldShows(t, ""); }, 29},
      {"a character in the field", "R", [](const PtyTerminal& t) { return SearchFieldShows(t, "R"); }, 30},
      {"the search abandoned", "\x1b", [&](const PtyTerminal& t) { return !SearchFieldShows(t, "R") && TopRowShows(t, lines_[18]); }},
      {"Home", "\x1b[H", top(99)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(c.rows, c.cols);
    Start(term, c.term);
    const Place at = CentredIn(term);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      term.SendKeys(step.keys);
      CursorState want{c.rows - 1, c.cols - 1, true};
      if (step.fieldCol >= 0) want = CursorState{at.top + 12, at.left + step.fieldCol, true};
      // The cursor's place is the last thing an update sends: the screen is
      // awaited together with it.
      auto placed = [&] {
        CursorState now = term.Cursor();
        if (c.canHide && step.fieldCol < 0) return !now.visible;
        return now == want;
      };
      ASSERT_TRUE(term.WaitFor("the screen after the key, the cursor in its place",
                               [&] { return step.shows(term) && placed(); }))
          << "cursor wanted at (" << want.row << ", " << want.col << ")";
    }
    ASSERT_TRUE(QuitWithEsc(term));
  }
}

// Esc abandons the search: waits until the field holding typed is gone and
// the cursor hidden.
testing::AssertionResult AbandonSearch(PtyTerminal& term, const std::string& typed = "") {
  term.SendKeys("\x1b");
  return term.WaitFor("the field closed, the cursor hidden",
                      [&] { return !SearchFieldShows(term, typed) && !term.Cursor().visible; });
}

// The shape follows just after the cursor is shown: it is awaited.
testing::AssertionResult WaitForShape(PtyTerminal& term, const CursorShape& shape, std::string_view what) {
  auto seen = term.WaitFor(what, [&] { return term.Shape() == shape; });
  if (!seen) seen << "the shape is " << testing::PrintToString(term.Shape());
  return seen;
}

// Opens the search field and waits until it stands with the cursor in it.
testing::AssertionResult OpenSearchField(PtyTerminal& term) {
  term.SendKeys("\x1b" "f");
  return term.WaitFor("the search field with the cursor in it", [&] {
    return SearchFieldShows(term, "") && term.Cursor() == CursorState{12, 29, true};
  });
}

TEST_F(ViewerCursor, TheSearchFieldsCursorIsABlinkingUnderlineWhereTheTerminalCanSetTheShape) {
  struct Case {
    std::string_view name;
    std::string term;
    CursorShape inField;
    CursorShape afterField;  // the terminal's own shape, as its description puts it back
  };
  const Case cases[] = {
      {"xterm-256color", "xterm-256color", {Form::kUnderline, true}, {Form::kBlock, false}},
      {"vte-256color", "vte-256color", {Form::kUnderline, true}, {Form::kBlock, true}},
      {"screen-256color cannot set the shape", "screen-256color", {Form::kBlock, true}, {Form::kBlock, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    Start(term, c.term);
    ASSERT_TRUE(WaitForFirstView(term));
    EXPECT_EQ(term.Shape(), (CursorShape{Form::kBlock, true})) << "the shape before the field";

    ASSERT_TRUE(OpenSearchField(term));
    EXPECT_TRUE(WaitForShape(term, c.inField, "the shape in the field"));
    term.SendKeys("Rec");
    ASSERT_TRUE(term.WaitFor("three characters typed", [&] { return SearchFieldShows(term, "Rec"); }));
    EXPECT_EQ(term.Shape(), c.inField);

    ASSERT_TRUE(AbandonSearch(term, "Rec"));
    EXPECT_EQ(term.Shape(), c.afterField) << "the shape once the field has closed";
    ASSERT_TRUE(OpenSearchField(term));
    EXPECT_TRUE(WaitForShape(term, c.inField, "the shape in the field a second time"));
    ASSERT_TRUE(AbandonSearch(term));
    ASSERT_TRUE(QuitWithEsc(term));
    EXPECT_EQ(term.Shape(), c.afterField) << "the shape after the end";
  }
}

TEST_F(ViewerCursor, EveryEndingWithTheSearchFieldOpenPutsBackTheTerminalsOwnShape) {
  struct Case {
    std::string_view name;
    int signal;  // 0: Esc abandons the search, Esc again ends the viewer
    ExitStatus status;
  };
  const Case cases[] = {
      {"Esc, then Esc", 0, ExitStatus::Exited(0)},
      {"SIGTERM", SIGTERM, ExitStatus::Exited(128 + SIGTERM)},
      {"SIGHUP", SIGHUP, ExitStatus::Exited(128 + SIGHUP)},
      {"a crash (SIGSEGV)", SIGSEGV, ExitStatus::Killed(SIGSEGV)},
      {"a crash (SIGABRT)", SIGABRT, ExitStatus::Killed(SIGABRT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    Start(term);
    ASSERT_TRUE(WaitForFirstView(term));
    ASSERT_TRUE(OpenSearchField(term));
    ASSERT_TRUE(WaitForShape(term, CursorShape{Form::kUnderline, true}, "the underline in the field"));
    if (c.signal == 0) {
      ASSERT_TRUE(AbandonSearch(term));
      term.SendKeys("\x1b");
    } else {
      term.SendSignal(c.signal);
    }
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, c.status);
    EXPECT_FALSE(term.AltScreen());
    EXPECT_EQ(term.Shape(), (CursorShape{Form::kBlock, false})) << "xterm's own shape, as its Se puts it";
  }
}

}  // namespace
}  // namespace e2e
