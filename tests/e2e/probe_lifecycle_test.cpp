// How the kit probe starts and ends on a real terminal: every ending (Esc, a
// termination signal, a crash signal) gives back the operator's screen, the
// cursor and the terminal modes; terminals it cannot use are refused with
// the kit's message and exit code, and one without an alternate screen is
// drawn over.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "support/kit_probe_screen.hpp"
#include "support/kit_refusals.hpp"
#include "support/programs.hpp"
#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

// What an operator's shell left on the terminal before the program started.
void ShellBefore(PtyTerminal& term) { term.WriteAsOperator("OPERATOR LINE 1\r\nOPERATOR LINE 2\r\n$ "); }

class ProbeLifecycle : public ProbeTest {};

TEST_F(ProbeLifecycle, EveryEndingGivesTheTerminalBackAsFound) {
  struct Case {
    const char* name;
    const char* keys;  // sent to end it, or nullptr
    int signal;        // sent to end it, or 0
    ExitStatus status;
  };
  const Case cases[] = {
      {"Esc", "\x1b", 0, ExitStatus::Exited(0)},
      {"SIGTERM", nullptr, SIGTERM, ExitStatus::Exited(143)},
      {"SIGHUP", nullptr, SIGHUP, ExitStatus::Exited(129)},
      {"SIGINT", nullptr, SIGINT, ExitStatus::Exited(130)},
      {"SIGQUIT", nullptr, SIGQUIT, ExitStatus::Exited(131)},
      {"SIGSEGV", nullptr, SIGSEGV, ExitStatus::Killed(SIGSEGV)},
      {"SIGBUS", nullptr, SIGBUS, ExitStatus::Killed(SIGBUS)},
      {"SIGFPE", nullptr, SIGFPE, ExitStatus::Killed(SIGFPE)},
      {"SIGILL", nullptr, SIGILL, ExitStatus::Killed(SIGILL)},
      {"SIGABRT", nullptr, SIGABRT, ExitStatus::Killed(SIGABRT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(30, 100);
    ShellBefore(term);
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();

    ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
    EXPECT_TRUE(term.AltScreen());
    EXPECT_EQ(term.FindRow("OPERATOR"), -1);
    if (c.keys != nullptr) term.SendKeys(c.keys);
    if (c.signal != 0) term.SendSignal(c.signal);
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));

    EXPECT_EQ(status, c.status);
    ExpectTerminalAsFound(term, before, modes);
    EXPECT_EQ(term.Stdout(), "");
    EXPECT_EQ(term.Stderr(), "");
    if (c.keys != nullptr) {
      // CR LF LF went to the terminal at the cursor left behind by "$ ".
      EXPECT_EQ(term.Cursor(), (CursorState{4, 0, true}));
    }
  }
}

TEST_F(ProbeLifecycle, TerminalSmallerThan80By25IsRefused) {
  struct Case {
    int rows;
    int cols;
  };
  const Case cases[] = {{25, 79}, {24, 80}, {10, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    PtyTerminal term(c.rows, c.cols);
    ShellBefore(term);
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    term.Start(ProbeLaunch());
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(255));
    // The size found, on a line of its own after the kit's message.
    const std::string size = "This terminal is " + std::to_string(c.cols) + " columns by " + std::to_string(c.rows) + " rows.\n";
    EXPECT_EQ(Escaped(term.Stderr()), Escaped(std::string(kTooSmallRefusal) + size));
    EXPECT_EQ(term.Stdout(), "");
    EXPECT_EQ(SnapshotDiff(before, term.Snap()), "");
    EXPECT_FALSE(term.AltScreenUsed());
    EXPECT_EQ(term.Modes(), modes);
  }
}

TEST_F(ProbeLifecycle, NoControllingTerminalIsRefused) {
  DetachedRun run;
  ASSERT_TRUE(RunWithoutTerminal(ProbeLaunch(), run));
  EXPECT_EQ(run.status, ExitStatus::Exited(255));
  EXPECT_EQ(Escaped(run.err), Escaped(kNoTerminalRefusal));
  EXPECT_EQ(run.out, "");
}

TEST_F(ProbeLifecycle, TerminalThatCannotBeDrivenIsRefused) {
  struct Case {
    const char* name;
    const char* term;
    std::string message;
  };
  const std::string noTerminal(kNoTerminalRefusal);
  const Case cases[] = {
      {"unknown terminal type", "korvane-no-such-terminal",
       noTerminal + "No terminfo entry was found for TERM=korvane-no-such-terminal.\n"},
      {"TERM unset", "", noTerminal + "TERM is not set, so the terminal's type is not known (for example TERM=xterm-256color).\n"},
      {"no cursor addressing", "dumb", noTerminal + "TERM=dumb describes a terminal that cannot place its cursor.\n"},
      {"a well-known terminal whose entry is in a package of its own", "xterm-kitty",
       noTerminal + "No terminfo entry was found for TERM=xterm-kitty. On Debian it is in the package kitty-terminfo.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(30, 100);
    ShellBefore(term);
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    Launch launch = ProbeLaunch();
    launch.term = c.term;
    term.Start(launch);
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(255));
    EXPECT_EQ(Escaped(term.Stderr()), Escaped(c.message));
    EXPECT_EQ(term.Stdout(), "");
    EXPECT_EQ(SnapshotDiff(before, term.Snap()), "");
    EXPECT_EQ(term.Modes(), modes);
  }
}

TEST_F(ProbeLifecycle, TerminalWithoutAlternateScreenIsDrawnOver) {
  PtyTerminal term(25, 80);
  ShellBefore(term);
  const std::string modes = term.Modes();
  Launch launch = ProbeLaunch();
  launch.term = "vt100";
  ASSERT_TRUE(StartProbe(term, launch));
  EXPECT_EQ(term.Stdout(), "Unable to save video screen\n");
  EXPECT_FALSE(term.AltScreen());

  term.SendKeys("\x1b");
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(0));
  EXPECT_FALSE(term.AltScreenUsed());
  // Nothing to put back: the probe's last screen stays, Esc counted on it,
  // and the cursor comes below it, on a clean line for the prompt.
  EXPECT_GE(term.FindRow("KEY 011B"), 0) << term.Picture();
  EXPECT_TRUE(CursorOnABlankRowBelow(term, "KEYS 1", kit::kScreenRows - 1 - kCountRow));
  EXPECT_EQ(term.FindRow("OPERATOR"), -1);
  EXPECT_EQ(term.Modes(), modes);
}

}  // namespace
}  // namespace e2e
