// The key loop: one key at a time, the 15 codes of the key table, until Esc or Alt-X.
#pragma once

#include "app/viewer.hpp"

namespace korvane {

// Runs until Esc or Alt-X, then runs the shutdown sequence and returns its exit code.
int KeyLoop(Viewer& viewer);

}  // namespace korvane
