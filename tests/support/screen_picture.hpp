// Readable pictures of the kit's screen for test assertions: cells as UTF-8
// through the code-page-437 table, attributes as hex, and a comparison that
// names the first cells that differ.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/geometry.hpp"
#include "kit/screen.hpp"

namespace testing_support {

std::string Utf8(char32_t codePoint);
// Bytes as UTF-8 through the code-page-437 table, as RowText shows cells.
std::string Cp437Text(std::string_view bytes);

// Cells firstCol..lastCol of a row as UTF-8 text.
std::string RowText(const kit::Screen& screen, int row, int firstCol = 0, int lastCol = kit::kScreenCols - 1);
// The same cells' attributes as two hex digits each, space-separated ("1F 1F 1E").
std::string AttrRow(const kit::Screen& screen, int row, int firstCol = 0, int lastCol = kit::kScreenCols - 1);
// True when every cell of the range has attr.
bool AllAttr(const kit::Screen& screen, int row, int firstCol, int lastCol, kit::Attr attr);
// Puts text (bytes) on the screen from (row, col) in attr; for building expectations.
void PutText(kit::Screen& screen, int row, int col, std::string_view text, kit::Attr attr);
// A frame's characters: top-left, top, top-right, left, right, bottom-left,
// bottom, bottom-right (code-page-437 bytes).
using FrameChars = std::array<std::uint8_t, 8>;
inline constexpr FrameChars kSingleFrame{0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};
inline constexpr FrameChars kDoubleFrame{0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
// Double lines along the top and bottom, single ones at the sides.
inline constexpr FrameChars kDoubleTopFrame{0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE};
// Puts rect's frame in border and its blank interior in interior.
void DrawFrame(kit::Screen& screen, const kit::Rect& rect, const FrameChars& frame, kit::Attr border,
               kit::Attr interior);
// A window's shadow: the two columns right of rect (rows top+1 to bottom) and
// the row below it (columns left+2 to right+2) keep their characters in 08
// (88 where they blinked), cut at the screen's edge.
void Shade(kit::Screen& screen, const kit::Rect& rect);
// A window as the kit opens one with a shadow: DrawFrame, then Shade.
void DrawWindow(kit::Screen& screen, const kit::Rect& rect, const FrameChars& frame, kit::Attr border,
                kit::Attr interior);
// Fills every cell with a distinct, known pattern (characters and attributes),
// so that a restore can be checked byte for byte.
void FillPattern(kit::Screen& screen);

// Empty when equal; otherwise the first few differing cells, e.g.
// "(12, 35): 'N'/AF -> ' '/07".
std::string ScreenDiff(const kit::Screen& expected, const kit::Screen& actual, int maxCells = 8);

}  // namespace testing_support
