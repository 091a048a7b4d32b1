// Scrolling a range of the active window's interior rows by one row, and
// clearing the whole interior. Only interior cells ever move.
#include <algorithm>

#include "kit/kit.hpp"
#include "kit/window.hpp"

namespace kit {

void Kit::ScrollUp(int firstRow, int lastRow) {
  if (windows_.empty()) return;
  const Window& w = Active();
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, w.Height() - 1);
  if (firstRow > lastRow) return;
  const Rect& in = w.interior;
  for (int row = firstRow; row < lastRow; ++row)
    for (int col = in.left; col <= in.right; ++col)
      screen_.At(in.top + row, col) = screen_.At(in.top + row + 1, col);
  for (int col = in.left; col <= in.right; ++col) screen_.At(in.top + lastRow, col) = Cell{' ', w.textAttr};
}

void Kit::ScrollDown(int firstRow, int lastRow) {
  if (windows_.empty()) return;
  const Window& w = Active();
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, w.Height() - 1);
  if (firstRow > lastRow) return;
  const Rect& in = w.interior;
  for (int row = lastRow; row > firstRow; --row)
    for (int col = in.left; col <= in.right; ++col)
      screen_.At(in.top + row, col) = screen_.At(in.top + row - 1, col);
  for (int col = in.left; col <= in.right; ++col) screen_.At(in.top + firstRow, col) = Cell{' ', w.textAttr};
}

void Kit::ClearInterior(Attr attr) {
  if (windows_.empty()) return;
  Window& w = Active();
  for (int row = w.interior.top; row <= w.interior.bottom; ++row)
    for (int col = w.interior.left; col <= w.interior.right; ++col)
      if (Screen::InBounds(row, col)) screen_.At(row, col) = Cell{' ', attr};
  w.pos = Pos{0, 0};
}

}  // namespace kit
