// Loads the newest records of the log into the line buffer. It draws nothing:
// the screens show the Loading window around it.
#pragma once

#include "log/line_buffer.hpp"
#include "log/log_reader.hpp"

namespace korvane {

enum class LoadResult { kLoaded, kSeekFailed, kReadFailed };

// Reads up to lines.LineCount() records counted back from the end of log
// into slots 0 upwards (oldest first), then closes log; with a line count of
// 0 the log is not positioned at all. When the seek fails nothing is read,
// log is closed and the result is kSeekFailed. When a read fails, log is
// closed and the result is kReadFailed; the slots read before it keep what
// they were given, but a log that could not be read to its end is not shown.
LoadResult LoadLogTail(LineBuffer& lines, LogReader& log);

}  // namespace korvane
