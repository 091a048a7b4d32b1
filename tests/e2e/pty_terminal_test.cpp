// Checks of the terminal harness itself, driven by /bin/sh, printf, od and
// stty: what a program writes lands in the right cells with the right
// colours, keys arrive as the bytes sent, and sizes, signals, exit statuses,
// streams and terminal modes reach the test as they happened.
#include <signal.h>
#include <stdlib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

// Each test turns a shell script into a Launch, runs it on a PtyTerminal and compares what the
// emulator recorded with literal expected values. Tests of a final state call WaitExit before they
// read cells, streams or modes, so nothing is still on its way. Tests that act on a running script
// first use WaitFor on text it prints, then send keys, a signal or a new size. Rows and columns
// count from 0 in the harness, while the escape sequences in the scripts count from 1.
Launch Shell(std::string script, Output output = Output::kTerminal) {
  Launch launch;
  launch.program = "/bin/sh";
  launch.args = {"-c", std::move(script)};
  launch.output = output;
  return launch;
}

// Looks for a part of the message only, so a check does not depend on the rest of the failure
// text.
bool Holds(const testing::AssertionResult& result, std::string_view text) {
  return std::string_view(result.message()).find(text) != std::string_view::npos;
}

// Everything but the text keeps TermCell's defaults, which the tests take as default colours and
// no attributes.
TermCell Plain(std::string text) {
  TermCell cell;
  cell.text = std::move(text);
  return cell;
}

// Runs each case's script in the shell on a terminal of its own, to its end,
// and checks what read takes from the terminal and the exit status against
// the case's expected value.
template <typename Case, std::size_t N, typename Read>
void ExpectEachScriptLeaves(const Case (&cases)[N], Read read) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    term.Start(Shell(std::string(c.script)));
    ExitStatus status;
    // A failed ASSERT returns from the function it stands in, so this helper has to return void,
    // and a script that does not end also stops the cases after it.
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(read(term, status), c.expected);
  }
}

TEST(PtyTerminal, CellsCarryTheColoursAndAttributesWritten) {
  struct Case {
    std::string_view name;
    std::string_view sgr;
    TermCell expected;
  };
  // Builds on Plain, so a field of TermCell not named here is still compared, at its default
  // value.
  auto cell = [](Colour fg, Colour bg, bool bold, bool blink, bool reverse) {
    TermCell c = Plain("X");
    c.fg = fg;
    c.bg = bg;
    c.bold = bold;
    c.blink = blink;
    c.reverse = reverse;
    return c;
  };
  const Colour none = Colour::Default();
  const Case cases[] = {
      {"no attribute", "0", cell(none, none, false, false, false)},
      {"basic foreground", "31", cell(Colour::Indexed(1), none, false, false, false)},
      {"bright foreground", "91", cell(Colour::Indexed(9), none, false, false, false)},
      {"palette foreground", "38;5;12", cell(Colour::Indexed(12), none, false, false, false)},
      {"basic background", "44", cell(none, Colour::Indexed(4), false, false, false)},
      {"bright background", "105", cell(none, Colour::Indexed(13), false, false, false)},
      {"bold keeps its colour", "1;32", cell(Colour::Indexed(2), none, true, false, false)},
      {"blink", "5", cell(none, none, false, true, false)},
      {"reverse", "7", cell(none, none, false, false, true)},
      {"all at once", "1;5;7;33;46", cell(Colour::Indexed(3), Colour::Indexed(6), true, true, true)},
      {"direct colours, ITU form with an empty colour space", "38:2::1:2:3;48:2::250:128:0",
       cell(Colour::Rgb(0x010203), Colour::Rgb(0xFA8000), false, false, false)},
      {"direct colours, colon form", "38:2:255:85:85;48:2:0:0:170",
       cell(Colour::Rgb(0xFF5555), Colour::Rgb(0x0000AA), false, false, false)},
      {"direct colours, semicolon form", "38;2;85;255;255;48;2;170;85;0",
       cell(Colour::Rgb(0x55FFFF), Colour::Rgb(0xAA5500), false, false, false)},
  };
  std::string script;
  // The doubled backslash leaves \033 for the shell's printf to turn into ESC. Each case prints
  // one X and a newline, so case n stands on row n: "31" is the second case and is read from row
  // 1. The list must stay below 25 cases, or the last newline scrolls the rows away from their
  // indexes.
  for (const Case& c : cases) script += "printf '\\033[" + std::string(c.sgr) + "mX\\033[0m\\n'; ";

  PtyTerminal term(25, 80);
  term.Start(Shell(script));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(0));
  for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
    SCOPED_TRACE(cases[row].name);
    EXPECT_EQ(term.Cell(row, 0), cases[row].expected);
    EXPECT_EQ(term.Cell(row, 1), Plain(" ")) << "the attribute was not reset after the cell";
  }
}

