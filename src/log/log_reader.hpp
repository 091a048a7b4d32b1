// What the tail loader reads a log through: a position counted back from the
// end and reads by the log's text-mode rules. LogFile is the program's one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

class LogReader {
 public:
  virtual ~LogReader() = default;

  // Moves the position offset bytes back from the end; false on failure
  // (also when that would fall before the start of the log).
  virtual bool SeekFromEnd(std::int64_t offset) = 0;
  // Reads up to size bytes by the text-mode rules. Returns the bytes
  // delivered, 0 at the end of the data, -1 on failure.
  virtual long ReadText(char* buffer, std::size_t size) = 0;
  virtual void Close() = 0;
};

}  // namespace korvane
