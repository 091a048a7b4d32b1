// The shutdown sequence: normal cursor, the operator's screen back, "\r\n\n"
// at the cursor, the cursor back to its place from the start, exit code 0.
#pragma once

#include "app/viewer.hpp"

namespace korvane {

int Shutdown(Viewer& viewer);

}  // namespace korvane
