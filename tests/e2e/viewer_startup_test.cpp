// How the viewer starts and ends in a real terminal: the usage text, logs that
// cannot be opened, paths printed as typed, the Loading window, the newest 650
// records loaded, the log left untouched, and every ending giving the
// operator's screen, cursor and terminal modes back.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/kit_refusals.hpp"
#include "support/pty_terminal.hpp"
#include "support/stalled_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::NumberedRecords;
using testing_support::NumberedText;
using testing_support::TempDir;
using testing_support::TempLog;

using ViewerStartUp = ViewerTest;

constexpr std::string_view kShareLine = "SHARE.EXE must be loaded to run Korvane on a network!\n";

// What an operator's shell left on the terminal before the viewer started:
// earlier output, then the command line, ended by Enter.
void ShellBefore(PtyTerminal& term) {
  term.WriteAsOperator("OPERATOR LINE 1\r\nOPERATOR LINE 2\r\n$ korvane CALLER\r\n");
}

constexpr std::string_view kNoSuchFile = "No such file or directory";

// The two lines of an open failure, then the system's reason on its own line.
std::string OpenFailure(const std::string& path, std::string_view reason = kNoSuchFile) {
  return "Unable to open " + path + " file\n\n" + std::string(kShareLine) + std::string(reason) + "\n";
}

// The twelve lines of the usage text; line 2 is the credit, whose wording is
// the program's own.
const std::vector<std::string> kUsageLines = {
    "Korvane v1.2 PCBoard Caller Log Viewer",
    "",
    "",
    "This program colorizes and displays a PCBoard 14.x CALLER log file",
    "in reverse order, so most recent activity is shown first.",
    "",
    "Run it by typing:   Korvane <filename>",
    "",
    "Where <filename> is the name of the caller log to display.",
    "",
    "",
    "",
};
constexpr std::size_t kCreditLine = 1;

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Starts launch on term and waits for it to end; the exit status is then
// checked against want (a wrong one fails the test, which carries on).
testing::AssertionResult RunToEnd(PtyTerminal& term, const Launch& launch, const ExitStatus& want) {
  term.Start(launch);
  ExitStatus status;
  testing::AssertionResult ended = term.WaitExit(status);
  if (ended) {
    EXPECT_EQ(status, want);
  }
  return ended;
}

// The messages of a log that cannot be opened, written from the start of
// the given row of the terminal, the path shown as shownPath, and the reason
// of a file that does not exist; the cursor then stands at the start of the
// row below them.
void ExpectOpenFailureAt(const PtyTerminal& term, int row, const std::string& shownPath) {
  const std::string first = "Unable to open " + shownPath + " file";
  ASSERT_LE(first.size(), 80u) << "the temporary directory's path is too long for one row";
  EXPECT_EQ(TrimmedRight(term.Text(row)), first) << term.Picture();
  EXPECT_EQ(TrimmedRight(term.Text(row + 1)), "");
  EXPECT_EQ(TrimmedRight(term.Text(row + 2)), "SHARE.EXE must be loaded to run Korvane on a network!");
  EXPECT_EQ(TrimmedRight(term.Text(row + 3)), kNoSuchFile);
  EXPECT_EQ(term.Cursor(), (CursorState{row + 4, 0, true}));
}

// launch (a log that cannot be opened) with its standard output on the
// terminal, after the operator's shell: the shell's lines stay, the messages
// follow them, and no bell or mode is left behind.
void ExpectOpenFailureOnTheTerminal(Launch launch, const std::string& shownPath) {
  PtyTerminal term(25, 80);
  ShellBefore(term);
  const std::string modes = term.Modes();
  launch.output = Output::kTerminal;
  ASSERT_TRUE(RunToEnd(term, launch, ExitStatus::Exited(1)));
  EXPECT_FALSE(term.AltScreen());
  EXPECT_EQ(TrimmedRight(term.Text(0)), "OPERATOR LINE 1") << term.Picture();
  EXPECT_EQ(TrimmedRight(term.Text(1)), "OPERATOR LINE 2");
  EXPECT_EQ(TrimmedRight(term.Text(2)), "$ korvane CALLER");
  ExpectOpenFailureAt(term, 3, shownPath);
  EXPECT_EQ(term.Bells(), 0);
  EXPECT_EQ(term.Modes(), modes);
}

// launch (a log that cannot be opened) with its standard output on a pipe,
// after the operator's shell: the messages name path byte for byte, the
// reason follows them, and the terminal is left as it was found.
void ExpectOpenFailureOnAPipe(const Launch& launch, const std::string& path,
                              std::string_view reason = kNoSuchFile) {
  PtyTerminal term(25, 80);
  ShellBefore(term);
  const Snapshot before = term.Snap();
  const std::string modes = term.Modes();
  ASSERT_TRUE(RunToEnd(term, launch, ExitStatus::Exited(1)));
  EXPECT_EQ(Escaped(term.Stdout()), Escaped(OpenFailure(path, reason)));
  EXPECT_EQ(term.Stderr(), "");
  ExpectTerminalAsFound(term, before, modes);
}

