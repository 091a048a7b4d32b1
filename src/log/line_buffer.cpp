// The line buffer's slots and its line count.
#include "log/line_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace korvane {

std::int32_t LineCountFor(std::int64_t length) {
  if (length < 0) return 0;
  const std::int64_t records = length / kRecordSize;
  // The cap is tested in 64 bits, before the narrowing, so a huge length cannot wrap; 130 bytes
  // give 2, the partial record uncounted.
  return records >= kMaxLines ? kMaxLines : static_cast<std::int32_t>(records);
}

void LineBuffer::SetLineCount(std::int32_t count) { lineCount_ = std::clamp<std::int32_t>(count, 0, kMaxLines); }

std::string_view LineBuffer::Text(int index) const {
  if (index < 0 || index >= kMaxLines) return {};
  const auto& slot = slots_[static_cast<std::size_t>(index)];
  // The view points into the slot, so a later Store to the same index changes what it shows.
  return std::string_view(slot.data(), strnlen(slot.data(), kLineTextMax));
}

void LineBuffer::Store(int index, std::string_view bytes) {
  if (index < 0 || index >= kMaxLines) return;
  auto& slot = slots_[static_cast<std::size_t>(index)];
  // Without a NUL, find gives npos, the largest size_t, and the minimum falls to 62.
  const std::string_view text = bytes.substr(0, std::min(bytes.find('\0'), std::size_t{kLineTextMax}));
  slot.fill('\0');
  std::copy(text.begin(), text.end(), slot.begin());
}

}  // namespace korvane
