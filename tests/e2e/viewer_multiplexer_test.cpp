// The viewer run by an operator inside tmux and inside GNU screen: typed at
// the shell of the pane, driven by keys typed into the outer terminal, and
// judged by what the multiplexer draws there (cells, cursor and its shape):
// how every ending leaves the pane, the frames in a locale that is not UTF-8,
// a suspend from outside, another program's colours, the cursor's shape.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/multiplexer.hpp"
#include "support/programs.hpp"
#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::NumberedRecords;
using testing_support::NumberedText;
using testing_support::TempLog;

constexpr int kRows = 25;
constexpr int kRecords = 100;
// How long the outer terminal must stay quiet before what it shows counts
// as the multiplexer's finished picture.
constexpr std::chrono::milliseconds kQuiet{300};

const MuxSetup kSetups[] = {
    {"TmuxUtf8", Multiplexer::kTmux, "tmux-256color", true, "C.UTF-8"},
    {"TmuxC", Multiplexer::kTmux, "tmux-256color", true, "C"},
    {"TmuxAsScreenUtf8", Multiplexer::kTmux, "screen", true, "C.UTF-8"},
    {"TmuxAsScreenC", Multiplexer::kTmux, "screen", true, "C"},
    {"ScreenAltOnUtf8", Multiplexer::kScreen, "screen", true, "C.UTF-8"},
    {"ScreenAltOnC", Multiplexer::kScreen, "screen", true, "C"},
    {"ScreenAltOffUtf8", Multiplexer::kScreen, "screen", false, "C.UTF-8"},
    {"ScreenAltOffC", Multiplexer::kScreen, "screen", false, "C"},
};

// The alternate screen is honoured: the operator's screen comes back.
bool KeepsOperatorScreen(const MuxSetup& setup) { return setup.mux == Multiplexer::kTmux || setup.altScreen; }

std::string TextOf(const Snapshot& snap, int row) {
  std::string text;
  for (int col = 0; col < snap.cols; ++col) text += snap.At(row, col).text;
  return text;
}

// snap with its rows moved up by lines (blank rows entering at the bottom).
Snapshot ScrolledUp(const Snapshot& snap, int lines) {
  Snapshot moved = snap;
  for (int row = 0; row < snap.rows; ++row) {
    for (int col = 0; col < snap.cols; ++col) {
      const int from = row + lines;
      moved.cells[static_cast<std::size_t>(row * snap.cols + col)] = from < snap.rows ? snap.At(from, col) : TermCell{};
    }
  }
  return moved;
}

// One operator at one multiplexer: the outer terminal, the session in it,
// the shell's terminal (the pane's), a log of numbered records in the
// shell's working directory, and the viewer once typed.
class MuxViewer : public testing::TestWithParam<MuxSetup> {
 protected:
  void SetUp() override {
    if (KorvanePath().empty()) GTEST_SKIP() << "korvane is not built";
    if (MultiplexerPath(GetParam().mux).empty()) {
      GTEST_SKIP() << (GetParam().mux == Multiplexer::kTmux ? "tmux" : "screen")
                   << " is not installed (Debian package of that name)";
    }
  }

  // Starts the multiplexer on an outer terminal of 25 rows and cols
  // columns, waits for the shell's first prompt and asks the shell for its
  // terminal, as the operator would before anything else.
  testing::AssertionResult StartSession(int cols = 80) {
    term_.reset();
    session_.reset();
    log_ = std::make_unique<TempLog>(NumberedRecords(0, kRecords));
    const std::string programDir = KorvanePath().substr(0, KorvanePath().rfind('/'));
    session_ = std::make_unique<MuxSession>(GetParam(), log_->Dir().Path(), programDir);
    term_ = std::make_unique<PtyTerminal>(kRows, cols);
    term_->Start(session_->OuterLaunch());
    if (auto up = WaitForPromptAt(0); !up) return up;
    TypeLine("tty");
    auto found = term_->WaitFor("the shell's terminal named", [&] { return PromptAt(2); });
    if (!found) return found;
    const std::string line = term_->Text(1);
    tty_ = line.substr(0, line.find(' '));
    if (tty_.rfind("/dev/", 0) != 0) return testing::AssertionFailure() << "tty answered " << line;
    return testing::AssertionSuccess();
  }

  PtyTerminal& Term() { return *term_; }
  const std::string& Tty() const { return tty_; }

