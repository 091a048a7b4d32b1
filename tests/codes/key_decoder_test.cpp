// The key decoder, fed the byte forms real terminals send: every sequence at
// once, split in two at every point, and byte by byte; the Esc delay played
// by calling Flush, never by waiting.
#include "codes/key_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/hex.hpp"

namespace {

using kit::KeyCode;
using Keys = std::vector<KeyCode>;

// The scan code: a key code's high byte.
KeyCode ScanOf(KeyCode key) { return static_cast<KeyCode>(key >> 8); }
namespace kk = kit::keys;

// Stands for input that is recognised as one key press or report but has no key code of its own.
// The tables expect it instead of silence, so swallowed input can still be counted.
constexpr KeyCode kUnknown = kk::kUnknown;

// One row of the tables below, run by the three KeySequence tests. The bytes are a std::string
// rather than a C string so that a row can hold a NUL. Most rows leave the two flags at their
// defaults.
struct SequenceCase {
  std::string_view name;
  std::string bytes;
  Keys keys;               // every key, the last one after Flush when flush is set
  bool flush = false;      // the bytes end in something only the Esc delay settles
  bool utf8Input = true;
};

// Prints the codes as four hex digits each, parted by blanks and in brackets, so that an empty
// list still shows as [].
std::string Show(const Keys& keys) {
  std::string out;
  for (KeyCode k : keys) out += (out.empty() ? "" : " ") + testing_support::Hex(k, 4);
  return "[" + out + "]";
}

// Takes keys until the decoder has none ready, and appends them. Calls with the same list
// therefore build up one sequence across several pushes.
void Drain(codes::KeyDecoder& decoder, Keys& out) {
  while (auto key = decoder.Next()) out.push_back(*key);
}

// Pushes the pieces one after the other, taking keys out after each, then
// lets the Esc delay run out when the case says so.
Keys Decode(const SequenceCase& c, const std::vector<std::string_view>& pieces) {
  // Each call starts with a fresh decoder, so a sequence left half read by one case can't leak
  // into the next.
  codes::KeyDecoder decoder(c.utf8Input);
  Keys out;
  for (std::string_view piece : pieces) {
    decoder.Push(piece);
    // Draining after each piece, not just at the end, shows that a key handed out early is not
    // changed or repeated by bytes that arrive later.
    Drain(decoder, out);
  }
  if (c.flush) {
    // Stands in for the end of the Esc delay, so the test needs no clock.
    decoder.Flush();
    Drain(decoder, out);
  }
  // Applies to rows without flush as well: their last byte must complete the sequence, or the user
  // would wait for the delay on an ordinary key.
  EXPECT_FALSE(decoder.Pending());
  return out;
}

// Each table instantiated below runs through all three TEST_P bodies, so a new row is at once
// tested whole, in halves and byte by byte.
class KeySequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(KeySequence, DecodesPushedAtOnce) {
  const SequenceCase& c = GetParam();
  codes::KeyDecoder decoder(c.utf8Input);
  decoder.Push(c.bytes);
  Keys before;
  Drain(decoder, before);
  if (c.flush) {
    // Until the delay has run out the last key is held back.
    EXPECT_TRUE(decoder.Pending());
    // Keys before the unsettled one may already be out. For "a" followed by ESC, one of the two
    // expected keys is ready here and the Esc comes with Flush.
    EXPECT_LT(before.size(), c.keys.size()) << Show(before);
    decoder.Flush();
    EXPECT_FALSE(decoder.Pending());
    Drain(decoder, before);
  } else {
    EXPECT_FALSE(decoder.Pending());
  }
  EXPECT_EQ(before, c.keys) << Show(before) << " want " << Show(c.keys);
}

TEST_P(KeySequence, DecodesTheSameSplitInTwoAtEveryPoint) {
  const SequenceCase& c = GetParam();
  std::string_view all = c.bytes;
  // Starting at 1 and stopping before the size keeps both halves non-empty. A one-byte row has no
  // split point, so the loop does nothing for it.
  for (std::size_t at = 1; at < all.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "split after byte " << at);
    // The pieces are views into the row's own string, which outlives the call, so nothing is
    // copied.
    Keys got = Decode(c, {all.substr(0, at), all.substr(at)});
    EXPECT_EQ(got, c.keys) << Show(got) << " want " << Show(c.keys);
  }
}

