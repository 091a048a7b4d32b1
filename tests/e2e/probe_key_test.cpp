// Keys sent to the kit probe as real terminals send them (xterm CSI and SS3
// forms, VT220 and Linux console function keys, ESC-prefixed Alt letters,
// control characters) and the PC key code the probe shows for each; unknown
// sequences counted as one key that ends nothing; Esc alone ending the probe.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/kit_probe_screen.hpp"
#include "support/programs.hpp"
#include "support/pty_terminal.hpp"

namespace e2e {
namespace {

// One key press. The bytes go out in a single write, and the code is four hex digits, scan code
// then character: "1E61" is scan code 1E with 'a' (61). The bytes come from a string literal, so a
// key holding a NUL would be cut short at it.
struct KeyCase {
  const char* name;
  std::string bytes;
  const char* code;  // "" when any code will do, as long as it is one key
};

// The name becomes part of a test's name, so it must be unique and hold only letters and digits.
// The names of the keys go to SCOPED_TRACE alone and may hold anything.
struct KeyGroup {
  const char* name;
  std::vector<KeyCase> keys;
};

// googletest finds this through the namespace of KeyGroup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const KeyGroup& group, std::ostream* os) { *os << group.name; }

class ProbeKeyForms : public ProbeTestWithParam<KeyGroup> {};

// All the keys of a group go to one running probe, so a key that ended it or left bytes behind
// also spoils the press after it. The first failure ends the group.
TEST_P(ProbeKeyForms, EachKeyShowsItsCode) {
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
  for (const KeyCase& key : GetParam().keys) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(PressKey(term, key.bytes, key.code));
  }
  // Catches a last key that ended the probe, which no later press would notice.
  EXPECT_TRUE(term.Running());
}

// A \x escape takes every hex digit that follows, so letters a to f after ESC need a literal of
// their own ("\x1b" "a"), while x, h, s, q and z do not. Alt keys carry no character, which is why
// Alt-X and Alt-Shift-X share 2D00; Ctrl-A keeps A's scan code with character 01.
const KeyGroup kGroups[] = {
    {"XtermCsiCursorKeys",
     {{"Up", "\x1b[A", "4800"},
      {"Down", "\x1b[B", "5000"},
      {"Home", "\x1b[H", "4700"},
      {"End", "\x1b[F", "4F00"},
      {"Right", "\x1b[C", ""},
      {"Left", "\x1b[D", ""}}},
    {"Ss3CursorKeys",
     {{"Up", "\x1bOA", "4800"},
      {"Down", "\x1bOB", "5000"},
      {"Home", "\x1bOH", "4700"},
      {"End", "\x1bOF", "4F00"},
      {"Right", "\x1bOC", ""},
      {"Left", "\x1bOD", ""}}},
    {"Vt220TildeKeys",
     {{"PgUp", "\x1b[5~", "4900"},
      {"PgDn", "\x1b[6~", "5100"},
      {"Home (Find)", "\x1b[1~", "4700"},
      {"End (Select)", "\x1b[4~", "4F00"},
      {"Home (rxvt)", "\x1b[7~", "4700"},
      {"End (rxvt)", "\x1b[8~", "4F00"},
      {"Insert", "\x1b[2~", ""},
      {"Delete", "\x1b[3~", ""}}},
    {"XtermFunctionKeys",
     {{"F1", "\x1bOP", "3B00"},
      {"F2", "\x1bOQ", "3C00"},
      {"F3", "\x1bOR", "3D00"},
      {"F4", "\x1bOS", "3E00"},
      {"F5", "\x1b[15~", "3F00"},
      {"F6", "\x1b[17~", "4000"},
      {"F7", "\x1b[18~", "4100"},
      {"F8", "\x1b[19~", "4200"},
      {"F9", "\x1b[20~", "4300"},
      {"F10", "\x1b[21~", "4400"},
      {"F11", "\x1b[23~", "8500"},
      {"F12", "\x1b[24~", "8600"}}},
    {"Vt220FunctionKeys",
     {{"F1", "\x1b[11~", "3B00"},
      {"F2", "\x1b[12~", "3C00"},
      {"F3", "\x1b[13~", "3D00"},
      {"F4", "\x1b[14~", "3E00"}}},
    {"LinuxConsoleFunctionKeys",
     {{"F1", "\x1b[[A", "3B00"},
      {"F2", "\x1b[[B", "3C00"},
      {"F3", "\x1b[[C", "3D00"},
      {"F4", "\x1b[[D", "3E00"},
      {"F5", "\x1b[[E", "3F00"}}},
    {"AltLetters",
     {{"Alt-X", "\x1bx", "2D00"},
      {"Alt-H", "\x1bh", "2300"},
      {"Alt-A", "\x1b" "a", "1E00"},
      {"Alt-F", "\x1b" "f", "2100"},
      {"Alt-S", "\x1bs", "1F00"},
      {"Alt-Q", "\x1bq", "1000"},
      {"Alt-Z", "\x1bz", "2C00"},
      {"Alt-Shift-X", "\x1bX", "2D00"}}},
    {"ControlKeys",
     {{"Ctrl-L", "\x0c", "260C"},
      {"Enter as CR", "\r", "1C0D"},
      {"Enter as LF", "\n", "1C0D"},
      {"Backspace as DEL", "\x7f", "0E08"},
      {"Backspace as BS", "\x08", "0E08"},
      {"Tab", "\t", "0F09"},
      {"Ctrl-A", "\x01", "1E01"},
      {"Ctrl-C is a key, not a signal", "\x03", "2E03"},
      {"Ctrl-Z is a key, not a stop", "\x1a", "2C1A"},
      {"Ctrl-\\ is a key, not a quit", "\x1c", ""}}},
    {"PrintableKeys",
     {{"a", "a", "1E61"},
      {"A", "A", "1E41"},
      {"z", "z", "2C7A"},
      {"5", "5", "0635"},
      {"space", " ", "3920"},
      {"full stop", ".", "342E"},
      {"slash", "/", "352F"},
      {"tilde", "~", "297E"}}},
};

INSTANTIATE_TEST_SUITE_P(TerminalForms, ProbeKeyForms, testing::ValuesIn(kGroups),
                         [](const testing::TestParamInfo<KeyGroup>& param) { return std::string(param.param.name); });

class ProbeKeys : public ProbeTest {};

TEST_F(ProbeKeys, SequencesNoTableHoldsAreOneKeyAndEndNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* code;  // "" for a modified cursor key: any code but Up's or Esc's
  };
  // The X10 report is ESC [ M and three more bytes, here a space and two exclamation marks. A
  // reader that stopped at the M would count those three as keys.
  const Case cases[] = {
      {"X10 mouse report", "\x1b[M !!", "FF00"},
      {"SGR mouse press", "\x1b[<0;12;5M", "FF00"},
      {"SGR mouse release", "\x1b[<0;12;5m", "FF00"},
      {"focus in", "\x1b[I", "FF00"},
      {"focus out", "\x1b[O", "FF00"},
      {"bracketed paste start", "\x1b[200~", "FF00"},
      {"bracketed paste end", "\x1b[201~", "FF00"},
      {"unknown CSI", "\x1b[99z", "FF00"},
      {"unknown private CSI", "\x1b[?1;2c", "FF00"},
      {"unknown SS3", "\x1bOz", "FF00"},
      {"Ctrl-Up", "\x1b[1;5A", ""},
      {"Shift-Up", "\x1b[1;2A", ""},
      {"Alt-Up", "\x1b[1;3A", ""},
  };
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
  ProbeScreen probe(term);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PressKey(term, c.bytes, c.code));
    // With no code to compare, rule out the two likely misreadings: the modifier dropped, which
    // shows Up's 4800, and the ESC taken alone, which shows 011B.
    if (*c.code == '\0') {
      EXPECT_NE(probe.KeyCode(), "4800");
      EXPECT_NE(probe.KeyCode(), "011B");
    }
    // Nothing of the sequence is left over to become a key of its own.
    ASSERT_TRUE(PressKey(term, "a", "1E61"));
  }
  EXPECT_TRUE(term.Running());
}

TEST_F(ProbeKeys, SeveralKeysInOneWriteAreEachCounted) {
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
  ProbeScreen probe(term);
  // Up, Down in SS3 form, PgUp, Alt-X and a plain q, with no pause to tell where one ends and the
  // next begins.
  term.SendKeys("\x1b[A\x1bOB\x1b[5~\x1bxq");
  // At least five rather than exactly five, so that a count gone too far ends the wait at once and
  // is reported by the exact check at the end.
  ASSERT_TRUE(term.WaitFor("five keys counted", [&] { return probe.KeyCount() >= 5; }));
  ASSERT_TRUE(term.WaitFor("the last one's code", [&] { return probe.KeyCode() == "1071"; }));
  EXPECT_EQ(probe.KeyCount(), 5);
}

TEST_F(ProbeKeys, EscAloneEndsTheProbe) {
  PtyTerminal term(25, 80);
  ASSERT_TRUE(StartProbe(term, ProbeLaunch()));
  // An arrow key first: its leading ESC must not be taken for the Esc key that ends the probe.
  ASSERT_TRUE(PressKey(term, "\x1b[A", "4800"));
  term.SendKeys("\x1b");
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(0));
}

}  // namespace
}  // namespace e2e
