// The viewer started with a signal blocked in the mask it inherits (a parent
// that blocked it and started it): every signal it handles is unblocked, so
// the endings, the time limit on a stalled terminal and resizes all work as
// for a viewer started from a shell.
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_terminal.hpp"
#include "support/stalled_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::NumberedRecords;
using testing_support::TempLog;

using ViewerSignalMask = ViewerTest;

// The viewer on path, started by the helper that blocks signal first.
Launch WithBlocked(int signal, const std::string& path) {
  Launch launch = ViewerLaunch({std::to_string(signal), KorvanePath(), path});
  launch.program = WithBlockedSignalPath();
  return launch;
}

// The signal the viewer was started with blocked ends it as it would any
// viewer: the terminal as found, the exit as for that signal.
TEST_F(ViewerSignalMask, ASignalBlockedAtStartStillEndsTheRun) {
  struct Case {
    std::string name;
    int signal;
    ExitStatus status;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, ExitStatus::Exited(128 + SIGTERM)},
      {"SIGHUP", SIGHUP, ExitStatus::Exited(128 + SIGHUP)},
      {"SIGUSR1", SIGUSR1, ExitStatus::Killed(SIGUSR1)},
      {"SIGALRM", SIGALRM, ExitStatus::Killed(SIGALRM)},
      {"SIGSEGV", SIGSEGV, ExitStatus::Killed(SIGSEGV)},
  };
  TempLog log(NumberedRecords(0, 100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    term.WriteAsOperator("OPERATOR LINE\r\n$ korvane CALLER\r\n");
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    ASSERT_TRUE(StartViewer(term, WithBlocked(c.signal, log.Path()), ViewOf(NumberedLines(0, 100), 99)));
    term.SendSignal(c.signal);
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status, std::chrono::seconds(3))) << "the blocked signal was never handled";
    EXPECT_EQ(status, c.status);
    ExpectTerminalAsFound(term, before, modes);
  }
}

// SIGALRM is the time limit on a termination signal's ending: blocked, a
// SIGTERM on a terminal that has stopped reading would leave the viewer in
// its write for good.
TEST_F(ViewerSignalMask, TheTimeLimitWorksWithSigalrmBlockedAtStart) {
  TempLog log(NumberedRecords(0, 700));
  PtyTerminal term(25, 80);
  term.WriteAsOperator("OPERATOR LINE\r\n$ korvane CALLER\r\n");
  const Snapshot before = term.Snap();
  const std::string modes = term.Modes();
  ASSERT_TRUE(StartViewer(term, WithBlocked(SIGALRM, log.Path()), ViewOf(NumberedLines(50, 650), 649)));
  std::string keys;
  for (int i = 0; i < 100; ++i) keys += "\x1b[6~\x1b[5~";
  term.SendKeys(keys);
  ASSERT_TRUE(WaitForStall(term));
  term.SendSignal(SIGTERM);
  ExitStatus status;
  ASSERT_TRUE(term.WaitExitWithoutReading(status, std::chrono::seconds(3))) << "the ending never came";
  EXPECT_EQ(status, ExitStatus::Exited(128 + SIGTERM));
  EXPECT_EQ(term.Modes(), modes);
  term.Pump();
  ExpectTerminalAsFound(term, before, modes);
}

// SIGWINCH blocked, a resize would never be seen: the notice of the size the
// viewer needs comes, and the screen comes back at the full size.
TEST_F(ViewerSignalMask, ResizesAreSeenWithSigwinchBlockedAtStart) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> view = ViewOf(NumberedLines(0, 100), 99);
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, WithBlocked(SIGWINCH, log.Path()), view));
  term.Resize(20, 60);
  ASSERT_TRUE(term.WaitFor("the notice of the size needed",
                           [&] { return term.FindRow("80") >= 0 && term.FindRow("Record") < 0; }));
  term.Resize(25, 80);
  ASSERT_TRUE(WaitForView(term, view, "the view back at 80 x 25"));
  ASSERT_TRUE(QuitWithEsc(term));
}

}  // namespace
}  // namespace e2e