TEST_F(ViewerStartUp, NoArgumentWritesTheUsageText) {
  {
    SCOPED_TRACE("standard output on the terminal: a cleared screen, the text from its top-left corner");
    PtyTerminal term(25, 80);
    ShellBefore(term);
    Launch launch = ViewerLaunch({});
    launch.output = Output::kTerminal;
    ASSERT_TRUE(RunToEnd(term, launch, ExitStatus::Exited(10)));
    EXPECT_FALSE(term.AltScreen());
    for (std::size_t i = 0; i < kUsageLines.size(); ++i) {
      SCOPED_TRACE("usage line " + std::to_string(i + 1));
      std::string shown = TrimmedRight(term.Text(static_cast<int>(i)));
      if (i == kCreditLine) {
        EXPECT_NE(shown, "");
      } else {
        EXPECT_EQ(shown, kUsageLines[i]);
      }
    }
    for (int row = static_cast<int>(kUsageLines.size()); row < 25; ++row) {
      EXPECT_EQ(TrimmedRight(term.Text(row)), "") << "row " << row << "\n" << term.Picture();
    }
    EXPECT_EQ(term.Cursor(), (CursorState{12, 0, true}));
  }
  {
    SCOPED_TRACE("standard output on a pipe: exactly the text, the operator's screen kept");
    PtyTerminal term(25, 80);
    ShellBefore(term);
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    ASSERT_TRUE(RunToEnd(term, ViewerLaunch({}), ExitStatus::Exited(10)));
    std::string expected;
    for (std::size_t i = 0; i < kUsageLines.size(); ++i) {
      if (i == kCreditLine) {
        // Whatever the credit says, on one line of its own.
        std::size_t start = expected.size();
        std::size_t end = term.Stdout().find('\n', start);
        ASSERT_NE(end, std::string::npos) << Escaped(term.Stdout());
        std::string credit = term.Stdout().substr(start, end - start);
        EXPECT_FALSE(credit.empty());
        EXPECT_LE(credit.size(), 79u);
        expected += credit;
      } else {
        expected += kUsageLines[i];
      }
      expected += '\n';
    }
    EXPECT_EQ(Escaped(term.Stdout()), Escaped(expected));
    EXPECT_EQ(term.Stderr(), "");
    EXPECT_EQ(CellDiff(before, term.Snap()), "");
    EXPECT_TRUE(term.Cursor().visible);
    EXPECT_EQ(term.Modes(), modes);
  }
}

// The way to run a program as the unprivileged user nobody, or empty.
std::vector<std::string> AsNobody() {
  for (const char* tool : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (access(tool, X_OK) == 0) return {tool, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  for (const char* tool : {"/usr/sbin/runuser", "/sbin/runuser"}) {
    if (access(tool, X_OK) == 0) return {tool, "-u", "nobody", "--"};
  }
  return {};
}

Launch WithPrefix(const std::vector<std::string>& prefix, std::vector<std::string> args) {
  Launch launch = ViewerLaunch(std::move(args));
  if (prefix.empty()) return launch;
  std::vector<std::string> all(prefix.begin() + 1, prefix.end());
  all.push_back(launch.program);
  all.insert(all.end(), launch.args.begin(), launch.args.end());
  launch.program = prefix.front();
  launch.args = all;
  return launch;
}

TEST_F(ViewerStartUp, LogThatCannotBeOpenedGivesTheOperatorsScreenBack) {
  TempDir dir;
  // Everyone may pass through the directory, so that only the file's own
  // mode keeps the unprivileged user out.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string records = NumberedRecords(0, 30);
  const std::string unreadable = dir.WriteFile("unreadable", records, 0000);
  const std::string readable = dir.WriteFile("readable", records, 0644);
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    prefix = AsNobody();
    if (prefix.empty()) GTEST_SKIP() << "running as root and neither setpriv nor runuser is there to drop it";
    // The same log with a readable mode opens for that user: the failure
    // below comes from the mode alone.
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, WithPrefix(prefix, {readable}), ViewOf(NumberedLines(0, 30), 29)));
    ASSERT_TRUE(QuitWithEsc(term));
  }

  struct Case {
    std::string name;
    std::string path;
    std::vector<std::string> prefix;
    std::string reason;
  };
  const Case cases[] = {
      {"a path that does not exist", dir.PathOf("no-such-log"), {}, "No such file or directory"},
      {"a file in a directory that does not exist", dir.PathOf("no-such-dir/CALLER"), {}, "No such file or directory"},
      {"a directory", dir.MakeDir("a-directory"), {}, "Is a directory"},
      {"a FIFO with no writer", dir.MakeFifo("a-fifo"), {}, "Not a regular file"},
      {"/dev/zero", "/dev/zero", {}, "Not a regular file"},
      {"/dev/null", "/dev/null", {}, "Not a regular file"},
      {"an unreadable file (mode 000)", unreadable, prefix, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOpenFailureOnAPipe(WithPrefix(c.prefix, {c.path}), c.path, c.reason);
  }
}

TEST_F(ViewerStartUp, OpenFailureOnTheTerminalStaysOnTheOperatorsScreen) {
  TempDir dir;
  const std::string path = dir.PathOf("no-such-log");
  // The operator's lines, then the messages from where the cursor stood.
  ExpectOpenFailureOnTheTerminal(ViewerLaunch({path}), path);
}

