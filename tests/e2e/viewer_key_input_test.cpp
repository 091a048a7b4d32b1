// Keys as a real terminal delivers them to the viewer: bursts written while
// the viewer is busy drawing (Help growing open, pages rolling) are each kept
// and never end the run; two Escs are two Escs however they were queued; and
// in a stock xterm, which sends Alt as the meta bit unless asked otherwise,
// the Alt keys work and the terminal's own setting comes back at the end.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"
#include "support/viewer_windows.hpp"

namespace e2e {
namespace {

using testing_support::NumberedRecords;
using testing_support::TempLog;

using windows::kHelpPrompt;

bool HelpOpen(const PtyTerminal& term) { return term.Text(18, 24, 54) == kHelpPrompt; }

// The viewer on a log of 100 numbered records, started on a terminal whose
// screen and modes are noted first, and the check of how the run ended.
class ViewerKeyInput : public ViewerTest {
 protected:
  // Notes the operator's screen and modes, then starts the viewer and waits
  // for the newest lines.
  testing::AssertionResult Start(PtyTerminal& term) {
    before_ = term.Snap();
    modes_ = term.Modes();
    return StartViewer(term, ViewerLaunch({log_.Path()}), ViewOf(lines_, 99));
  }

  // The run ends with exit code 0 and every key sent was the viewer's:
  // nothing is left over for the shell, whose screen, modes and way of
  // sending Alt are back. (The cursor's visibility after an ending is checked
  // where endings are the subject, with no scrolling before them.)
  void ExpectEndedCleanly(PtyTerminal& term) {
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(0));
    EXPECT_EQ(term.UnreadInput(), 0u) << "keys left over for the shell";
    EXPECT_FALSE(term.AltScreen());
    EXPECT_EQ(CellDiff(before_, term.Snap()), "") << term.Picture();
    EXPECT_EQ(term.Modes(), modes_);
    EXPECT_EQ(term.MetaSendsEscape(), term.MetaSendsEscapeAtStart()) << "Alt is not sent as before";
  }

  const TempLog log_{NumberedRecords(0, 100)};
  const std::vector<std::string> lines_ = NumberedLines(0, 100);

 private:
  Snapshot before_;
  std::string modes_;
};

TEST_F(ViewerKeyInput, KeysWrittenWhileTheViewerIsBusyAreEachKeptAndNoneEndsTheRun) {
  struct Case {
    std::string name;
    std::string bytes;  // written in one go
    int top;            // the line on the top row once every key has acted
  };
  std::vector<Case> cases;
  // The ESC of the Down is the 256th byte.
  cases.push_back({"Alt-H, 253 letters and Down while Help grows open", "\x1bh" + std::string(253, 'q') + "\x1b[B",
                   98});
  {
    Case c{"63 pages, three letters and Down while the pages roll", "", 80};
    for (int i = 0; i < 63; ++i) c.bytes += i % 2 == 0 ? "\x1b[6~" : "\x1b[5~";
    c.bytes += "qwe\x1b[B";
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    ASSERT_TRUE(Start(term));
    term.SendKeys(c.bytes);
    ASSERT_TRUE(WaitForView(term, ViewOf(lines_, c.top), "the view after every key"));
    // Up shows that the viewer still takes keys, and that none was left half read.
    term.SendKeys("\x1b[A");
    ASSERT_TRUE(WaitForView(term, ViewOf(lines_, c.top + 1), "one line up"));
    term.SendKeys("\x1b");
    ExpectEndedCleanly(term);
  }
}

TEST_F(ViewerKeyInput, TwoEscsCloseHelpAndThenEndTheRun) {
  using std::chrono::milliseconds;
  struct Write {
    milliseconds after;  // after the previous write
    std::string bytes;
  };
  struct Case {
    std::string name;
    bool waitForHelp;  // the writes start once Help is fully open
    std::vector<Write> writes;
  };
  const Case cases[] = {
      {"Alt-H, Esc 200 ms later and Esc 100 ms after that, while Help grows open",
       false,
       {{milliseconds(0), "\x1bh"}, {milliseconds(200), "\x1b"}, {milliseconds(100), "\x1b"}}},
      {"both Escs in one write to the open Help", true, {{milliseconds(0), "\x1b\x1b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    ASSERT_TRUE(Start(term));
    if (c.waitForHelp) {
      term.SendKeys("\x1bOP");
      ASSERT_TRUE(term.WaitFor("Help open", [&] { return HelpOpen(term); }));
    }
    for (const Write& write : c.writes) {
      std::this_thread::sleep_for(write.after);
      term.SendKeys(write.bytes);
    }
    ExpectEndedCleanly(term);
  }
}

TEST_F(ViewerKeyInput, AltKeysWorkInAStockXtermAndItsOwnSettingComesBack) {
  struct Case {
    std::string name;
    std::string setting;  // what the operator's xterm was set to before
  };
  const Case cases[] = {
      {"a stock xterm, which sends Alt as the meta bit", ""},
      {"an xterm already sending Alt as an ESC prefix", "\x1b[?1036h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    if (!c.setting.empty()) term.WriteAsOperator(c.setting);
    ASSERT_TRUE(Start(term));
    EXPECT_TRUE(term.MetaSendsEscape());

    term.SendKeys(term.AltKey('f'));
    ASSERT_TRUE(term.WaitFor("the search window", [&] { return term.FindRow(windows::kSearchTitle.text) >= 0; }));
    term.SendKeys("record 000050\r");
    ASSERT_TRUE(WaitForView(term, ViewOf(lines_, 59), "line 50 found on the middle row"));
    term.SendKeys(term.AltKey('h'));
    ASSERT_TRUE(term.WaitFor("Help open", [&] { return HelpOpen(term); }));
    term.SendKeys(" ");
    ASSERT_TRUE(WaitForView(term, ViewOf(lines_, 59), "Help closed"));
    term.SendKeys(term.AltKey('a'));
    ASSERT_TRUE(term.WaitFor("About open", [&] { return term.FindRow("Press any key to exit from this screen") >= 0; }));
    term.SendKeys(" ");
    ASSERT_TRUE(WaitForView(term, ViewOf(lines_, 59), "About closed"));
    term.SendKeys(term.AltKey('x'));
    ExpectEndedCleanly(term);
    EXPECT_EQ(term.MetaSendsEscape(), !c.setting.empty());
  }
}

}  // namespace
}  // namespace e2e
