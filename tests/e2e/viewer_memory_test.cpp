// The viewer with its address space limited (`ulimit -v`), swept over a range
// of limits: at start-up and when the terminal is resized to 300 x 200 and
// back, every run either goes on normally or ends with the kit's message and
// exit code 254, the operator's screen, cursor and modes as found; never a
// crash, an abort or another exit code.
#include <array>
#include <chrono>
#include <csignal>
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

class ViewerMemory : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit these runs set";
#endif
  }
};

constexpr std::string_view kNoMemoryRefusal = "\nInsufficient memory for program -- exiting!\a\n";
// Below some limit the dynamic loader cannot map the C library: the program
// never runs, and the terminal is not touched.
// What the dynamic loader prints when the limit leaves it no room before
// Korvane runs: for the libraries, or, with glibc 2.41 (Debian 13) and the
// program bound at load time as Debian's build flags link it, for the first
// thread's TLS.
constexpr std::array<std::string_view, 2> kLoaderFailures = {
    "error while loading shared libraries", "cannot allocate TLS data structures for initial thread"};

bool RefusedByTheLoader(const std::string& stderrText) {
  for (std::string_view failure : kLoaderFailures) {
    if (stderrText.find(failure) != std::string::npos) return true;
  }
  return false;
}
constexpr std::chrono::milliseconds kStep{5000};
constexpr std::chrono::milliseconds kQuiet{100};

enum class Outcome { kNeverRan, kNoMemory, kRan };

const char* Name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNeverRan: return "refused by the loader";
    case Outcome::kNoMemory: return "out of memory";
    case Outcome::kRan: return "ran";
  }
  return "?";
}

// glibc 2.41's loader (Debian 13) can also crash at the very edge of its own
// need: an mmap it makes after mapping the C library fails and it uses the
// null result (seen at ulimit -v 3016). The program has not run then: the
// process ends by SIGSEGV having written nothing, to the terminal or to
// either stream. Only taken for the loader while no lower limit has let the
// program itself run.
bool CrashedInTheLoader(const PtyTerminal& term, const ExitStatus& status, std::size_t writtenBefore) {
  return status == ExitStatus::Killed(SIGSEGV) && term.Stderr().empty() && term.Stdout().empty() &&
         term.Written().size() == writtenBefore && !term.AltScreenUsed();
}

// One run under a limit of kib KiB. resize: once the view is up, the
// terminal goes to 300 x 200 and back to 80 x 25 before End and Esc.
// Failures are recorded; the outcome says how far the run got.
Outcome RunLimited(int kib, bool resize, bool loaderEdge = false) {
  SCOPED_TRACE("ulimit -v " + std::to_string(kib) + (resize ? ", resized" : ""));
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  PtyTerminal term(25, 80);
  term.WriteAsOperator("OPERATOR LINE\r\n$ ");
  const Snapshot before = term.Snap();
  const std::string modes = term.Modes();
  const std::size_t writtenBefore = term.Written().size();
  term.Start(ThroughShell("ulimit -v " + std::to_string(kib), ViewerLaunch({log.Path()})));

  // Each wait ends early when the program ends; how it ended is checked below.
  bool ran = term.WaitFor("the newest lines", [&] { return ShowsView(term, ViewOf(lines, 99)); }, kStep);
  if (ran && resize) {
    // Each resize waits until the screen before it has been drawn to its
    // last byte: an emulator that fills the cells a resize adds with the
    // pen in use (libvterm 0.3 does, on the operator's screen too) would
    // otherwise colour them with an attribute caught halfway through an
    // update.
    (void)term.Settle([&] { return ShowsView(term, ViewOf(lines, 99)); }, kQuiet, kStep);
    term.Resize(200, 300);
    // Centred: the top border's title from row 87, column 110.
    (void)term.Settle([&] { return term.Text(87, 123, 127) == "-=- K"; }, kQuiet, kStep);
    if (term.Running()) {
      term.Resize(25, 80);
      (void)term.WaitFor("the screen back in 80 x 25", [&] { return ShowsView(term, ViewOf(lines, 99)); }, kStep);
    }
    if (term.Running()) {
      term.SendKeys("\x1b[F");
      ran = WaitForView(term, ViewOf(lines, 18), "the oldest lines after End");
    }
  }
  if (ran && term.Running()) term.SendKeys("\x1b");
  ExitStatus status;
  if (!term.WaitExit(status)) {
    ADD_FAILURE() << "the run did not end";
    return Outcome::kRan;
  }
  if ((status == ExitStatus::Exited(127) && RefusedByTheLoader(term.Stderr())) ||
      (loaderEdge && CrashedInTheLoader(term, status, writtenBefore))) {
    EXPECT_FALSE(term.AltScreenUsed());
    EXPECT_EQ(term.Modes(), modes);
    return Outcome::kNeverRan;
  }
  if (status == ExitStatus::Exited(254)) {
    // Ended at 300 x 200: the operator's lines are compared in the size they were written in.
    if (term.Rows() != 25) term.Resize(25, 80);
    EXPECT_EQ(Escaped(term.Stderr()), Escaped(kNoMemoryRefusal));
    EXPECT_EQ(term.Stdout(), "");
    ExpectTerminalAsFound(term, before, modes);
    return Outcome::kNoMemory;
  }
  EXPECT_EQ(status, ExitStatus::Exited(0)) << term.Picture();
  EXPECT_TRUE(ran) << "it ended 0 without the screens awaited";
  EXPECT_EQ(term.Stderr(), "");
  ExpectTerminalAsFound(term, before, modes);
  return Outcome::kRan;
}

