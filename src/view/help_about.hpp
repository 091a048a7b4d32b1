// The Help and About pop-ups: fixed texts, closed by any key.
#pragma once

#include "app/viewer.hpp"

namespace korvane {

void ShowHelp(Viewer& viewer);   // F1, Alt-H
void ShowAbout(Viewer& viewer);  // Alt-A

}  // namespace korvane