TEST(PtyTerminal, CellsReadBackAsUtf8AndLineDrawing) {
  PtyTerminal term(25, 80);
  // UTF-8 text, then the DEC line-drawing set that a non-UTF-8 locale uses.
  term.Start(Shell("printf 'é╔═╗\\033(0lqkxmj\\033(Bq'"));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  // The last column is included, so 0 to 10 is eleven cells. ESC ( 0 turns lqkxmj into
  // line-drawing characters and ESC ( B ends that, which is why the final q is still a letter.
  EXPECT_EQ(term.Text(0, 0, 10), "é╔═╗┌─┐│└┘q");
  EXPECT_EQ(term.Cell(0, 11), Plain(" "));
}

TEST(PtyTerminal, CursorPositionAndVisibilityFollowTheProgram) {
  struct Case {
    std::string_view name;
    std::string_view script;
    CursorState expected;
  };
  // The sequences count from 1 and CursorState from 0, so "5;10H" is expected as row 4, column 9.
  // In the last case the terminal adds a carriage return to each newline, so "12" starts at column
  // 0 of row 2 and leaves the cursor at column 2.
  const Case cases[] = {
      {"moved and hidden", "printf '\\033[5;10H\\033[?25l'", {4, 9, false}},
      {"hidden and shown again", "printf '\\033[2;3H\\033[?25l\\033[?25h'", {1, 2, true}},
      {"after text", "printf 'abc\\n\\n12'", {2, 2, true}},
  };
  ExpectEachScriptLeaves(cases, [](const PtyTerminal& term, const ExitStatus&) { return term.Cursor(); });
}

TEST(PtyTerminal, CursorShapeFollowsTheProgram) {
  using Form = CursorShape::Form;
  struct Case {
    std::string_view name;
    std::string_view script;
    CursorShape expected;
  };
  // The bool is blinking. The mode 12 case also hides the cursor through mode 25 in the same
  // sequence, and the shape must still read as an underline. The last case sets the shape on the
  // alternate screen and expects it to hold after leaving.
  const Case cases[] = {
      {"untouched", "true", {Form::kBlock, true}},
      {"blinking underline", "printf '\\033[3 q'", {Form::kUnderline, true}},
      {"steady underline", "printf '\\033[4 q'", {Form::kUnderline, false}},
      {"underline, then steady block", "printf '\\033[3 q\\033[2 q'", {Form::kBlock, false}},
      {"bar", "printf '\\033[5 q'", {Form::kBar, true}},
      {"blinking off by mode 12", "printf '\\033[3 q\\033[?25;12l'", {Form::kUnderline, false}},
      {"kept across the alternate screen", "printf '\\033[?1049h\\033[4 q\\033[?1049l'", {Form::kUnderline, false}},
  };
  ExpectEachScriptLeaves(cases, [](const PtyTerminal& term, const ExitStatus&) { return term.Shape(); });
}

