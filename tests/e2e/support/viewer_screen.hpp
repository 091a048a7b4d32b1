// The viewer as an 80 x 25 terminal shows it: where its viewport stands, what a
// row showing a log line holds, how a PC attribute looks under 256 colours,
// and waits for a whole view. It knows the viewer's layout, not its code.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/programs.hpp"
#include "support/pty_terminal.hpp"
#include "support/viewer_windows.hpp"

namespace e2e {

// The viewport, from the one table of the viewer's windows.
using windows::kViewCols;
using windows::kViewLeft;
using windows::kViewRows;
using windows::kViewTop;

// Skips the test when the viewer is not part of this build.
class ViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (KorvanePath().empty()) GTEST_SKIP() << "korvane is not built";
  }
};

// The viewer with these arguments, on xterm-256color in C.UTF-8. Inline:
// the program's path is known to the test binary only.
inline Launch ViewerLaunch(std::vector<std::string> args) {
  Launch launch;
  launch.program = KorvanePath();
  launch.args = std::move(args);
  return launch;
}

// A PC attribute's colours on a 256-colour terminal: colour c is terminal
// colour [0, 4, 2, 6, 1, 5, 3, 7][c], bright ones 8 higher, bit 7 blinks.
TermCell PcCell(std::string text, int attr);
// The cell looks as text in attr does: a blank by its background and blink
// alone, since its foreground cannot be seen.
bool LooksLike(const TermCell& shown, std::string_view text, int attr);
// "'A' in 1F", for failure messages.
std::string Want(std::string_view text, int attr);

// The cells from (row, col) on show text (UTF-8, one character a cell) in attr.
testing::AssertionResult ShowsText(const PtyTerminal& term, int row, int col, std::string_view text, int attr);

// Viewport row r (0 to 18) as UTF-8.
std::string ViewRow(const PtyTerminal& term, int r);
// What a viewport row holding a line shows: a blank, the text (UTF-8, one
// character a cell), blanks to the 64th column.
std::string RowOf(std::string_view text);
inline const std::string kBlankRow(kViewCols, ' ');
// The 19 rows with line top on row 0 and line top - r on row r; rows whose
// index falls outside lines are blank. lines[0] is the oldest loaded line.
std::vector<std::string> ViewOf(const std::vector<std::string>& lines, int top);

// The frame's last cell, its bottom-right corner, is drawn on blue: the
// screen has been drawn to its end at least once.
bool FrameDrawn(const PtyTerminal& term);
// The viewport holds rows, every cell drawn (none in the terminal's default
// background), and the frame is drawn.
bool ShowsView(const PtyTerminal& term, const std::vector<std::string>& rows);
// The rows that differ, each as "row r: want ... / shown ...".
std::string ViewDiff(const PtyTerminal& term, const std::vector<std::string>& rows);
testing::AssertionResult WaitForView(PtyTerminal& term, const std::vector<std::string>& rows,
                                     std::string_view what);
// Starts the viewer and waits until its viewport shows rows.
testing::AssertionResult StartViewer(PtyTerminal& term, const Launch& launch, const std::vector<std::string>& rows);

// Every cell of two snapshots outside the viewport, and the cursor's
// visibility; empty when they agree.
std::string FrameDiff(const Snapshot& expected, const Snapshot& actual);
// The whole screen and the cursor; a hidden cursor's place does not count.
std::string ScreenDiff(Snapshot expected, const Snapshot& actual);
// Waits until the terminal shows expected (ScreenDiff empty).
testing::AssertionResult WaitForScreen(PtyTerminal& term, const Snapshot& expected, std::string_view what);

// Presses Esc and waits for the viewer to end with exit code 0.
testing::AssertionResult QuitWithEsc(PtyTerminal& term);

}  // namespace e2e