TEST_P(KeySequence, DecodesTheSameByteByByte) {
  const SequenceCase& c = GetParam();
  std::vector<std::string_view> pieces;
  std::string_view all = c.bytes;
  for (std::size_t i = 0; i < all.size(); ++i) pieces.push_back(all.substr(i, 1));
  Keys got = Decode(c, pieces);
  EXPECT_EQ(got, c.keys) << Show(got) << " want " << Show(c.keys);
}

// The name becomes part of the test's name, which GoogleTest limits to letters, digits and
// underscores, with no duplicates inside one suite. Rows in different tables may share a name such
// as Home, because each suite has its own prefix.
std::string CaseName(const testing::TestParamInfo<SequenceCase>& info) {
  return std::string(info.param.name);
}

// A key code has the scan code in its high byte and the character in its low byte: "a" is 0x1E61
// and "A" 0x1E41, the same physical key. CR and LF both mean Enter, and 0x7F and 0x08 both
// Backspace. Ctrl-@ is built with a count because a bare "\0" literal would convert to an empty
// string.
const SequenceCase kSingleBytes[] = {
    {"LowerA", "a", {0x1E61}},
    {"UpperA", "A", {0x1E41}},
    {"DigitOne", "1", {0x0231}},
    {"DigitZero", "0", {0x0B30}},
    {"Blank", " ", {0x3920}},
    {"Tilde", "~", {0x297E}},
    {"Question", "?", {0x353F}},
    {"Backslash", "\\", {0x2B5C}},
    {"OpenBrace", "{", {0x1A7B}},
    {"Underscore", "_", {0x0C5F}},
    {"Quote", "\"", {0x2822}},
    {"Word", "Zm,", {0x2C5A, 0x326D, 0x332C}},
    {"CarriageReturn", "\r", {kk::kEnter}},
    {"LineFeed", "\n", {kk::kEnter}},
    {"Delete", "\x7f", {kk::kBackspace}},
    {"BackspaceByte", "\b", {kk::kBackspace}},
    {"Tab", "\t", {kk::kTab}},
    {"CtrlL", "\x0c", {kk::kCtrlL}},
    {"CtrlC", "\x03", {0x2E03}},
    {"CtrlA", "\x01", {0x1E01}},
    {"CtrlZ", "\x1a", {0x2C1A}},
    {"CtrlBackslash", "\x1c", {0x2B1C}},
    {"CtrlAt", std::string(1, '\0'), {0x0300}},
};
INSTANTIATE_TEST_SUITE_P(SingleBytes, KeySequence, testing::ValuesIn(kSingleBytes), CaseName);

// The second parameter is the modifier plus one, with Shift as 1, Alt 2 and Ctrl 4. So 5 is Ctrl
// (5 - 1 = 4) and 3 is Alt, while 6 is Ctrl with Shift and gives an unknown key. A modifier of 1
// means none, and the plain key comes out. A modified key with no code of its own must not fall
// back to the plain one.
const SequenceCase kXterm[] = {
    {"Up", "\033[A", {kk::kUp}},
    {"Down", "\033[B", {kk::kDown}},
    {"Right", "\033[C", {kk::kRight}},
    {"Left", "\033[D", {kk::kLeft}},
    {"Home", "\033[H", {kk::kHome}},
    {"End", "\033[F", {kk::kEnd}},
    {"F1", "\033OP", {kk::kF1}},
    {"F2", "\033OQ", {kk::kF2}},
    {"F3", "\033OR", {kk::kF3}},
    {"F4", "\033OS", {0x3E00}},
    {"ShiftTab", "\033[Z", {kk::kShiftTab}},
    {"UpWithNoModifier", "\033[1;1A", {kk::kUp}},
    {"CtrlUp", "\033[1;5A", {kk::kCtrlUp}},
    // An empty first parameter is the default 1, as terminals send it.
    {"CtrlUpEmptyFirstParameter", "\033[;5A", {kk::kCtrlUp}},
    {"AltDownEmptyFirstParameter", "\033[;3B", {kk::kAltDown}},
    {"CtrlDown", "\033[1;5B", {kk::kCtrlDown}},
    {"CtrlHome", "\033[1;5H", {kk::kCtrlHome}},
    {"CtrlEnd", "\033[1;5F", {kk::kCtrlEnd}},
    {"AltUp", "\033[1;3A", {kk::kAltUp}},
    {"AltLeft", "\033[1;3D", {kk::kAltLeft}},
    {"ShiftUp", "\033[1;2A", {kUnknown}},
    {"CtrlShiftUp", "\033[1;6A", {kUnknown}},
    {"CtrlAltUp", "\033[1;7A", {kUnknown}},
    {"MetaUp", "\033[1;9A", {kUnknown}},
    {"CtrlPgUp", "\033[5;5~", {kk::kCtrlPgUp}},
    {"CtrlPgDn", "\033[6;5~", {kk::kCtrlPgDn}},
    {"AltPgDn", "\033[6;3~", {kk::kAltPgDn}},
    {"ShiftPgUp", "\033[5;2~", {kUnknown}},
    {"ShiftF1", "\033[1;2P", {kUnknown}},
    {"CtrlF3", "\033[1;5R", {kUnknown}},
    {"AltF3", "\033[1;3R", {kUnknown}},
    {"CtrlF3TildeForm", "\033[13;5~", {kUnknown}},
    {"ShiftF5", "\033[15;2~", {kUnknown}},
    {"ModifyOtherKeys", "\033[27;5;9~", {kUnknown}},
    {"CursorKeyWithCount", "\033[2A", {kUnknown}},
    {"ThenLetter", "\033[Ax", {kk::kUp, 0x2D78}},
};
INSTANTIATE_TEST_SUITE_P(Xterm, KeySequence, testing::ValuesIn(kXterm), CaseName);

