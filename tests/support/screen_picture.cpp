/*
 * Reads cells of the kit's screen back as text for assertions, and writes expected pictures cell
 * by cell. The readers turn code-page-437 bytes into UTF-8 on the way out, while the drawing
 * functions store the bytes as they are. Row and column ranges include both ends.
 */
#include "support/screen_picture.hpp"

#include <cstdio>

#include "codes/cp437.hpp"
#include "kit/utf8.hpp"
#include "support/hex.hpp"

namespace testing_support {

std::string Utf8(char32_t codePoint) { return kit::Utf8(codePoint); }

std::string Cp437Text(std::string_view bytes) {
  std::string text;
  // Where char is signed, byte 0xC4 arrives as -60; the cast makes it 196 again before the lookup.
  for (char c : bytes) text += Utf8(codes::Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return text;
}

std::string RowText(const kit::Screen& screen, int row, int firstCol, int lastCol) {
  std::string out;
  // A glyph may take several bytes (0xC4 becomes three), so offsets in the result are not columns.
  for (int col = firstCol; col <= lastCol; ++col) out += Utf8(codes::Cp437ToUnicode(screen.At(row, col).ch));
  return out;
}

std::string AttrRow(const kit::Screen& screen, int row, int firstCol, int lastCol) {
  std::string out;
  for (int col = firstCol; col <= lastCol; ++col) {
    if (!out.empty()) out += ' ';
    out += Hex(screen.At(row, col).attr);
  }
  return out;
}

bool AllAttr(const kit::Screen& screen, int row, int firstCol, int lastCol, kit::Attr attr) {
  for (int col = firstCol; col <= lastCol; ++col)
    if (screen.At(row, col).attr != attr) return false;
  return true;
}

void PutText(kit::Screen& screen, int row, int col, std::string_view text, kit::Attr attr) {
  for (char c : text) {
    // Text past the right edge is dropped, not wrapped to the next row.
    if (!kit::Screen::InBounds(row, col)) break;
    screen.At(row, col) = kit::Cell{static_cast<std::uint8_t>(c), attr};
    ++col;
  }
}

void DrawFrame(kit::Screen& screen, const kit::Rect& r, const FrameChars& f, kit::Attr border,
               kit::Attr interior) {
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      const bool top = row == r.top, bottom = row == r.bottom;
      const bool left = col == r.left, right = col == r.right;
      std::uint8_t ch = ' ';
      // Top and bottom are tested before the sides, so corners get their own bytes: for {2, 7, 22,
      // 72}, (2, 7) takes f[0], (22, 72) f[7] and (10, 7) f[3].
      if (top) ch = left ? f[0] : right ? f[2] : f[1];
      else if (bottom) ch = left ? f[5] : right ? f[7] : f[6];
      else if (left) ch = f[3];
      else if (right) ch = f[4];
      const bool edge = top || bottom || left || right;
      screen.At(row, col) = kit::Cell{ch, edge ? border : interior};
    }
  }
}

void Shade(kit::Screen& screen, const kit::Rect& r) {
  auto shade = [&](int row, int col) {
    if (!kit::Screen::InBounds(row, col)) return;
    kit::Cell& c = screen.At(row, col);
    c.attr = static_cast<kit::Attr>(kit::kShadowAttr | (c.attr & kit::kBlinkBit));
  };
  // For {2, 7, 22, 72} this darkens columns 73 and 74 of rows 3 to 22, then columns 9 to 74 of row
  // 23.
  for (int row = r.top + 1; row <= r.bottom; ++row) {
    shade(row, r.right + 1);
    shade(row, r.right + 2);
  }
  for (int col = r.left + 2; col <= r.right + 2; ++col) shade(r.bottom + 1, col);
}

void DrawWindow(kit::Screen& screen, const kit::Rect& rect, const FrameChars& frame, kit::Attr border,
                kit::Attr interior) {
  DrawFrame(screen, rect, frame, border, interior);
  // The shadow lies outside rect, so whatever it falls on must be drawn before this call.
  Shade(screen, rect);
}

void FillPattern(kit::Screen& screen) {
  // (1, 2) gets 'J' (7 + 2 = 9 past 'A') in 0x41 (31 + 34 = 65).
  for (int row = 0; row < kit::kScreenRows; ++row)
    for (int col = 0; col < kit::kScreenCols; ++col)
      screen.At(row, col) = kit::Cell{static_cast<std::uint8_t>('A' + (row * 7 + col) % 26),
                                      static_cast<kit::Attr>((row * 31 + col * 17) & 0xFF)};
}

std::string ScreenDiff(const kit::Screen& expected, const kit::Screen& actual, int maxCells) {
  std::string out;
  int shown = 0, total = 0;
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      const kit::Cell& e = expected.At(row, col);
      const kit::Cell& a = actual.At(row, col);
      if (e == a) continue;
      ++total;
      // Counting goes on past the limit for the closing line: 10 differences with maxCells 8 list
      // 8 and report 2 more.
      if (shown >= maxCells) continue;
      ++shown;
      char buf[96];
      std::snprintf(buf, sizeof buf, "(%d, %d): '%s'/%02X -> '%s'/%02X\n", row, col,
                    Utf8(codes::Cp437ToUnicode(e.ch)).c_str(), e.attr,
                    Utf8(codes::Cp437ToUnicode(a.ch)).c_str(), a.attr);
      out += buf;
    }
  }
  if (total > shown) out += "... and " + std::to_string(total - shown) + " more cells\n";
  return out;
}

}  // namespace testing_support
