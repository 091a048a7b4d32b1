// Scrolling a range of interior rows up or down by one, and clearing the
// interior: only the given rows and the interior columns change.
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
using kit::Cell;
using testing_support::FakeDevice;

// Interior rows 0-4 of a 5 x 20 interior at screen rows 5-9, columns 11-30.
constexpr kit::Rect kOuter{4, 10, 10, 31};
constexpr int kTop = 5;
constexpr int kLeft = 11;
constexpr int kWidth = 20;

class Scroll : public ::testing::Test {
 protected:
  Scroll() : k(device) {
    testing_support::LayPattern(k);
    k.OpenWindow(kOuter, kit::BorderStyle::kSingle, 0x1F, 0x07);
    FillRows();
  }

  // Row r: twenty times the letter 'a' + r in attribute 0x10 + r; then text
  // attribute 0x2F and the writing position at (2, 7).
  void FillRows() {
    for (int row = 0; row < 5; ++row) {
      k.SetTextAttr(static_cast<Attr>(0x10 + row));
      k.SetPos(row, 0);
      k.WriteLiteral(std::string(kWidth, static_cast<char>('a' + row)));
    }
    k.SetTextAttr(0x2F);
    k.SetPos(2, 7);
  }

  // The letter row r shows, or '.' for a row blank in 0x2F, '?' otherwise.
  std::string Rows() const {
    std::string out;
    for (int row = 0; row < 5; ++row) {
      const Cell first = k.GetScreen().At(kTop + row, kLeft);
      char shown = '?';
      if (first.ch == ' ' && first.attr == 0x2F) shown = '.';
      if (first.ch >= 'a' && first.ch <= 'e' && first.attr == 0x10 + (first.ch - 'a')) shown = static_cast<char>(first.ch);
      for (int col = kLeft; col < kLeft + kWidth; ++col)
        if (!(k.GetScreen().At(kTop + row, col) == first)) shown = '?';
      out += shown;
    }
    return out;
  }

  FakeDevice device;
  kit::Kit k;
};

TEST_F(Scroll, MovesOnlyTheGivenRowsAndBlanksTheEmptiedOneInTheTextAttribute) {
  struct Case {
    std::string_view name;
    bool up;
    int first, last;
    std::string_view rows;
  };
  const Case cases[] = {
      {"up, whole interior", true, 0, 4, "bcde."},
      {"up, middle rows", true, 1, 3, "acd.e"},
      {"up, one row", true, 2, 2, "ab.de"},
      {"down, whole interior", false, 0, 4, ".abcd"},
      {"down, middle rows", false, 1, 3, "a.bce"},
      {"down, one row", false, 4, 4, "abcd."},
      {"up, range running past the last row", true, 3, 9, "abce."},
  };
  // The border around the interior and everything outside stays.
  const kit::Screen before = k.GetScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillRows();
    if (c.up)
      k.ScrollUp(c.first, c.last);
    else
      k.ScrollDown(c.first, c.last);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(k.GetPos(), (kit::Pos{2, 7}));
    EXPECT_EQ(k.TextAttr(), 0x2F);
    for (int row = 0; row < kit::kScreenRows; ++row)
      for (int col = 0; col < kit::kScreenCols; ++col)
        if (!k.Interior().Contains(row, col)) {
          ASSERT_EQ(k.GetScreen().At(row, col), before.At(row, col)) << "(" << row << ", " << col << ")";
        }
  }
}

TEST_F(Scroll, ClearInteriorBlanksEveryInteriorCellAndHomesThePosition) {
  const kit::Screen before = k.GetScreen();
  k.ClearInterior(0x0F);
  EXPECT_EQ(k.GetPos(), (kit::Pos{0, 0}));
  EXPECT_EQ(k.TextAttr(), 0x2F);
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      Cell expected = k.Interior().Contains(row, col) ? Cell{' ', 0x0F} : before.At(row, col);
      ASSERT_EQ(k.GetScreen().At(row, col), expected) << "(" << row << ", " << col << ")";
    }
  }
  // Writing after the clear uses the unchanged text attribute.
  k.Write("w");
  EXPECT_EQ(k.GetScreen().At(kTop, kLeft), (Cell{'w', 0x2F}));
}

}  // namespace