// Here the number picks the key and the final ~ is shared. The numbering has gaps: 15 is F5 and 17
// is F6, so 16 must be unknown rather than a neighbour.
const SequenceCase kVt220Tilde[] = {
    {"Home", "\033[1~", {kk::kHome}},
    {"Insert", "\033[2~", {kk::kInsert}},
    {"Delete", "\033[3~", {kk::kDelete}},
    {"End", "\033[4~", {kk::kEnd}},
    {"PgUp", "\033[5~", {kk::kPgUp}},
    {"PgDn", "\033[6~", {kk::kPgDn}},
    {"F1", "\033[11~", {kk::kF1}},
    {"F3", "\033[13~", {kk::kF3}},
    {"F5", "\033[15~", {0x3F00}},
    {"F6", "\033[17~", {0x4000}},
    {"F9", "\033[20~", {0x4300}},
    {"F10", "\033[21~", {kk::kF10}},
    {"F11", "\033[23~", {kk::kF11}},
    {"F12", "\033[24~", {kk::kF12}},
    {"NoKeySixteen", "\033[16~", {kUnknown}},
    {"NoKeyTwentyFive", "\033[25~", {kUnknown}},
    {"NoNumber", "\033[~", {kUnknown}},
    {"PgDnPgDn", "\033[6~\033[6~", {kk::kPgDn, kk::kPgDn}},
};
INSTANTIATE_TEST_SUITE_P(Vt220Tilde, KeySequence, testing::ValuesIn(kVt220Tilde), CaseName);

// After ESC O a single letter names the key, except that a digit may come first as the modifier:
// O5A is Ctrl-Up. Keypad keys give the same code as the main key, so keypad 0 is 0x0B30 just like
// "0".
const SequenceCase kSs3[] = {
    {"Up", "\033OA", {kk::kUp}},
    {"Down", "\033OB", {kk::kDown}},
    {"Right", "\033OC", {kk::kRight}},
    {"Left", "\033OD", {kk::kLeft}},
    {"Home", "\033OH", {kk::kHome}},
    {"End", "\033OF", {kk::kEnd}},
    {"OldFormCtrlUp", "\033O5A", {kk::kCtrlUp}},
    {"OldFormShiftF1", "\033O2P", {kUnknown}},
    {"KeypadEnter", "\033OM", {kk::kEnter}},
    {"KeypadZero", "\033Op", {0x0B30}},
    {"KeypadPlus", "\033Ok", {0x0D2B}},
    {"KeypadBegin", "\033OE", {kUnknown}},
    {"UnknownFinal", "\033O~", {kUnknown}},
};
INSTANTIATE_TEST_SUITE_P(Ss3, KeySequence, testing::ValuesIn(kSs3), CaseName);

