// The command line: --help and --version answered on standard output with
// exit code 0, with or without a terminal and never touching one; "--" before
// a log of any name, --help included; and an option that is not the only
// argument taken as a log's name, as every other argument is.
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
using testing_support::TempDir;

using ViewerCommandLine = ViewerTest;

// What korvane writes on a pipe with no argument at all: the usage text.
std::string UsageText() {
  PtyTerminal term(25, 80);
  term.Start(ViewerLaunch({}));
  ExitStatus status;
  EXPECT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(10));
  return term.Stdout();
}

TEST_F(ViewerCommandLine, HelpAndVersionAreWrittenWithExitCode0AndNoTerminal) {
  const std::string usage = UsageText();
  ASSERT_EQ(usage.rfind("Korvane v1.2 PCBoard Caller Log Viewer\n", 0), 0u) << Escaped(usage);
  struct Case {
    std::string argument;
    std::string out;
  };
  const Case cases[] = {
      {"--help", usage},
      {"--version", std::string("korvane ") + KORVANE_VERSION + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    {
      SCOPED_TRACE("on a terminal, standard output on a pipe: the terminal is not touched");
      PtyTerminal term(25, 80);
      term.WriteAsOperator("OPERATOR LINE\r\n$ korvane " + c.argument + "\r\n");
      const Snapshot before = term.Snap();
      const std::string modes = term.Modes();
      term.Start(ViewerLaunch({c.argument}));
      ExitStatus status;
      ASSERT_TRUE(term.WaitExit(status));
      EXPECT_EQ(status, ExitStatus::Exited(0));
      EXPECT_EQ(Escaped(term.Stdout()), Escaped(c.out));
      EXPECT_EQ(term.Stderr(), "");
      EXPECT_EQ(SnapshotDiff(before, term.Snap()), "");
      EXPECT_FALSE(term.AltScreenUsed());
      EXPECT_EQ(term.Modes(), modes);
    }
    {
      SCOPED_TRACE("with no terminal at all");
      DetachedRun run;
      ASSERT_TRUE(RunWithoutTerminal(ViewerLaunch({c.argument}), run));
      EXPECT_EQ(run.status, ExitStatus::Exited(0));
      EXPECT_EQ(Escaped(run.out), Escaped(c.out));
      EXPECT_EQ(run.err, "");
    }
  }
}

// Every other command line names a log: after "--" any name, and an option
// that is not the only argument is a name too. The viewer runs in a folder
// holding logs named like the options.
TEST_F(ViewerCommandLine, AnyOtherArgumentIsTheLogsName) {
  TempDir dir;
  dir.WriteFile("--help", NumberedRecords(0, 25));
  dir.WriteFile("--version", NumberedRecords(100, 30));
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> lines;  // the log shown
    int top;
  };
  const Case cases[] = {
      {"-- --help", {"--", "--help"}, NumberedLines(0, 25), 24},
      {"-- --version and a further argument", {"--", "--version", "--help"}, NumberedLines(100, 30), 29},
      {"--help and a further argument", {"--help", "x"}, NumberedLines(0, 25), 24},
      {"--version after --", {"--version", "--"}, NumberedLines(100, 30), 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, ThroughShell("cd " + dir.Path(), ViewerLaunch(c.args)), ViewOf(c.lines, c.top)));
    ASSERT_TRUE(QuitWithEsc(term));
    EXPECT_EQ(term.Stdout(), "");
  }
}

TEST_F(ViewerCommandLine, DashDashAloneIsNoArgumentAndBeforeAMissingLogNamesIt) {
  TempDir dir;
  {
    SCOPED_TRACE("-- alone: the usage text and exit code 10");
    const std::string usage = UsageText();
    PtyTerminal term(25, 80);
    term.Start(ViewerLaunch({"--"}));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(10));
    EXPECT_EQ(term.Stdout(), usage);
  }
  {
    SCOPED_TRACE("-- --help with no such file: the open failure names it");
    PtyTerminal term(25, 80);
    term.Start(ThroughShell("cd " + dir.Path(), ViewerLaunch({"--", "--help"})));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(1));
    EXPECT_EQ(term.Stdout(),
              "Unable to open --help file\n\nSHARE.EXE must be loaded to run Korvane on a network!\n"
              "No such file or directory\n");
  }
}

}  // namespace
}  // namespace e2e
