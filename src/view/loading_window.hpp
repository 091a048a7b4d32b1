// The blinking Loading window shown over the viewport while the log's tail is
// read, and the window that reports a failed seek.
#pragma once

#include "kit/kit.hpp"

namespace korvane {

// Opens the Loading window (rows 11 to 13, columns 26 to 53) with its shadow
// and "L o a d i n g" blinking on its one row, and presents it.
void OpenLoadingWindow(kit::Kit& kit);
// Closes it and clears the viewport to white on black, writing position
// (0, 0), as the initial fill expects; the log window's text attribute stays.
void CloseLoadingWindow(kit::Kit& kit);
// Closes the Loading window and shows "Seek error while loading buffer!!"
// centred in the viewport until a key is pressed; the key is used up and the
// message window closed, leaving the viewport as it was before loading.
void ShowSeekError(kit::Kit& kit);

}  // namespace korvane
