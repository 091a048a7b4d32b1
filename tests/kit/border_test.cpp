// The six border styles: their 13 characters, and which eight of them a
// window's frame shows in which cells.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/kit.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"

namespace {

using kit::BorderStyle;
using kit::Cell;

// The bytes stand in the order of the kit's part constants, since the frame test below looks them
// up as ch[kit::kTopLeft] and so on; a reordered row would fail there even if the same set of
// characters were present.
struct StyleCase {
  std::string_view name;
  BorderStyle style;
  std::array<std::uint8_t, 13> chars;
};

constexpr StyleCase kStyles[] = {
    {"single", BorderStyle::kSingle,
     {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9, 0xC5, 0xC3, 0xB4, 0xC2, 0xC1}},
    {"double", BorderStyle::kDouble,
     {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC, 0xCE, 0xCC, 0xB9, 0xCB, 0xCA}},
    {"single top, double side", BorderStyle::kSingleTopDoubleSide,
     {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD, 0xD7, 0xC7, 0xB6, 0xD2, 0xD0}},
    {"double top, single side", BorderStyle::kDoubleTopSingleSide,
     {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE, 0xD8, 0xC6, 0xB5, 0xD1, 0xCF}},
    {"half blocks", BorderStyle::kHalfBlock,
     {0xDC, 0xDC, 0xDC, 0xDD, 0xDE, 0xDF, 0xDF, 0xDF, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD}},
    {"none", BorderStyle::kNone,
     {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}},
};

// Compared by plain index, with the kit's own size as the bound, so kit::BorderChars must not grow
// beyond the 13 entries held here.
TEST(BorderStyle, EachStyleHasItsThirteenCharacters) {
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(c.name);
    const kit::BorderChars& chars = kit::BorderCharsOf(c.style);
    for (std::size_t i = 0; i < chars.size(); ++i) EXPECT_EQ(chars[i], c.chars[i]) << "character " << i;
  }
}

TEST(BorderStyle, FrameShowsCornersAndLinesInTheirCells) {
  // Rect takes top, left, bottom, right, and both ends belong to it: rows 3 to 8, columns 10 to
  // 30. The corners are therefore the four pairings of those numbers, and the interior is rows 4
  // to 7, columns 11 to 29.
  const kit::Rect outer{3, 10, 8, 30};
  for (const StyleCase& c : kStyles) {
    // Without a border there are no frame cells in the border attribute 0x1F to look for; the next
    // test covers that style.
    if (c.style == BorderStyle::kNone) continue;
    SCOPED_TRACE(c.name);
    testing_support::FakeDevice device;
    kit::Kit k(device);
    k.OpenWindow(outer, c.style, 0x1F, 0x2E);
    const kit::Screen& s = k.GetScreen();
    const auto& ch = c.chars;
    EXPECT_EQ(s.At(3, 10), (Cell{ch[kit::kTopLeft], 0x1F}));
    EXPECT_EQ(s.At(3, 30), (Cell{ch[kit::kTopRight], 0x1F}));
    EXPECT_EQ(s.At(8, 10), (Cell{ch[kit::kBottomLeft], 0x1F}));
    EXPECT_EQ(s.At(8, 30), (Cell{ch[kit::kBottomRight], 0x1F}));
    // Columns 11 to 29 leave out the corners, which have characters of their own.
    for (int col = 11; col <= 29; ++col) {
      EXPECT_EQ(s.At(3, col), (Cell{ch[kit::kTop], 0x1F})) << "top, column " << col;
      EXPECT_EQ(s.At(8, col), (Cell{ch[kit::kBottom], 0x1F})) << "bottom, column " << col;
    }
    for (int row = 4; row <= 7; ++row) {
      EXPECT_EQ(s.At(row, 10), (Cell{ch[kit::kLeft], 0x1F})) << "left, row " << row;
      EXPECT_EQ(s.At(row, 30), (Cell{ch[kit::kRight], 0x1F})) << "right, row " << row;
      for (int col = 11; col <= 29; ++col)
        EXPECT_EQ(s.At(row, col), (Cell{' ', 0x2E})) << "interior (" << row << ", " << col << ")";
    }
    // The cross and the tees are not drawn anywhere (half blocks reuse the
    // side characters for them, so they cannot be told apart there).
    if (c.style == BorderStyle::kHalfBlock) continue;
    // Searches the whole screen, not just the frame, so a stray tee outside the window is caught
    // too. The inner loop needs the cross and the tees to be consecutive part constants, from
    // kCross to kBottomTee.
    for (int row = 0; row < kit::kScreenRows; ++row)
      for (int col = 0; col < kit::kScreenCols; ++col)
        for (int part = kit::kCross; part <= kit::kBottomTee; ++part)
          EXPECT_NE(s.At(row, col).ch, ch[part]) << "(" << row << ", " << col << ")";
    // A border takes one cell from each side: 3 + 1, 10 + 1, 8 - 1, 30 - 1.
    EXPECT_EQ(k.Interior(), (kit::Rect{4, 11, 7, 29}));
  }
}

TEST(BorderStyle, NoBorderMakesTheWholeRectangleTheInterior) {
  testing_support::FakeDevice device;
  kit::Kit k(device);
  // Gives the cells outside the window a known attribute, so the loop below can tell 0x07 outside
  // from 0x2E inside.
  k.ClearScreen(0x07);
  const kit::Rect outer{3, 10, 8, 30};
  k.OpenWindow(outer, BorderStyle::kNone, 0x1F, 0x2E);
  EXPECT_EQ(k.Interior(), outer);
  // Both edges count: 30 - 10 + 1 = 21 columns and 8 - 3 + 1 = 6 rows, with nothing taken off for
  // a frame.
  EXPECT_EQ(k.InteriorWidth(), 21);
  EXPECT_EQ(k.InteriorHeight(), 6);
  for (int row = 0; row < kit::kScreenRows; ++row)
    for (int col = 0; col < kit::kScreenCols; ++col)
      EXPECT_EQ(k.GetScreen().At(row, col), (Cell{' ', outer.Contains(row, col) ? kit::Attr{0x2E} : kit::Attr{0x07}}))
          << "(" << row << ", " << col << ")";
  // No SetPos or SetTextAttr comes first: a newly opened window writes from its interior's
  // top-left cell in its interior attribute.
  k.Write("ab");
  EXPECT_EQ(k.GetScreen().At(3, 10), (Cell{'a', 0x2E}));
  EXPECT_EQ(k.GetScreen().At(3, 11), (Cell{'b', 0x2E}));
}

}  // namespace