// The second bracket would look like the final byte of a CSI sequence, so the decoder has to read
// one byte more. Ending early would turn F1 into an unknown key and a typed "A". The last row
// checks that it takes no more than that one byte.
const SequenceCase kLinuxConsole[] = {
    {"F1", "\033[[A", {kk::kF1}},
    {"F2", "\033[[B", {kk::kF2}},
    {"F3", "\033[[C", {kk::kF3}},
    {"F5", "\033[[E", {0x3F00}},
    {"NoKeyF", "\033[[F", {kUnknown}},
    {"Home", "\033[1~", {kk::kHome}},
    {"End", "\033[4~", {kk::kEnd}},
    {"KeypadFive", "\033[G", {kUnknown}},
    {"F1ThenLetter", "\033[[Aa", {kk::kF1, 0x1E61}},
};
INSTANTIATE_TEST_SUITE_P(LinuxConsole, KeySequence, testing::ValuesIn(kLinuxConsole), CaseName);

// The modifier is in the final byte: ^ for Ctrl, $ for Shift and @ for both. A $ ends the sequence
// here, although it is an intermediate byte in the mode report among the swallowed sequences, so
// the decoder must tell the two apart. Lowercase letters mean Ctrl after ESC O but Shift after ESC
// [. A doubled ESC is Alt.
const SequenceCase kRxvt[] = {
    {"Home", "\033[7~", {kk::kHome}},
    {"End", "\033[8~", {kk::kEnd}},
    {"F1", "\033[11~", {kk::kF1}},
    {"F4", "\033[14~", {0x3E00}},
    {"CtrlUp", "\033Oa", {kk::kCtrlUp}},
    {"CtrlDown", "\033Ob", {kk::kCtrlDown}},
    {"CtrlRight", "\033Oc", {kk::kCtrlRight}},
    {"ShiftUp", "\033[a", {kUnknown}},
    {"CtrlPgUp", "\033[5^", {kk::kCtrlPgUp}},
    {"CtrlHome", "\033[7^", {kk::kCtrlHome}},
    {"CtrlF3", "\033[13^", {kUnknown}},
    {"CtrlShiftHome", "\033[7@", {kUnknown}},
    {"ShiftHome", "\033[7$", {kUnknown}},
    {"ShiftDeleteThenLetter", "\033[3$x", {kUnknown, 0x2D78}},
    {"AltUp", "\033\033[A", {kk::kAltUp}},
    {"AltPgUp", "\033\033[5~", {kk::kAltPgUp}},
};
INSTANTIATE_TEST_SUITE_P(Rxvt, KeySequence, testing::ValuesIn(kRxvt), CaseName);

// ESC before a character is Alt, in either case of a letter. ESC ESC depends on what follows:
// before a cursor sequence it is Alt with that key, before a letter it is Esc and then Alt with
// the letter. Alt with a character of several bytes is still one key. In "\0331" the octal escape
// ends after three digits, so the 1 is a byte of its own.
const SequenceCase kEscPrefixedAlt[] = {
    {"AltX", "\033x", {kk::kAltX}},
    {"AltShiftX", "\033X", {kk::kAltX}},
    {"AltH", "\033h", {kk::kAltH}},
    {"AltA", "\033a", {kk::kAltA}},
    {"AltF", "\033f", {kk::kAltF}},
    {"AltS", "\033s", {kk::kAltS}},
    {"AltL", "\033l", {0x2600}},
    {"AltOne", "\0331", {0x7800}},
    {"AltNine", "\0339", {0x8000}},
    {"AltZero", "\0330", {0x8100}},
    {"AltXThenLetter", "\033xa", {kk::kAltX, 0x1E61}},
    {"AltUpSs3", "\033\033OA", {kk::kAltUp}},
    {"AltCtrlUp", "\033\033[1;5A", {kUnknown}},
    {"AltF1", "\033\033OP", {kUnknown}},
    {"EscThenAltX", "\033\033x", {kk::kEsc, kk::kAltX}},
    {"EscThenAltH", "\033\033h", {kk::kEsc, kk::kAltH}},
    {"AltEnter", "\033\r", {kUnknown}},
    {"AltBackspace", "\033\x7f", {kUnknown}},
    {"AltMinus", "\033-", {kUnknown}},
    {"AltBlank", "\033 ", {kUnknown}},
    {"AltUtf8Character", "\033\xc3\xa9", {kUnknown}},
};
INSTANTIATE_TEST_SUITE_P(EscPrefixedAlt, KeySequence, testing::ValuesIn(kEscPrefixedAlt), CaseName);

