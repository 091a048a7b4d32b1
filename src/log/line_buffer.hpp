// The log as the viewer holds it: 650 slots of 64 bytes, slot 0 the oldest
// record loaded, each a line of at most 62 characters, and the line count
// worked out from the log's length. It draws nothing and reads no file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvane {

inline constexpr int kMaxLines = 650;    // records loaded at most
inline constexpr int kRecordSize = 64;   // bytes per log record
inline constexpr int kLineTextMax = 62;  // text bytes per record

// The line count for a log's length: length / 64, capped at 650.
std::int32_t LineCountFor(std::int64_t length);

class LineBuffer {
 public:
  // The number of lines to show, 0 to 650. It is not lowered when fewer
  // records could be read: those slots show as empty lines.
  std::int32_t LineCount() const { return lineCount_; }
  // Set once at start-up; held to 0 to 650.
  void SetLineCount(std::int32_t count);
  // True for 0 to LineCount() - 1.
  bool HasLine(int index) const { return index >= 0 && index < lineCount_; }

  // The text of slot index: up to its first NUL, at most 62 characters;
  // empty for a slot never filled and for an index outside 0 to 649.
  std::string_view Text(int index) const;
  // Slot index (0 to 649) takes bytes up to their first NUL, at most 62;
  // nothing of what the slot held before survives.
  void Store(int index, std::string_view bytes);

 private:
  std::array<std::array<char, kRecordSize>, kMaxLines> slots_{};
  std::int32_t lineCount_ = 0;
};

}  // namespace korvane
