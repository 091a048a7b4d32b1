/*
 * Lays known cells through the kit's own drawing calls. LayPattern fills a Screen, LayBackground
 * opens the window and copies that Screen into it one cell at a time through PutCells, and the
 * caller gets the same Screen back to compare with.
 */
#include "support/background.hpp"

#include "support/screen_picture.hpp"

namespace testing_support {

void OpenBackground(kit::Kit& k) { k.OpenWindow(kWholeScreen, kit::BorderStyle::kNone, 0x07, 0x07); }

void PutCells(kit::Kit& k, int row, int col, std::string_view text, kit::Attr attr) {
  k.SetTextAttr(attr);
  k.SetPos(row, col);
  k.WriteLiteral(text);
}

void LayBackground(kit::Kit& k, const kit::Screen& picture) {
  OpenBackground(k);
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      const kit::Cell cell = picture.At(row, col);
      // The view needs an address to point at, so the byte is kept in a local; the length of 1
      // makes a terminator unnecessary.
      const char ch = static_cast<char>(cell.ch);
      PutCells(k, row, col, std::string_view(&ch, 1), cell.attr);
    }
  }
  // Otherwise the attribute of the last cell laid would stay current for whatever is written next.
  k.SetPos(0, 0);
  k.SetTextAttr(0x07);
}

kit::Screen LayPattern(kit::Kit& k) {
  kit::Screen pattern;
  FillPattern(pattern);
  LayBackground(k, pattern);
  return pattern;
}

}  // namespace testing_support