TEST_F(ViewerStartUp, PathIsUsedAndPrintedExactlyAsTyped) {
  struct Case {
    std::string name;
    std::string file;
    std::vector<std::string> extra;  // further arguments, which are ignored
  };
  const Case cases[] = {
      {"printf conversions", "log%s%n%d%%%x", {}},
      {"spaces", " caller  log ", {}},
      {"bytes that are not UTF-8", "caller\xff\xfe\x80log\xc3", {}},
      {"control characters", "caller\ttab\x1b[31mred", {}},
      {"further arguments", "first-log", {"second-log", "%s"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.PathOf(c.file);
    std::vector<std::string> args = {path};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    {
      SCOPED_TRACE("missing: the message names it byte for byte");
      ExpectOpenFailureOnAPipe(ViewerLaunch(args), path);
    }
    {
      SCOPED_TRACE("present: the log under that name is shown");
      dir.WriteFile(c.file, NumberedRecords(0, 25));
      PtyTerminal term(25, 80);
      ASSERT_TRUE(StartViewer(term, ViewerLaunch(args), ViewOf(NumberedLines(0, 25), 24)));
      ASSERT_TRUE(QuitWithEsc(term));
      EXPECT_EQ(term.Stdout(), "");
    }
  }
}

// File names come from globs of upload folders: outside bytes that must not
// reach the operator's terminal as controls. There the message shows them
// visibly; into a pipe, and to open the file, the path goes as typed.
TEST_F(ViewerStartUp, ControlBytesOfThePathReachATerminalOnlyInAVisibleForm) {
  struct Case {
    std::string name;
    std::string file;
    std::string locale;
    std::string shown;  // the file name as the terminal shows it
  };
  const Case cases[] = {
      {"ESC sequences: the alternate screen and a hidden cursor", "\x1b[?1049h\x1b[?25l", "C.UTF-8",
       "^[[?1049h^[[?25l"},
      {"an OSC retitling the window, ended by BEL", "\x1b]2;owned\a", "C.UTF-8", "^[]2;owned^G"},
      {"CSI as the UTF-8 character U+009B", "\xc2\x9b" "2J", "C.UTF-8", "\\u009b2J"},
      {"CSI as a lone byte in a UTF-8 locale", "\x9b" "2J", "C.UTF-8", "\\x9b2J"},
      {"CSI as a byte in an 8-bit locale", "\x9b" "2J", "C", "\\x9b2J"},
      {"DEL and a backspace", "ab\x7f\b", "C.UTF-8", "ab^?^H"},
      {"UTF-8 letters, one with the byte 0x9B in it", "Z\xc3\xbcrich-\xc4\x9b", "C.UTF-8", "Z\u00fcrich-\u011b"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.PathOf(c.file);
    Launch launch = ViewerLaunch({path});
    launch.locale = c.locale;
    {
      SCOPED_TRACE("standard output on the terminal: the visible form at the cursor");
      ExpectOpenFailureOnTheTerminal(launch, dir.PathOf(c.shown));
    }
    {
      SCOPED_TRACE("standard output on a pipe: the path byte for byte, the terminal untouched");
      ExpectOpenFailureOnAPipe(launch, path);
    }
  }
}

// One cell the Loading window must show.
struct LoadingCell {
  int row;
  int col;
  std::string text;
  int attr;
};

std::vector<LoadingCell> LoadingWindowCells() {
  std::vector<LoadingCell> cells;
  auto put = [&cells](int row, int col, std::string text, int attr) { cells.push_back({row, col, std::move(text), attr}); };
  put(11, 26, "\u2552", 0x5E);
  put(11, 53, "\u2555", 0x5E);
  put(13, 26, "\u2558", 0x5E);
  put(13, 53, "\u255B", 0x5E);
  put(12, 26, "\u2502", 0x5E);
  put(12, 53, "\u2502", 0x5E);
  for (int col = 27; col <= 52; ++col) {
    put(11, col, "\u2550", 0x5E);
    put(13, col, "\u2550", 0x5E);
  }
  const std::string loading(windows::kLoadingText.text);
  for (int col = 27; col <= 52; ++col) {
    bool text = col >= 33 && col <= 45;
    put(12, col, text ? loading.substr(static_cast<std::size_t>(col - 33), 1) : " ", text ? 0xDF : 0x5F);
  }
  // The shadow over the blank viewport: two columns right, one row below.
  for (int row = 12; row <= 13; ++row) {
    put(row, 54, " ", 0x08);
    put(row, 55, " ", 0x08);
  }
  for (int col = 28; col <= 55; ++col) put(14, col, " ", 0x08);
  // Not shadow: the cells just outside it stay the viewport's blanks on black.
  put(11, 54, " ", 0x07);
  put(14, 27, " ", 0x07);
  put(15, 40, " ", 0x07);
  return cells;
}

TEST_F(ViewerStartUp, LoadingWindowIsShownWhileTheLogLoads) {
  // The window stands between two updates of the screen only; the emulator
  // takes the output a byte at a time and every moment it shows the word is
  // compared with the whole window.
  TempLog log(NumberedRecords(0, 700));
  const std::vector<LoadingCell> cells = LoadingWindowCells();
  PtyTerminal term(25, 80);
  bool seen = false;
  std::string closest;
  std::size_t fewest = cells.size() + 1;
  term.Watch(1, [&] {
    if (seen || term.Text(12, 33, 45) != windows::kLoadingText.text) return;
    std::string wrong;
    std::size_t count = 0;
    for (const LoadingCell& cell : cells) {
      TermCell shown = term.Cell(cell.row, cell.col);
      if (LooksLike(shown, cell.text, cell.attr)) continue;
      ++count;
      wrong += "(" + std::to_string(cell.row) + ", " + std::to_string(cell.col) + "): " + Describe(shown) +
               ", want " + Want(cell.text, cell.attr) + "\n";
    }
    if (count == 0) seen = true;
    if (count < fewest) {
      fewest = count;
      closest = wrong + term.Picture();
    }
  });
  ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(NumberedLines(50, 650), 649)));
  term.Watch(1, {});
  EXPECT_TRUE(seen) << (closest.empty() ? "the word \"L o a d i n g\" was never on row 12, columns 33 to 45\n"
                                        : "closest moment, " + std::to_string(fewest) + " cells wrong:\n" + closest);
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerStartUp, LoadsTheNewest650Records) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  const Case cases[] = {
      {"exactly 650 records", NumberedRecords(0, 650)},
      {"700 records", NumberedRecords(0, 700)},
      {"700 records after 5 stray bytes", std::string("\r\n\x1a\0\x01", 5) + NumberedRecords(0, 700)},
      {"the sample log (910 records)", ReadWholeFile(SampleLogPath())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.bytes.size(), 650u * 64);
    TempLog log(c.bytes);
    const std::vector<std::string> lines = TailLines(c.bytes);
    ASSERT_EQ(lines.size(), 650u);
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 649)));
    // End: the oldest loaded line on the viewport's last row, screen row 21.
    term.SendKeys("\x1b[F");
    ASSERT_TRUE(WaitForView(term, ViewOf(lines, 18), "the oldest 19 lines after End"));
    EXPECT_EQ(term.Text(21, 8, 71), RowOf(lines[0]));
    ASSERT_TRUE(QuitWithEsc(term));
  }
}

