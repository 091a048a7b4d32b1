// The keyword search: a new search from the newest line, and its repeat
// towards older lines. It owns the search text and the last found index;
// the viewport shows what it finds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/kit.hpp"
#include "log/line_buffer.hpp"
#include "view/viewport.hpp"

namespace korvane {

inline constexpr int kSearchTextMax = 20;

// The first line from start down to 0 whose copy, A to Z lower-cased, holds
// text (already lower-cased) as a run of bytes; none when start is below 0.
// Never looks past the loaded lines.
std::optional<int> ScanForText(const LineBuffer& lines, std::string_view text, int start);

// The blinking "Not Found!" box, closed by any key, which is used up.
void ShowNotFound(kit::Kit& k);

class Search {
 public:
  Search(kit::Kit& k, const LineBuffer& lines, Viewport& viewport);
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // Alt-F / Alt-S: asks for a text in the search window and scans from the
  // newest line. An abandoned search (Esc, or Enter on an empty field)
  // changes nothing.
  void SearchKeyword();
  // Ctrl-L / F3: scans with the current text from the line below the last
  // found one; before any search, "Not Found!".
  void RepeatSearch();

  // The text searched for, lower-cased; meaningful once HasText().
  std::string_view Text() const;
  bool HasText() const { return hasText_; }
  // The line found by the most recent successful search; 0 before any.
  std::int16_t LastFound() const { return lastFound_; }

 private:
  void ScanFrom(int start);

  kit::Kit& kit_;
  const LineBuffer& lines_;
  Viewport& viewport_;
  std::array<char, kSearchTextMax + 1> text_{};
  bool hasText_ = false;
  std::int16_t lastFound_ = 0;
};

}  // namespace korvane
