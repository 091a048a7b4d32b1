// How gtest prints the kit's small value types in failure messages:
// a cell as 'A'/1F (character through code page 437, attribute in hex),
// positions and rectangles as (row, col) pairs.
#pragma once

#include <ostream>

#include "kit/cell.hpp"
#include "kit/device.hpp"
#include "kit/geometry.hpp"

namespace kit {

void PrintTo(const Cell& cell, std::ostream* os);
void PrintTo(const Pos& pos, std::ostream* os);
void PrintTo(const Rect& rect, std::ostream* os);
void PrintTo(const Cursor& cursor, std::ostream* os);

}  // namespace kit