TEST_F(ViewerStartUp, RunLeavesTheLogAndTheHomeDirectoryAsTheyWere) {
  TempLog log(NumberedRecords(0, 700));
  // An old time, which any write, truncation or touch would change.
  log.SetModTime(631152000, 123456789);
  const std::string bytes = log.Contents();
  const timespec modified = log.ModTime();
  TempDir home;
  PtyTerminal term(25, 80);
  Launch launch = ViewerLaunch({log.Path()});
  launch.env = {{"HOME", home.Path()}, {"XDG_CONFIG_HOME", home.Path()}, {"XDG_CACHE_HOME", home.Path()}};
  const std::vector<std::string> lines = NumberedLines(50, 650);
  ASSERT_TRUE(StartViewer(term, launch, ViewOf(lines, 649)));
  // A little of everything: moves, a search, a repeat, Help and About.
  term.SendKeys("\x1b[B\x1b[6~");
  ASSERT_TRUE(WaitForView(term, ViewOf(lines, 630), "a line and a page down"));
  term.SendKeys("\x1b" "f");
  ASSERT_TRUE(term.WaitFor("the search field", [&] { return term.Cursor() == CursorState{12, 29, true}; }));
  term.SendKeys("record 000100\r");
  ASSERT_TRUE(term.WaitFor("the found line", [&] { return ViewRow(term, 9) == RowOf(lines[50]); }));
  term.SendKeys("\x1bOP");
  ASSERT_TRUE(term.WaitFor("Help", [&] { return term.FindRow("H E L P") >= 0; }));
  term.SendKeys("x");
  term.SendKeys("\x1b" "a");
  ASSERT_TRUE(term.WaitFor("About", [&] { return term.FindRow("About Korvane") >= 0; }));
  term.SendKeys("x");
  ASSERT_TRUE(term.WaitFor("About closed", [&] { return term.FindRow("About Korvane") < 0; }));
  ASSERT_TRUE(QuitWithEsc(term));

  EXPECT_TRUE(log.Contents() == bytes) << "the log's bytes changed";
  const timespec after = log.ModTime();
  EXPECT_EQ(after.tv_sec, modified.tv_sec);
  EXPECT_EQ(after.tv_nsec, modified.tv_nsec);
  EXPECT_TRUE(std::filesystem::is_empty(home.Path())) << "the viewer wrote into its home directory";
}

