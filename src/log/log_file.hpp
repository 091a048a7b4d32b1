// The CALLER log, opened read-only with no lock, and the project's own reading
// routine with the DOS text-mode rules (CR dropped, Ctrl-Z ends the data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane {

// Line count for a log length: length / 64, capped at 650.
std::int32_t LineCountFor(std::int64_t length);

// ReadText is virtual so that a test can act between two reads (a log that
// grows while it is read); nothing else derives from it.
class LogFile {
 public:
  LogFile() = default;
  virtual ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens path read-only without blocking on a FIFO or device; false for
  // anything that cannot be opened or is not a regular file.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // The file's length in bytes, or -1.
  std::int64_t Length() const;
  // Moves the position offset bytes back from the end; false on failure
  // (also when that would fall before the start of the file). A successful
  // seek lets data after an earlier Ctrl-Z be read again.
  bool SeekFromEnd(std::int64_t offset);
  // Reads up to size bytes in text mode: every CR dropped (a trailing CR is
  // replaced by one more byte), a Ctrl-Z ends the data for good, a read that
  // delivered only CRs reads again. Returns the bytes delivered, 0 at the end
  // of the data, -1 on failure.
  virtual long ReadText(char* buffer, std::size_t size);
  void Close();

 private:
  int fd_ = -1;
  bool atCtrlZ_ = false;
};

}  // namespace korvane
