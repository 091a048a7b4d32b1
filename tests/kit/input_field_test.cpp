// The one-line input field, driven by scripted keys in the search window:
// what is taken, echoed and given back, and where the cursor stands in
// every frame presented before a key is read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"

namespace {

using kit::Cell;
using kit::KeyCode;
using testing_support::FakeDevice;
namespace keys = kit::keys;

// The field starts at screen row 12, column 29 (interior row 3, column 11 of
// the search window), echoing in 0x0F over an interior blank in 0x4F.
constexpr int kRow = 12;
// Window left 17, plus 1 for the border, plus interior column 11 gives 29; in the same way 8 + 1 +
// 3 gives row 12. Moving the window or the SetPos call means changing these too.
constexpr int kCol = 29;

// The character sits in the low byte, as in Char('a') == 0x1E61. One fixed high byte serves for
// every character because the field judges keys by the low byte. The cast through uint8_t keeps a
// negative char from spreading its sign bits into the high byte.
KeyCode Char(char c) { return static_cast<KeyCode>(0x1E00 | static_cast<std::uint8_t>(c)); }

// Opens the search window with the position at the start of the field, ready for ReadField. The
// key list may be empty, with keys pushed to the device afterwards, as long as that happens before
// ReadField is called.
struct Field {
  explicit Field(std::initializer_list<KeyCode> keyList) : device(keyList), k(device) {
    k.OpenWindow({8, 17, 16, 62}, kit::BorderStyle::kSingle, 0x4E, 0x4F);
    k.SetTextAttr(0x0F);
    k.SetCursorVisible(true);
    k.SetPos(3, 11);
  }
  // Must stay declared before k: members are built in declaration order, and k is constructed from
  // the device.
  FakeDevice device;
  kit::Kit k;
};

TEST(ReadField, TakesPrintableKeysUpToTheLimitAndEndsOnEnterOrEsc) {
  struct Case {
    std::string_view name;
    std::vector<KeyCode> keys;
    int maxLength;
    bool entered;
    std::string_view text;
    // A trailing blank stands for a cell that Backspace erased: it now holds ' ' in 0x0F, unlike
    // the untouched interior blanks in 0x4F.
    std::string_view echo;  // cells from column 29 on, in 0x0F up to the first '.'
  };
  const KeyCode bs = keys::kBackspace;
  // Each list ends with the one key that closes the field, which the key and frame counts below
  // rely on. In the Ctrl-H case 0x2308 has low byte 0x08 and 0x320D has 0x0D, so they act as
  // Backspace and Enter whatever their high bytes. The ignored codes 0x0E7F, 0x48E0 and 0x00FF
  // have low bytes above '~', the last character taken.
  const Case cases[] = {
      {"typed text and Enter", {Char('a'), Char('b'), Char('c'), keys::kEnter}, 20, true, "abc", "abc"},
      {"Enter on an empty field", {keys::kEnter}, 20, true, "", ""},
      {"Esc gives back nothing", {Char('a'), Char('b'), keys::kEsc}, 20, false, "", "ab"},
      {"the printable range's ends", {Char(' '), Char('~'), Char('!'), keys::kEnter}, 20, true, " ~!", " ~!"},
      {"keys past the limit are ignored", {Char('1'), Char('2'), Char('3'), Char('4'), Char('5'), keys::kEnter},
       3, true, "123", "123"},
      {"Backspace removes the last character", {Char('a'), Char('b'), Char('c'), bs, keys::kEnter}, 20, true,
       "ab", "ab "},
      {"Backspace then more text", {Char('a'), Char('b'), bs, bs, Char('x'), keys::kEnter}, 20, true, "x", "x "},
      {"Backspace on an empty field is ignored", {bs, bs, Char('q'), keys::kEnter}, 20, true, "q", "q"},
      {"Backspace makes room under the limit", {Char('a'), Char('b'), Char('c'), bs, Char('d'), keys::kEnter},
       3, true, "abd", "abd"},
      {"keys judged by their character: Ctrl-H is Backspace, Ctrl-M Enter",
       {Char('a'), Char('b'), 0x2308, 0x320D}, 20, true, "a", "a "},
      {"cursor, function and unknown keys are ignored",
       {keys::kUp, keys::kDown, keys::kPgUp, keys::kHome, keys::kF1, keys::kF3, keys::kF12, keys::kAltX,
        keys::kUnknown, 0x0000, Char('z'), keys::kEnter},
       20, true, "z", "z"},
      {"Tab and other control characters are ignored",
       {keys::kTab, keys::kCtrlL, 0x2E03, 0x0E7F, 0x48E0, 0x00FF, Char('k'), keys::kEnter}, 20, true, "k", "k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    for (KeyCode key : c.keys) device.PushKey(key);
    kit::Kit k(device);
    k.OpenWindow({8, 17, 16, 62}, kit::BorderStyle::kSingle, 0x4E, 0x4F);
    k.SetTextAttr(0x0F);
    k.SetPos(3, 11);
    // Taken after the window is set up, so the later comparison blames ReadField alone for any
    // changed cell outside the echo.
    const kit::Screen before = k.GetScreen();

    kit::FieldResult result = k.ReadField(c.maxLength);
    EXPECT_EQ(result.entered, c.entered);
    EXPECT_EQ(result.text, c.text);
    // Nothing left over means the field read on to the closing key, rather than stopping early at
    // the length limit.
    EXPECT_EQ(device.KeysLeft(), 0u);
    // One frame is presented for each key read, ignored keys and the closing key included.
    EXPECT_EQ(device.frames.size(), c.keys.size());

    kit::Screen want = before;
    testing_support::PutText(want, kRow, kCol, c.echo, 0x0F);
    EXPECT_EQ(testing_support::ScreenDiff(want, k.GetScreen()), "");
    EXPECT_EQ(k.TextAttr(), 0x0F);
  }
}

TEST(ReadField, CursorStandsAtTheNextFreeCellInEveryFrame) {
  Field f{Char('a'), Char('b'), keys::kBackspace, Char('c'), keys::kUp, keys::kEnter};
  kit::FieldResult result = f.k.ReadField(20);
  EXPECT_EQ(result.text, "ac");
  // Before 'a' the cursor is at 29, after it at 30, after 'b' at 31; Backspace takes it back to
  // 30, 'c' to 31, and the ignored Up leaves it there for the frame before Enter.
  const int cursorCols[] = {29, 30, 31, 30, 31, 31};
  ASSERT_EQ(f.device.frames.size(), std::size(cursorCols));
  for (std::size_t i = 0; i < std::size(cursorCols); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(f.device.frames[i].cursor, (kit::Cursor{{kRow, cursorCols[i]}, true}));
  }
  // Each echo is on screen before the next key is read.
  EXPECT_EQ(f.device.frames[1].screen.At(kRow, 29), (Cell{'a', 0x0F}));
  // Frame 3 follows the Backspace: the cell that held 'b' is already blank, in the text attribute.
  EXPECT_EQ(f.device.frames[3].screen.At(kRow, 30), (Cell{' ', 0x0F}));
  EXPECT_EQ(f.device.frames[4].screen.At(kRow, 30), (Cell{'c', 0x0F}));
  // Two characters remain, so the interior column is 11 + 2 = 13.
  EXPECT_EQ(f.k.GetPos(), (kit::Pos{3, 13}));
}

// The brackets sit at screen columns 28 and 49 with exactly twenty cells between them. Once the
// field is full the cursor rests on the closing bracket, which must not be overwritten.
TEST(ReadField, AFullFieldOfTwentyEndsAtTheClosingBracket) {
  Field f{};
  f.k.SetTextAttr(0x0B);
  f.k.SetPos(3, 10);
  f.k.Write("[                    ]");
  f.k.SetTextAttr(0x0F);
  f.k.SetPos(3, 11);
  // Pushes 'a' to 'v', two letters more than fit, so 'u' and 'v' have to be dropped.
  for (int i = 0; i < 22; ++i) f.device.PushKey(Char(static_cast<char>('a' + i)));
  f.device.PushKey(keys::kEnter);
  kit::FieldResult result = f.k.ReadField(20);
  EXPECT_EQ(result.text, "abcdefghijklmnopqrst");
  EXPECT_EQ(testing_support::RowText(f.k.GetScreen(), kRow, 28, 49), "[abcdefghijklmnopqrst]");
  EXPECT_TRUE(testing_support::AllAttr(f.k.GetScreen(), kRow, 29, 48, 0x0F));
  EXPECT_EQ(f.k.GetScreen().At(kRow, 49), (Cell{']', 0x0B}));
  EXPECT_EQ(f.device.LastFrame().cursor.pos, (kit::Pos{kRow, 49}));
}

// After its single key the fake device throws kit::Stopped from the next read. ReadField must let
// it through rather than return a partial result, so reaching the line after the call is a
// failure.
TEST(ReadField, StoppedFromTheDevicePassesThrough) {
  Field f{Char('a')};
  f.device.StopWhenKeysRunOut(1);
  try {
    f.k.ReadField(20);
    ADD_FAILURE() << "ReadField returned";
  } catch (const kit::Stopped& stopped) {
    EXPECT_EQ(stopped.signal, 1);
  }
  EXPECT_EQ(f.device.keysRead, 1);
}

}  // namespace
