// Checks of the terminal harness itself, driven by /bin/sh, printf, od and
// stty: what a program writes lands in the right cells with the right
// colours, keys arrive as the bytes sent, and sizes, signals, exit statuses,
// streams and terminal modes reach the test as they happened.
#include <langinfo.h>
#include <signal.h>
#include <stdlib.h>

#include <clocale>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

// The scripts hold their escapes with doubled backslashes, so the shell's printf, not the C++
// compiler, makes the control bytes. printf reads at most three octal digits, so \0337 is ESC
// followed by the character 7. Output goes to the terminal unless a test asks for pipes.
Launch Shell(std::string script, Output output = Output::kTerminal) {
  Launch launch;
  launch.program = "/bin/sh";
  launch.args = {"-c", std::move(script)};
  launch.output = output;
  return launch;
}

// Used on results that are meant to be failures, to check what their message tells the reader.
bool Holds(const testing::AssertionResult& result, std::string_view text) {
  return std::string_view(result.message()).find(text) != std::string_view::npos;
}

// Only the text is set. Comparing a whole cell with this one therefore also checks that no colour
// or attribute was left on it.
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
    // In a helper a failed ASSERT returns from the helper alone: the remaining cases are skipped,
    // but the calling test would go on with any statement after the call.
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(read(term, status), c.expected);
  }
}

TEST(PtyTerminal, CellsCarryTheColoursAndAttributesWritten) {
  struct Case {
    std::string_view name;
    // The parameters alone, without the ESC [ before them and the m after them.
    std::string_view sgr;
    TermCell expected;
  };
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
  // Each case takes one row of a 25-row terminal and ends in a newline, so more than 24 cases
  // would scroll the first ones away. Codes 90 to 97 and 100 to 107 are the bright colours 8 to
  // 15: 91 gives 9 and 105 gives 13. In the direct forms 250, 128, 0 is 0xFA8000. Bold with 32
  // must stay colour 2 and not turn into the bright 10.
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
  // The terminal's output processing turns the newline into CR LF, so every X lands in column 0 of
  // the row with its case's index.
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
  // Four UTF-8 characters, six line-drawing ones (l q k x m j) and a q that is a plain letter
  // again after ESC ( B: eleven cells, columns 0 to 10 with both ends included.
  EXPECT_EQ(term.Text(0, 0, 10), "é╔═╗┌─┐│└┘q");
  EXPECT_EQ(term.Cell(0, 11), Plain(" "));
}

