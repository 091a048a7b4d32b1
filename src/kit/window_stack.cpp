// Opening and closing windows (plain or growing from the centre), shadows,
// titles and border captions. Every covered cell is kept and put back.
#include <algorithm>
#include <utility>

#include "kit/kit.hpp"
#include "kit/window.hpp"

namespace kit {

namespace {

// The border character of a cell of rect. A rectangle one row high uses the
// top line's characters and one column wide the left side's, so a frame that
// is still growing shows border characters wherever its edges fall.
std::uint8_t FrameChar(const Rect& rect, const BorderChars& chars, int row, int col) {
  bool left = col == rect.left;
  bool right = col == rect.right;
  if (row == rect.top) return chars[left ? kTopLeft : right ? kTopRight : kTop];
  if (row == rect.bottom) return chars[left ? kBottomLeft : right ? kBottomRight : kBottom];
  return chars[left ? kLeft : kRight];
}

Rect GrowToward(const Rect& now, const Rect& target) {
  return Rect{std::max(now.top - 1, target.top), std::max(now.left - 2, target.left),
              std::min(now.bottom + 1, target.bottom), std::min(now.right + 2, target.right)};
}

}  // namespace

void Kit::DrawFrame(const Rect& rect, const BorderChars& chars, Attr borderAttr, Attr interiorAttr,
                    bool bordered) {
  for (int row = rect.top; row <= rect.bottom; ++row) {
    for (int col = rect.left; col <= rect.right; ++col) {
      if (!Screen::InBounds(row, col)) continue;
      bool edge = row == rect.top || row == rect.bottom || col == rect.left || col == rect.right;
      if (bordered && edge)
        screen_.At(row, col) = Cell{FrameChar(rect, chars, row, col), borderAttr};
      else
        screen_.At(row, col) = Cell{' ', interiorAttr};
    }
  }
}

void Kit::OpenWindow(const Rect& outer, BorderStyle style, Attr borderAttr, Attr interiorAttr,
                     Opening opening) {
  Window w;
  w.outer = outer;
  w.bordered = style != BorderStyle::kNone;
  w.interior = InteriorOf(outer, w.bordered);
  w.textAttr = interiorAttr;
  for (int row = outer.top; row <= outer.bottom; ++row)
    for (int col = outer.left; col <= outer.right; ++col)
      if (Screen::InBounds(row, col)) w.covered.push_back(SavedCell{row, col, screen_.At(row, col)});
  windows_.push_back(std::move(w));

  const BorderChars& chars = BorderCharsOf(style);
  bool bordered = style != BorderStyle::kNone;
  if (opening == Opening::kPlain) {
    DrawFrame(outer, chars, borderAttr, interiorAttr, bordered);
    return;
  }
  // Each step draws the rectangle reached over the one before it; the
  // rectangles only grow, so the last step leaves the plain picture.
  Rect now{outer.top + (outer.bottom - outer.top) / 2, outer.left + (outer.right - outer.left) / 2,
           0, 0};
  now.bottom = now.top;
  now.right = now.left;
  do {
    now = GrowToward(now, outer);
    DrawFrame(now, chars, borderAttr, interiorAttr, bordered);
    Present();
    device_.Pause(kExplodePauseMs);
  } while (!(now == outer));
}

void Kit::AddShadow(Attr attr) {
  if (windows_.empty()) return;
  Window& w = Active();
  const Rect& r = w.outer;
  auto shade = [&](int row, int col) {
    if (!Screen::InBounds(row, col)) return;
    Cell& cell = screen_.At(row, col);
    w.shadow.push_back(SavedCell{row, col, cell});
    // A blinking cell keeps blinking in the shadow (0x88 under 0x08).
    cell.attr = static_cast<Attr>(attr | (cell.attr & kBlinkBit));
  };
  for (int row = r.top + 1; row <= r.bottom; ++row) {
    shade(row, r.right + 1);
    shade(row, r.right + 2);
  }
  for (int col = r.left + 2; col <= r.right + 2; ++col) shade(r.bottom + 1, col);
}

void Kit::CloseWindow() {
  if (windows_.empty()) return;
  Window& w = Active();
  // The shadow goes first, newest cell first, so a cell shaded twice gets
  // its oldest contents back; then the window's own cells.
  for (auto it = w.shadow.rbegin(); it != w.shadow.rend(); ++it) screen_.At(it->row, it->col) = it->cell;
  for (const SavedCell& saved : w.covered) screen_.At(saved.row, saved.col) = saved.cell;
  windows_.pop_back();
}

void Kit::SetTitle(std::string_view title, Attr attr) {
  if (windows_.empty()) return;
  const Window& w = Active();
  int width = w.Width();
  int length = static_cast<int>(title.size());
  int col = w.interior.left + width / 2 - length / 2;
  int row = w.outer.top;
  for (char c : title) {
    // The title stays between the corners; a longer one is cut.
    if (col >= w.interior.left && col <= w.interior.right && Screen::InBounds(row, col))
      screen_.At(row, col) = Cell{static_cast<std::uint8_t>(c), attr};
    ++col;
  }
}

void Kit::WriteCaption(Edge edge, int offset, std::string_view text, Attr attr) {
  if (windows_.empty()) return;
  const Window& w = Active();
  int row = edge == Edge::kTop ? w.outer.top : w.outer.bottom;
  int col = w.outer.left + offset;
  for (char c : text) {
    if (Screen::InBounds(row, col)) screen_.At(row, col) = Cell{static_cast<std::uint8_t>(c), attr};
    ++col;
  }
}

}  // namespace kit
