// The main screen cell for cell, and the viewport's writes: the initial fill,
// the row layout, line colours, the emptied row's colour after each scroll
// step, and log bytes that show as characters and never act.
#include "view/main_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"
#include "support/viewer_harness.hpp"

namespace {

using kit::Attr;
using kit::Cell;
using testing_support::AttrRow;
using testing_support::PutText;
using testing_support::RowText;
using testing_support::ScreenDiff;
using testing_support::TaggedColour;
using testing_support::TaggedLines;
using testing_support::ViewerHarness;
using testing_support::ViewportDiff;

constexpr int kViewTop = 3;    // screen row of viewport row 0
constexpr int kViewLeft = 8;   // screen column of viewport column 0
constexpr int kViewRight = 71;

void Put(kit::Screen& s, int row, int col, std::uint8_t ch, Attr attr) { s.At(row, col) = Cell{ch, attr}; }

// The main screen drawn from its description, byte by byte.
kit::Screen ExpectedMainScreen() {
  kit::Screen s;
  s.Fill(Cell{' ', 0x1F});
  // The blue frame: double lines in white on blue.
  for (int c = 1; c <= 78; ++c) {
    Put(s, 0, c, 0xCD, 0x1F);
    Put(s, 24, c, 0xCD, 0x1F);
  }
  for (int r = 1; r <= 23; ++r) {
    Put(s, r, 0, 0xBA, 0x1F);
    Put(s, r, 79, 0xBA, 0x1F);
  }
  Put(s, 0, 0, 0xC9, 0x1F);
  Put(s, 0, 79, 0xBB, 0x1F);
  Put(s, 24, 0, 0xC8, 0x1F);
  Put(s, 24, 79, 0xBC, 0x1F);
  PutText(s, 0, 12, " -=- Korvane v1.2 PCBoard 14.5A Caller Log Viewer -=- ", 0x1E);
  PutText(s, 24, 20, " Written by the Korvane developers ", 0x1F);
  // The log window: double horizontal, single vertical lines, black on grey.
  for (int c = 8; c <= 71; ++c) {
    Put(s, 2, c, 0xCD, 0x70);
    Put(s, 22, c, 0xCD, 0x70);
  }
  for (int r = 3; r <= 21; ++r) {
    Put(s, r, 7, 0xB3, 0x70);
    Put(s, r, 72, 0xB3, 0x70);
    for (int c = 8; c <= 71; ++c) Put(s, r, c, ' ', 0x07);
  }
  Put(s, 2, 7, 0xD5, 0x70);
  Put(s, 2, 72, 0xB8, 0x70);
  Put(s, 22, 7, 0xD4, 0x70);
  Put(s, 22, 72, 0xBE, 0x70);
  // Its shadow: the cells keep their characters and turn dark grey on black.
  for (int r = 3; r <= 22; ++r) {
    s.At(r, 73).attr = 0x08;
    s.At(r, 74).attr = 0x08;
  }
  for (int c = 9; c <= 74; ++c) s.At(23, c).attr = 0x08;
  PutText(s, 22, 30, " Alt-H or F1 = HELP ", 0x4E);
  return s;
}

TEST(DrawMainScreen, DrawsTheFrameTitleCreditLogWindowShadowAndHintCellForCell) {
  ViewerHarness h({});
  korvane::DrawMainScreen(h.V());
  EXPECT_EQ(ScreenDiff(ExpectedMainScreen(), h.Screen()), "");

  // The same in pictures, for a reader of a failure.
  EXPECT_EQ(RowText(h.Screen(), 0, 0, 13), "╔═══════════ -");
  EXPECT_EQ(RowText(h.Screen(), 22, 7, 31), "╘══════════════════════ A");
  EXPECT_EQ(AttrRow(h.Screen(), 22, 71, 75), "70 70 08 08 1F");
  EXPECT_EQ(AttrRow(h.Screen(), 23, 7, 10), "1F 1F 08 08");
}

TEST(DrawMainScreen, TheCreditEndsBeforeTheBottomRightCorner) {
  ViewerHarness h({});
  korvane::DrawMainScreen(h.V());
  const kit::Screen& s = h.Screen();
  EXPECT_EQ(s.At(24, 19), (Cell{0xCD, 0x1F}));
  EXPECT_NE(s.At(24, 21).ch, 0xCD);
  EXPECT_EQ(s.At(24, 78), (Cell{0xCD, 0x1F}));
  EXPECT_EQ(s.At(24, 79), (Cell{0xBC, 0x1F}));
}

TEST(DrawMainScreen, LeavesTheLogWindowActiveAtItsFirstCell) {
  ViewerHarness h({});
  korvane::DrawMainScreen(h.V());
  EXPECT_EQ(h.kit.Interior(), (kit::Rect{3, 8, 21, 71}));
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{0, 0}));
  EXPECT_EQ(h.kit.WindowCount(), 2);
}

