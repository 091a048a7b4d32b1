// The main screen: the blue frame with its title and credit, and the log
// window whose interior is the viewport.
#pragma once

#include "kit/kit.hpp"

namespace korvane {

// The blue main window with its title and credit, the log window with its
// shadow and hint; leaves the log window active at (0, 0). Neither window is
// ever closed.
void DrawMainScreen(kit::Kit& k);

// The log window's interior attribute: the viewport is cleared to it.
inline constexpr kit::Attr kLogInteriorAttr = 0x07;

}  // namespace korvane
