// Positions and rectangles on the screen: (row, col), corners inclusive.
#pragma once

namespace kit {

struct Pos {
  int row = 0;
  int col = 0;

  friend bool operator==(const Pos&, const Pos&) = default;
};

struct Rect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;

  int Height() const { return bottom - top + 1; }
  int Width() const { return right - left + 1; }
  bool Contains(int row, int col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kit
