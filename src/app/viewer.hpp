// The viewer's state: the few plain pieces every routine of the viewer
// shares. Routines are free functions taking a Viewer&.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kit/kit.hpp"

namespace korvane {

inline constexpr int kMaxLines = 650;       // records loaded at most
inline constexpr int kRecordSize = 64;      // bytes per log record
inline constexpr int kLineTextMax = 62;     // text bytes per record
inline constexpr int kViewportRows = 19;
inline constexpr int kViewportCols = 64;
inline constexpr int kSearchTextMax = 20;

// One line slot: a NUL-terminated text of at most 62 characters.
using LineSlot = std::array<char, kRecordSize>;

struct SearchState {
  // The text searched for, lower-cased, NUL-terminated; valid once hasText.
  std::array<char, kSearchTextMax + 1> text{};
  bool hasText = false;
  // The line found by the most recent successful search.
  std::int16_t lastFound = 0;
};

struct Viewer {
  explicit Viewer(kit::Kit& k) : kit(k) {}

  kit::Kit& kit;
  std::array<LineSlot, kMaxLines> lines{};  // slot 0 is the oldest line loaded
  std::int32_t lineCount = 0;               // 0 to 650, set once at start-up
  std::int16_t topIndex = 0;                // the line on viewport row 0
  SearchState search;
  bool screenSaved = false;                 // the operator's screen is kept underneath
};

// The text of line slot index (0 to 649): at most 62 characters, up to its
// first NUL; nothing past them is ever read.
inline std::string_view LineText(const Viewer& viewer, int index) {
  const LineSlot& slot = viewer.lines[static_cast<std::size_t>(index)];
  return std::string_view(slot.data(), strnlen(slot.data(), kLineTextMax));
}

// Process exit codes.
enum ExitCode : int {
  kExitOk = 0,
  kExitOpenFailed = 1,
  kExitLengthFailed = 2,
  kExitSeekFailed = 3,
  kExitUsage = 10,
  kExitSignalBase = 128,
};

}  // namespace korvane
