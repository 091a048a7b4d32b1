// The viewer typed at the shell of a tmux pane or GNU screen window, driven by
// keys typed into the outer terminal and judged by what the multiplexer draws
// there: every ending, frames outside UTF-8, a suspend or stop from outside,
// another program's colours, the cursor's shape.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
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
    {"ScreenAltOnUtf8", Multiplexer::kScreen, nullptr, true, "C.UTF-8"},
    {"ScreenAltOnC", Multiplexer::kScreen, nullptr, true, "C"},
    {"ScreenAltOffUtf8", Multiplexer::kScreen, nullptr, false, "C.UTF-8"},
    {"ScreenAltOffC", Multiplexer::kScreen, nullptr, false, "C"},
};

// The alternate screen is honoured: the operator's screen comes back.
bool KeepsOperatorScreen(const MuxSetup& setup) { return setup.mux == Multiplexer::kTmux || setup.altScreen; }

std::string TextOf(const Snapshot& snap, int row) {
  std::string text;
  for (int col = 0; col < snap.cols; ++col) text += snap.At(row, col).text;
  return text;
}

// A box-drawing character, U+2500 to U+257F, single or double: in a locale
// that is not UTF-8 the viewer draws with the terminal's line-drawing set,
// which has single lines only.
bool IsBoxDrawing(std::string_view text) {
  return text.size() == 3 && text[0] == '\xe2' && (text[1] == '\x94' || text[1] == '\x95');
}

