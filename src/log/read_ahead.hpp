// The log's bytes fetched a block at a time and handed out in the amounts
// asked for, so that the tail's 650 record reads cost one read of the file.
// Each Read delivers exactly what one read(2) of that size at the same place
// in a regular file would: all it asks, or fewer only at the end of the file
// or before a failure. It knows nothing of the text-mode rules.
#pragma once

#include <cstddef>
#include <memory>

namespace korvane {

// Where the blocks come from: a read(2) of up to size bytes (0 at the end,
// -1 on failure).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long ReadBytes(char* buffer, std::size_t size) = 0;
};

class ReadAhead {
 public:
  // Blocks of 64 KiB: the newest 650 records (41,600 bytes) in one.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // Up to size bytes from the current place onwards; 0 at the end of the
  // file, -1 on failure. Bytes fetched before a failure are delivered first;
  // the failure is then the next Read's answer.
  long Read(ByteSource& source, char* buffer, std::size_t size);
  // Forgets what is held (after the place in the file moved), and a failure
  // still to be reported.
  void Discard();

 private:
  std::unique_ptr<char[]> block_;
  std::size_t start_ = 0;  // the first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte held
  bool failed_ = false;    // a failure to report on the next Read
};

}  // namespace korvane
