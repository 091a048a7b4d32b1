// Window titles centred on the top border and captions written into the top
// or bottom border: which cells they take, and that no other cell changes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/kit.hpp"
#include "support/background.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"

namespace {

using kit::Attr;
using kit::BorderStyle;
using kit::Cell;
using kit::Rect;
using testing_support::FakeDevice;
using testing_support::ScreenDiff;

// Checks where text written onto a window's border lands and that the rest of the screen keeps its
// cells. The two table-driven tests open a window over a laid pattern, copy the screen, make the
// one call under test, then put the expected characters into the copy and compare whole screens.
// The copy has to be taken after OpenWindow, or the window itself would show up as a difference.
// The last test reads single cells around the main title instead.
TEST(SetTitle, FirstCharacterAtHalfTheInteriorLessHalfTheTitle) {
  struct Case {
    std::string_view name;
    Rect outer;
    std::string_view title;
    // Interior width and title length are halved separately, each rounding down. For columns 10 to
    // 21 the interior starts at 11 and is 10 wide, so "abc" starts at 11 + 5 - 1 = 15, where (10 -
    // 3) / 2 would give 14.
    int firstCol;           // screen column of the first character shown
    // A title of 12 over an interior of 10 starts at 11 + 5 - 6 = 10, the left corner. Its first
    // and last characters fall on the corners and are dropped, so "123456789A" remains.
    std::string_view shown;  // the characters that land between the corners
  };
  const Case cases[] = {
      {"search window", {8, 17, 16, 62}, " KeyWord Search ", 32, " KeyWord Search "},
      {"Help frame, even title", {5, 11, 19, 68}, "HELP", 38, "HELP"},
      {"odd interior, even title", {3, 10, 6, 20}, "abcd", 13, "abcd"},
      {"odd interior, odd title", {3, 10, 6, 20}, "abc", 14, "abc"},
      {"even interior, odd title", {3, 10, 6, 21}, "abc", 15, "abc"},
      {"as wide as the interior", {3, 10, 6, 21}, "0123456789", 11, "0123456789"},
      {"wider than the interior, cut at the corners", {3, 10, 6, 21}, "0123456789AB", 11, "123456789A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    kit::Kit k(device);
    testing_support::LayPattern(k);
    k.OpenWindow(c.outer, BorderStyle::kSingle, 0x4E, 0x4F);
    const kit::Screen before = k.GetScreen();
    k.SetTitle(c.title, 0x4F);
    kit::Screen want = before;
    testing_support::PutText(want, c.outer.top, c.firstCol, c.shown, 0x4F);
    EXPECT_EQ(ScreenDiff(want, k.GetScreen()), "");
    // The comparison above takes the corners from the kit's own drawing; these two lines pin them
    // to fixed characters and to the border attribute, not the title's.
    EXPECT_EQ(k.GetScreen().At(c.outer.top, c.outer.left), (Cell{0xDA, 0x4E}));
    EXPECT_EQ(k.GetScreen().At(c.outer.top, c.outer.right), (Cell{0xBF, 0x4E}));
    // Writing a title must not move the window's text position.
    EXPECT_EQ(k.GetPos(), (kit::Pos{0, 0}));
  }
}

TEST(WriteCaption, WritesCharacterForCharacterFromTheOffsetAndCutsAtTheScreenEdge) {
  // The first case holds string views into this string, so it must outlive the table.
  const std::string title = " -=- Korvane v1.2 PCBoard 14.5A Caller Log Viewer -=- ";
  struct Case {
    std::string_view name;
    Rect outer;
    kit::Edge edge;
    // Counted from the window's left corner, not from the interior: offset 23 in a window starting
    // at column 7 lands on column 30.
    int offset;
    std::string_view text;
    int row, firstCol;       // where the first character lands
    std::string_view shown;  // what lands on the screen
  };
  const Case cases[] = {
      {"main window title on the top border", {0, 0, 24, 79}, kit::Edge::kTop, 12, title, 0, 12, title},
      {"hint on the log window's bottom border", {2, 7, 22, 72}, kit::Edge::kBottom, 23, " Alt-H or F1 = HELP ", 22,
       30, " Alt-H or F1 = HELP "},
      {"offset 0 is the corner", {3, 10, 6, 21}, kit::Edge::kBottom, 0, "<>", 6, 10, "<>"},
      {"past the right corner, still on the screen", {3, 10, 6, 20}, kit::Edge::kTop, 8, "xyzw", 3, 18, "xyzw"},
      {"cut at the screen's right edge", {2, 60, 6, 79}, kit::Edge::kTop, 15, "ABCDEFGH", 2, 75, "ABCDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    kit::Kit k(device);
    testing_support::LayPattern(k);
    k.OpenWindow(c.outer, BorderStyle::kDouble, 0x1F, 0x17);
    const kit::Screen before = k.GetScreen();
    // Only the screen edge cuts a caption: from column 60 + 15 = 75 five of eight letters fit,
    // while the right corner may be overwritten.
    k.WriteCaption(c.edge, c.offset, c.text, 0x1E);
    kit::Screen want = before;
    testing_support::PutText(want, c.row, c.firstCol, c.shown, 0x1E);
    EXPECT_EQ(ScreenDiff(want, k.GetScreen()), "");
  }
}

TEST(WriteCaption, MainTitleLeavesTheDoubleBorderAroundIt) {
  FakeDevice device;
  kit::Kit k(device);
  k.OpenWindow({0, 0, 24, 79}, BorderStyle::kDouble, 0x1F, 0x1F);
  k.WriteCaption(kit::Edge::kTop, 12, " -=- Korvane v1.2 PCBoard 14.5A Caller Log Viewer -=- ", 0x1E);
  EXPECT_EQ(k.GetScreen().At(0, 11), (Cell{0xCD, 0x1F}));
  EXPECT_EQ(k.GetScreen().At(0, 12), (Cell{' ', 0x1E}));
  // The title has 54 characters, so it fills columns 12 to 65 and the border resumes at 66.
  EXPECT_EQ(k.GetScreen().At(0, 65), (Cell{' ', 0x1E}));
  EXPECT_EQ(k.GetScreen().At(0, 66), (Cell{0xCD, 0x1F}));
  EXPECT_EQ(testing_support::RowText(k.GetScreen(), 0, 13, 16), "-=- ");
}

}  // namespace