TEST(PtyTerminal, AlternateScreenKeepsTheOperatorsScreenUnderneath) {
  PtyTerminal term(25, 80);
  term.WriteAsOperator("OPERATOR LINE\r\n");
  // A message written after leaving the alternate screen stays on the operator's.
  term.Start(Shell("printf '\\033[?1049h\\033[2J\\033[HALT SCREEN'; read x; printf '\\033[?1049l'; echo MESSAGE"));
  // The script now stands in read, so the alternate screen stays up for the checks until Return is
  // sent.
  ASSERT_TRUE(term.WaitFor("the alternate screen", [&] { return term.Text(0, 0, 9) == "ALT SCREEN"; }));
  EXPECT_TRUE(term.AltScreen());
  EXPECT_EQ(term.FindRow("OPERATOR"), -1);

  term.SendKeys("\r");
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.AltScreenUsed());
  EXPECT_EQ(term.FindRow("OPERATOR LINE"), 0);
  // The operator's CR LF left the cursor on row 1. Leaving through mode 1049 restores that
  // position, so the message lands right below the operator's line.
  EXPECT_EQ(term.FindRow("MESSAGE"), 1);
  EXPECT_EQ(term.FindRow("ALT SCREEN"), -1);
}

TEST(PtyTerminal, KeysArriveAsTheBytesSent) {
  PtyTerminal term(25, 80);
  term.Start(Shell("stty raw -echo; printf 'ready\\r\\n'; od -An -tx1 -N7"));
  // "ready" is printed only after stty, so no key is sent before raw mode is on. Earlier, the
  // terminal would turn 0x03 into SIGINT and the carriage return into a newline.
  ASSERT_TRUE(term.WaitFor("ready", [&] { return term.FindRow("ready") == 0; }));
  // The length is given because the bytes end in a NUL, which a string built from the bare literal
  // would drop; od would then wait for its seventh byte.
  term.SendKeys(std::string("\x1b[A\x7f\r\x03\x00", 7));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(0));
  EXPECT_GE(term.FindRow("1b 5b 41 7f 0d 03 00"), 1) << term.Picture();
}

TEST(PtyTerminal, TerminalAnswersReachTheProgram) {
  PtyTerminal term(25, 80);
  // A cursor position query: the emulator's answer is read back as input.
  term.Start(Shell("stty raw -echo; printf '\\033[3;5H\\033[6n'; od -An -tx1 -N6"));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_GE(term.FindRow("1b 5b 33 3b 35 52"), 0) << term.Picture();
}

TEST(PtyTerminal, ResizeChangesTheSizeAndSignalsTheProgram) {
  PtyTerminal term(30, 100);
  // A shell runs a trap only once its foreground command is done, but a trapped signal interrupts
  // wait at once. Sleeping in the background therefore lets the new size show without delay.
  term.Start(Shell("trap 'stty size' WINCH; stty size; while :; do sleep 1 & wait $!; done"));
  ASSERT_TRUE(term.WaitFor("the start-up size", [&] { return term.FindRow("30 100") == 0; }));
  term.Resize(20, 60);
  EXPECT_EQ(term.Rows(), 20);
  EXPECT_EQ(term.Cols(), 60);
  EXPECT_EQ(term.Snap().cells.size(), 20u * 60u);
  // stty prints rows before columns. Row 1 or below is required because the start-up size took row
  // 0.
  ASSERT_TRUE(term.WaitFor("the new size", [&] { return term.FindRow("20 60") >= 1; }));
  term.SendSignal(SIGTERM);
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Killed(SIGTERM));
}

TEST(PtyTerminal, ExitStatusIsTheProgramsOwn) {
  struct Case {
    std::string_view name;
    std::string_view script;
    ExitStatus expected;
  };
  // $$ is the shell's own pid, so the signal ends the launched program itself and must be reported
  // as Killed, not as an exit code.
  const Case cases[] = {
      {"success", "exit 0", ExitStatus::Exited(0)},
      {"exit code", "exit 3", ExitStatus::Exited(3)},
      {"exit code 255", "exit 255", ExitStatus::Exited(255)},
      {"ended by SIGTERM", "kill -TERM $$", ExitStatus::Killed(SIGTERM)},
      {"ended by SIGSEGV", "kill -SEGV $$", ExitStatus::Killed(SIGSEGV)},
  };
  ExpectEachScriptLeaves(cases, [](const PtyTerminal&, const ExitStatus& status) { return status; });
}

TEST(PtyTerminal, SignalsGoToTheProgramItself) {
  PtyTerminal term(25, 80);
  term.Start(Shell("echo $$; read x"));
  // The pid the shell prints must be the one the harness holds, which shows that no process stands
  // between them. The read then keeps the shell alive for the signal.
  ASSERT_TRUE(term.WaitFor("the shell's pid", [&] { return term.FindRow(std::to_string(term.Pid())) == 0; }));
  term.SendSignal(SIGHUP);
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Killed(SIGHUP));
}

