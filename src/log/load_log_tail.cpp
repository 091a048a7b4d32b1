// Loads the newest records of the log into the line buffer, one 64-byte
// text-mode read per record counted back from the end (the log file serves
// them from one read of the file). It parses nothing: a record is whatever
// one text-mode read delivers.
#include "log/load_log_tail.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace korvane {

LoadResult LoadLogTail(LineBuffer& lines, LogReader& log) {
  const int count = lines.LineCount();
  const std::int64_t offset = std::int64_t{count} * kRecordSize;

  // With no record to load there is nothing to seek to: files of /proc say
  // they are empty and cannot be positioned from their end at all.
  if (count > 0 && !log.SeekFromEnd(offset)) {
    log.Close();
    return LoadResult::kSeekFailed;
  }

  std::array<char, kRecordSize> buffer{};
  for (int k = 0; k < count; ++k) {
    const long got = log.ReadText(buffer.data(), buffer.size());
    if (got < 0) {
      log.Close();
      return LoadResult::kReadFailed;
    }
    if (got == 0) break;
    // Only the bytes this read delivered, up to the first NUL and at most 62:
    // position 62 is where a well-formed record's LF lands, and it becomes the
    // line's end. No byte of an earlier read survives in the slot.
    const auto delivered = std::min<std::size_t>(static_cast<std::size_t>(got), kLineTextMax);
    lines.Store(k, std::string_view(buffer.data(), delivered));
  }

  log.Close();
  return LoadResult::kLoaded;
}

}  // namespace korvane