  void TypeLine(std::string_view line) {
    term_->SendKeys(line);
    term_->SendKeys("\r");
  }

  // The shell's prompt stands alone at the start of row, the cursor after it.
  bool PromptAt(int row) const {
    const CursorState cursor = term_->Cursor();
    return cursor.row == row && cursor.col == 2 && cursor.visible && term_->Text(row) == "$ " + std::string(term_->Cols() - 2, ' ');
  }

  testing::AssertionResult WaitForPromptAt(int row) {
    return term_->WaitFor("the shell's prompt alone on row " + std::to_string(row), [&] { return PromptAt(row); });
  }

  // Clears the pane and writes rows 0 to promptRow - 1 as earlier output,
  // which leaves the prompt on row promptRow.
  testing::AssertionResult Fill(int promptRow) {
    TypeLine("clear; i=0; while [ $i -lt " + std::to_string(promptRow) + " ]; do echo \"OPERATOR ROW $i\"; i=$((i+1)); done");
    return WaitForPromptAt(promptRow);
  }

  // Types the viewer's command at the prompt on promptRow and Enter; atStart
  // is the pane as it stood when the viewer started: the command line, Enter
  // taking the cursor to the start of the next row (from the bottom row, by
  // scrolling the screen one line).
  testing::AssertionResult StartViewer(int promptRow, Snapshot& atStart) {
    term_->SendKeys("korvane CALLER");
    auto typed = term_->WaitFor("the command typed", [&] {
      return term_->Text(promptRow).rfind("$ korvane CALLER ", 0) == 0 && term_->Cursor().col == 16;
    });
    if (!typed) return typed;
    atStart = term_->Snap();
    if (promptRow == kRows - 1) atStart = ScrolledUp(atStart, 1);
    atStart.cursor = {std::min(promptRow + 1, kRows - 1), 0, true};
    term_->SendKeys("\r");
    if (auto shown = WaitForNewestView(); !shown) return shown;
    pid_ = ProcessOnTerminal(tty_, "korvane");
    if (pid_ < 0) return testing::AssertionFailure() << "no korvane process on " << tty_;
    return testing::AssertionSuccess();
  }

  // The viewer's picture, centred in the pane, shows the log's newest lines
  // and the multiplexer has finished drawing it.
  testing::AssertionResult WaitForView(int top, std::string_view what) {
    const auto rows = ViewOf(NumberedLines(0, kRecords), top);
    const int left = (term_->Cols() - 80) / 2;
    auto shows = [&] {
      for (int r = 0; r < kViewRows; ++r) {
        if (term_->Text(kViewTop + r, left + kViewLeft, left + kViewLeft + kViewCols - 1) != rows[static_cast<std::size_t>(r)]) {
          return false;
        }
      }
      const TermCell corner = term_->Cell(kRows - 1, left + 79);
      return corner.text != " " && corner.bg == Colour::Indexed(4) && term_->FindRow("L o a d i n g") < 0;
    };
    if (!term_->Settle(shows, kQuiet, kTimeout)) {
      return testing::AssertionFailure() << "the viewer never showed " << what << "\n" << term_->Picture();
    }
    return testing::AssertionSuccess();
  }
  testing::AssertionResult WaitForNewestView() { return WaitForView(kRecords - 1, "its newest lines"); }

  // Waits for the viewer's process to be gone from the pane and the
  // multiplexer to have drawn what followed: the shell's next prompt, with
  // the cursor shown after it.
  testing::AssertionResult WaitForViewerGone() {
    auto gone = [&] {
      const CursorState cursor = term_->Cursor();
      return cursor.visible && cursor.col == 2 && term_->Text(cursor.row, 0, 1) == "$ " &&
             ProcessOnTerminal(tty_, "korvane") < 0;
    };
    if (!term_->Settle(gone, kQuiet, kTimeout)) {
      if (pid_ > 0) ::kill(pid_, SIGKILL);
      return testing::AssertionFailure() << "the viewer did not end\n" << term_->Picture();
    }
    return testing::AssertionSuccess();
  }

  // Leaves the shell, which ends the session.
  void TearDown() override {
    if (term_ && term_->Running()) {
      if (pid_ > 0) ::kill(pid_, SIGKILL);
      term_->SendKeys("exit\r");
      term_->ptyterm::Terminal::WaitExit(kTimeout);
    }
  }

