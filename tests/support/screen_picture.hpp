// Readable pictures of the kit's screen for test assertions: cells as UTF-8
// through the code-page-437 table, attributes as hex, and a comparison that
// names the first cells that differ.
#pragma once

#include <string>
#include <string_view>

#include "kit/screen.hpp"

namespace testing_support {

std::string Utf8(char32_t codePoint);

// Cells firstCol..lastCol of a row as UTF-8 text.
std::string RowText(const kit::Screen& screen, int row, int firstCol = 0, int lastCol = kit::kScreenCols - 1);
// The same cells' attributes as two hex digits each, space-separated ("1F 1F 1E").
std::string AttrRow(const kit::Screen& screen, int row, int firstCol = 0, int lastCol = kit::kScreenCols - 1);
// True when every cell of the range has attr.
bool AllAttr(const kit::Screen& screen, int row, int firstCol, int lastCol, kit::Attr attr);
// Puts text (bytes) on the screen from (row, col) in attr; for building expectations.
void PutText(kit::Screen& screen, int row, int col, std::string_view text, kit::Attr attr);
// Fills every cell with a distinct, known pattern (characters and attributes),
// so that a restore can be checked byte for byte.
void FillPattern(kit::Screen& screen);

// Empty when equal; otherwise the first few differing cells, e.g.
// "(12, 35): 'N'/AF -> ' '/07".
std::string ScreenDiff(const kit::Screen& expected, const kit::Screen& actual, int maxCells = 8);

}  // namespace testing_support