// In an 8-bit locale a byte from 0x80 up is a letter of the locale (here
// Latin-1), one key that no table holds: never Alt, so that typing ø, Ø, è,
// á, æ or ó is not Alt-X, Alt-H, Alt-A, Alt-F or Alt-S.
const SequenceCase kEightBitLetters[] = {
    {"OSlashIsNotAltX", "\xf8", {kUnknown}, false, false},
    {"CapitalOSlashIsNotAltX", "\xd8", {kUnknown}, false, false},
    {"EGraveIsNotAltH", "\xe8", {kUnknown}, false, false},
    {"AAcuteIsNotAltA", "\xe1", {kUnknown}, false, false},
    {"AeIsNotAltF", "\xe6", {kUnknown}, false, false},
    {"OAcuteIsNotAltS", "\xf3", {kUnknown}, false, false},
    {"PlusMinusIsNotAltOne", "\xb1", {kUnknown}, false, false},
    {"AC1ByteIsNotAltEsc", "\x9b", {kUnknown}, false, false},
    {"SoftHyphen", "\xad", {kUnknown}, false, false},
    {"AC1ByteIsNotAltEnter", "\x8d", {kUnknown}, false, false},
    {"TwoBytesAreTwoKeys", "\xc3\xa9", {kUnknown, kUnknown}, false, false},
    {"BetweenLetters", "a\xf8" "b", {0x1E61, kUnknown, 0x3062}, false, false},
};
// The last two values in these rows are flush and utf8Input, both false: a high byte must come out
// at once, without waiting for a continuation byte.
INSTANTIATE_TEST_SUITE_P(EightBitLocale, KeySequence, testing::ValuesIn(kEightBitLetters), CaseName);

// A whole character of two to four bytes is one unknown key, where the 8-bit table expects one key
// for each byte. When a character is broken off, its bytes so far count as one unknown key and the
// byte that broke it is read afresh: E2 82 followed by ESC [ A gives unknown, then Up. Some
// literals are split in two because a hex escape would otherwise take the following letter as
// another digit.
const SequenceCase kUtf8[] = {
    {"TwoBytes", "\xc3\xa9", {kUnknown}},
    {"ThreeBytes", "\xe2\x82\xac", {kUnknown}},
    {"FourBytes", "\xf0\x9f\x98\x80", {kUnknown}},
    {"NotMetaX", "\xc3\xb8", {kUnknown}},
    {"ThenLetter", "\xc3\xa9" "a", {kUnknown, 0x1E61}},
    {"Several", "\xc3\xa9\xe2\x82\xac", {kUnknown, kUnknown}},
    {"BrokenByALetter", "\xc3" "A", {kUnknown, 0x1E41}},
    {"BrokenByEsc", "\xe2\x82\033[A", {kUnknown, kk::kUp}},
    {"StrayContinuation", "\x80", {kUnknown}},
    {"InvalidLead", "\xff" "a", {kUnknown, 0x1E61}},
};
INSTANTIATE_TEST_SUITE_P(Utf8, KeySequence, testing::ValuesIn(kUtf8), CaseName);

// Sequences that name no key: each one unknown, never Esc, nothing left over.
const SequenceCase kSwallowed[] = {
    {"X10Mouse", "\033[M !!", {kUnknown}},
    {"X10MouseBytesLikeKeys", "\033[M#AB", {kUnknown}},
    {"X10MouseHighBytes", "\033[M \xc3\xa9", {kUnknown}},
    {"SgrMousePress", "\033[<0;10;5M", {kUnknown}},
    {"SgrMouseRelease", "\033[<0;10;5m", {kUnknown}},
    {"UrxvtMouse", "\033[32;10;5M", {kUnknown}},
    {"FocusIn", "\033[I", {kUnknown}},
    {"FocusOut", "\033[O", {kUnknown}},
    {"PasteStart", "\033[200~", {kUnknown}},
    {"PasteEnd", "\033[201~", {kUnknown}},
    {"PastedText", "\033[200~hi\033[201~", {kUnknown, 0x2368, 0x1769, kUnknown}},
    {"DeviceAttributes", "\033[?1;2c", {kUnknown}},
    {"Intermediate", "\033[1 q", {kUnknown}},
    {"ModeReport", "\033[?2004;1$y", {kUnknown}},
    {"SubParameters", "\033[97:65;5u", {kUnknown}},
    {"CsiUKey", "\033[97;5u", {kUnknown}},
    {"OscWithBel", "\033]0;title\a", {kUnknown}},
    {"OscWithSt", "\033]11;rgb:0000/0000/0000\033\\", {kUnknown}},
    {"Dcs", "\033P1$r0m\033\\", {kUnknown}},
    {"Apc", "\033_Gi=1;OK\033\\", {kUnknown}},
    {"OscThenKey", "\033]0;x\a" "a", {kUnknown, 0x1E61}},
    {"OscCutByCsi", "\033]0;x\033[A", {kUnknown, kk::kUp}},
    {"CsiCutByCsi", "\033[1;\033[A", {kUnknown, kk::kUp}},
    {"CsiCutByReturn", "\033[1\r", {kUnknown, kk::kEnter}},
    {"Ss3CutByReturn", "\033O\r", {kUnknown, kk::kEnter}},
    {"LinuxFormCutByEsc", "\033[[\033x", {kUnknown, kk::kAltX}},
};
// An X10 mouse report takes three bytes after the M whatever they are, so #AB must not type A and
// B. OSC strings run to BEL or to ESC and a backslash, and text between paste markers is decoded
// as ordinary keys. An ESC or a CR inside an unfinished sequence ends it as one unknown key and
// then counts itself, so a garbled report can't eat the next key.
INSTANTIATE_TEST_SUITE_P(Swallowed, KeySequence, testing::ValuesIn(kSwallowed), CaseName);