TEST_F(ViewerStartUp, EveryEndingGivesTheOperatorsScreenBack) {
  struct Case {
    std::string name;
    std::string keys;  // sent to end it, or empty
    int signal;        // sent to end it, or 0
    ExitStatus status;
    std::string openFirst = {};     // keys opening a window before the ending
    std::string openSeen = {};      // text standing in that window
    std::vector<int> harmless = {};  // sent first; the viewer carries on
    std::string setUp = {};         // run by the shell that starts it (a trap)
    // AddressSanitizer puts its own handler over an ignored SIGSEGV before
    // the program's main runs: the case cannot be seen in that build.
    bool needsIgnoredSegv = false;
  };
  const Case cases[] = {
      {"Esc", "\x1b", 0, ExitStatus::Exited(0)},
      // Lines scrolled in at the bottom and at the top: nothing may have
      // saved a cursor of its own over the operator's.
      {"Esc after Down, PgDn and Up", "\x1b[B\x1b[6~\x1b[A\x1b", 0, ExitStatus::Exited(0)},
      {"Alt-X", "\x1bx", 0, ExitStatus::Exited(0)},
      {"Alt-X with the letter in capitals", "\x1bX", 0, ExitStatus::Exited(0)},
      {"SIGTERM", "", SIGTERM, ExitStatus::Exited(128 + SIGTERM)},
      {"SIGHUP", "", SIGHUP, ExitStatus::Exited(128 + SIGHUP)},
      {"SIGINT with the search field and its cursor up", "", SIGINT, ExitStatus::Exited(128 + SIGINT), "\x1b" "f",
       "Please enter the string"},
      {"SIGQUIT with Help up", "", SIGQUIT, ExitStatus::Exited(128 + SIGQUIT), "\x1bOP",
       "Press any key to exit from help"},
      {"SIGTERM while Help grows open", "", SIGTERM, ExitStatus::Exited(128 + SIGTERM), "\x1bh", ""},
      {"SIGPIPE", "", SIGPIPE, ExitStatus::Killed(SIGPIPE)},
      {"SIGUSR1", "", SIGUSR1, ExitStatus::Killed(SIGUSR1)},
      {"SIGUSR2 with the search field and its cursor up", "", SIGUSR2, ExitStatus::Killed(SIGUSR2), "\x1b" "f",
       "Please enter the string"},
      {"SIGALRM", "", SIGALRM, ExitStatus::Killed(SIGALRM)},
      {"SIGXCPU (a CPU time limit)", "", SIGXCPU, ExitStatus::Killed(SIGXCPU)},
      {"SIGXFSZ", "", SIGXFSZ, ExitStatus::Killed(SIGXFSZ)},
      {"SIGVTALRM while Help grows open", "", SIGVTALRM, ExitStatus::Killed(SIGVTALRM), "\x1bh", ""},
      {"SIGPROF", "", SIGPROF, ExitStatus::Killed(SIGPROF)},
      {"SIGTRAP", "", SIGTRAP, ExitStatus::Killed(SIGTRAP)},
      {"SIGSYS", "", SIGSYS, ExitStatus::Killed(SIGSYS)},
      {"the first real-time signal", "", SIGRTMIN, ExitStatus::Killed(SIGRTMIN)},
      {"the last real-time signal", "", SIGRTMAX, ExitStatus::Killed(SIGRTMAX)},
      {"Esc after SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT and SIGWINCH, which end nothing", "\x1b", 0,
       ExitStatus::Exited(0), "", "", {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}},
      {"SIGTERM after SIGHUP, SIGPIPE, SIGUSR1 and SIGALRM, which the parent ignored", "", SIGTERM,
       ExitStatus::Exited(128 + SIGTERM), "", "", {SIGHUP, SIGPIPE, SIGUSR1, SIGALRM}, "trap '' HUP PIPE USR1 ALRM"},
      {"Esc after SIGSEGV sent from outside while the parent ignored it", "\x1b", 0, ExitStatus::Exited(0), "", "",
       {SIGSEGV}, "trap '' SEGV", true},
  };
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
    if (c.needsIgnoredSegv) continue;
#endif
    PtyTerminal term(25, 80);
    ShellBefore(term);
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    Launch launch = ViewerLaunch({log.Path()});
    if (!c.setUp.empty()) launch = ThroughShell(c.setUp, launch);
    ASSERT_TRUE(StartViewer(term, launch, ViewOf(lines, 99)));
    EXPECT_TRUE(term.AltScreen());
    EXPECT_EQ(term.FindRow("OPERATOR"), -1);
    EXPECT_FALSE(term.Cursor().visible);
    if (!c.harmless.empty()) {
      for (int signal : c.harmless) term.SendSignal(signal);
      // A key handled after them: the signals have been delivered by then.
      term.SendKeys("\x1b[F");
      ASSERT_TRUE(WaitForView(term, ViewOf(lines, 18), "the oldest lines after the signals and End"));
    }
    if (!c.openFirst.empty()) {
      term.SendKeys(c.openFirst);
      if (!c.openSeen.empty()) {
        ASSERT_TRUE(term.WaitFor("the window open", [&] { return term.FindRow(c.openSeen) >= 0; }));
      }
    }
    if (!c.keys.empty()) term.SendKeys(c.keys);
    if (c.signal != 0) term.SendSignal(c.signal);
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, c.status);
    ExpectTerminalAsFound(term, before, modes);
    EXPECT_EQ(term.Stdout(), "");
    EXPECT_EQ(term.Stderr(), "");
    // CR LF LF (or, after a signal, nothing) at the cursor, which then goes
    // back where the operator's command line left it.
    EXPECT_EQ(term.Cursor(), (CursorState{3, 0, true}));
  }
}