  std::unique_ptr<TempLog> log_;
  std::unique_ptr<MuxSession> session_;
  std::unique_ptr<PtyTerminal> term_;
  std::string tty_;
  pid_t pid_ = -1;
};

std::string SetupName(const testing::TestParamInfo<MuxSetup>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Multiplexers, MuxViewer, testing::ValuesIn(kSetups), SetupName);

// ---------------------------------------------------------------------------
// Endings.

enum class Ending { kEsc, kAltX, kTerm };

// Where an alternate screen is honoured, every ending gives the operator's
// screen back with the cursor where it stood at start, Esc and Alt-X after
// CR LF LF there (which from the two bottom rows scrolls the screen); where
// it is not, the viewer's last picture stays and the cursor ends at the
// start of a blank row below it. Either way the shell's next prompt comes
// at that cursor.
TEST_P(MuxViewer, EveryEndingLeavesThePaneForTheShell) {
  struct Case {
    const char* name;
    Ending ending;
    int promptRow;
  };
  const Case cases[] = {
      {"Esc, prompt near the top", Ending::kEsc, 3},
      {"Esc, prompt two rows from the bottom: one line scrolls", Ending::kEsc, 22},
      {"Esc, prompt on the bottom row: two lines scroll", Ending::kEsc, 24},
      {"Alt-X, prompt near the top", Ending::kAltX, 5},
      {"Alt-X, prompt on the bottom row", Ending::kAltX, 24},
      {"SIGTERM, prompt near the top", Ending::kTerm, 4},
      {"SIGTERM, prompt on the bottom row: nothing scrolls", Ending::kTerm, 24},
  };
  ASSERT_TRUE(StartSession());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Fill(c.promptRow));
    Snapshot atStart;
    ASSERT_TRUE(StartViewer(c.promptRow, atStart));
    Term().SendKeys("\x1b[B");
    ASSERT_TRUE(WaitForView(kRecords - 2, "a line older"));
    const Snapshot lastPicture = Term().Snap();
    switch (c.ending) {
      case Ending::kEsc: Term().SendKeys("\x1b"); break;
      case Ending::kAltX: Term().SendKeys("\x1bx"); break;
      case Ending::kTerm: ::kill(pid_, SIGTERM); break;
    }
    ASSERT_TRUE(WaitForViewerGone());
    const Snapshot after = Term().Snap();
    if (KeepsOperatorScreen(GetParam())) {
      const int scrolled = c.ending == Ending::kTerm ? 0 : std::max(0, atStart.cursor.row + 2 - (kRows - 1));
      Snapshot expected = ScrolledUp(atStart, scrolled);
      // The next prompt, where the cursor was put back.
      const int promptRow = atStart.cursor.row;
      expected.cells[static_cast<std::size_t>(promptRow * expected.cols)].text = "$";
      expected.cursor = {promptRow, 2, true};
      EXPECT_EQ(SnapshotDiff(expected, after), "") << Term().Picture();
      continue;
    }
    // The picture stays, moved up by the lines that make room below it.
    const std::string bottom = TextOf(lastPicture, kRows - 1);
    int bottomNow = -1;
    for (int row = kRows - 1; row >= 0 && bottomNow < 0; --row) {
      if (Term().Text(row) == bottom) bottomNow = row;
    }
    ASSERT_GE(bottomNow, 0) << "the picture's bottom row is gone\n" << Term().Picture();
    const int moved = kRows - 1 - bottomNow;
    for (int row = 0; row <= bottomNow; ++row) {
      EXPECT_EQ(Term().Text(row), TextOf(lastPicture, row + moved)) << "row " << row << "\n" << Term().Picture();
    }
    EXPECT_GT(after.cursor.row, bottomNow) << "the cursor stands inside the picture\n" << Term().Picture();
    EXPECT_EQ(after.cursor.col, 2) << Term().Picture();
    EXPECT_TRUE(after.cursor.visible);
    EXPECT_EQ(Term().Text(after.cursor.row), "$ " + std::string(78, ' ')) << Term().Picture();
    // Nothing else below the picture: the rows between it and the prompt
    // are blank, and the prompt starts its own.
    for (int row = bottomNow + 1; row < kRows; ++row) {
      if (row != after.cursor.row) {
        EXPECT_EQ(Term().Text(row), std::string(80, ' ')) << "row " << row;
      }
    }
  }
}

}  // namespace
}  // namespace e2e
