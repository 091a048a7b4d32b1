// The CALLER log, opened read-only with no lock, and the project's own reading
// routine with the DOS text-mode rules (CR dropped, Ctrl-Z ends the data).
// The file is read a block at a time; each ReadText delivers what it would
// if it read the file itself. Ctrl-Z bytes that end the file are its DOS
// end-of-file mark, not part of the log: lengths and positions leave them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "log/log_reader.hpp"
#include "log/read_ahead.hpp"

namespace korvane {

class LogFile final : public LogReader, private ByteSource {
 public:
  LogFile() = default;
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // The last bytes of the file searched for its end-of-file mark: one block
  // of the disk, so that a log of any size is opened as fast.
  static constexpr std::size_t kMarkSearch = 4096;

  // Opens path read-only without blocking on a FIFO or device; false for
  // anything that cannot be opened or is not a regular file. The Ctrl-Z
  // bytes at the end of its last kMarkSearch bytes are noted as its mark.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Why the last Open failed, in the system's words ("No such file or
  // directory", "Permission denied", "Is a directory"), or "Not a regular
  // file" for a FIFO, a device or a socket; empty after a successful one.
  const std::string& OpenFailure() const { return openFailure_; }
  // The file's length in bytes without its end-of-file mark, or -1.
  std::int64_t Length() const;
  // Counts back from the end of the data, before the end-of-file mark. A
  // successful seek lets data after an earlier Ctrl-Z be read again.
  bool SeekFromEnd(std::int64_t offset) override;
  // Every CR dropped (a trailing CR is replaced by one more byte), a Ctrl-Z
  // ends the data for good, a read that delivered only CRs reads again.
  long ReadText(char* buffer, std::size_t size) override;
  void Close() override;

 private:
  // A failed Open: notes reason, closes fd when one was opened, returns false.
  bool Refuse(const char* reason, int fd = -1);
  // read(2) on the file, EINTR retried: where the read-ahead's blocks come from.
  long ReadBytes(char* buffer, std::size_t size) override;

  int fd_ = -1;
  std::string openFailure_;
  std::int64_t markLength_ = 0;  // the Ctrl-Z bytes that end the file
  ReadAhead ahead_;
  bool atCtrlZ_ = false;
};

}  // namespace korvane
