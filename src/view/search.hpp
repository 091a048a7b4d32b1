// The keyword search: a new search from the newest line, and its repeat
// towards older lines.
#pragma once

#include <optional>

#include "app/viewer.hpp"

namespace korvane {

// Alt-F / Alt-S: asks for a text in the search window and scans from the newest line.
void SearchKeyword(Viewer& viewer);
// Ctrl-L / F3: scans with the current text from the line below the last found one.
void RepeatSearch(Viewer& viewer);
// The first line from start down to 0 whose lower-cased copy holds the search text.
std::optional<int> ScanForText(const Viewer& viewer, int start);
// Rebuilds the viewport with line found as a bar on row 9; sets the last found
// index to found and the top index to found + 9.
void ShowFoundLine(Viewer& viewer, int found);
// The blinking "Not Found!" box, closed by any key, which is used up.
void ShowNotFound(Viewer& viewer);

}  // namespace korvane