// What a saved cursor brings back besides the place: the charsets and the
// shift state, as xterm and tmux keep them.
TEST(PtyTerminal, SavedCursorKeepsTheCharsetsAndTheShift) {
  // SO (\016) shifts to G1 and SI (\017) back to G0. The letters lqqk show as a box top when the
  // active set is line drawing and as themselves when it is ASCII, so four cells tell which set a
  // restore brought back.
  struct Case {
    std::string_view name;
    std::string_view script;
    std::string_view expected;
  };
  // In the case of G1 as ASCII, ESC 7 saves while G1 is ASCII, ESC ) 0 then makes it line drawing,
  // and ESC 8 must undo that, so the shifted letters stay letters. The sleeps in the split cases
  // make a sequence arrive in pieces, so the emulator has to carry a half-read one over to the
  // next read.
  const Case cases[] = {
      {"G1 is ASCII at start", "printf '\\016lqqk\\017'", "lqqk"},
      {"G1 as line drawing", "printf '\\033)0\\016lqqk\\017'", "┌──┐"},
      {"ESC 8 brings back G1 as ASCII", "printf '\\0337\\033(B\\033)0\\0338\\016lqqk\\017'", "lqqk"},
      {"ESC 8 brings back G1 as line drawing", "printf '\\033)0\\0337\\033)B\\0338\\016lqqk\\017'", "┌──┐"},
      {"ESC 8 brings back G0 as line drawing", "printf '\\033(0\\0337\\033(B\\0338lqqk\\033(B'", "┌──┐"},
      {"ESC 8 brings back the shift into G1", "printf '\\033)0\\016\\0337\\017\\0338lqqk\\017'", "┌──┐"},
      {"ESC 8 brings back the shift into G0", "printf '\\033)0\\0337\\016\\0338lqqk\\017'", "lqqk"},
      {"ESC 8 with nothing saved: default charsets", "printf '\\033(0\\033)0\\016\\0338lqqk'", "lqqk"},
      {"CSI u brings back what CSI s saved", "printf '\\033[s\\033)0\\033[u\\016lqqk\\017'", "lqqk"},
      {"1048l brings back what 1048h saved", "printf '\\033[?1048h\\033)0\\033[?1048l\\016lqqk\\017'", "lqqk"},
      {"1049l brings back what 1049h saved",
       "printf '\\033[?1049h\\033)0\\016\\033[?1049l\\033[H\\016lqqk\\017'", "lqqk"},
      {"the save is taken where the sequence stands",
       "printf '\\033)0\\033[?25;1048h\\033)B\\033[?1048l\\016lqqk\\017'", "┌──┐"},
      {"a full reset forgets what was saved", "printf '\\033)0\\0337\\033c\\0338\\016lqqk\\017'", "lqqk"},
      {"a designation, ESC 7 and ESC 8 split across writes",
       "printf '\\033)'; sleep 0.1; printf '0\\033'; sleep 0.1; printf '7\\033)B\\033'; sleep 0.1; "
       "printf '8\\016lqqk\\017'",
       "┌──┐"},
      {"1049 split across writes",
       "printf '\\033)0\\033[?10'; sleep 0.1; printf '49h\\033)B\\033[?1049'; sleep 0.1; printf 'l\\016lqqk\\017'",
       "┌──┐"},
  };
  // No script moves the cursor before its letters, so they belong in the first four cells of row
  // 0.
  ExpectEachScriptLeaves(cases, [](const PtyTerminal& term, const ExitStatus&) { return term.Text(0, 0, 3); });
}

TEST(PtyTerminal, SavedCursorKeepsThePlaceAndThePen) {
  PtyTerminal term(25, 80);
  // Saved at (3, 4) in bright yellow on blue, bold and reversed; moved and
  // the pen reset; restored; written.
  term.Start(Shell("printf '\\033[4;5H\\033[1;7;93;48;2;0;0;170m\\0337\\033[m\\033[20;1Hx\\0338Y\\033[m'"));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  // Control sequences count from 1 and Cell from 0, so 4;5 is (3, 4). Code 93 is bright yellow,
  // colour 11, and the blue 170 is 0xAA.
  TermCell expected = Plain("Y");
  expected.fg = Colour::Indexed(11);
  expected.bg = Colour::Rgb(0x0000AA);
  expected.bold = true;
  expected.reverse = true;
  EXPECT_EQ(term.Cell(3, 4), expected);
  // The x has the default pen, so the reset had taken effect and the look of the Y can only come
  // from the restore.
  EXPECT_EQ(term.Cell(19, 0), Plain("x"));
}

