// A stop the viewer cannot see (SIGSTOP, as `kill -STOP` sends), during
// which the operator's shell puts the terminal back in its own modes and
// writes on it, and a continue: the viewer takes the terminal again, raw
// modes and whole screen.
#include <signal.h>

#include <cstdlib>
#include <fstream>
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

using ViewerStop = ViewerTest;

// The process state the kernel gives ('T' when stopped).
char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name;
  char state = '?';
  in >> pidField >> name >> state;
  return state;
}

TEST_F(ViewerStop, AfterAStopItCouldNotSeeAndAContinueTheTerminalIsTheViewersAgain) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  PtyTerminal term(25, 80);
  const std::string cooked = term.Modes();
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 99)));
  const std::string raw = term.Modes();
  ASSERT_NE(raw, cooked);

  term.SendSignal(SIGSTOP);
  ASSERT_TRUE(term.WaitFor("the viewer stopped", [&] { return StateOf(term.Pid()) == 'T'; }));
  // What a shell does meanwhile: its own modes, its own lines.
  const std::string stty = "stty " + cooked + " < /proc/" + std::to_string(term.Pid()) + "/fd/0";
  ASSERT_EQ(std::system(stty.c_str()), 0) << stty;
  ASSERT_EQ(term.Modes(), cooked);
  term.WriteAsOperator("\r\n[1]+  Stopped                 korvane CALLER\r\n$ fg\r\n");

  term.SendSignal(SIGCONT);
  ASSERT_TRUE(term.WaitFor("the raw modes and the whole screen back", [&] {
    return term.Modes() == raw && ShowsView(term, ViewOf(lines, 99)) && term.FindRow("Stopped") < 0;
  }));
  // Keys are the viewer's again, read at once: a letter does nothing, Down
  // acts (in the shell's modes it would wait for a line end).
  term.SendKeys("x\x1b[B");
  EXPECT_TRUE(WaitForView(term, ViewOf(lines, 98), "a line older"));
  ASSERT_TRUE(QuitWithEsc(term));
  EXPECT_EQ(term.Modes(), cooked);
}

}  // namespace
}  // namespace e2e