TEST(PtyTerminal, StandardStreamsGoToPipesOrToTheTerminal) {
  struct Case {
    std::string_view name;
    Output output;
    std::string_view out;
    std::string_view err;
    int outRow;  // where "out" shows on the terminal, -1 nowhere
  };
  // With pipes, "out" and "err" must not show on the terminal; without them, both captured streams
  // stay empty and the words take rows 0 and 1. Text written to /dev/tty shows on the terminal in
  // both cases.
  const Case cases[] = {
      {"pipes", Output::kPipes, "out\n", "err\n", -1},
      {"terminal", Output::kTerminal, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    term.Start(Shell("echo out; echo err >&2; printf 'tty' >/dev/tty", c.output));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(term.Stdout(), c.out);
    EXPECT_EQ(term.Stderr(), c.err);
    EXPECT_EQ(term.FindRow("out"), c.outRow);
    EXPECT_EQ(term.FindRow("err"), c.outRow < 0 ? -1 : c.outRow + 1);
    EXPECT_GE(term.FindRow("tty"), 0);
  }
}

// Sets an environment variable of the test process for one scope.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv gave. Only the
  // pointer to name is kept, so the name must outlive the object, as a string literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  // A variable that was not set before is removed again, not left empty, since programs can tell
  // the two apart.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, at the end of its own scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set; a variable set to "" holds an empty string instead.
  std::optional<std::string> old_;
};

