// Chooses a log line's colour from its text by a fixed table of 31 fragments.
#pragma once

#include <string_view>

namespace korvane {

inline constexpr int kDefaultLineColour = 7;  // light grey

// The colour (0 to 15) of a line's text: the colour of the first fragment, in
// table order, that occurs anywhere in it; light grey when none does.
int ClassifyLine(std::string_view text);

}  // namespace korvane