struct FillCase {
  const char* name;
  int lineCount;
  int top;
  int newestOnRow0;
  int oldestOnRow18;
};

TEST(InitialFill, WritesTheNewestNineteenLinesNewestFirstEachInItsColour) {
  const FillCase cases[] = {
      {"21 lines", 21, 20, 20, 2},
      {"650 lines", 650, 649, 649, 631},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerHarness h(TaggedLines(c.lineCount));
    h.Start();
    EXPECT_EQ(h.V().topIndex, c.top);
    EXPECT_EQ(ViewportDiff(h.Screen(), h.V(), c.top, TaggedColour), "");
    EXPECT_EQ(RowText(h.Screen(), kViewTop, kViewLeft + 1, kViewLeft + 9),
              testing_support::IndexedLine(c.newestOnRow0).substr(0, 9));
    EXPECT_EQ(RowText(h.Screen(), kViewTop + 18, kViewLeft + 1, kViewLeft + 9),
              testing_support::IndexedLine(c.oldestOnRow18).substr(0, 9));
    // The frame around the viewport is untouched by the nineteenth CR LF.
    ViewerHarness clean({});
    korvane::DrawMainScreen(clean.V());
    for (int col = 0; col < kit::kScreenCols; ++col) {
      EXPECT_EQ(h.Screen().At(22, col), clean.Screen().At(22, col)) << "column " << col;
      EXPECT_EQ(h.Screen().At(2, col), clean.Screen().At(2, col)) << "column " << col;
    }
  }
}

TEST(InitialFill, EachRowIsInItsOwnLineColourOnBlack) {
  ViewerHarness h(TaggedLines(40));
  h.Start();
  // Rows 0 to 4 hold lines 39 to 35: tags none, Carrier, Keyboard, Comment, Completed.
  const Attr want[] = {0x07, 0x0C, 0x09, 0x0E, 0x0F};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const int textLength = static_cast<int>(testing_support::TaggedLine(39 - r).size());
    EXPECT_TRUE(testing_support::AllAttr(h.Screen(), kViewTop + r, kViewLeft, kViewLeft + textLength, want[r]))
        << AttrRow(h.Screen(), kViewTop + r, kViewLeft, kViewLeft + textLength);
  }
}

TEST(WriteLogLine, ALineOfSixtyTwoCharactersFillsColumnsOneToSixtyTwoAndNeverWraps) {
  const std::string longest = std::string(61, 'W') + "Z";
  ViewerHarness h({"older line", longest});
  h.Start();
  const kit::Screen& s = h.Screen();
  EXPECT_EQ(s.At(kViewTop, kViewLeft), (Cell{' ', 0x07}));
  EXPECT_EQ(RowText(s, kViewTop, kViewLeft + 1, kViewLeft + 62), longest);
  EXPECT_EQ(s.At(kViewTop, kViewLeft + 62), (Cell{'Z', 0x07}));
  EXPECT_EQ(s.At(kViewTop, kViewRight).ch, ' ');
  EXPECT_EQ(s.At(kViewTop, kViewRight + 1), (Cell{0xB3, 0x70}));
  EXPECT_EQ(RowText(s, kViewTop + 1, kViewLeft, kViewLeft + 11), " older line ");
  EXPECT_EQ(RowText(s, kViewTop + 2, kViewLeft, kViewRight), std::string(64, ' '));
}

TEST(WriteLogLine, WithoutLineEndStopsJustAfterTheText) {
  ViewerHarness h({"abc"});
  korvane::DrawMainScreen(h.V());
  korvane::WriteLogLine(h.V(), 0, false);
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{0, 4}));
  korvane::WriteLogLine(h.V(), 0, true);
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{1, 0}));
  EXPECT_EQ(RowText(h.Screen(), kViewTop, kViewLeft, kViewLeft + 8), " abc abc ");
}

// Every byte value 0x01 to 0xFF, 62 to a line, the last line shorter.
std::vector<std::string> EveryByteLines() {
  std::string all;
  for (int b = 0x01; b <= 0xFF; ++b) all += static_cast<char>(b);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < all.size(); at += 62) lines.push_back(all.substr(at, 62));
  return lines;
}

