// What the key loop and the shutdown sequence work on: the kit, the viewport,
// the search, and whether the operator's screen is kept underneath. Start-up
// makes the pieces; each owns its own state.
#pragma once

#include "kit/kit.hpp"
#include "view/search.hpp"
#include "view/viewport.hpp"

namespace korvane {

struct Viewer {
  kit::Kit& kit;
  Viewport& viewport;
  Search& search;
  bool screenSaved = false;  // the operator's screen is kept underneath
};

// Process exit codes.
enum ExitCode : int {
  kExitOk = 0,
  kExitOpenFailed = 1,
  kExitLengthFailed = 2,
  kExitSeekFailed = 3,
  kExitReadFailed = 4,
  kExitUsage = 10,
  kExitSignalBase = 128,
};

}  // namespace korvane
