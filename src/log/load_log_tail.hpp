// Loads the newest records of the log into the line buffer, behind the
// blinking Loading window.
#pragma once

#include "app/viewer.hpp"
#include "log/log_file.hpp"

namespace korvane {

enum class LoadResult { kLoaded, kSeekFailed };

// Reads up to lineCount records counted back from the end of the log into
// slots 0 upwards (oldest first), closes the log, closes the Loading window
// and clears the viewport to 0x0F. On a failed seek the message window is
// shown, a key awaited, and kSeekFailed returned (the caller ends the run).
LoadResult LoadLogTail(Viewer& viewer, LogFile& log);

}  // namespace korvane
