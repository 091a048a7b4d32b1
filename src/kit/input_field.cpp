// The one-line input field: printable characters are echoed at the writing
// position up to a limit, Backspace takes the last one back, Enter or Esc
// ends it. Keys are judged by their character byte alone.
#include "kit/kit.hpp"
#include "kit/window.hpp"

namespace kit {

namespace {

constexpr std::uint8_t kBackspaceChar = 0x08;
constexpr std::uint8_t kEnterChar = 0x0D;
constexpr std::uint8_t kEscChar = 0x1B;

}  // namespace

FieldResult Kit::ReadField(int maxLength) {
  FieldResult result;
  for (;;) {
    std::uint8_t ch = KeyChar(WaitKey());
    if (ch == kEnterChar) {
      result.entered = true;
      return result;
    }
    if (ch == kEscChar) {
      result.text.clear();
      return result;
    }
    if (windows_.empty() || !Active().HasInterior()) continue;
    if (ch == kBackspaceChar) {
      if (result.text.empty()) continue;
      result.text.pop_back();
      Write("\b");
      Window& w = Active();
      if (w.pos.row < w.Height())
        screen_.At(w.interior.top + w.pos.row, w.interior.left + w.pos.col) = Cell{' ', w.textAttr};
      continue;
    }
    if (ch >= 0x20 && ch <= 0x7E && static_cast<int>(result.text.size()) < maxLength) {
      result.text += static_cast<char>(ch);
      PutChar(ch);
    }
  }
}

}  // namespace kit
