// Writing into the active window: the control characters, wrapping, the lazy
// scroll, centred, formatted and literal output, and where the hardware
// cursor stands in the presented frames.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.hpp"
#include "support/background.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"

namespace {

using kit::Attr;
using kit::BorderStyle;
using kit::Cell;
using kit::Pos;
using testing_support::FakeDevice;

// A window with an interior of 5 rows by 20 columns at screen rows 5-9,
// columns 11-30, over a patterned screen.
constexpr kit::Rect kOuter{4, 10, 10, 31};
// The first interior row and column on the screen, one cell inside kOuter's top 4 and left 10.
// They have to follow kOuter if it moves.
constexpr int kTop = 5;
constexpr int kLeft = 11;

// One cell a case is expected to change. The character is an unsigned byte, so values such as 0xC4
// compare equal to what the screen stores.
struct Written {
  Pos at;  // interior position
  std::uint8_t ch;
};

// Interior row r as text, through the cells' raw bytes.
std::string InteriorRow(const kit::Kit& k, int row) {
  // Reads through Interior(), so it follows the active window; the right edge is inclusive, which
  // gives 20 characters here.
  std::string out;
  const kit::Rect in = k.Interior();
  for (int col = in.left; col <= in.right; ++col) out += static_cast<char>(k.GetScreen().At(in.top + row, col).ch);
  return out;
}

// Fills text with blanks to the interior width, to match InteriorRow. A text longer than width
// would be cut by the resize.
std::string Padded(std::string_view text, int width = 20) {
  std::string out(text);
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

// Written text gets 0x1E while the interior's blanks are 0x17, so a cell that was written can be
// told from one that was only blank from the start.
class TextOutput : public ::testing::Test {
 protected:
  TextOutput() : k(device) {
    testing_support::LayPattern(k);
    k.OpenWindow(kOuter, BorderStyle::kSingle, 0x1F, 0x17);
    k.SetTextAttr(0x1E);
  }

  // Every cell of the screen equals before, except the listed interior cells,
  // which hold their character in attribute 0x1E.
  void ExpectOnly(const kit::Screen& before, const std::vector<Written>& written) {
    // Starts from the earlier screen and changes only the listed cells, so an unexpected write
    // anywhere, border and background included, shows up as a difference.
    kit::Screen expected = before;
    for (const Written& w : written) expected.At(kTop + w.at.row, kLeft + w.at.col) = Cell{w.ch, 0x1E};
    EXPECT_EQ(testing_support::ScreenDiff(expected, k.GetScreen()), "");
  }

  // Declared before k, which is constructed from it.
  FakeDevice device;
  kit::Kit k;
};

TEST_F(TextOutput, ControlCharactersMoveThePositionOnly) {
  struct Case {
    std::string_view name;
    Pos start;
    std::string_view text;
    Pos end;
    std::vector<Written> written;
    int bells;
  };
  // TAB moves to the next multiple of 8: 0 and 7 go to 8, 8 goes to 16. From 17 it goes past the
  // last column, 19, so the following 'z' wraps to (2, 0) and leaves the position at (2, 1). BS
  // moves without erasing: in "ab\bc" the 'c' lands on the 'b'. At column 0 it steps back to
  // column 19 of the row above, except at the top-left, where it stays.
  const Case cases[] = {
      {"CR to column 0", {2, 5}, "ab\r", {2, 0}, {{{2, 5}, 'a'}, {{2, 6}, 'b'}}, 0},
      {"CR then text overwrites", {1, 0}, "abc\rX", {1, 1}, {{{1, 0}, 'X'}, {{1, 1}, 'b'}, {{1, 2}, 'c'}}, 0},
      {"LF to column 0 of the next row", {2, 5}, "\n", {3, 0}, {}, 0},
      {"two LFs leave a blank row", {0, 3}, "a\n\nb", {2, 1}, {{{0, 3}, 'a'}, {{2, 0}, 'b'}}, 0},
      {"TAB from column 0", {1, 0}, "\t", {1, 8}, {}, 0},
      {"TAB from column 7", {1, 7}, "\t", {1, 8}, {}, 0},
      {"TAB from column 8", {1, 8}, "\t", {1, 16}, {}, 0},
      {"TAB then text", {3, 2}, "\tx", {3, 9}, {{{3, 8}, 'x'}}, 0},
      {"TAB past the end wraps the next character", {1, 17}, "\tz", {2, 1}, {{{2, 0}, 'z'}}, 0},
      {"BS one column left", {2, 5}, "\b", {2, 4}, {}, 0},
      {"BS then text overwrites", {2, 0}, "ab\bc", {2, 2}, {{{2, 0}, 'a'}, {{2, 1}, 'c'}}, 0},
      {"BS from column 0 to the end of the row above", {2, 0}, "\b", {1, 19}, {}, 0},
      {"BS at the top-left stays", {0, 0}, "\b", {0, 0}, {}, 0},
      {"BEL rings and does not move", {2, 5}, "\a", {2, 5}, {}, 1},
      {"BEL between characters", {0, 0}, "a\a\ab", {0, 2}, {{{0, 0}, 'a'}, {{0, 1}, 'b'}}, 2},
      {"ESC is shown as its character", {1, 1}, "\x1b[2J", {1, 5},
       {{{1, 1}, 0x1B}, {{1, 2}, '['}, {{1, 3}, '2'}, {{1, 4}, 'J'}}, 0},
      {"graphics and other control bytes as characters", {0, 0}, "\xC4\x18\x19\x01\x7F\xFF", {0, 6},
       {{{0, 0}, 0xC4}, {{0, 1}, 0x18}, {{0, 2}, 0x19}, {{0, 3}, 0x01}, {{0, 4}, 0x7F}, {{0, 5}, 0xFF}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window per case, over the same pattern.
    k.CloseWindow();
    // The new window starts with its interior attribute as text attribute, so 0x1E has to be set
    // again for every case.
    k.OpenWindow(kOuter, BorderStyle::kSingle, 0x1F, 0x17);
    k.SetTextAttr(0x1E);
    // The device outlives the cases and its bell count keeps growing, so only the difference
    // belongs to this case.
    const int bellsBefore = device.bells;
    k.SetPos(c.start.row, c.start.col);
    const kit::Screen before = k.GetScreen();
    k.Write(c.text);
    EXPECT_EQ(k.GetPos(), c.end);
    EXPECT_EQ(device.bells - bellsBefore, c.bells);
    ExpectOnly(before, c.written);
  }
}

// Filling a row leaves the position at column 20, one past the last, and the wrap waits for the
// next character. Text that exactly fills a row therefore causes no blank row and no early scroll.
TEST_F(TextOutput, APositionPastTheLastColumnWrapsBeforeTheNextCharacter) {
  k.SetPos(1, 0);
  k.Write("abcdefghijklmnopqrst");
  EXPECT_EQ(k.GetPos(), (Pos{1, 20}));
  EXPECT_EQ(InteriorRow(k, 1), "abcdefghijklmnopqrst");
  EXPECT_EQ(InteriorRow(k, 2), Padded(""));
  k.Present();
  // The hardware cursor cannot follow to column 20, so it is shown on the last interior cell,
  // column 11 + 19 = 30.
  EXPECT_EQ(device.LastFrame().cursor.pos, (Pos{kTop + 1, kLeft + 19}));

  // Now the pending wrap happens: 'X' goes to (2, 0) and the position ends at (2, 1).
  k.Write("X");
  EXPECT_EQ(InteriorRow(k, 2), Padded("X"));
  EXPECT_EQ(k.GetPos(), (Pos{2, 1}));
  // The border right of the full row is untouched.
  EXPECT_EQ(k.GetScreen().At(kTop + 1, kLeft + 20), (Cell{0xB3, 0x1F}));
}

// Row 5 is one below the last interior row. The position may rest there with the scroll still
// owed, so all five lines stay visible until something is really written.
TEST_F(TextOutput, ALineEndingInCrLfOnTheLastRowScrollsNothingUntilTheNextCharacter) {
  k.Write("L0\r\nL1\r\nL2\r\nL3\r\nL4\r\n");
  EXPECT_EQ(k.GetPos(), (Pos{5, 0}));
  for (int row = 0; row < 5; ++row) EXPECT_EQ(InteriorRow(k, row), Padded("L" + std::to_string(row)));
  k.Present();
  // The owed row is not on the window, so the cursor is shown on the last row, at column 0.
  EXPECT_EQ(device.LastFrame().cursor.pos, (Pos{kTop + 4, kLeft}));

  // LF alone never scrolls either.
  k.Write("\n\n\r\n");
  EXPECT_EQ(InteriorRow(k, 0), Padded("L0"));

  // A different attribute from here on separates the row blanked by the scroll from the rows that
  // were moved.
  k.SetTextAttr(0x2F);
  k.Write("Z");
  // A single row is scrolled, although three more line feeds were written below the last row: they
  // do not add up. L0 is gone, L1 is on top and 'Z' has the bottom row.
  EXPECT_EQ(InteriorRow(k, 0), Padded("L1"));
  EXPECT_EQ(InteriorRow(k, 3), Padded("L4"));
  EXPECT_EQ(InteriorRow(k, 4), Padded("Z"));
  EXPECT_EQ(k.GetPos(), (Pos{4, 1}));
  // The new bottom row is blank in the text attribute of the moment; the
  // moved rows keep theirs.
  EXPECT_TRUE(testing_support::AllAttr(k.GetScreen(), kTop + 4, kLeft, kLeft + 19, 0x2F));
  // L4 moved up from row 4 with its cells unchanged: two letters in 0x1E, then the interior blanks
  // in 0x17.
  EXPECT_TRUE(testing_support::AllAttr(k.GetScreen(), kTop + 3, kLeft, kLeft + 1, 0x1E));
  EXPECT_TRUE(testing_support::AllAttr(k.GetScreen(), kTop + 3, kLeft + 2, kLeft + 19, 0x17));
  // The border rows did not move.
  EXPECT_EQ(k.GetScreen().At(kTop - 1, kLeft), (Cell{0xC4, 0x1F}));
  EXPECT_EQ(k.GetScreen().At(kTop + 5, kLeft), (Cell{0xC4, 0x1F}));
}

// 'a' and 'b' fill columns 18 and 19 of the last row, and 'c' needs a new one. The scroll moves
// "top" from row 3 to 2 and "ab" from 4 to 3, then 'c' goes to the start of row 4.
TEST_F(TextOutput, WrappingOnTheLastRowScrollsOneRow) {
  k.SetPos(3, 0);
  k.Write("top");
  k.SetPos(4, 18);
  k.Write("abc");
  EXPECT_EQ(InteriorRow(k, 2), Padded("top"));
  EXPECT_EQ(InteriorRow(k, 3), Padded("                  ab"));
  EXPECT_EQ(InteriorRow(k, 4), Padded("c"));
  EXPECT_EQ(k.GetPos(), (Pos{4, 1}));
}

// SetPos accepts positions one past the interior and GetPos returns them unchanged; only the
// cursor in the frame is held inside. For (5, 20) it uses row 4 and column 19, which is screen
// cell (9, 30).
TEST_F(TextOutput, CursorFollowsTheWritingPositionInTheInterior) {
  struct Case {
    std::string_view name;
    Pos pos;
    Pos cursor;  // screen position
  };
  const Case cases[] = {
      {"top-left", {0, 0}, {5, 11}},
      {"inside", {2, 5}, {7, 16}},
      {"last cell", {4, 19}, {9, 30}},
      {"past the last column", {2, 20}, {7, 30}},
      {"below the last row", {5, 0}, {9, 11}},
      {"below and past", {5, 20}, {9, 30}},
  };
  k.SetCursorVisible(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    k.SetPos(c.pos.row, c.pos.col);
    EXPECT_EQ(k.GetPos(), c.pos);
    k.Present();
    EXPECT_EQ(device.LastFrame().cursor, (kit::Cursor{c.cursor, true}));
  }
}

// With W interior columns and V characters from 0x20 up, the written cases fit an offset of (W - V
// - 1) / 2, rounded down. Help: W = 56, V = 31, offset 12, screen column 12 + 12 = 24. For the
// search prompt W = 44 and V = 38 give offset 2, column 20; its two line feeds are then carried
// out and take the position from row 1 to (3, 0).
TEST(WriteCentred, StartsAtHalfTheSpareColumnsOfTheWritingRow) {
  struct Case {
    std::string_view name;
    kit::Rect outer;
    int row;
    std::string_view text;
    int firstCol;  // screen column of the first character; -1: nothing written
    Pos end;
  };
  const Case cases[] = {
      {"Help closing prompt", {5, 11, 19, 68}, 12, "Press any key to exit from help", 24, {12, 43}},
      {"About title", {5, 11, 19, 68}, 0, "-=-  About Korvane  -=-", 28, {0, 39}},
      {"Loading", {11, 26, 13, 53}, 0, "L o a d i n g", 33, {0, 19}},
      {"line feeds not counted", {8, 17, 16, 62}, 1, "Please enter the string to search for:\n\n", 20, {3, 0}},
      {"V = W - 1 starts at column 0", {2, 10, 4, 21}, 0, "123456789", 11, {0, 9}},
      {"V = W is not written", {2, 10, 4, 21}, 0, "1234567890", -1, {0, 4}},
      {"V > W is not written", {2, 10, 4, 21}, 0, "1234567890123", -1, {0, 4}},
      {"empty text", {2, 10, 4, 21}, 0, "", 15, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    kit::Kit k(device);
    k.OpenWindow(c.outer, BorderStyle::kSingle, 0x4E, 0x4F);
    k.SetTextAttr(0x0B);
    // Column 4 plays no part in where the text starts, but it is what a refused call must leave
    // behind: those cases end at (0, 4).
    k.SetPos(c.row, 4);
    const kit::Screen before = k.GetScreen();
    bool written = k.WriteCentred(c.text);
    // An empty text counts as written, though no cell changes; false is reserved for text that
    // does not fit.
    EXPECT_EQ(written, c.firstCol >= 0);
    EXPECT_EQ(k.GetPos(), c.end);
    const int screenRow = c.outer.top + 1 + c.row;
    if (c.firstCol < 0) {
      EXPECT_EQ(k.GetScreen(), before);
      continue;
    }
    // Control characters take no cell, so they are left out of the expected picture.
    std::string expected;
    for (char ch : c.text)
      if (static_cast<std::uint8_t>(ch) >= 0x20) expected += ch;
    kit::Screen want = before;
    testing_support::PutText(want, screenRow, c.firstCol, expected, 0x0B);
    EXPECT_EQ(testing_support::ScreenDiff(want, k.GetScreen()), "");
  }
}

// Unlike Write, this neither obeys control bytes nor wraps. Only five cells remain from column 15,
// so CR, LF, ESC, BS and BEL are stored as characters, while TAB, NUL and 'z' are dropped.
TEST(WriteLiteral, StoresEveryByteUpToTheEndOfTheRow) {
  FakeDevice device;
  kit::Kit k(device);
  k.OpenWindow(kOuter, BorderStyle::kSingle, 0x1F, 0x17);
  k.SetTextAttr(0x0C);
  k.SetPos(1, 15);
  const kit::Screen before = k.GetScreen();
  // The explicit length of 8 is needed because the text contains a zero byte, where a plain
  // literal would end.
  k.WriteLiteral(std::string_view("\r\n\x1b\x08\x07\x09\x00z", 8));
  EXPECT_EQ(k.GetPos(), (Pos{1, 20}));
  // The BEL byte was stored in a cell, not rung.
  EXPECT_EQ(device.bells, 0);
  kit::Screen want = before;
  const std::uint8_t stored[] = {0x0D, 0x0A, 0x1B, 0x08, 0x07};
  for (int i = 0; i < 5; ++i) want.At(kTop + 1, kLeft + 15 + i) = Cell{stored[i], 0x0C};
  EXPECT_EQ(testing_support::ScreenDiff(want, k.GetScreen()), "");

  // Past the end nothing more is stored, and nothing wraps or scrolls.
  k.WriteLiteral("more");
  // At column 20 the row has no room left; Write would wrap here, but WriteLiteral leaves both
  // position and screen as they were.
  EXPECT_EQ(k.GetPos(), (Pos{1, 20}));
  EXPECT_EQ(testing_support::ScreenDiff(want, k.GetScreen()), "");
}

}  // namespace