// The DECSCUSR sequences (CSI n SP q, the cursor's shape) in bytes, as
// written, e.g. "\x1b[2 q".
std::vector<std::string> CursorShapeSequences(std::string_view bytes) {
  std::vector<std::string> found;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (bytes.substr(end, 2) == " q") found.emplace_back(bytes.substr(at, end + 2 - at));
  }
  return found;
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
  // terminal and its process id, as the operator would before anything
  // else; the viewer is then found in the shell's session.
  testing::AssertionResult StartSession(int cols = 80) {
    term_.reset();
    session_.reset();
    log_ = std::make_unique<TempLog>(NumberedRecords(0, kRecords));
    const std::string programDir = KorvanePath().substr(0, KorvanePath().rfind('/'));
    session_ = std::make_unique<MuxSession>(GetParam(), log_->Dir().Path(), programDir);
    term_ = std::make_unique<PtyTerminal>(kRows, cols);
    term_->Start(session_->OuterLaunch());
    if (auto up = WaitForPromptAt(0); !up) return up;
    TypeLine("echo $(tty) $$");
    auto found = term_->WaitFor("the shell's terminal and process named", [&] { return PromptAt(2); });
    if (!found) return found;
    const std::string line = term_->Text(1);
    std::istringstream answer(line);
    pid_t shell = -1;
    answer >> tty_ >> shell;
    if (tty_.rfind("/dev/", 0) != 0 || shell <= 0) return testing::AssertionFailure() << "the shell answered " << line;
    session_id_ = SessionOf(shell);
    if (session_id_ <= 0) return testing::AssertionFailure() << "no session for the shell's process " << shell;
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
  // The prompt is awaited with the rows above it written, not only on its
  // row: a prompt the last ending left on that same row must not count.
  testing::AssertionResult Fill(int promptRow) {
    TypeLine("clear; i=0; while [ $i -lt " + std::to_string(promptRow) + " ]; do echo \"OPERATOR ROW $i\"; i=$((i+1)); done");
    const std::string lastRow = "OPERATOR ROW " + std::to_string(promptRow - 1);
    return term_->WaitFor("the rows above the prompt and the prompt alone on row " + std::to_string(promptRow), [&] {
      return (promptRow == 0 || term_->Text(0).rfind("OPERATOR ROW 0 ", 0) == 0) &&
             (promptRow == 0 || term_->Text(promptRow - 1).rfind(lastRow + " ", 0) == 0) && PromptAt(promptRow);
    });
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
    pid_ = ProcessInSession(session_id_, "korvane");
    if (pid_ < 0) return testing::AssertionFailure() << "no korvane process in the session of the shell on " << tty_;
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
             ProcessInSession(session_id_, "korvane") < 0;
    };
    if (!term_->Settle(gone, kQuiet, kTimeout)) {
      const pid_t left = ProcessInSession(session_id_, "korvane");
      std::string state;
      if (left > 0) std::getline(std::ifstream("/proc/" + std::to_string(left) + "/stat"), state);
      if (left > 0) ::kill(left, SIGKILL);
      return testing::AssertionFailure() << "the viewer did not end (process " << pid_ << ", still on the pane: "
                                         << (left > 0 ? state : std::string("none")) << ")\n" << term_->Picture();
    }
    return testing::AssertionSuccess();
  }

  // The shell has taken the terminal back from the stopped viewer: it says
  // so on a line of its own and shows its prompt, with the cursor.
  testing::AssertionResult WaitForShellAfterStop() {
    auto back = [&] {
      const CursorState cursor = term_->Cursor();
      return cursor.visible && cursor.col == 2 && term_->Text(cursor.row, 0, 1) == "$ " &&
             term_->FindRow("Stopped") >= 0;
    };
    if (!term_->Settle(back, kQuiet, kTimeout)) {
      return testing::AssertionFailure() << "the shell did not take the terminal back\n" << term_->Picture();
    }
    return testing::AssertionSuccess();
  }

  // Where no alternate screen is honoured: the viewer's last picture stays,
  // moved up whole by the lines that make room below it, and below it, each
  // on a row of its own, come the shell's lines holding lines[0], ... (the
  // last its prompt, where the cursor stands after it), nothing else.
  void ExpectShellBelowPicture(const Snapshot& picture, const std::vector<std::string>& lines) {
    int bottom = -1;
    for (int row = kRows - 1; row >= 0 && bottom < 0; --row) {
      bool whole = true;
      for (int above = 0; above <= row && whole; ++above) {
        whole = term_->Text(above) == TextOf(picture, above + kRows - 1 - row);
      }
      if (whole) bottom = row;
    }
    ASSERT_GE(bottom, 0) << "the viewer's last picture is not whole on the pane, the cursor at "
                         << Describe(term_->Cursor()) << "\n" << term_->Picture();
    std::vector<int> shellRows;
    for (int row = bottom + 1; row < kRows; ++row) {
      if (term_->Text(row) != std::string(static_cast<std::size_t>(term_->Cols()), ' ')) shellRows.push_back(row);
    }
    ASSERT_EQ(shellRows.size(), lines.size()) << "the shell's lines below the picture, which ends on row " << bottom
                                              << "\n" << term_->Picture();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string text = term_->Text(shellRows[i]);
      EXPECT_NE(text.find(lines[i]), std::string::npos) << "row " << shellRows[i] << "\n" << term_->Picture();
      for (int col = 0; col < term_->Cols(); ++col) {
        EXPECT_FALSE(IsBoxDrawing(term_->Cell(shellRows[i], col).text))
            << "the picture shows through on row " << shellRows[i] << "\n" << term_->Picture();
      }
    }
    EXPECT_EQ(term_->Cursor(), (CursorState{shellRows.back(), 2, true})) << term_->Picture();
  }

  // The pane's terminal has neither echo nor line editing, as the viewer
  // sets it (read on the terminal device itself).
  bool TerminalRaw() const {
    const int fd = ::open(tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    termios modes{};
    const bool read = ::tcgetattr(fd, &modes) == 0;
    ::close(fd);
    return read && (modes.c_lflag & (ECHO | ICANON)) == 0;
  }

  // Esc, and the shell's next prompt drawn.
  testing::AssertionResult QuitViewer() {
    term_->SendKeys("\x1b");
    return WaitForViewerGone();
  }

  // Leaves the shell, which ends the session (whatever is left of it goes
  // with the session). A viewer still running is killed first; the line
  // ends in LF, which the shell takes also on a terminal left in raw mode.
  void TearDown() override {
    if (term_ && term_->Running()) {
      const pid_t left = ProcessInSession(session_id_, "korvane");
      if (left > 0) ::kill(left, SIGKILL);
      term_->SendKeys("\nexit\n");
      term_->ptyterm::Terminal::WaitExit(std::chrono::milliseconds(2000));
    }
  }

  std::unique_ptr<TempLog> log_;
  std::unique_ptr<MuxSession> session_;
  std::unique_ptr<PtyTerminal> term_;
  std::string tty_;
  pid_t session_id_ = -1;  // the pane's shell's session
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
    ExpectShellBelowPicture(lastPicture, {"$"});
  }
}

