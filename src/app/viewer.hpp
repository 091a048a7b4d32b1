// What the key loop and the shutdown sequence work on: the kit, the viewport
// and the search. Start-up makes the pieces; each owns its own state (the kit
// knows whether the operator's screen is kept underneath).
#pragma once

#include "kit/exit_code.hpp"
#include "kit/kit.hpp"
#include "view/search.hpp"
#include "view/viewport.hpp"

namespace korvane {

struct Viewer {
  kit::Kit& ui;
  Viewport& viewport;
  Search& search;
};

using kit::ExitCode;
using kit::kExitLengthFailed;
using kit::kExitOk;
using kit::kExitOpenFailed;
using kit::kExitReadFailed;
using kit::kExitSeekFailed;
using kit::kExitSignalBase;
using kit::kExitUsage;

}  // namespace korvane