// xterm keeps one saved cursor for each screen, a vt100 and the linux
// console one for both; a restore with nothing saved goes to the top-left
// corner with the default pen, and visibility is never saved.
TEST(PtyTerminal, SavedCursorSlotsAreOnePerScreenOrOne) {
  struct Case {
    std::string_view name;
    // Which saves share a slot: one for each screen, one for everything, or one for ESC 7 and
    // another for mode 1049.
    SavedCursors slots;
    std::string_view script;
    CursorState expected;
  };
  // ESC 7 at (5, 5) on the main screen; on the alternate one ESC 7 at (1, 1).
  constexpr std::string_view kBoth = "printf '\\033[6;6H\\0337\\033[?1049h\\033[3;3H\\033[2;2H\\0337\\033[?1049l\\0338'";
  // kBoth saves (5, 5) on the main screen and (1, 1) on the alternate. With a slot for each
  // screen, ESC 8 back on the main one finds (5, 5). With a single slot the second save has
  // replaced the first, giving (1, 1). With 1049 in a slot of its own, 1049l returns to (5, 5),
  // but ESC 8 then goes to ESC 7's latest, (1, 1). Mode 1047 switches screens without saving,
  // which leaves the alternate's own slot empty.
  const Case cases[] = {
      {"one per screen: ESC 8 after 1049l", SavedCursors::kOnePerScreen, kBoth, {5, 5, true}},
      {"one: ESC 8 after 1049l", SavedCursors::kOne, kBoth, {1, 1, true}},
      {"one per screen: 1049l restores the main screen's",
       SavedCursors::kOnePerScreen, "printf '\\033[6;6H\\033[?1049h\\033[2;2H\\0337\\033[9;9H\\033[?1049l'", {5, 5, true}},
      {"one: 1049l restores the last saved", SavedCursors::kOne,
       "printf '\\033[6;6H\\033[?1049h\\033[2;2H\\0337\\033[9;9H\\033[?1049l'", {1, 1, true}},
      {"one per screen: the alternate's own slot", SavedCursors::kOnePerScreen,
       "printf '\\033[6;6H\\0337\\033[?1049h\\033[3;3H\\0337\\033[9;9H\\0338'", {2, 2, true}},
      {"one per screen: nothing saved on the alternate", SavedCursors::kOnePerScreen,
       "printf '\\033[6;6H\\0337\\033[?1047h\\033[9;9H\\0338'", {0, 0, true}},
      {"one: the main screen's save on the alternate", SavedCursors::kOne,
       "printf '\\033[6;6H\\0337\\033[?1047h\\033[9;9H\\0338'", {5, 5, true}},
      {"one beside the alternate screen's: ESC 8 after 1049l", SavedCursors::kOneBesideAltScreen, kBoth,
       {1, 1, true}},
      {"one beside the alternate screen's: 1049l restores 1049h's", SavedCursors::kOneBesideAltScreen,
       "printf '\\033[6;6H\\033[?1049h\\033[2;2H\\0337\\033[9;9H\\033[?1049l'", {5, 5, true}},
      {"one beside the alternate screen's: ESC 8 after 1049h", SavedCursors::kOneBesideAltScreen,
       "printf '\\033[6;6H\\0337\\033[3;3H\\033[?1049h\\033[9;9H\\0338'", {5, 5, true}},
      {"nothing saved", SavedCursors::kOnePerScreen, "printf '\\033[5;5H\\0338'", {0, 0, true}},
      {"visibility is not saved", SavedCursors::kOnePerScreen,
       "printf '\\033[3;4H\\033[?1049h\\033[?25l\\033[?1049l'", {2, 3, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    // Set before the program starts, so the model holds from its first byte.
    term.SetSavedCursors(c.slots);
    term.Start(Shell(std::string(c.script)));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(term.Cursor(), c.expected);
  }
}

// The start-up order of a program that saves the cursor before it sets up
// the line-drawing set: xterm's 1049h saves again into ESC 7's slot, tmux's
// into one of its own that keeps no charsets, so only tmux's ESC 8 brings
// back the G1 of before (as tmux itself was seen to).
TEST(PtyTerminal, SavedCursorModelsKeepTheCharsetsAsTheirTerminalsDo) {
  struct Case {
    std::string_view name;
    SavedCursors slots;
    std::string_view script;
    std::string_view expected;
  };
  // ESC 7 saves G1 as ASCII, and 1049h comes after G1 was made line drawing. Where both write the
  // same slot, the later save wins and the last ESC 8 gives the box top; where 1049 has its own
  // slot, ESC 7's ASCII survives and the letters stay letters.
  constexpr std::string_view kStartUp = "printf '\\0337\\033(B\\033)0\\033[?1049h\\033[?1049l\\0338\\016lqqk\\017'";
  // G1 is line drawing at 1049h and made ASCII on the alternate screen. The box top appears only
  // if 1049l restores charsets; otherwise the ASCII set stays in force.
  constexpr std::string_view kAltScreenOnly = "printf '\\033)0\\033[?1049h\\033)B\\033[?1049l\\016lqqk\\017'";
  const Case cases[] = {
      {"one per screen: ESC 7, line drawing, 1049h, 1049l, ESC 8", SavedCursors::kOnePerScreen, kStartUp, "┌──┐"},
      {"one: ESC 7, line drawing, 1049h, 1049l, ESC 8", SavedCursors::kOne, kStartUp, "┌──┐"},
      {"one beside the alternate screen's: ESC 7, line drawing, 1049h, 1049l, ESC 8",
       SavedCursors::kOneBesideAltScreen, kStartUp, "lqqk"},
      {"one per screen: 1049l brings back G1", SavedCursors::kOnePerScreen, kAltScreenOnly, "┌──┐"},
      {"one: 1049l brings back G1", SavedCursors::kOne, kAltScreenOnly, "┌──┐"},
      {"one beside the alternate screen's: 1049l leaves G1", SavedCursors::kOneBesideAltScreen, kAltScreenOnly,
       "lqqk"},
      {"one beside the alternate screen's: ESC 8 brings back G1", SavedCursors::kOneBesideAltScreen,
       "printf '\\0337\\033)0\\0338\\016lqqk\\017'", "lqqk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    term.SetSavedCursors(c.slots);
    term.Start(Shell(std::string(c.script)));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(term.Text(0, 0, 3), c.expected);
  }
}

// The pen is bold red on blue when ESC 8 comes, and the cursor is away from the corner, so a plain
// Z at (0, 0) shows that both were put back to their defaults.
TEST(PtyTerminal, SavedCursorWithNothingSavedTakesTheDefaultPen) {
  PtyTerminal term(25, 80);
  term.Start(Shell("printf '\\033[5;5H\\033[1;31;44m\\0338Z'"));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(term.Cell(0, 0), Plain("Z"));
}

// With bce, erased cells and the lines a scroll brings in take the current
// background colour and nothing else of the pen (as xterm's do; libvterm
// would give them the whole pen), and the pen stays as it was.
TEST(PtyTerminal, ErasingAndScrollingTakeTheBackgroundColourAlone) {
  struct Case {
    std::string_view name;
    std::string_view control;
    // Row and column, from 0, of a cell that held a character and that the control must blank.
    int row;
    int col;
  };
  // For EL the cursor is put at (2, 2), and the cell checked is (2, 4), which held an e. ECH
  // erases columns 1 and 2, and the second is checked. With the region set to rows 5 to 10, IND at
  // its last row brings the new line in at index 9, not at the bottom of the screen. DCH pulls the
  // row left, so its blank appears in column 79.
  const Case cases[] = {
      {"ED", "\\033[2J", 12, 3},
      {"EL", "\\033[3;3H\\033[K", 2, 4},
      {"ECH", "\\033[3;2H\\033[2X", 2, 2},
      {"DECSED", "\\033[?2J", 12, 3},
      {"LF at the bottom", "\\033[25;1H\\n", 24, 0},
      {"IND at the bottom of a scroll region", "\\033[5;10r\\033[10;1H\\033D", 9, 0},
      {"NEL at the bottom", "\\033[25;1H\\033E", 24, 0},
      {"RI at the top", "\\033[1;1H\\033M", 0, 0},
      {"SU", "\\033[S", 24, 0},
      {"SD", "\\033[T", 0, 0},
      {"IL", "\\033[3;1H\\033[L", 2, 0},
      {"DL", "\\033[3;1H\\033[M", 24, 0},
      {"ICH", "\\033[3;1H\\033[@", 2, 0},
      {"DCH", "\\033[3;1H\\033[P", 2, 79},
  };
  // A row is "abcdef" and a bar padded to 74 columns, exactly 80 cells, and each is placed by its
  // own cursor move, as a newline after the last would scroll the screen before the control is
  // tried. After the control the scroll region is reset, so the Z lands at (20, 70) in every case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    // Every row holds letters; the pen then gets a blue background with
    // bold, underline, blink and reverse; the control; then a Z.
    term.Start(Shell(
        "i=0; while [ $i -lt 25 ]; do printf '\\033[%d;1Habcdef%74s' $((i+1)) '|'; i=$((i+1)); done; "
        "printf '\\033[1;4;5;7;44m" + std::string(c.control) + "\\033[r\\033[21;71HZ'"));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    // Only the background differs from a plain blank: bold, underline, blink or reverse on this
    // cell would mean that the whole pen had been used.
    TermCell blank = Plain(" ");
    blank.bg = Colour::Indexed(4);
    EXPECT_EQ(term.Cell(c.row, c.col), blank) << term.Picture();
    TermCell z = Plain("Z");
    z.bg = Colour::Indexed(4);
    // The Z is written after the control and must still carry every attribute, or the erase had
    // changed the pen itself.
    z.bold = z.underline = z.blink = z.reverse = true;
    EXPECT_EQ(term.Cell(20, 70), z);
  }
}

// In a Latin-1 locale each byte is one character, 0x80-0x9F the 8-bit
// controls; typed letters and Alt keys go as one byte too.
TEST(PtyTerminal, Latin1TerminalReadsAndSendsOneByteACharacter) {
  PtyTerminal term(25, 80);
  // The encoding is set before the program starts, so its first bytes are already read as Latin-1.
  term.SetEncoding(Encoding::kLatin1);
  // é, ø, a non-breaking space and ÿ; then an 8-bit CSI moving to (3, 5);
  // then the UTF-8 form of é, read as two Latin-1 characters.
  term.Start(Shell("printf '\\351\\370\\240\\377\\2333;5Hx\\303\\251'"));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  // \233 is the 8-bit CSI and takes the 3;5H after it, which puts the x at (2, 4). The two bytes
  // of a UTF-8 é then fill a cell each.
  EXPECT_EQ(term.Text(0, 0, 3), "éø\u00a0ÿ");
  EXPECT_EQ(term.Text(2, 4, 6), "xÃ©");

  // A character that Latin-1 lacks, such as the euro sign, is sent as a question mark. An Alt key
  // is the letter with its top bit set: f is 0x66, which gives 0xE6, and x gives 0xF8, the same
  // byte as a typed ø. Under UTF-8 that character goes as its two-byte form, C3 A6.
  EXPECT_EQ(term.Typed("ø"), "\xf8");
  EXPECT_EQ(term.Typed("aé€"), "a\xe9?");
  EXPECT_EQ(term.AltKey('f'), "\xe6");
  EXPECT_EQ(term.AltKey('x'), "\xf8");
  term.SetEncoding(Encoding::kUtf8);
  EXPECT_EQ(term.Typed("ø"), "\xc3\xb8");
  EXPECT_EQ(term.AltKey('f'), "\xc3\xa6");
}

TEST(PtyTerminal, AltKeyIsEscapeAndTheKeyWhileMetaSendsEscape) {
  for (Encoding encoding : {Encoding::kUtf8, Encoding::kLatin1}) {
    SCOPED_TRACE(encoding == Encoding::kUtf8 ? "UTF-8" : "Latin-1");
    PtyTerminal term(25, 80);
    term.SetEncoding(encoding);
    // Mode 1036 makes Alt send ESC before the key. The wait for the exit comes first, so the mode
    // is in force when AltKey is asked.
    term.Start(Shell("printf '\\033[?1036h'"));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(term.AltKey('f'), "\x1b" "f");
  }
}

// A program in a Latin-1 locale, as the end-to-end tests run one: the
// locale is made for the test, its bytes reach the terminal as written and
// the terminal's answer to a typed ø is the one byte 0xF8.
TEST(PtyTerminal, Latin1LocaleRunsAProgramThatWritesAndReadsLatin1) {
  std::string why;
  std::optional<Latin1Locale> locale = Latin1Locale::Make(why);
  // A machine where the locale cannot be made skips the test and says why, rather than failing it.
  if (!locale) GTEST_SKIP() << why;
  PtyTerminal term(25, 80);
  term.SetEncoding(Encoding::kLatin1);
  // "ready" is printed only after stty, so the keys cannot arrive while the terminal still echoes
  // them and waits for a whole line. od ends by itself after two bytes.
  Launch launch = Shell("locale charmap; stty raw -echo; printf 'ready\\r\\n'; od -An -tx1 -N2");
  locale->Apply(launch);
  term.Start(launch);
  ASSERT_TRUE(term.WaitFor("ready", [&] { return term.FindRow("ready") == 1; }));
  EXPECT_EQ(term.Text(0, 0, 9), "ISO-8859-1");
  term.SendKeys(term.Typed("ø") + term.AltKey('f'));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  // The charmap is on row 0 and "ready" on row 1, so od's line is looked for from row 2 down.
  EXPECT_GE(term.FindRow("f8 e6"), 2) << term.Picture();
}

TEST(PtyTerminal, Latin1LocaleIsTheLocaleOfAFunctionRunInAChild) {
  std::string why;
  std::optional<Latin1Locale> locale = Latin1Locale::Make(why);
  if (!locale) GTEST_SKIP() << why;
  ptyterm::ChildFunction function;
  function.body = [] {
    // setlocale with a null pointer only asks for the locale in force. The body sets none itself,
    // so what it prints is what Apply arranged for the child.
    std::printf("%s|%s\n", nl_langinfo(CODESET), std::setlocale(LC_CTYPE, nullptr));
    return 0;
  };
  locale->Apply(function);
  PtyTerminal term(25, 80);
  std::string error;
  // The call names the base class to reach the Start that takes a function and reports its error
  // in a string; the other tests use the one that takes a Launch.
  ASSERT_TRUE(term.ptyterm::Terminal::Start(function, error)) << error;
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(0));
  EXPECT_EQ(term.Stdout(), "ISO-8859-1|en_US.ISO-8859-1\n");
}

TEST(PtyTerminal, CursorPositionAndVisibilityFollowTheProgram) {
  struct Case {
    std::string_view name;
    std::string_view script;
    CursorState expected;
  };
  // Positions are sent counting from 1 and read back from 0, so 5;10 is (4, 9). After "abc" and
  // two newlines, "12" ends on row 2 with the cursor in column 2.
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
  // The second value is whether the cursor blinks. Shapes are set by a number, a space and q: 2 is
  // a steady block, 3 and 4 a blinking and a steady underline, 5 a blinking bar. Mode 12 shares a
  // sequence with mode 25 in one case, so the second parameter must be read too, and it stops the
  // blinking while the form stays.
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
  // The script is held in read, so the alternate screen stays up while it is examined.
  ASSERT_TRUE(term.WaitFor("the alternate screen", [&] { return term.Text(0, 0, 9) == "ALT SCREEN"; }));
  EXPECT_TRUE(term.AltScreen());
  EXPECT_EQ(term.FindRow("OPERATOR"), -1);

  // The terminal is in its usual line mode, which turns CR into the newline that read waits for.
  term.SendKeys("\r");
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.AltScreenUsed());
  EXPECT_EQ(term.FindRow("OPERATOR LINE"), 0);
  // Row 1 is where the operator's text had left the cursor, so the message lands there only if
  // 1049l brought the cursor back as well as the screen.
  EXPECT_EQ(term.FindRow("MESSAGE"), 1);
  EXPECT_EQ(term.FindRow("ALT SCREEN"), -1);
}

