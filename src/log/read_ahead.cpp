// Block reads of the log handed out in the amounts the reading rules ask for.
#include "log/read_ahead.hpp"

#include <algorithm>
#include <cstring>

namespace korvane {

long ReadAhead::Read(ByteSource& source, char* buffer, std::size_t size) {
  // A read of nothing reads nothing and reports nothing, as read(2)'s does.
  if (size == 0) return 0;
  std::size_t done = 0;
  while (done < size) {
    if (start_ == end_) {
      if (failed_) break;
      if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
      start_ = end_ = 0;
      const long got = source.ReadBytes(block_.get(), kBlockSize);
      if (got == 0) break;
      if (got < 0) {
        failed_ = true;
        break;
      }
      end_ = static_cast<std::size_t>(got);
    }
    const std::size_t take = std::min(size - done, end_ - start_);
    std::memcpy(buffer + done, block_.get() + start_, take);
    start_ += take;
    done += take;
  }
  // A failure after some bytes is reported by the next Read, as read(2)
  // delivers the bytes before a bad block and fails on the next call.
  if (done == 0 && failed_) {
    failed_ = false;
    return -1;
  }
  return static_cast<long>(done);
}

void ReadAhead::Discard() {
  start_ = end_ = 0;
  failed_ = false;
}

}  // namespace korvane