TEST_F(ViewerMemory, EveryLimitEitherRunsOrEndsWith254AndTheTerminalAsFound) {
  // Start-up, 4 KiB at a time from below the loader's need up to the first
  // limit at which the viewer runs: every allocation of the start-up is on
  // the way.
  int first = 0;
  bool onlyTheLoaderSoFar = true;
  for (int kib = 3000; kib <= 32000 && first == 0; kib += 4) {
    Outcome outcome = RunLimited(kib, false, onlyTheLoaderSoFar);
    if (testing::Test::HasFailure()) FAIL() << "at ulimit -v " << kib << ": " << Name(outcome);
    if (outcome != Outcome::kNeverRan) onlyTheLoaderSoFar = false;
    if (outcome == Outcome::kRan) first = kib;
  }
  ASSERT_NE(first, 0) << "the viewer never ran under any limit up to 32000 KiB";

  // The resize to 300 x 200 needs about 5 MiB more: from the first limit that
  // runs, some runs must end for want of it and the later ones go through.
  int outOfMemory = 0;
  int through = 0;
  for (int kib = first; kib <= first + 12 * 1024; kib += 128) {
    Outcome outcome = RunLimited(kib, true);
    if (testing::Test::HasFailure()) FAIL() << "at ulimit -v " << kib << ": " << Name(outcome);
    if (outcome == Outcome::kNoMemory) ++outOfMemory;
    if (outcome == Outcome::kRan) ++through;
  }
  EXPECT_GT(outOfMemory, 0) << "no resize ran out of memory: the sweep missed what it is for";
  EXPECT_GT(through, 0) << "no resize went through";
}

// Korvane draws an 80 x 25 screen: what it keeps does not grow with the
// terminal's size, whether the terminal reports a huge size or reports none
// and LINES and COLUMNS name one.
TEST_F(ViewerMemory, AHugeTerminalCostsNoMoreMemoryThanAnOrdinaryOne) {
  TempLog log(NumberedRecords(0, 100));
  struct Case {
    std::string_view name;
    int reportedRows;
    int reportedCols;
    std::vector<std::pair<std::string, std::string>> env;
  };
  const Case cases[] = {
      {"80 x 25", 25, 80, {}},
      {"5000 x 5000 reported", 5000, 5000, {}},
      {"no size reported, LINES and COLUMNS of 10000", 0, 0, {{"LINES", "10000"}, {"COLUMNS", "10000"}}},
  };
  long ordinary = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    term.ReportSize(c.reportedRows, c.reportedCols);
    Launch launch = ViewerLaunch({log.Path()});
    launch.env = c.env;
    term.Start(launch);
    // Drawn far outside the emulated terminal's 80 x 25: awaited by its bytes.
    const std::string title = "-=- Korvane v1.2 PCBoard 14.5A Caller Log Viewer -=-";
    ASSERT_TRUE(term.Settle([&] { return term.Written().find(title) != std::string::npos; }, kQuiet, kTimeout));
    term.SendKeys("\x1b");
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(0)) << term.Picture();
    const long kib = term.Usage().ru_maxrss;
    if (ordinary == 0) {
      ordinary = kib;
      continue;
    }
    EXPECT_LE(kib, ordinary + 1024) << "peak memory " << kib << " KiB against " << ordinary << " KiB at 80 x 25";
  }
}

}  // namespace
}  // namespace e2e