TEST(PtyTerminal, AlternateScreenIsSwitchedByEachOfItsModes) {
  // Modes 47 and 1047 do not save the cursor as 1049 does, so only the contents of the screens are
  // compared here.
  for (std::string_view mode : {"47", "1047", "1049"}) {
    SCOPED_TRACE(mode);
    PtyTerminal term(25, 80);
    term.WriteAsOperator("OPERATOR LINE\r\n");
    const std::string m(mode);
    term.Start(Shell("printf '\\033[?" + m + "h\\033[HALT SCREEN'; read x; printf '\\033[?" + m + "l'"));
    ASSERT_TRUE(term.WaitFor("the alternate screen", [&] { return term.Text(0, 0, 9) == "ALT SCREEN"; }));
    EXPECT_TRUE(term.AltScreen());
    term.SendKeys("\r");
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_FALSE(term.AltScreen());
    EXPECT_EQ(term.FindRow("OPERATOR LINE"), 0) << term.Picture();
    EXPECT_EQ(term.FindRow("ALT SCREEN"), -1);
  }
}

TEST(PtyTerminal, KeysArriveAsTheBytesSent) {
  PtyTerminal term(25, 80);
  term.Start(Shell("stty raw -echo; printf 'ready\\r\\n'; od -An -tx1 -N7"));
  ASSERT_TRUE(term.WaitFor("ready", [&] { return term.FindRow("ready") == 0; }));
  // The length is given because the last byte is a NUL, at which a plain literal would end. Raw
  // mode matters for the others: otherwise DEL would erase, CR would become a newline and 03 would
  // interrupt the program.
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
  // The answer is ESC [ 3 ; 5 R, six bytes. It has no newline, so without raw mode the terminal
  // would hold it back and od would never see it.
  EXPECT_GE(term.FindRow("1b 5b 33 3b 35 52"), 0) << term.Picture();
}