// The operator's screen, cursor included, as the ending leaves it: the
// shutdown's CR LF LF goes at the cursor (scrolling the screen from the two
// bottom rows, as on the PC) and the cursor then goes back to the place it
// had at start; a signal writes no CR LF LF. With and without an alternate
// screen, after lines have scrolled in both ways.
TEST_F(ViewerStartUp, TheCursorGoesBackWhereItStoodAtStart) {
  struct Case {
    std::string name;
    std::string term;
    int row;
    int col;
    int signal;  // 0: Esc
  };
  const Case cases[] = {
      {"top row", "xterm-256color", 0, 0, 0},
      {"middle, after a prompt", "xterm-256color", 12, 7, 0},
      {"second row from the bottom: one line scrolls", "xterm-256color", 23, 0, 0},
      {"bottom row: two lines scroll", "xterm-256color", 24, 4, 0},
      {"bottom row, SIGTERM: nothing scrolls", "xterm-256color", 24, 4, SIGTERM},
      {"middle, SIGHUP", "xterm-256color", 9, 30, SIGHUP},
      {"no alternate screen, middle", "vt100", 10, 5, 0},
      {"no alternate screen, bottom row", "vt100", 24, 2, 0},
      {"no alternate screen, SIGTERM", "vt100", 15, 3, SIGTERM},
  };
  TempLog log(NumberedRecords(0, 100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    std::string operatorText;
    for (int row = 0; row < 25; ++row) {
      operatorText += "\x1b[" + std::to_string(row + 1) + ";1HOPERATOR ROW " + std::to_string(row);
    }
    operatorText += "\x1b[" + std::to_string(c.row + 1) + ";" + std::to_string(c.col + 1) + "H";
    term.WriteAsOperator(operatorText);
    const Snapshot before = term.Snap();
    ASSERT_EQ(before.cursor, (CursorState{c.row, c.col, true}));
    const std::string modes = term.Modes();
    Launch launch = ViewerLaunch({log.Path()});
    launch.term = c.term;
    term.Start(launch);
    ASSERT_TRUE(term.WaitFor("the newest line on the first row", [&] {
      return ViewRow(term, 0) == RowOf(NumberedText(99)) && term.FindRow(windows::kLoadingText.text) < 0;
    }));
    term.SendKeys("\x1b[B\x1b[6~");
    ASSERT_TRUE(term.WaitFor("a line and a page older", [&] { return ViewRow(term, 0) == RowOf(NumberedText(80)); }));
    term.SendKeys("\x1b[A");
    ASSERT_TRUE(term.WaitFor("a line newer", [&] { return ViewRow(term, 0) == RowOf(NumberedText(81)); }));
    if (c.signal == 0) {
      term.SendKeys("\x1b");
    } else {
      term.SendSignal(c.signal);
    }
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(c.signal == 0 ? 0 : 128 + c.signal));
    EXPECT_EQ(term.Modes(), modes);
    EXPECT_FALSE(term.AltScreen());
    if (c.term == "vt100") {
      // Nothing to put back: the viewer's last screen stays, and the cursor
      // comes below it, on a clean line for the prompt.
      EXPECT_TRUE(CursorOnABlankRowBelow(term, "Written by the Korvane developers", 0));
      continue;
    }
    EXPECT_EQ(term.Cursor(), (CursorState{c.row, c.col, true})) << term.Picture();
    // The operator's rows, moved up by the lines the CR LF LF scrolled.
    const int scrolled = c.signal == 0 ? std::max(0, c.row + 2 - 24) : 0;
    Snapshot expected = before;
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const int from = row + scrolled;
        expected.cells[static_cast<std::size_t>(row * 80 + col)] = from < 25 ? before.At(from, col) : TermCell{};
      }
    }
    EXPECT_EQ(CellDiff(expected, term.Snap()), "") << term.Picture();
  }
}

// The keys typed into the frozen viewer (a search for a shell command and
// Enter) are the viewer's: whatever it had not read is dropped at the
// ending, never run by the shell.
TEST_F(ViewerStartUp, TerminationSignalEndsTheRunWhenTheTerminalHasStoppedReading) {
  struct Case {
    std::string name;
    int signal;
    ExitStatus status;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, ExitStatus::Exited(128 + SIGTERM)},
      {"SIGHUP", SIGHUP, ExitStatus::Exited(128 + SIGHUP)},
      {"SIGINT", SIGINT, ExitStatus::Exited(128 + SIGINT)},
      {"SIGQUIT", SIGQUIT, ExitStatus::Exited(128 + SIGQUIT)},
      // Endings by the signal itself, a crash's among them.
      {"SIGUSR1", SIGUSR1, ExitStatus::Killed(SIGUSR1)},
      {"SIGSEGV", SIGSEGV, ExitStatus::Killed(SIGSEGV)},
  };
  const std::string typedAhead = "\x1b" "fecho SPILLED-$((6*7))\r";
  TempLog log(NumberedRecords(0, 700));
  const std::vector<std::string> lines = NumberedLines(50, 650);
  // Pages back and forth: far more output than a terminal holds unread.
  std::string keys;
  for (int i = 0; i < 100; ++i) keys += "\x1b[6~\x1b[5~";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    ShellBefore(term);
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(lines, 649)));
    // From here on nothing reads the terminal until the viewer has ended.
    term.SendKeys(keys);
    ASSERT_TRUE(WaitForStall(term));
    term.SendKeys(typedAhead);
    ASSERT_TRUE(WaitForKeysUnread(term, typedAhead.size()));
    const auto sent = std::chrono::steady_clock::now();
    term.SendSignal(c.signal);
    ExitStatus status;
    ASSERT_TRUE(term.WaitExitWithoutReading(status, std::chrono::seconds(3)));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    EXPECT_EQ(status, c.status) << "ended " << took.count() << " ms after the signal";
    EXPECT_EQ(term.Modes(), modes) << "the modes, before any output was read";
    EXPECT_EQ(term.KeysUnread(), 0u) << "keys typed for the viewer were left to the shell";
    // The screen bytes the terminal had not taken were dropped to make room
    // for those that put it back.
    term.Pump();
    ExpectTerminalAsFound(term, before, modes);
  }
}

