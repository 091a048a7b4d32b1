// The kit's facade: the screen, the hardware cursor, presenting, keys, and the
// active window's geometry, text attribute and writing position.
// Drawing windows, text output, scrolling and the input field live beside it.
#include "kit/kit.hpp"

#include <algorithm>

#include "kit/window.hpp"

namespace kit {

namespace {

constexpr Rect kWholeScreen{0, 0, kScreenRows - 1, kScreenCols - 1};

}  // namespace

Kit::Kit(Device& device) : device_(device) {}

Kit::~Kit() = default;

const Screen& Kit::GetScreen() const { return screen_; }
Device& Kit::GetDevice() { return device_; }

Kit::Window& Kit::Active() { return windows_.back(); }
const Kit::Window& Kit::Active() const { return windows_.back(); }

void Kit::ClearScreen(Attr attr) { screen_.Fill(Cell{' ', attr}); }

bool Kit::SaveScreen() {
  screenSaved_ = device_.SaveScreen();
  return screenSaved_;
}

void Kit::RestoreScreen() {
  if (screenSaved_) {
    screenSaved_ = false;
    device_.RestoreScreen();
  } else {
    // The kit's screen stays; the display is the console again all the same.
    device_.WriteConsole({});
  }
}

void Kit::SetCursorVisible(bool visible) { cursorVisible_ = visible; }

bool Kit::CursorVisible() const { return cursorVisible_; }

void Kit::Present() {
  Pos at = windows_.empty() ? Pos{0, 0} : Active().CursorPos();
  device_.Present(screen_, Cursor{at, cursorVisible_});
}

void Kit::RequestFullRepaint() { device_.RequestFullRepaint(); }

int Kit::WindowCount() const { return static_cast<int>(windows_.size()); }

Rect Kit::Outer() const { return windows_.empty() ? kWholeScreen : Active().outer; }
Rect Kit::Interior() const { return windows_.empty() ? kWholeScreen : Active().interior; }
int Kit::InteriorWidth() const { return Interior().Width(); }
int Kit::InteriorHeight() const { return Interior().Height(); }

void Kit::SetTextAttr(Attr attr) {
  if (!windows_.empty()) Active().textAttr = attr;
}

Attr Kit::TextAttr() const { return windows_.empty() ? Attr{0x07} : Active().textAttr; }

void Kit::SetPos(int row, int col) {
  if (windows_.empty()) return;
  Window& w = Active();
  // One row below the last and one column past the last are real places of
  // the writing position (after CR LF on the last row, after a full row);
  // anything further out is pulled back to them.
  w.pos.row = std::clamp(row, 0, std::max(w.Height(), 0));
  w.pos.col = std::clamp(col, 0, std::max(w.Width(), 0));
}

Pos Kit::GetPos() const { return windows_.empty() ? Pos{0, 0} : Active().pos; }

KeyCode Kit::WaitKey() {
  Present();
  return device_.WaitKey();
}

}  // namespace kit
