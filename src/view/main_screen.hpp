// The main screen and every operation that writes into the viewport: one
// line, the two one-row scroll steps, the full redraw and the initial fill.
#pragma once

#include "app/viewer.hpp"

namespace korvane {

// The blue main window with its title and credit, the log window with its
// shadow and hint; leaves the log window active at (0, 0).
void DrawMainScreen(Viewer& viewer);
// Writes line index at the writing position in its line colour, as one blank
// and its text; with crLf the position ends at column 0 of the next row.
void WriteLogLine(Viewer& viewer, int index, bool crLf);
// One row towards older lines: line index enters on row 18.
void ScrollInBottom(Viewer& viewer, int index);
// One row towards newer lines: line index enters on row 0.
void ScrollInTop(Viewer& viewer, int index);
// Clears the viewport and writes lines first down to first - 18 on rows 0 to 18.
void RedrawViewport(Viewer& viewer, int first);
// Fills the viewport with the newest lines and sets the top index.
void InitialFill(Viewer& viewer);

}  // namespace korvane
