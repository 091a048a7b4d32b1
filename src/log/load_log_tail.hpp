// Loads the newest records of the log into the line buffer. It draws nothing:
// the screens show the Loading window around it.
#pragma once

#include "log/line_buffer.hpp"
#include "log/log_reader.hpp"

namespace korvane {

enum class LoadResult { kLoaded, kSeekFailed };

// Reads up to lines.LineCount() records counted back from the end of log
// into slots 0 upwards (oldest first), then closes log; with a line count of
// 0 the log is not positioned at all. When the seek fails nothing is read,
// log is closed and the result is kSeekFailed.
LoadResult LoadLogTail(LineBuffer& lines, LogReader& log);

}  // namespace korvane