TEST(WriteLogLine, EveryByteOfALineIsShownAsItsCharacterInItsOwnRow) {
  const std::vector<std::string> lines = EveryByteLines();
  ASSERT_EQ(lines.size(), 5u);
  ViewerHarness h(lines);
  h.Start();
  const kit::Screen& s = h.Screen();
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const std::string& line = lines[static_cast<std::size_t>(4 - r)];
    EXPECT_EQ(s.At(kViewTop + r, kViewLeft).ch, ' ');
    for (std::size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(s.At(kViewTop + r, kViewLeft + 1 + static_cast<int>(i)).ch, static_cast<std::uint8_t>(line[i]))
          << "column " << i + 1;
    }
    for (int col = kViewLeft + 1 + static_cast<int>(line.size()); col <= kViewRight; ++col)
      EXPECT_EQ(s.At(kViewTop + r, col).ch, ' ') << "screen column " << col;
  }
  EXPECT_EQ(h.device.bells, 0);

  // Everything outside the five rows is as a freshly drawn main screen shows it.
  ViewerHarness clean({});
  korvane::DrawMainScreen(clean.V());
  kit::Screen expected = clean.Screen();
  for (int r = 0; r < 5; ++r)
    for (int col = kViewLeft; col <= kViewRight; ++col)
      expected.At(kViewTop + r, col) = s.At(kViewTop + r, col);
  // The rows below the log's five lines are blank; the loader left them 0x0F.
  for (int r = 5; r < 19; ++r)
    for (int col = kViewLeft; col <= kViewRight; ++col) expected.At(kViewTop + r, col).attr = 0x0F;
  EXPECT_EQ(ScreenDiff(expected, s), "");
}

TEST(ScrollInBottom, TheEmptiedBottomRowTakesTheEnteringLinesColour) {
  ViewerHarness h(TaggedLines(650));
  h.Start();
  // Line 631 (yellow) was written last; line 630 (white) enters.
  ASSERT_EQ(h.kit.TextAttr(), 0x0E);
  korvane::ScrollInBottom(h.V(), 630);
  EXPECT_EQ(ViewportDiff(h.Screen(), h.V(), 648, TaggedColour), "");
  EXPECT_EQ(h.Screen().At(kViewTop + 18, kViewRight), (Cell{' ', 0x0F}));
  EXPECT_EQ(h.Screen().At(kViewTop + 18, kViewLeft), (Cell{' ', 0x0F}));
}

TEST(ScrollInTop, TheEmptiedTopRowKeepsTheColourSetBefore) {
  ViewerHarness h(TaggedLines(650));
  h.Start();
  korvane::ScrollInBottom(h.V(), 630);  // the text attribute is now white, 0x0F
  korvane::ScrollInTop(h.V(), 649);     // line 649 is light grey
  EXPECT_EQ(ViewportDiff(h.Screen(), h.V(), 649, TaggedColour), "");
  const int length = static_cast<int>(testing_support::TaggedLine(649).size());
  EXPECT_EQ(h.Screen().At(kViewTop, kViewLeft + length).attr, 0x07);
  EXPECT_EQ(h.Screen().At(kViewTop, kViewLeft + length + 1), (Cell{' ', 0x0F}));
  EXPECT_EQ(h.Screen().At(kViewTop, kViewRight), (Cell{' ', 0x0F}));
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{0, length + 1}));
}

TEST(RedrawViewport, ClearsToGreyAndWritesNineteenLinesFromFirstDown) {
  ViewerHarness h(TaggedLines(650));
  h.Start();
  korvane::ScrollInBottom(h.V(), 630);
  korvane::RedrawViewport(h.V(), 300);
  EXPECT_EQ(ViewportDiff(h.Screen(), h.V(), 300, TaggedColour), "");
  for (int r = 0; r < 19; ++r) EXPECT_EQ(h.Screen().At(kViewTop + r, kViewRight), (Cell{' ', 0x07})) << "row " << r;
  EXPECT_EQ(h.V().topIndex, 649) << "the redraw leaves the top index to its caller";
}

TEST(RedrawViewport, RowsWithoutALineStayBlank) {
  ViewerHarness h(TaggedLines(5));
  h.Start();
  korvane::RedrawViewport(h.V(), 4);
  EXPECT_EQ(ViewportDiff(h.Screen(), h.V(), 4, TaggedColour), "");
  EXPECT_TRUE(testing_support::AllAttr(h.Screen(), kViewTop + 5, kViewLeft, kViewRight, 0x07));
}

}  // namespace