TEST(PtyTerminal, ResizeChangesTheSizeAndSignalsTheProgram) {
  PtyTerminal term(30, 100);
  // A shell runs a trap only once its foreground command has ended, but a trapped signal
  // interrupts wait at once. The sleep therefore goes in the background, or the new size could
  // come up to a second late.
  term.Start(Shell("trap 'stty size' WINCH; stty size; while :; do sleep 1 & wait $!; done"));
  ASSERT_TRUE(term.WaitFor("the start-up size", [&] { return term.FindRow("30 100") == 0; }));
  term.Resize(20, 60);
  EXPECT_EQ(term.Rows(), 20);
  EXPECT_EQ(term.Cols(), 60);
  // The emulator has its new size as soon as Resize returns; only the program's own report has to
  // be waited for.
  EXPECT_EQ(term.Snap().cells.size(), 20u * 60u);
  ASSERT_TRUE(term.WaitFor("the new size", [&] { return term.FindRow("20 60") >= 1; }));
  term.SendSignal(SIGTERM);
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  // The script traps WINCH alone, so SIGTERM keeps its default action and kills the shell.
  EXPECT_EQ(status, ExitStatus::Killed(SIGTERM));
}

TEST(PtyTerminal, ExitStatusIsTheProgramsOwn) {
  struct Case {
    std::string_view name;
    std::string_view script;
    ExitStatus expected;
  };
  // $$ is the shell itself, so the last two cases end by a real signal and must be told apart from
  // an exit code such as 143.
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
  // The pid the script prints must be the one the harness holds, which shows that the signal sent
  // next goes to the shell and not to a process in between.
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
  const Case cases[] = {
      {"pipes", Output::kPipes, "out\n", "err\n", -1},
      {"terminal", Output::kTerminal, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(25, 80);
    // /dev/tty is the controlling terminal wherever stdout and stderr go, so "tty" must show on
    // the screen in both cases.
    term.Start(Shell("echo out; echo err >&2; printf 'tty' >/dev/tty", c.output));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(term.Stdout(), c.out);
    EXPECT_EQ(term.Stderr(), c.err);
    EXPECT_EQ(term.FindRow("out"), c.outRow);
    // On the terminal "err" follows "out" on the next row; with pipes neither shows.
    EXPECT_EQ(term.FindRow("err"), c.outRow < 0 ? -1 : c.outRow + 1);
    EXPECT_GE(term.FindRow("tty"), 0);
  }
}

// Sets an environment variable of the test process for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv, which may change or release the memory that getenv
    // points into.
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // A variable that was not set is removed again rather than left empty, as programs can tell
    // the two apart.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, at the end of its own scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // The pointer is kept and not the text, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PtyTerminal, EnvironmentIsCleanedThenSet) {
  // These stand in the test's own environment so that one which leaked through to the program
  // would show in its output.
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
  // Fields in order: TERM, LANG, LC_ALL, LC_CTYPE, NO_COLOR, COLUMNS, EXTRA, TERMINFO, LESS. A
  // dash means unset, while a variable set but empty would print nothing. The first case shows the
  // test's own NO_COLOR removed, the second one given on purpose getting through. An empty locale
  // leaves LANG and LC_ALL unset.
  const Case cases[] = {
      {"defaults", "xterm-256color", "C.UTF-8", {}, "xterm-256color|C.UTF-8|C.UTF-8|-|-|-|-|-|-"},
      {"8 colours, C locale, NO_COLOR", "xterm", "C", {{"NO_COLOR", "1"}}, "xterm|C|C|-|1|-|-|-|-"},
      {"no locale, extra variable", "vt100", "", {{"EXTRA", "yes"}}, "vt100|-|-|-|-|-|yes|-|-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
  // Both outcomes are needed: a Modes that never noticed a change would pass the two "same" cases
  // and fail the others.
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
    // Taken before the program starts, as the state it ought to leave behind.
    std::string before = term.Modes();
    term.Start(Shell(std::string(c.script)));
    ExitStatus status;
    ASSERT_TRUE(term.WaitExit(status));
    EXPECT_EQ(status, ExitStatus::Exited(0));
    EXPECT_EQ(term.Modes() == before, c.same) << before << "\n" << term.Modes();
  }
}

TEST(PtyTerminal, WaitForFailureShowsTheScreen) {
  PtyTerminal term(25, 80);
  term.Start(Shell("printf 'HELLO THERE'; read x"));
  ASSERT_TRUE(term.WaitFor("the greeting", [&] { return term.FindRow("HELLO THERE") == 0; }));
  // The failure is wanted here, so the result is kept and not asserted. The limit is short because
  // the condition can never hold, and the shell is still waiting in read.
  testing::AssertionResult missed = term.WaitFor("a thing never shown", [] { return false; },
                                                 std::chrono::milliseconds(100));
  EXPECT_FALSE(missed);
  EXPECT_TRUE(Holds(missed, "a thing never shown")) << missed.message();
  // The message draws the screen with each row's number before a bar, so the text must appear as
  // row 0.
  EXPECT_TRUE(Holds(missed, "  0|HELLO THERE\n")) << missed.message();
  term.SendKeys("\r");
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
}

TEST(PtyTerminal, WaitForGivesUpWhenTheProgramEnds) {
  PtyTerminal term(25, 80);
  term.Start(Shell("printf 'BYE'; exit 4"));
  // No limit is given: the wait has to stop because the program ended, and still show its exit
  // code and last screen.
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
  // A bell takes no cell, so the two letters stand side by side with a blank after them.
  EXPECT_EQ(term.Text(0, 0, 2), "ab ");
}

TEST(PtyTerminal, SnapshotDiffNamesTheCellsThatChanged) {
  PtyTerminal term(25, 80);
  term.WriteAsOperator("AB");
  Snapshot before = term.Snap();
  EXPECT_EQ(SnapshotDiff(before, term.Snap()), "");
  // CR goes back to column 0 and a red C replaces the A. The B beside it is untouched and must not
  // be listed.
  term.WriteAsOperator("\r\x1b[31mC");
  std::string diff = SnapshotDiff(before, term.Snap());
  EXPECT_NE(diff.find("(0, 0): 'A' fg default bg default -> 'C' fg colour 1 bg default"), std::string::npos)
      << diff;
  EXPECT_EQ(diff.find("(0, 1):"), std::string::npos) << diff;
  term.Resize(20, 60);
  // Snapshots of different sizes are not compared cell by cell; the change of size is the whole
  // answer.
  EXPECT_EQ(SnapshotDiff(before, term.Snap()), "size 25 x 80 -> 20 x 60");
}

TEST(RunWithoutTerminal, HasNoControllingTerminalAndEmptyInput) {
  // cat ends at once only if the input is empty. The attempt to open /dev/tty runs in a subshell
  // because a failed redirection on the built-in : can end the shell that runs it, and its
  // complaint is discarded so that stderr holds "err" alone.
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