// ---------------------------------------------------------------------------
// Frames.

// Every frame of the main screen is drawn in lines and corners, never in the
// letters that stand for them in the line-drawing set: the corners of the
// main and log windows are corners of the right shape, their sides lines,
// in C.UTF-8 the very characters of the PC screen.
TEST_P(MuxViewer, FramesAreDrawnAsLines) {
  struct Cell {
    int row;
    int col;
    const char* utf8;       // what the PC screen shows
    const char* lineShape;  // the single-line character of the same shape
  };
  std::vector<Cell> cells = {
      {0, 0, "╔", "┌"}, {0, 79, "╗", "┐"}, {24, 0, "╚", "└"}, {24, 79, "╝", "┘"},
      {2, 7, "╒", "┌"}, {2, 72, "╕", "┐"}, {22, 7, "╘", "└"}, {22, 72, "╛", "┘"},
  };
  for (int row = 1; row <= 23; ++row) {
    cells.push_back({row, 0, "║", "│"});
    cells.push_back({row, 79, "║", "│"});
  }
  for (int row = 3; row <= 21; ++row) {
    cells.push_back({row, 7, "│", "│"});
    cells.push_back({row, 72, "│", "│"});
  }
  // The tops and bottoms beside their titles.
  for (int col = 1; col <= 11; ++col) cells.push_back({0, col, "═", "─"});
  for (int col = 8; col <= 71; ++col) cells.push_back({2, col, "═", "─"});
  for (int col = 8; col <= 29; ++col) cells.push_back({22, col, "═", "─"});
  for (int col = 1; col <= 19; ++col) cells.push_back({24, col, "═", "─"});
  const bool utf8 = std::string_view(GetParam().locale) == "C.UTF-8";
  ASSERT_TRUE(StartSession());
  ASSERT_TRUE(Fill(3));
  Snapshot atStart;
  ASSERT_TRUE(StartViewer(3, atStart));
  int wrong = 0;
  for (const Cell& cell : cells) {
    const std::string shown = Term().Cell(cell.row, cell.col).text;
    const bool right = utf8 ? shown == cell.utf8 : (shown == cell.utf8 || shown == cell.lineShape);
    if (!right && ++wrong <= 8) {
      ADD_FAILURE() << "(" << cell.row << ", " << cell.col << ") shows '" << shown << "', want '" << cell.utf8 << "'"
                    << (utf8 ? "" : std::string(" or '") + cell.lineShape + "'");
    }
  }
  EXPECT_EQ(wrong, 0) << "frame cells drawn wrong\n" << Term().Picture();
  EXPECT_TRUE(IsBoxDrawing(Term().Cell(0, 0).text));
}

// ---------------------------------------------------------------------------
// Another program's colours.

