// Text output into the active window at its writing position and in its text
// attribute: control characters, wrapping, the lazy scroll, centred output,
// and literal bytes that never act as control characters.
#include <algorithm>

#include "kit/kit.hpp"
#include "kit/window.hpp"

namespace kit {

namespace {

constexpr int kTabWidth = 8;

}  // namespace

void Kit::PutChar(std::uint8_t ch) {
  Window& w = Active();
  if (w.pos.col >= w.Width()) {
    w.pos.col = 0;
    ++w.pos.row;
  }
  // The scroll waits until a character really has to go below the last row,
  // so a line ending in CR LF on the last row leaves the interior as it is.
  while (w.pos.row >= w.Height()) {
    ScrollUp(0, w.Height() - 1);
    --w.pos.row;
  }
  screen_.At(w.interior.top + w.pos.row, w.interior.left + w.pos.col) = Cell{ch, w.textAttr};
  ++w.pos.col;
}

void Kit::Write(std::string_view text) {
  if (windows_.empty() || !Active().HasInterior()) return;
  for (char c : text) {
    Window& w = Active();
    auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case '\r':
        w.pos.col = 0;
        break;
      case '\n':
        // Never further than one row below the interior: LF does not scroll.
        w.pos.row = std::min(w.pos.row + 1, w.Height());
        w.pos.col = 0;
        break;
      case '\t':
        w.pos.col = std::min((w.pos.col / kTabWidth + 1) * kTabWidth, w.Width());
        break;
      case '\b':
        if (w.pos.col > 0) {
          w.pos.col = std::min(w.pos.col, w.Width()) - 1;
        } else if (w.pos.row > 0) {
          --w.pos.row;
          w.pos.col = w.Width() - 1;
        }
        break;
      case '\a':
        device_.Bell();
        break;
      default:
        PutChar(ch);
        break;
    }
  }
}

bool Kit::WriteCentred(std::string_view text) {
  if (windows_.empty()) return false;
  int width = Active().Width();
  int visible = static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 0x20; }));
  if (visible > width - 1) return false;
  Active().pos.col = ((width - 1) - visible) / 2;
  Write(text);
  return true;
}

void Kit::WriteLiteral(std::string_view bytes) {
  if (windows_.empty()) return;
  Window& w = Active();
  if (w.pos.row >= w.Height()) return;
  for (char c : bytes) {
    if (w.pos.col >= w.Width()) break;
    screen_.At(w.interior.top + w.pos.row, w.interior.left + w.pos.col) =
        Cell{static_cast<std::uint8_t>(c), w.textAttr};
    ++w.pos.col;
  }
}

}  // namespace kit
