// The Help and About pop-ups: fixed texts, closed by any key.
#pragma once

#include "kit/kit.hpp"

namespace korvane {

void ShowHelp(kit::Kit& k);   // F1, Alt-H
void ShowAbout(kit::Kit& k);  // Alt-A

}  // namespace korvane