// Text another program writes on the pane while the viewer runs (as write or
// wall would) leaves its colour set on the terminal; the row the next scroll
// brings in is the viewer's own all the same, with no red on it, across the
// whole pane (outside the centred picture too, on a wider pane).
TEST_P(MuxViewer, AnotherProgramsColourStaysOutOfScrolledRows) {
  for (int cols : {80, 100}) {
    SCOPED_TRACE(std::to_string(cols) + " columns");
    ASSERT_TRUE(StartSession(cols));
    ASSERT_TRUE(Fill(3));
    Snapshot atStart;
    ASSERT_TRUE(StartViewer(3, atStart));
    const int fd = ::open(Tty().c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << "cannot open " << Tty();
    constexpr std::string_view kMessage = "\x1b[41mMessage from root\r\n";
    ASSERT_EQ(::write(fd, kMessage.data(), kMessage.size()), static_cast<ssize_t>(kMessage.size()));
    ::close(fd);
    ASSERT_TRUE(Term().WaitFor("the message shown", [&] { return Term().FindRow("Message from root") >= 0; }));
    // Down brings the line 19 below the newest in at the viewport's bottom
    // row. Found by its text: a message ending on the pane's bottom row
    // would have scrolled the whole pane.
    Term().SendKeys("\x1b[B");
    const std::string entering = NumberedText(kRecords - 1 - kViewRows).substr(0, 20);
    ASSERT_TRUE(Term().Settle([&] { return Term().FindRow(entering) >= 0; }, kQuiet, kTimeout))
        << "Down brought no line in\n" << Term().Picture();
    const int row = Term().FindRow(entering);
    for (int col = 0; col < cols; ++col) {
      EXPECT_NE(Term().Cell(row, col).bg, Colour::Indexed(1))
          << "(" << row << ", " << col << ") is red: " << Describe(Term().Cell(row, col)) << "\n" << Term().Picture();
      if (Term().Cell(row, col).bg == Colour::Indexed(1)) break;
    }
    ASSERT_TRUE(QuitViewer());
  }
}

// ---------------------------------------------------------------------------
// The cursor's shape.

// Only the search field sets the cursor's shape: a run that never opens it
// sends no DECSCUSR through the multiplexer and leaves the outer terminal's
// cursor as it was.
TEST_P(MuxViewer, ARunWithoutSearchLeavesTheCursorShapeAlone) {
  ASSERT_TRUE(StartSession());
  ASSERT_TRUE(Fill(3));
  const CursorShape shapeBefore = Term().Shape();
  const std::size_t from = Term().Written().size();
  Snapshot atStart;
  ASSERT_TRUE(StartViewer(3, atStart));
  Term().SendKeys("\x1b[B");
  ASSERT_TRUE(WaitForView(kRecords - 2, "a line older"));
  ASSERT_TRUE(QuitViewer());
  const std::vector<std::string> none;
  EXPECT_EQ(CursorShapeSequences(std::string_view(Term().Written()).substr(from)), none);
  if (GetParam().mux == Multiplexer::kScreen) {
    // GNU screen shows and hides the outer cursor with the outer terminal's
    // own cnorm and civis, whatever the program inside sent: xterm's cnorm
    // stops the blinking. The form is the program's to keep.
    EXPECT_EQ(Term().Shape().form, shapeBefore.form);
  } else {
    EXPECT_EQ(Term().Shape(), shapeBefore);
  }
}

// ---------------------------------------------------------------------------
// Suspended from outside.

// kill -TSTP, as job control would: while stopped the terminal is the
// operator's (the shell's screen, the cursor shown, the shell's line that
// says the job stopped readable); fg brings the viewer's screen back whole,
// its keys work, and Esc then ends with the cursor where it stood when the
// run was continued.
TEST_P(MuxViewer, SuspendedByTstpAndBroughtBackByFg) {
  ASSERT_TRUE(StartSession());
  ASSERT_TRUE(Fill(3));
  Snapshot atStart;
  ASSERT_TRUE(StartViewer(3, atStart));
  Term().SendKeys("\x1b[B");
  ASSERT_TRUE(WaitForView(kRecords - 2, "a line older"));
  const Snapshot picture = Term().Snap();
  ::kill(pid_, SIGTSTP);
  ASSERT_TRUE(WaitForShellAfterStop());
  const int startRow = atStart.cursor.row;
  if (KeepsOperatorScreen(GetParam())) {
    // The operator's screen, the shell's line from where the cursor stood
    // at start on (after blank rows, if the viewer made room), the prompt
    // on the next row.
    for (int row = 0; row < startRow; ++row) {
      EXPECT_EQ(Term().Text(row), TextOf(atStart, row)) << "row " << row << "\n" << Term().Picture();
    }
    const int stoppedRow = Term().FindRow("Stopped");
    EXPECT_GE(stoppedRow, startRow) << Term().Picture();
    for (int row = startRow; row < stoppedRow; ++row) {
      EXPECT_EQ(Term().Text(row), std::string(80, ' ')) << "row " << row << "\n" << Term().Picture();
    }
    EXPECT_TRUE(PromptAt(stoppedRow + 1)) << Term().Picture();
  } else {
    ExpectShellBelowPicture(picture, {"Stopped", "$"});
  }
  // fg at the prompt; the shell names the job it continues on the next line,
  // and the viewer takes over from the start of the line after that.
  const int fgRow = Term().Cursor().row;
  TypeLine("fg");
  ASSERT_TRUE(Term().WaitFor("the viewer's screen whole again", [&] { return ScreenDiff(picture, Term().Snap()).empty(); }))
      << ScreenDiff(picture, Term().Snap());
  Term().SendKeys("\x1b[B");
  ASSERT_TRUE(WaitForView(kRecords - 3, "a line older again"));
  const Snapshot lastPicture = Term().Snap();
  ASSERT_TRUE(QuitViewer());
  if (!KeepsOperatorScreen(GetParam())) {
    ExpectShellBelowPicture(lastPicture, {"$"});
    return;
  }
  const int continuedRow = fgRow + 2;
  ASSERT_LT(continuedRow + 2, kRows - 1) << "the case is meant to end without scrolling";
  EXPECT_EQ(Term().Text(fgRow).rfind("$ fg ", 0), 0U) << Term().Picture();
  EXPECT_EQ(Term().Text(fgRow + 1).rfind("korvane CALLER ", 0), 0U) << Term().Picture();
  EXPECT_TRUE(PromptAt(continuedRow)) << "the cursor does not stand where it stood when the run was continued\n"
                                      << Term().Picture();
}

// kill -STOP, which the viewer cannot see coming: the shell takes the
// terminal back as the viewer left it (raw, so the operator types blind and
// ends lines with Ctrl-J), the operator puts it right with `stty sane` and
// brings the viewer back with fg. The viewer then has its screen whole and
// the terminal in raw mode again: typed letters do not echo, keys act.
TEST_P(MuxViewer, StoppedAndBroughtBackWithItsKeys) {
  ASSERT_TRUE(StartSession());
  ASSERT_TRUE(Fill(3));
  Snapshot atStart;
  ASSERT_TRUE(StartViewer(3, atStart));
  const Snapshot picture = Term().Snap();
  ::kill(pid_, SIGSTOP);
  ASSERT_TRUE(Term().WaitFor("the shell's word that the job stopped", [&] { return Term().FindRow("Stopped") >= 0; }));
  Term().SendKeys("stty sane\n");
  // The cursor stays hidden, as the stopped viewer left it: nothing could
  // show it when the viewer was stopped.
  ASSERT_TRUE(Term().WaitFor("stty done", [&] { return !TerminalRaw(); }));
  Term().SendKeys("fg\n");
  EXPECT_TRUE(Term().WaitFor("the viewer's screen whole again", [&] { return ScreenDiff(picture, Term().Snap()).empty(); }))
      << ScreenDiff(picture, Term().Snap());
  EXPECT_TRUE(Term().WaitFor("the pane's terminal in raw mode again", [&] { return TerminalRaw(); }));
  Term().SendKeys("ZZZ");
  Term().SendKeys("\x1b[B");
  ASSERT_TRUE(WaitForView(kRecords - 2, "a line older"));
  EXPECT_LT(Term().FindRow("ZZZ"), 0) << "typed letters echo on the screen\n" << Term().Picture();
  EXPECT_EQ(FrameDiff(picture, Term().Snap()), "") << Term().Picture();
  ASSERT_TRUE(QuitViewer());
}

}  // namespace
}  // namespace e2e
