// The viewport's writes: the initial fill, the row layout, line colours, the
// emptied row's colour after each scroll step, the redraws of Home and End,
// and log bytes that show as characters and never act.
#include "view/viewport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"
#include "support/viewer_harness.hpp"
#include "support/viewer_windows.hpp"
#include "view/main_screen.hpp"

namespace {

using kit::Attr;
using kit::Cell;
using testing_support::AttrRow;
using testing_support::RowText;
using testing_support::ScreenDiff;
using testing_support::TaggedColour;
using testing_support::TaggedLines;
using testing_support::ViewerHarness;
using testing_support::ViewportDiff;

using windows::kViewLeft;
using windows::kViewTop;
constexpr int kViewRight = windows::kViewport.right;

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
    EXPECT_EQ(h.viewport.TopIndex(), c.top);
    EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), c.top, TaggedColour), "");
    EXPECT_EQ(RowText(h.Shown(), kViewTop, kViewLeft + 1, kViewLeft + 9),
              testing_support::IndexedLine(c.newestOnRow0).substr(0, 9));
    EXPECT_EQ(RowText(h.Shown(), kViewTop + 18, kViewLeft + 1, kViewLeft + 9),
              testing_support::IndexedLine(c.oldestOnRow18).substr(0, 9));
    // The frame around the viewport is untouched by the nineteenth CR LF.
    ViewerHarness clean({});
    korvane::DrawMainScreen(clean.kit);
    for (int col = 0; col < kit::kScreenCols; ++col) {
      EXPECT_EQ(h.Shown().At(22, col), clean.Shown().At(22, col)) << "column " << col;
      EXPECT_EQ(h.Shown().At(2, col), clean.Shown().At(2, col)) << "column " << col;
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
    EXPECT_TRUE(testing_support::AllAttr(h.Shown(), kViewTop + r, kViewLeft, kViewLeft + textLength, want[r]))
        << AttrRow(h.Shown(), kViewTop + r, kViewLeft, kViewLeft + textLength);
  }
}

TEST(WriteLogLine, ALineOfSixtyTwoCharactersFillsColumnsOneToSixtyTwoAndNeverWraps) {
  const std::string longest = std::string(61, 'W') + "Z";
  ViewerHarness h({"older line", longest});
  h.Start();
  const kit::Screen& s = h.Shown();
  EXPECT_EQ(s.At(kViewTop, kViewLeft), (Cell{' ', 0x07}));
  EXPECT_EQ(RowText(s, kViewTop, kViewLeft + 1, kViewLeft + 62), longest);
  EXPECT_EQ(s.At(kViewTop, kViewLeft + 62), (Cell{'Z', 0x07}));
  EXPECT_EQ(s.At(kViewTop, kViewRight).ch, ' ');
  EXPECT_EQ(s.At(kViewTop, kViewRight + 1), (Cell{0xB3, 0x70}));
  EXPECT_EQ(RowText(s, kViewTop + 1, kViewLeft, kViewLeft + 11), " older line ");
  EXPECT_EQ(RowText(s, kViewTop + 2, kViewLeft, kViewRight), std::string(64, ' '));
}

TEST(WriteLogLine, LinesWrittenDownwardsEndInALineEndAndTheOneEnteringAtTheTopDoesNot) {
  ViewerHarness h(TaggedLines(30));
  h.Start();
  // The nineteenth line's CR LF leaves the writing position below the last
  // row and scrolls nothing.
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{19, 0}));
  EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), 29, TaggedColour), "");
  h.viewport.LineDown();  // line 10 enters on row 18, with its CR LF
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{19, 0}));
  EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), 28, TaggedColour), "");
  h.viewport.LineUp();  // line 29 enters on row 0 and the position stops after it
  const int length = static_cast<int>(testing_support::TaggedLine(29).size());
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{0, length + 1}));
  EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), 29, TaggedColour), "");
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
  const kit::Screen& s = h.Shown();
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
  korvane::DrawMainScreen(clean.kit);
  kit::Screen expected = clean.Shown();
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
  // Line 631 (yellow) was written last; Down brings line 630 (white) in.
  ASSERT_EQ(h.kit.TextAttr(), 0x0E);
  h.viewport.LineDown();
  EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), 648, TaggedColour), "");
  EXPECT_EQ(h.Shown().At(kViewTop + 18, kViewRight), (Cell{' ', 0x0F}));
  EXPECT_EQ(h.Shown().At(kViewTop + 18, kViewLeft), (Cell{' ', 0x0F}));
}

TEST(ScrollInTop, TheEmptiedTopRowKeepsTheColourSetBefore) {
  ViewerHarness h(TaggedLines(650));
  h.Start();
  h.viewport.LineDown();  // line 630 enters: the text attribute is now white, 0x0F
  h.viewport.LineUp();    // line 649, light grey, enters at the top
  EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), 649, TaggedColour), "");
  const int length = static_cast<int>(testing_support::TaggedLine(649).size());
  EXPECT_EQ(h.Shown().At(kViewTop, kViewLeft + length).attr, 0x07);
  EXPECT_EQ(h.Shown().At(kViewTop, kViewLeft + length + 1), (Cell{' ', 0x0F}));
  EXPECT_EQ(h.Shown().At(kViewTop, kViewRight), (Cell{' ', 0x0F}));
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{0, length + 1}));
}

TEST(RedrawViewport, HomeAndEndClearToGreyAndWriteNineteenLinesFromTheirFirstDown) {
  struct Case {
    std::string_view name;
    void (korvane::Viewport::*show)();
    int first;
  };
  const Case cases[] = {
      {"Home: the newest", &korvane::Viewport::ShowNewest, 649},
      {"End: the oldest", &korvane::Viewport::ShowOldest, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerHarness h(TaggedLines(650));
    h.Start();
    // Down leaves the bottom row's blanks white (0x0F) and the view a line
    // older: the redraw must clear both.
    h.viewport.LineDown();
    (h.viewport.*c.show)();
    EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), c.first, TaggedColour), "");
    for (int r = 0; r < 19; ++r)
      EXPECT_EQ(h.Shown().At(kViewTop + r, kViewRight), (Cell{' ', 0x07})) << "row " << r;
    EXPECT_EQ(h.viewport.TopIndex(), c.first);
  }
}

TEST(RedrawViewport, RowsWithoutALineStayBlank) {
  for (void (korvane::Viewport::*show)() : {&korvane::Viewport::ShowNewest, &korvane::Viewport::ShowOldest}) {
    ViewerHarness h(TaggedLines(5));
    h.Start();
    (h.viewport.*show)();
    EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), 4, TaggedColour), "");
    EXPECT_TRUE(testing_support::AllAttr(h.Shown(), kViewTop + 5, kViewLeft, kViewRight, 0x07));
  }
}

}  // namespace