// What only the Esc delay settles: a lone ESC is Esc, anything cut off is unknown.
const SequenceCase kCutOffByTheDelay[] = {
    {"LoneEsc", "\033", {kk::kEsc}, true},
    {"LetterThenEsc", "a\033", {0x1E61, kk::kEsc}, true},
    {"UpThenEsc", "\033[A\033", {kk::kUp, kk::kEsc}, true},
    {"EscEsc", "\033\033", {kk::kEsc, kk::kEsc}, true},
    {"EscEscEsc", "\033\033\033", {kk::kEsc, kk::kEsc, kk::kEsc}, true},
    {"LetterThenEscEsc", "q\033\033", {0x1071, kk::kEsc, kk::kEsc}, true},
    {"CsiIntroducer", "\033[", {kUnknown}, true},
    {"Ss3Introducer", "\033O", {kUnknown}, true},
    {"CsiWithParameters", "\033[1;5", {kUnknown}, true},
    {"AltCsi", "\033\033[", {kUnknown}, true},
    {"LinuxForm", "\033[[", {kUnknown}, true},
    {"X10MouseHalf", "\033[M a", {kUnknown}, true},
    {"OscUnended", "\033]0;tit", {kUnknown}, true},
    {"OscEndingInEsc", "\033]0;t\033", {kUnknown}, true},
    {"DcsIntroducer", "\033P", {kUnknown}, true},
    {"HalfUtf8", "\xe2\x82", {kUnknown}, true},
    {"EscThenHalfUtf8", "\033\xc3", {kUnknown}, true},
    {"HalfUtf8AfterLetter", "a\xc3", {0x1E61, kUnknown}, true},
};
// Bare ESC bytes each become Esc, however many there are, but once an introducer has followed,
// everything held becomes a single unknown key: ESC ESC gives two keys and ESC ESC [ gives one.
// Keys completed earlier in the input are unaffected.
INSTANTIATE_TEST_SUITE_P(CutOffByTheDelay, KeySequence, testing::ValuesIn(kCutOffByTheDelay), CaseName);

// --- properties over many sequences ----------------------------------------

const std::set<KeyCode> kKeyTable = {0x011B, 0x2D00, 0x3B00, 0x2300, 0x1E00, 0x2100, 0x1F00, 0x260C,
                                     0x3D00, 0x4800, 0x5000, 0x4900, 0x5100, 0x4700, 0x4F00};

// Joins what comes out before and after Flush into one list, for tests that care about the keys
// and not about when they were settled.
Keys DecodeFlushed(std::string_view bytes) {
  codes::KeyDecoder decoder;
  decoder.Push(bytes);
  Keys out;
  Drain(decoder, out);
  decoder.Flush();
  Drain(decoder, out);
  return out;
}

