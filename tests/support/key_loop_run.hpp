// The key loop run over a harness's viewport and search, as start-up hands
// them over.
#pragma once

#include "support/viewer_harness.hpp"

namespace testing_support {

// Runs korvane::KeyLoop until Esc or Alt-X and returns its exit code;
// screenSaved says whether the operator's screen is kept underneath.
int RunKeyLoop(ViewerHarness& h, bool screenSaved = false);

}  // namespace testing_support
