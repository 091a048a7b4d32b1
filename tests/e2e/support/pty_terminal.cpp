// The gtest side of the emulated terminal: its results turned into test
// failures that show the screen, and gtest's printing of its values.
#include "support/pty_terminal.hpp"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <utility>

namespace ptyterm {

// gtest finds a PrintTo by argument-dependent lookup, so these overloads must stand in ptyterm,
// the namespace of the types they print; in e2e they would not be found for these types.
void PrintTo(const Colour& colour, std::ostream* os) { *os << Describe(colour); }
void PrintTo(const TermCell& cell, std::ostream* os) { *os << Describe(cell); }
void PrintTo(const CursorState& cursor, std::ostream* os) { *os << Describe(cursor); }
void PrintTo(const CursorShape& shape, std::ostream* os) { *os << Describe(shape); }
void PrintTo(const ExitStatus& status, std::ostream* os) { *os << Describe(status); }

}  // namespace ptyterm

namespace e2e {

PtyTerminal::PtyTerminal(int rows, int cols) : ptyterm::Terminal(rows, cols) {
  // A constructor has no result to return, so the error becomes a non-fatal failure: the test is
  // marked failed, yet its body runs on with this object.
  if (!OpenError().empty()) ADD_FAILURE() << OpenError();
}

void PtyTerminal::Start(const Launch& launch) {
  std::string error;
  // The qualified name picks the base class's overload, which reports through error. ADD_FAILURE
  // does not stop the test, so the caller's next lines still run after a failed start.
  if (!Terminal::Start(launch, error)) ADD_FAILURE() << error;
}

void PtyTerminal::Start(const ChildFunction& function) {
  std::string error;
  if (!Terminal::Start(function, error)) ADD_FAILURE() << error;
}

void PtyTerminal::SendKeys(std::string_view bytes) {
  int error = Terminal::SendKeys(bytes);
  // ETIMEDOUT passes without a failure, so a return from here does not prove that all the bytes
  // were taken; a test that depends on them has to wait for their effect.
  if (error != 0 && error != ETIMEDOUT) ADD_FAILURE() << "writing keys failed: " << std::strerror(error);
}

testing::AssertionResult PtyTerminal::WaitExit(ExitStatus& status, std::chrono::milliseconds timeout) {
  // Asks only whether a program was ever started, so one that has already ended is accepted here,
  // whereas WaitExitWithoutReading requires one still running.
  if (Pid() <= 0) return testing::AssertionFailure() << "no program was started";
  if (!Terminal::WaitExit(timeout)) {
    return testing::AssertionFailure() << "the program did not end within " << timeout.count() << " ms\n"
                                       << Picture();
  }
  // Status() is dereferenced only once the wait has succeeded; on both failure paths the caller's
  // status keeps its old value.
  status = *Status();
  return testing::AssertionSuccess();
}

testing::AssertionResult PtyTerminal::WaitExitWithoutReading(ExitStatus& status,
                                                             std::chrono::milliseconds timeout) {
  if (!Running()) return testing::AssertionFailure() << "no program is running";
  if (!Terminal::WaitExitWithoutReading(timeout)) {
    // No picture is added, because output was deliberately left unread and the screen may lag
    // behind what the program wrote.
    return testing::AssertionFailure() << "the program did not end within " << timeout.count() << " ms";
  }
  status = *Status();
  return testing::AssertionSuccess();
}

void PtyTerminal::WriteAsOperator(std::string_view text) {
  if (!Terminal::WriteAsOperator(text)) ADD_FAILURE() << "the terminal did not show the operator's text\n" << Picture();
}

testing::AssertionResult PtyTerminal::WaitFor(std::string_view what, const std::function<bool()>& condition,
                                              std::chrono::milliseconds timeout) {
  switch (Terminal::WaitFor(condition, timeout)) {
    case Wait::kHeld: return testing::AssertionSuccess();
    case Wait::kEnded:
      return testing::AssertionFailure() << "the program ended (" << Describe(*Status()) << ") without: " << what
                                         << "\n"
                                         << Picture();
    // Leaves the switch for the timeout failure below, which is also what satisfies the compiler
    // that every path returns.
    case Wait::kTimedOut: break;
  }
  return testing::AssertionFailure() << "not seen within " << timeout.count() << " ms: " << what << "\n"
                                     << Picture();
}

std::optional<std::string> OnlyLine(const PtyTerminal& term) {
  std::optional<std::string> only;
  for (int row = 0; row < term.Rows(); ++row) {
    std::string text = term.Text(row);
    // An empty string counts as blank too, since the search finds nothing in it.
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    // A second row with text settles the answer, so the rows below it are not read.
    if (only) return std::nullopt;
    only = std::move(text);
  }
  return only;
}

testing::AssertionResult RunWithoutTerminal(const Launch& launch, DetachedRun& result,
                                            std::chrono::milliseconds timeout) {
  std::string failure;
  if (!ptyterm::RunWithoutTerminal(launch, result, timeout, failure)) return testing::AssertionFailure() << failure;
  return testing::AssertionSuccess();
}

void ExpectTerminalAsFound(PtyTerminal& term, const Snapshot& before, const std::string& modes) {
  EXPECT_FALSE(term.AltScreen());
  EXPECT_EQ(CellDiff(before, term.Snap()), "") << term.Picture();
  EXPECT_TRUE(term.Cursor().visible);
  EXPECT_EQ(term.Modes(), modes);
  // The terminal itself holds the starting value, so unlike the cells and modes it need not be
  // captured by the caller beforehand.
  EXPECT_EQ(term.MetaSendsEscape(), term.MetaSendsEscapeAtStart()) << "Alt is not sent as before";
}

testing::AssertionResult CursorOnABlankRowBelow(const PtyTerminal& term, std::string_view text, int rowsBelow) {
  int last = -1;
  for (int row = 0; row < term.Rows(); ++row) {
    // Later matches overwrite earlier ones, so last ends as the lowest row holding text.
    if (term.Text(row).find(text) != std::string::npos) last = row;
  }
  const CursorState cursor = term.Cursor();
  const std::string cursorRow = term.Text(cursor.row);
  // This has to come before the position check: with last at -1 and rowsBelow 0, a cursor on any
  // blank row would pass.
  if (last < 0) return testing::AssertionFailure() << "no row holds \"" << text << "\"\n" << term.Picture();
  // With text last seen on row 10 and rowsBelow 3, the picture ends on row 13, so a cursor on row
  // 13 fails and row 14 is the first accepted.
  if (cursor.row <= last + rowsBelow || cursor.col != 0 || !cursor.visible ||
      cursorRow.find_first_not_of(' ') != std::string::npos) {
    return testing::AssertionFailure() << "the cursor is not at column 0 of a blank row below the picture, whose "
                                       << "last row is " << last + rowsBelow << "\n" << term.Picture();
  }
  return testing::AssertionSuccess();
}

}  // namespace e2e
