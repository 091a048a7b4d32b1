// Chooses a log line's colour from its text by a fixed table of 31 fragments.
#pragma once

#include <cstdint>

#include "app/viewer.hpp"

namespace korvane {

inline constexpr int kDefaultLineColour = 7;  // light grey

// The colour (0 to 15) of a NUL-terminated line text: the colour of the first
// fragment, in table order, that occurs anywhere in it; light grey otherwise.
int ClassifyText(const char* text);
// The colour of line slot index (0 to lineCount - 1).
int ClassifyLine(const Viewer& viewer, int index);

}  // namespace korvane
