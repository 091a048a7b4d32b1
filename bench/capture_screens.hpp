// The screens korvane presents on a log before it first waits for a key,
// drawn by the viewer's own code on a scripted device (no terminal).
#pragma once

#include <string>
#include <vector>

#include "screen_file.hpp"

namespace bench {

// Empty when the run presented nothing before its first wait.
std::vector<ShownScreen> ScreensBeforeFirstKey(const std::string& log);

}  // namespace bench