// Keys the viewer had no chance to read (typed while it was stopped) never
// reach the shell when nothing is stalled either: after a termination
// signal's ordinary ending, and after a signal that ends it at once, whose
// handler drops them.
TEST_F(ViewerStartUp, KeysLeftUnreadAtASignalsEndingAreNotTheShells) {
  struct Case {
    std::string name;
    int signal;
    ExitStatus status;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, ExitStatus::Exited(128 + SIGTERM)},
      {"SIGHUP", SIGHUP, ExitStatus::Exited(128 + SIGHUP)},
      {"SIGUSR2", SIGUSR2, ExitStatus::Killed(SIGUSR2)},
  };
  const std::string typedAhead = "\x1b" "fecho SPILLED-$((6*7))\r";
  TempLog log(NumberedRecords(0, 100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    ShellBefore(term);
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({log.Path()}), ViewOf(NumberedLines(0, 100), 99)));
    // Stopped, it reads nothing; the signal is handled once it goes on, and
    // the viewer ends before it looks at its input again.
    term.SendSignal(SIGSTOP);
    term.SendKeys(typedAhead);
    ASSERT_TRUE(WaitForKeysUnread(term, typedAhead.size()));
    term.SendSignal(c.signal);
    term.SendSignal(SIGCONT);
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(term.KeysUnread(), 0u) << "keys typed for the viewer were left to the shell";
    ExpectTerminalAsFound(term, before, modes);
  }
}

TEST_F(ViewerStartUp, TerminalsTheKitCannotUseAreRefused) {
  TempLog log(NumberedRecords(0, 100));
  const std::string tooSmall(kTooSmallRefusal);
  const std::string noTerminal(kNoTerminalRefusal);
  struct Case {
    std::string name;
    int rows;
    int cols;
    std::string term;
    std::string message;
  };
  const Case cases[] = {
      {"79 columns: the size found on the next line", 25, 79, "xterm-256color",
       tooSmall + "This terminal is 79 columns by 25 rows.\n"},
      {"24 rows, the most common default", 24, 80, "xterm-256color", tooSmall + "This terminal is 80 columns by 24 rows.\n"},
      {"a terminal type terminfo has no entry for: named on the next line", 25, 80, "korvane-no-such-terminal",
       noTerminal + "No terminfo entry was found for TERM=korvane-no-such-terminal.\n"},
      {"a terminal with an entry but no cursor addressing: said on the next line", 25, 80, "dumb",
       noTerminal + "TERM=dumb describes a terminal that cannot place its cursor.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(c.rows, c.cols);
    ShellBefore(term);
    const Snapshot before = term.Snap();
    const std::string modes = term.Modes();
    Launch launch = ViewerLaunch({log.Path()});
    launch.term = c.term;
    ASSERT_TRUE(RunToEnd(term, launch, ExitStatus::Exited(255)));
    EXPECT_EQ(Escaped(term.Stderr()), Escaped(c.message));
    EXPECT_EQ(term.Stdout(), "");
    EXPECT_EQ(SnapshotDiff(before, term.Snap()), "");
    EXPECT_FALSE(term.AltScreenUsed());
    EXPECT_EQ(term.Modes(), modes);
  }
  {
    SCOPED_TRACE("no controlling terminal");
    DetachedRun run;
    ASSERT_TRUE(RunWithoutTerminal(ViewerLaunch({log.Path()}), run));
    EXPECT_EQ(run.status, ExitStatus::Exited(255));
    EXPECT_EQ(Escaped(run.err), Escaped(noTerminal));
    EXPECT_EQ(run.out, "");
  }
}

// Out of file descriptors, the refusal names the real cause, not a
// terminal terminfo would not know: the terminal itself, the pipe that
// wakes the waits and the description each need one.
TEST_F(ViewerStartUp, OutOfFileDescriptorsTheRefusalSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' run-times need file descriptors of their own below these limits";
#endif
  TempLog log(NumberedRecords(0, 100));
  for (int limit : {4, 5, 6}) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    PtyTerminal term(25, 80);
    ShellBefore(term);
    const std::string modes = term.Modes();
    ASSERT_TRUE(RunToEnd(term, ThroughShell("ulimit -n " + std::to_string(limit), ViewerLaunch({log.Path()})),
                         ExitStatus::Exited(255)));
    EXPECT_EQ(Escaped(term.Stderr()), Escaped(std::string(kNoTerminalRefusal) + "Too many open files.\n"));
    EXPECT_FALSE(term.AltScreenUsed());
    EXPECT_EQ(term.Modes(), modes);
  }
}