// Every modifier combination of every cursor, paging and function key, in the
// xterm, VT220, SS3, rxvt and Alt-prefixed forms: one key each, and never one
// of the key table (Ctrl-F3 is not F3, Shift-Up is not Up).
TEST(KeyDecoder, ModifiedKeysAreOneKeyAndInNoTable) {
  std::vector<std::string> sequences;
  for (char letter : std::string_view("ABCDHFPQRS")) {
    // Starts at 2 because a modifier of 1 means none: ESC [ 1 ; 1 A is plain Up, which is in the
    // table and would fail. 16 is the largest value, with four modifier bits set (15 + 1).
    for (int m = 2; m <= 16; ++m) {
      sequences.push_back("\033[1;" + std::to_string(m) + letter);
      sequences.push_back("\033O" + std::to_string(m) + letter);
    }
    // A doubled ESC adds Alt to the same key in both the CSI and the SS3 form.
    sequences.push_back(std::string("\033\033[") + letter);
    sequences.push_back(std::string("\033\033O") + letter);
  }
  // The list follows the gaps in the tilde numbering, so 16 for example is left out.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24}) {
    for (int m = 2; m <= 16; ++m) sequences.push_back("\033[" + std::to_string(n) + ";" + std::to_string(m) + "~");
    for (char final : std::string_view("^@$")) sequences.push_back("\033[" + std::to_string(n) + final);
    sequences.push_back("\033\033[" + std::to_string(n) + "~");
  }
  // Lowercase finals are the forms for cursor keys with Shift or Ctrl, with the modifier in the
  // letter case.
  for (char letter : std::string_view("abcd")) {
    sequences.push_back(std::string("\033[") + letter);
    sequences.push_back(std::string("\033O") + letter);
  }
  for (const std::string& s : sequences) {
    SCOPED_TRACE(testing::PrintToString(s));
    Keys keys = DecodeFlushed(s);
    // Must be an ASSERT, as the next checks read keys[0]. It also catches a sequence whose tail
    // leaks out as typed letters.
    ASSERT_EQ(keys.size(), 1u) << Show(keys);
    EXPECT_EQ(kKeyTable.count(keys[0]), 0u) << testing_support::Hex(keys[0], 4);
    // A character other than 0 would let a modified key pass for typed text.
    EXPECT_EQ(kit::KeyChar(keys[0]), 0) << testing_support::Hex(keys[0], 4);
  }
}

TEST(KeyDecoder, PrintableBytesCarryThemselvesAndShareScanCodesWithTheirShiftedKey) {
  // The pairs are the two characters on one key of a US keyboard, so they may differ in the low
  // byte only: "1" is 0x0231, and "!" must have scan code 0x02 as well.
  const std::string_view kPairs[] = {"aA", "zZ", "mM", "1!", "2@", "6^", "0)", "-_", "=+", "[{", "]}",
                                     "\\|", ";:", "'\"", "`~", ",<", ".>", "/?"};
  for (int b = 0x20; b <= 0x7E; ++b) {
    SCOPED_TRACE(b);
    Keys keys = DecodeFlushed(std::string(1, static_cast<char>(b)));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(kit::KeyChar(keys[0]), b);
    // The scan code must be filled in too, so that each printable character belongs to a key.
    EXPECT_NE(ScanOf(keys[0]), 0);
  }
  for (std::string_view pair : kPairs) {
    SCOPED_TRACE(pair);
    // Indexing with [0] relies on the loop above, which stops the test unless each printable byte
    // gave exactly one key.
    EXPECT_EQ(ScanOf(DecodeFlushed(pair.substr(0, 1))[0]), ScanOf(DecodeFlushed(pair.substr(1, 1))[0]));
  }
}

TEST(KeyDecoder, CtrlLettersCarryTheLettersScanCode) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    // The control codes of these four are 8, 9, 10 and 13, which are decoded as Backspace, Tab and
    // Enter and so don't carry the letter's scan code.
    if (letter == 'h' || letter == 'i' || letter == 'j' || letter == 'm') continue;
    SCOPED_TRACE(letter);
    KeyCode plain = DecodeFlushed(std::string(1, letter))[0];
    // Ctrl with a letter sends its place in the alphabet: l is the 12th, so Ctrl-L is the byte
    // 0x0C.
    KeyCode ctrl = DecodeFlushed(std::string(1, static_cast<char>(letter - 'a' + 1)))[0];
    EXPECT_EQ(ScanOf(ctrl), ScanOf(plain));
    EXPECT_EQ(kit::KeyChar(ctrl), letter - 'a' + 1);
  }
}