TEST(PtyTerminal, EnvironmentIsCleanedThenSet) {
  // These go into the test process itself, from which a child would normally inherit them.
  // Wherever the cases below expect "-", the value set here must not get through.
  ScopedEnv columns("COLUMNS", "33");
  ScopedEnv noColor("NO_COLOR", "1");
  ScopedEnv lcCtype("LC_CTYPE", "POSIX");
  ScopedEnv terminfo("TERMINFO", "/nonexistent");
  ScopedEnv less("LESS", "-R");
  struct Case {
    std::string_view name;
    std::string term;
    std::string locale;
    std::vector<std::pair<std::string, std::string>> env;
    std::string_view expected;
  };
  // The fields follow the order of the script's variables, TERM first and LESS last. NO_COLOR is
  // "-" in the first case and 1 in the second, where launch.env asks for it. An empty locale
  // leaves LANG and LC_ALL unset.
  const Case cases[] = {
      {"defaults", "xterm-256color", "C.UTF-8", {}, "xterm-256color|C.UTF-8|C.UTF-8|-|-|-|-|-|-"},
      {"8 colours, C locale, NO_COLOR", "xterm", "C", {{"NO_COLOR", "1"}}, "xterm|C|C|-|1|-|-|-|-"},
      {"no locale, extra variable", "vt100", "", {{"EXTRA", "yes"}}, "vt100|-|-|-|-|-|yes|-|-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ${NAME--} gives "-" only for an unset variable, so one that is set but empty would show as
    // an empty field and fail the comparison.
    Launch launch = Shell(
        "printf '%s|%s|%s|%s|%s|%s|%s|%s|%s' \"$TERM\" \"${LANG--}\" \"${LC_ALL--}\" \"${LC_CTYPE--}\" "
        "\"${NO_COLOR--}\" \"${COLUMNS--}\" \"${EXTRA--}\" \"${TERMINFO--}\" \"${LESS--}\"",
        Output::kPipes);
    launch.term = c.term;
    launch.locale = c.locale;
    launch.env = c.env;
    PtyTerminal term(25, 80);
    term.Start(launch);
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(term.Stdout(), c.expected);
  }
}

TEST(PtyTerminal, ModesShowWhetherTheProgramPutTheTerminalBack) {
  struct Case {
    std::string_view name;
    std::string_view script;
    bool same;
  };
  const Case cases[] = {
      {"untouched", "true", true},
      {"left in raw mode", "stty raw -echo", false},
      {"raw mode undone", "saved=$(stty -g); stty raw -echo; stty \"$saved\"", true},
      {"echo off", "stty -echo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    term.WriteAsOperator("$ \r\n");
    // Taken before the start, so it holds the modes the script finds.
    std::string before = term.Modes();
    term.Start(Shell(std::string(c.script)));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(0));
    // The cases that expect a difference matter as much as the others: they show that Modes really
    // notices raw mode and a missing echo.
    EXPECT_EQ(term.Modes() == before, c.same) << before << "\n" << term.Modes();
  }
}

TEST(PtyTerminal, WaitForFailureShowsTheScreen) {
  PtyTerminal term(25, 80);
  term.Start(Shell("printf 'HELLO THERE'; read x"));
  ASSERT_TRUE(term.WaitFor("the greeting", [&] { return term.FindRow("HELLO THERE") == 0; }));
  // The shell is waiting in read and will not end by itself, so the wait runs to its limit; 100 ms
  // keeps that short.
  testing::AssertionResult missed = term.WaitFor("a thing never shown", [] { return false; },
                                                 std::chrono::milliseconds(100));
  EXPECT_FALSE(missed);
  EXPECT_TRUE(Holds(missed, "a thing never shown")) << missed.message();
  EXPECT_TRUE(Holds(missed, "  0|HELLO THERE\n")) << missed.message();
  term.SendKeys("\r");
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
}

TEST(PtyTerminal, WaitForGivesUpWhenTheProgramEnds) {
  PtyTerminal term(25, 80);
  term.Start(Shell("printf 'BYE'; exit 4"));
  // No limit is passed: the end of the program is what must stop this wait, and the message must
  // give its exit code along with the last screen.
  testing::AssertionResult missed = term.WaitFor("a thing never shown", [] { return false; });
  EXPECT_FALSE(missed);
  EXPECT_TRUE(Holds(missed, "ended (exit code 4)")) << missed.message();
  EXPECT_TRUE(Holds(missed, "  0|BYE\n")) << missed.message();
}

TEST(PtyTerminal, BellsAreCounted) {
  PtyTerminal term(25, 80);
  term.Start(Shell("printf 'a\\ab\\a\\a'"));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(term.Bells(), 3);
  // A bell takes no cell, so "a" and "b" stand side by side with a blank after them.
  EXPECT_EQ(term.Text(0, 0, 2), "ab ");
}

TEST(PtyTerminal, SnapshotDiffNamesTheCellsThatChanged) {
  PtyTerminal term(25, 80);
  term.WriteAsOperator("AB");
  Snapshot before = term.Snap();
  EXPECT_EQ(SnapshotDiff(before, term.Snap()), "");
  // The carriage return goes back to column 0, so the red C replaces the A and the B beside it
  // must not be reported.
  term.WriteAsOperator("\r\x1b[31mC");
  std::string diff = SnapshotDiff(before, term.Snap());
  EXPECT_NE(diff.find("(0, 0): 'A' fg default bg default -> 'C' fg colour 1 bg default"), std::string::npos)
      << diff;
  EXPECT_EQ(diff.find("(0, 1):"), std::string::npos) << diff;
  term.Resize(20, 60);
  // With different sizes the whole result is the size line, with no cells listed.
  EXPECT_EQ(SnapshotDiff(before, term.Snap()), "size 25 x 80 -> 20 x 60");
}

TEST(RunWithoutTerminal, HasNoControllingTerminalAndEmptyInput) {
  // cat ends at once on empty input, and anything it did read would stand before "no tty". The
  // subshell keeps a failed open of /dev/tty from ending the script, and its error message is
  // thrown away so that only "err" is on stderr.
  Launch launch = Shell(
      "cat; if (: </dev/tty) 2>/dev/null; then echo tty; else echo no tty; fi; echo err >&2; exit 7", Output::kPipes);
  DetachedRun run;
  ASSERT_TRUE(RunWithoutTerminal(launch, run));
  EXPECT_EQ(run.status, ExitStatus::Exited(7));
  EXPECT_EQ(run.out, "no tty\n");
  EXPECT_EQ(run.err, "err\n");
}

}  // namespace
}  // namespace e2e
