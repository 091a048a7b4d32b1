// The main screen cell for cell: the frame, its title and credit, the log
// window with its shadow and hint.
#include "view/main_screen.hpp"

#include <gtest/gtest.h>

#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"
#include "support/viewer_harness.hpp"
#include "support/viewer_windows.hpp"

namespace {

using kit::Attr;
using kit::Cell;
using testing_support::AttrRow;
using testing_support::PutText;
using testing_support::RowText;
using testing_support::ScreenDiff;
using testing_support::ViewerHarness;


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
  PutText(s, windows::kTitle.row, windows::kTitle.col, windows::kTitle.text, windows::kTitle.attr);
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
  PutText(s, windows::kHint.row, windows::kHint.col, windows::kHint.text, windows::kHint.attr);
  return s;
}

TEST(DrawMainScreen, DrawsTheFrameTitleCreditLogWindowShadowAndHintCellForCell) {
  ViewerHarness h({});
  korvane::DrawMainScreen(h.kit);
  EXPECT_EQ(ScreenDiff(ExpectedMainScreen(), h.Shown()), "");

  // The same in pictures, for a reader of a failure.
  EXPECT_EQ(RowText(h.Shown(), 0, 0, 13), "╔═══════════ -");
  EXPECT_EQ(RowText(h.Shown(), 22, 7, 31), "╘══════════════════════ A");
  EXPECT_EQ(AttrRow(h.Shown(), 22, 71, 75), "70 70 08 08 1F");
  EXPECT_EQ(AttrRow(h.Shown(), 23, 7, 10), "1F 1F 08 08");
}

TEST(DrawMainScreen, TheCreditEndsBeforeTheBottomRightCorner) {
  ViewerHarness h({});
  korvane::DrawMainScreen(h.kit);
  const kit::Screen& s = h.Shown();
  EXPECT_EQ(s.At(24, 19), (Cell{0xCD, 0x1F}));
  EXPECT_NE(s.At(24, 21).ch, 0xCD);
  EXPECT_EQ(s.At(24, 78), (Cell{0xCD, 0x1F}));
  EXPECT_EQ(s.At(24, 79), (Cell{0xBC, 0x1F}));
}

TEST(DrawMainScreen, LeavesTheLogWindowActiveAtItsFirstCell) {
  ViewerHarness h({});
  korvane::DrawMainScreen(h.kit);
  EXPECT_EQ(h.kit.Interior(), (kit::Rect{3, 8, 21, 71}));
  EXPECT_EQ(h.kit.GetPos(), (kit::Pos{0, 0}));
  EXPECT_EQ(h.kit.WindowCount(), 2);
}

}  // namespace