TEST_F(ViewerStartUp, TerminalWithoutAlternateScreenIsDrawnOverAndKeepsTheLastScreen) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  PtyTerminal term(25, 80);
  ShellBefore(term);
  const std::string modes = term.Modes();
  Launch launch = ViewerLaunch({log.Path()});
  launch.term = "vt100";
  term.Start(launch);
  // No colours on a vt100: the rows are awaited by their text alone.
  auto rowsShown = [&](int top) {
    if (term.Text(0, 12, 65) != windows::kTitle.text) return false;
    if (term.FindRow(windows::kLoadingText.text) >= 0) return false;
    const std::vector<std::string> rows = ViewOf(lines, top);
    for (int r = 0; r < kViewRows; ++r) {
      if (ViewRow(term, r) != rows[static_cast<std::size_t>(r)]) return false;
    }
    return true;
  };
  ASSERT_TRUE(term.WaitFor("the newest lines over the operator's screen", [&] { return rowsShown(99); }));
  EXPECT_EQ(term.Stdout(), "Unable to save video screen\n");
  EXPECT_FALSE(term.AltScreen());
  term.SendKeys("\x1b[B");
  ASSERT_TRUE(term.WaitFor("one line down", [&] { return rowsShown(98); }));
  term.SendKeys("\x1b");
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(0));
  EXPECT_FALSE(term.AltScreenUsed());
  // Nothing to put back: the viewer's last screen stays, and the cursor
  // comes below it, on a clean line for the prompt.
  for (const std::string& line : ViewOf(lines, 98)) EXPECT_GE(term.FindRow(line), 0) << line;
  EXPECT_TRUE(CursorOnABlankRowBelow(term, "Written by the Korvane developers", 0));
  EXPECT_EQ(term.FindRow("OPERATOR"), -1);
  EXPECT_EQ(term.Modes(), modes);
}

// With no alternate screen nothing is cleared before "Unable to save video
// screen": it stands where the operator's cursor stood, and the messages of
// an open failure follow it there, as on any console.
TEST_F(ViewerStartUp, WithoutAnAlternateScreenTheMessageIsWrittenWhereTheCursorStood) {
  const std::string kSaveMessage = "Unable to save video screen";
  auto operatorScreen = [](PtyTerminal& term) {
    std::string text;
    for (int row = 0; row < 10; ++row) text += "OPERATOR ROW " + std::to_string(row) + "\r\n";
    text += "\x1b[11;6H";
    term.WriteAsOperator(text);
  };
  {
    SCOPED_TRACE("the viewer then draws over the screen");
    TempLog log(NumberedRecords(0, 100));
    PtyTerminal term(25, 80);
    operatorScreen(term);
    ASSERT_EQ(term.Cursor(), (CursorState{10, 5, true}));
    bool atCursor = false;
    bool elsewhere = false;
    term.Watch(1, [&] {
      for (int row = 0; row < 25; ++row) {
        const std::size_t at = term.Text(row).find(kSaveMessage);
        if (at == std::string::npos) continue;
        (row == 10 && at == 5 ? atCursor : elsewhere) = true;
      }
    });
    Launch launch = ViewerLaunch({log.Path()});
    launch.term = "vt100";
    launch.output = Output::kTerminal;
    term.Start(launch);
    ASSERT_TRUE(term.WaitFor("the viewer's newest line", [&] {
      return ViewRow(term, 0) == RowOf(NumberedText(99)) && term.FindRow(windows::kLoadingText.text) < 0;
    }));
    term.Watch(1, {});
    EXPECT_TRUE(atCursor) << "the message never stood at (10, 5)";
    EXPECT_FALSE(elsewhere) << "the message was written somewhere else";
    ASSERT_TRUE(QuitWithEsc(term));
  }
  {
    SCOPED_TRACE("an open failure: its messages follow, nothing cleared");
    TempDir dir;
    const std::string path = dir.PathOf("no-such-log");
    PtyTerminal term(25, 80);
    operatorScreen(term);
    const std::string modes = term.Modes();
    Launch launch = ViewerLaunch({path});
    launch.term = "vt100";
    launch.output = Output::kTerminal;
    ASSERT_TRUE(RunToEnd(term, launch, ExitStatus::Exited(1)));
    for (int row = 0; row < 10; ++row) EXPECT_EQ(TrimmedRight(term.Text(row)), "OPERATOR ROW " + std::to_string(row));
    EXPECT_EQ(TrimmedRight(term.Text(10)), "     " + kSaveMessage) << term.Picture();
    ExpectOpenFailureAt(term, 11, path);
    EXPECT_EQ(term.Modes(), modes);
  }
}

}  // namespace
}  // namespace e2e