// Alt with a letter is its scan code alone, through ESC and through the meta bit.
TEST(KeyDecoder, AltLettersGiveTheLettersScanCodeWithCharacterZero) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    SCOPED_TRACE(letter);
    // Taken from the plain letter, so no second table of scan codes is needed: x is 0x2D78, its
    // scan code 0x2D, and Alt-X must be 0x2D00.
    KeyCode scan = ScanOf(DecodeFlushed(std::string(1, letter))[0]);
    if (letter != 'o' && letter != 'p') {
      // ESC O and ESC P begin sequences; Alt-Shift-O and Alt-Shift-P are lost.
      EXPECT_EQ(DecodeFlushed(std::string("\033") + static_cast<char>(letter - 'a' + 'A')), Keys{static_cast<KeyCode>(scan << 8)});
    }
    // Lowercase o and p begin no sequence, so this check runs for the whole alphabet.
    EXPECT_EQ(DecodeFlushed(std::string("\033") + letter), Keys{static_cast<KeyCode>(scan << 8)});
    // In an 8-bit locale too, where a byte with the meta bit is a letter.
    codes::KeyDecoder eightBit(false);
    eightBit.Push(std::string("\033") + letter);
    // Only the first key is read afterwards, so this holds whether or not Flush had anything left
    // to settle.
    eightBit.Flush();
    EXPECT_EQ(eightBit.Next(), std::optional<KeyCode>(static_cast<KeyCode>(scan << 8)));
  }
}

TEST(KeyDecoder, NothingHeldGivesNothingAndNeedsNoDelay) {
  codes::KeyDecoder decoder;
  EXPECT_EQ(decoder.Next(), std::nullopt);
  EXPECT_FALSE(decoder.Pending());
  // Flushing with nothing held must not make up an Esc; the delay may run out when no key was
  // pressed.
  decoder.Flush();
  EXPECT_EQ(decoder.Next(), std::nullopt);
}

TEST(KeyDecoder, AnEscSettledByTheDelayDoesNotJoinTheNextLetter) {
  codes::KeyDecoder decoder;
  decoder.Push("\033");
  EXPECT_EQ(decoder.Next(), std::nullopt);
  EXPECT_TRUE(decoder.Pending());
  // The order matters: Flush settles the ESC before the x arrives. Without it the same bytes would
  // be Alt-X, as the next test shows.
  decoder.Flush();
  decoder.Push("x");
  // The Esc was settled but not yet taken when x was pushed, so this also checks that waiting keys
  // keep their order.
  EXPECT_EQ(decoder.Next(), kk::kEsc);
  EXPECT_EQ(decoder.Next(), KeyCode{0x2D78});
  EXPECT_EQ(decoder.Next(), std::nullopt);
}

TEST(KeyDecoder, AnEscFollowedBeforeTheDelayIsAlt) {
  codes::KeyDecoder decoder;
  decoder.Push("\033");
  EXPECT_EQ(decoder.Next(), std::nullopt);
  // An empty Next in between must leave the ESC held, since a reader may poll before the rest of
  // the sequence arrives.
  decoder.Push("x");
  EXPECT_EQ(decoder.Next(), kk::kAltX);
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, CompleteKeysAreNotPendingBeforeTheyAreTaken) {
  codes::KeyDecoder decoder;
  decoder.Push("\033[A\033");
  // A lone ESC is already in the buffer, but Up is ready in front of it, so there is no reason to
  // start the delay yet. Once Up is taken the ESC is all that is left, and Pending turns true.
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), kk::kUp);
  EXPECT_TRUE(decoder.Pending());
}

TEST(KeyDecoder, ALongPasteComesOutWhole) {
  std::string paste(10000, 'q');
  paste += "\033[B";
  // The sizes cover single bytes, small pieces, a large block and everything at once. With single
  // bytes the closing ESC [ B is split at each point, and the keys must come out the same.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, paste.size()}) {
    SCOPED_TRACE(chunk);
    codes::KeyDecoder decoder;
    Keys keys;
    for (std::size_t at = 0; at < paste.size(); at += chunk) {
      // substr cuts the last piece short by itself: with 4096 the third piece starts at 8192 and
      // holds the remaining 1811 of 10003 bytes.
      decoder.Push(std::string_view(paste).substr(at, chunk));
      Drain(decoder, keys);
    }
    // 10000 letters and one Down, whose three bytes make a single key. As an ASSERT it also guards
    // the call to back() below against an empty list.
    ASSERT_EQ(keys.size(), 10001u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), KeyCode{0x1071}), 10000);
    EXPECT_EQ(keys.back(), kk::kDown);
    EXPECT_FALSE(decoder.Pending());
  }
}

}  // namespace
