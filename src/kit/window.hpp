// One window of the stack as the kit keeps it: its rectangles, how it is
// drawn, where it writes, and the cells it and its shadow covered.
// Private to the kit's own sources; the viewer never sees it.
#pragma once

#include <algorithm>
#include <vector>

#include "kit/kit.hpp"

namespace kit {

// A screen cell as it was before a window or its shadow covered it.
struct SavedCell {
  int row = 0;
  int col = 0;
  Cell cell;
};

struct Kit::Window {
  Rect outer;
  Rect interior;
  bool bordered = true;
  Attr textAttr = 0x07;
  Pos pos;
  std::vector<SavedCell> covered;  // every on-screen cell of the outer rectangle
  std::vector<SavedCell> shadow;   // every cell a shadow took, in the order taken

  int Width() const { return interior.Width(); }
  int Height() const { return interior.Height(); }
  bool HasInterior() const { return Width() > 0 && Height() > 0; }

  // Where the hardware cursor stands: the writing position, pulled into the
  // interior when it sits past the last column or below the last row.
  Pos CursorPos() const {
    int row = std::clamp(pos.row, 0, std::max(Height() - 1, 0));
    int col = std::clamp(pos.col, 0, std::max(Width() - 1, 0));
    return Pos{interior.top + row, interior.left + col};
  }
};

// The interior of a rectangle: inset by one cell on every side when bordered.
inline Rect InteriorOf(const Rect& outer, bool bordered) {
  if (!bordered) return outer;
  return Rect{outer.top + 1, outer.left + 1, outer.bottom - 1, outer.right - 1};
}

}  // namespace kit
