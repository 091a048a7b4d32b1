// The viewer on a terminal that has stopped reading its output, so that it
// is blocked writing: a cursor key whose bytes it read in two parts, one
// before the block and one after, is still one key; and a second termination
// signal ends the stalled run at once instead of waiting out the time limit.
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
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
using Clock = std::chrono::steady_clock;

// A log of 700 records, the viewer started on it, and keys that page back
// and forth: far more output than a terminal holds unread, ending on the
// newest view.
class ViewerStalledTerminal : public ViewerTest {
 protected:
  testing::AssertionResult Start(PtyTerminal& term) {
    return StartViewer(term, ViewerLaunch({log_.Path()}), ViewOf(lines_, 649));
  }
  static std::string Pages() {
    std::string keys;
    for (int i = 0; i < 100; ++i) keys += "\x1b[6~\x1b[5~";
    return keys;
  }

  const TempLog log_{NumberedRecords(0, 700)};
  const std::vector<std::string> lines_ = NumberedLines(50, 650);
};

// The pages and the first two bytes of Down arrive together; the viewer
// reads them all and blocks drawing the pages. The Down's last byte comes
// while it is blocked, long after the 50 ms an ESC may wait for the rest of
// its sequence: the viewer must read it before it judges the ESC.
TEST_F(ViewerStalledTerminal, ACursorKeySplitAcrossTwoReadsWhileBlockedWritingIsOneKey) {
  PtyTerminal term(25, 80);
  ASSERT_TRUE(Start(term));
  term.SendKeys(Pages() + "\x1b[");
  ASSERT_TRUE(WaitForStall(term));
  ASSERT_EQ(term.KeysUnread(), 0u) << "the viewer had not read the first part before it blocked";
  term.SendKeys("B");
  ASSERT_TRUE(WaitForKeysUnread(term, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(term.KeysUnread(), 1u) << "the viewer read on while it should be blocked";
  // Reading again lets the viewer finish the pages and meet the split Down.
  // A page rolls through the lines between, so the view counts only once
  // the viewer has gone quiet.
  ASSERT_TRUE(term.Settle([&] { return term.KeysUnread() == 0; }, std::chrono::milliseconds(300), kTimeout));
  ASSERT_TRUE(ShowsView(term, ViewOf(lines_, 648))) << ViewDiff(term, ViewOf(lines_, 648));
  EXPECT_TRUE(term.Running());
  term.SendKeys("\x1b[A");
  ASSERT_TRUE(WaitForView(term, ViewOf(lines_, 649), "the newest view again"));
  ASSERT_TRUE(QuitWithEsc(term));
}

// The first signal's ending is stuck in the write the terminal does not
// take; its time limit is half a second. A second signal soon after ends the
// run well before that, with the first one's exit code.
TEST_F(ViewerStalledTerminal, ASecondTerminationSignalEndsTheStalledRunAtOnce) {
  struct Case {
    std::string name;
    int first;
    int second;
  };
  const Case cases[] = {
      {"SIGTERM twice", SIGTERM, SIGTERM},
      {"SIGHUP, then SIGINT", SIGHUP, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    term.WriteAsOperator("OPERATOR LINE\r\n$ korvane CALLER\r\n");
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    ASSERT_TRUE(Start(term));
    term.SendKeys(Pages());
    ASSERT_TRUE(WaitForStall(term));
    term.SendSignal(c.first);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(term.Running()) << "the first signal ended the stalled run by itself";
    const auto second = Clock::now();
    term.SendSignal(c.second);
    ExitStatus status;
    // The time limit would end it about 480 ms from here.
    ASSERT_TRUE(term.WaitExitWithoutReading(status, std::chrono::milliseconds(250)))
        << "the second signal did not end the run at once";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - second);
    EXPECT_EQ(status, ExitStatus::Exited(128 + c.first)) << "ended " << took.count() << " ms after the second";
    EXPECT_EQ(term.Modes(), modes);
    term.Pump();
    ExpectTerminalAsFound(term, before, modes);
  }
}

}  // namespace
}  // namespace e2e
