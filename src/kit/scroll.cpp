// Scrolling a range of the active window's interior rows by one row, and
// clearing the whole interior. Only interior cells ever move.
#include <algorithm>

#include "kit/kit.hpp"
#include "kit/window.hpp"

namespace kit {

// Moves rows first..last of the active window's interior one row up
// (towards row first) or down; the row left empty becomes blanks in the
// window's text attribute.
void Kit::ShiftRows(int firstRow, int lastRow, bool up) {
  if (windows_.empty()) return;
  const Window& w = Active();
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, w.Height() - 1);
  if (firstRow > lastRow) return;
  const Rect& in = w.interior;
  const int step = up ? 1 : -1;
  const int from = up ? firstRow : lastRow;
  const int emptied = up ? lastRow : firstRow;
  for (int row = from; row != emptied; row += step)
    for (int col = in.left; col <= in.right; ++col)
      screen_.At(in.top + row, col) = screen_.At(in.top + row + step, col);
  for (int col = in.left; col <= in.right; ++col) screen_.At(in.top + emptied, col) = Cell{' ', w.textAttr};
}

void Kit::ScrollUp(int firstRow, int lastRow) { ShiftRows(firstRow, lastRow, true); }

void Kit::ScrollDown(int firstRow, int lastRow) { ShiftRows(firstRow, lastRow, false); }

void Kit::ClearInterior(Attr attr) {
  if (windows_.empty()) return;
  Window& w = Active();
  for (int row = w.interior.top; row <= w.interior.bottom; ++row)
    for (int col = w.interior.left; col <= w.interior.right; ++col)
      if (Screen::InBounds(row, col)) screen_.At(row, col) = Cell{' ', attr};
  w.pos = Pos{0, 0};
}

}  // namespace kit
