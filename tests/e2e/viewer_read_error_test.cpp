// A log whose reading fails (a bad block of the disk, made by a preload that
// fails read(2) on the log from a chosen byte on): the viewer says so in a
// window, waits for a key, gives the operator's screen back, repeats the
// message there and ends with exit code 4, never showing the log in part.
#include <cstdlib>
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
using testing_support::TempLog;

using ViewerReadError = ViewerTest;

constexpr std::string_view kReadError = windows::kReadErrorText.text;

// The viewer on path, every read of it failing from byte failAt on.
Launch WithBadSpot(const std::string& path, long long failAt) {
  Launch launch = ViewerLaunch({path});
  launch.env.emplace_back("LD_PRELOAD", FailReadPreloadPath());
  launch.env.emplace_back("KORVANE_FAIL_READ_FILE", path);
  launch.env.emplace_back("KORVANE_FAIL_READ_AT", std::to_string(failAt));
#if defined(__SANITIZE_ADDRESS__)
  // The preload comes before the sanitizer's run-time in the list of
  // libraries, which it otherwise refuses.
  const char* options = std::getenv("ASAN_OPTIONS");
  launch.env.emplace_back("ASAN_OPTIONS",
                          std::string(options != nullptr ? options : "") + ":verify_asan_link_order=0");
#endif
  return launch;
}

TEST_F(ViewerReadError, AFailedReadIsReportedAndEndsWithCode4) {
  struct Case {
    std::string name;
    long long failAt;
  };
  // The log holds 700 records; its newest 650 start at byte 3,200.
  const Case cases[] = {
      {"the tail's first byte", 50 * 64},
      {"inside record 400", 400 * 64 + 10},
      {"the newest record's first byte", 699 * 64},
  };
  TempLog log(NumberedRecords(0, 700));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    term.WriteAsOperator("OPERATOR LINE 1\r\n$ korvane CALLER\r\n");
    const std::string modes = term.Modes();
    term.Start(WithBadSpot(log.Path(), c.failAt));
    ASSERT_TRUE(term.WaitFor("the read error's window", [&] { return term.FindRow(kReadError) == 11; }));
    EXPECT_EQ(term.Text(11, 20, 59), "│  Read error while loading buffer!!   │") << term.Picture();
    EXPECT_EQ(term.Text(13, 20, 59), "│        Press any key to exit         │");
    EXPECT_EQ(term.FindRow(windows::kLoadingText.text), -1);
    EXPECT_EQ(term.FindRow("Record "), -1) << "no record is shown: " << term.Picture();
    term.SendKeys("q");
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(4));
    EXPECT_EQ(term.Stdout(), std::string(kReadError) + "\n");
    EXPECT_EQ(term.Stderr(), "");
    EXPECT_FALSE(term.AltScreen());
    EXPECT_EQ(term.Modes(), modes);
    EXPECT_EQ(term.Text(0, 0, 14), "OPERATOR LINE 1");
    EXPECT_TRUE(term.Cursor().visible);
  }
}

// The same log with the bad spot past its end reads whole: the failure above
// is the preload's and nothing else's.
TEST_F(ViewerReadError, TheSameLogWithoutABadSpotIsShown) {
  TempLog log(NumberedRecords(0, 700));
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartViewer(term, WithBadSpot(log.Path(), 700 * 64), ViewOf(NumberedLines(50, 650), 649)));
  ASSERT_TRUE(QuitWithEsc(term));
}

}  // namespace
}  // namespace e2e
