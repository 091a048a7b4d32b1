// Known cells under the windows a test opens, laid through the kit itself: a
// borderless window over the whole screen, opened first, written cell by cell
// with WriteLiteral. It stays open at the bottom of the stack, so a window
// count seen after laying one is one higher.
#pragma once

#include <string_view>

#include "kit/kit.hpp"

namespace testing_support {

inline constexpr kit::Rect kWholeScreen{0, 0, kit::kScreenRows - 1, kit::kScreenCols - 1};

// Opens the background window (blanks in 07) as the active window.
void OpenBackground(kit::Kit& k);
// Writes text's bytes as characters from screen cell (row, col) in attr, into
// the active window, which must be the background.
void PutCells(kit::Kit& k, int row, int col, std::string_view text, kit::Attr attr);
// Opens the background and lays every cell of picture on it.
void LayBackground(kit::Kit& k, const kit::Screen& picture);
// Opens the background, lays FillPattern's cells on it and returns them.
kit::Screen LayPattern(kit::Kit& k);

}  // namespace testing_support
