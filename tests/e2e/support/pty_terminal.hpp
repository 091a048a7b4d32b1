// The emulated terminal of tests/pty for gtest: a program that will not
// start, a wait that runs out or a key that cannot be sent is a test failure
// that names what was awaited and shows the whole screen. Everything the
// terminal shows is read through the emulator itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "pty/colour_form_fix.hpp"
#include "pty/latin1_locale.hpp"
#include "pty/terminal.hpp"
#include "support/screen_picture.hpp"

namespace ptyterm {
// How gtest prints the emulator's values.
void PrintTo(const Colour& colour, std::ostream* os);
void PrintTo(const TermCell& cell, std::ostream* os);
void PrintTo(const CursorState& cursor, std::ostream* os);
void PrintTo(const CursorShape& shape, std::ostream* os);
void PrintTo(const ExitStatus& status, std::ostream* os);
}  // namespace ptyterm

namespace e2e {

using ptyterm::CellDiff;
using ptyterm::ChildFunction;
using ptyterm::Colour;
using ptyterm::ColourFormFix;
using ptyterm::CursorShape;
using ptyterm::CursorState;
using ptyterm::Describe;
using ptyterm::DetachedRun;
using ptyterm::Encoding;
using ptyterm::Escaped;
using ptyterm::ExitStatus;
using ptyterm::kTimeout;
using ptyterm::Latin1Locale;
using ptyterm::Launch;
using ptyterm::Output;
using ptyterm::RgbOf;
using ptyterm::SavedCursors;
using ptyterm::Snapshot;
using ptyterm::SnapshotDiff;
using ptyterm::TermCell;
using ptyterm::ThroughShell;
// One code point as UTF-8.
using testing_support::Utf8;

// The emulated terminal with the program under test in it; what it shows is
// read through the ptyterm::Terminal it is.
class PtyTerminal : public ptyterm::Terminal {
 public:
  explicit PtyTerminal(int rows = 25, int cols = 80);

  // Starts launch.program (see ptyterm::Terminal::Start); a failure to
  // start is a test failure.
  void Start(const Launch& launch);
  // Starts function.body in a child process instead (see
  // ptyterm::Terminal::Start); a failure to start is a test failure.
  void Start(const ChildFunction& function);
  // Bytes as the terminal sends them when keys are pressed.
  void SendKeys(std::string_view bytes);
  // Bytes sent as keys that no program has read yet: what the shell would
  // get once the program has ended.
  std::size_t UnreadInput() const { return KeysUnread(); }
  // Waits for the program to end, then reads everything it wrote, to the
  // terminal and to the pipes, before returning.
  testing::AssertionResult WaitExit(ExitStatus& status, std::chrono::milliseconds timeout = kTimeout);
  // Waits for the program to end reading none of its output, as a terminal
  // that has stopped reading would; what it wrote is read afterwards, by
  // the next wait or Pump.
  testing::AssertionResult WaitExitWithoutReading(ExitStatus& status, std::chrono::milliseconds timeout);
  // Written on the terminal as an earlier program would have; on return the
  // emulator shows it.
  void WriteAsOperator(std::string_view text);
  // Reads the program's output until condition holds or timeout runs out;
  // the failure names what was awaited and shows the whole screen. It fails
  // at once when the program ends without the condition coming true.
  testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& condition,
                                   std::chrono::milliseconds timeout = kTimeout);
};

// The text of the terminal's one row that is not blank; nothing when every
// row is blank or more than one is not.
std::optional<std::string> OnlyLine(const PtyTerminal& term);

// Runs launch.program with no controlling terminal (a session of its own),
// standard input /dev/null and standard output and error on pipes.
testing::AssertionResult RunWithoutTerminal(const Launch& launch, DetachedRun& result,
                                            std::chrono::milliseconds timeout = kTimeout);

// The operator's terminal as it was before the program started: the
// alternate screen left, every cell as before, the cursor shown, the modes
// that `stty -g` reports unchanged, Alt sent as it was.
void ExpectTerminalAsFound(PtyTerminal& term, const Snapshot& before, const std::string& modes);

// Where the operator's screen could not be kept, the picture stays (moved up
// by whatever the ending scrolled) and the cursor stands, shown, at column 0
// of a blank row below it: rowsBelow rows of the picture lie below the last
// row that holds text.
testing::AssertionResult CursorOnABlankRowBelow(const PtyTerminal& term, std::string_view text, int rowsBelow);

}  // namespace e2e
