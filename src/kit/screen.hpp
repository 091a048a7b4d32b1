// The 80 x 25 text screen the kit draws on. It is plain memory: nothing here
// knows how or when it reaches a terminal.
#pragma once

#include <array>

#include "kit/cell.hpp"

namespace kit {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

class Screen {
 public:
  static bool InBounds(int row, int col) {
    return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
  }

  // The caller keeps (row, col) in bounds.
  Cell& At(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }

  void Fill(Cell cell) { cells_.fill(cell); }

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  static std::size_t Index(int row, int col) {
    return static_cast<std::size_t>(row * kScreenCols + col);
  }

  std::array<Cell, kScreenRows * kScreenCols> cells_{};
};

}  // namespace kit
