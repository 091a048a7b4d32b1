/*
 * Makes numbered lines, stores them straight in the line buffer, and sets up or checks the screens
 * drawn from it. Line top stands on the viewport's first row and indexes fall by one per row, so
 * older lines lie lower. ViewportDiff reads that layout off a screen, and PaintViewport writes it
 * into one.
 */
#include "support/viewer_harness.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "log/classify_line.hpp"
#include "support/background.hpp"
#include "support/hex.hpp"
#include "support/screen_picture.hpp"
#include "support/viewer_windows.hpp"
#include "view/main_screen.hpp"

namespace testing_support {

std::string IndexedLine(int index) {
  char text[64];
  std::snprintf(text, sizeof text, "Line %04d %s", index, index % 2 == 0 ? "even" : "odd");
  return text;
}

namespace {

struct Tag {
  const char* word;
  int colour;
};

constexpr Tag kTags[] = {
    {" Completed", 15}, {" Comment", 14}, {" Keyboard", 9}, {" Carrier", 12}, {"", 7},
};

const Tag& TagOf(int index) { return kTags[static_cast<std::size_t>(index) % std::size(kTags)]; }

}  // namespace

std::string TaggedLine(int index) { return IndexedLine(index) + TagOf(index).word; }

int TaggedColour(int index) { return TagOf(index).colour; }

std::vector<std::string> TaggedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(TaggedLine(i));
  return lines;
}

std::string ViewportDiff(const kit::Screen& screen, const korvane::LineBuffer& lines, int top,
                         const std::function<int(int)>& colourOf) {
  constexpr int kTop = windows::kViewTop;
  constexpr int kLeft = windows::kViewLeft;
  std::string diff;
  for (int r = 0; r < korvane::kViewportRows; ++r) {
    const int index = top - r;
    const bool shown = lines.HasLine(index);
    std::string expected(korvane::kViewportCols, ' ');
    std::size_t length = 0;
    if (shown) {
      const std::string_view text = lines.Text(index);
      length = text.size();
      // Column 0 stays blank, so the text starts at 1 and must be shorter than kViewportCols, or
      // the copy would run past the string.
      std::memcpy(expected.data() + 1, text.data(), length);
    }
    std::string actual;
    std::string badAttr;
    for (int c = 0; c < korvane::kViewportCols; ++c) {
      const kit::Cell& cell = screen.At(kTop + r, kLeft + c);
      actual += static_cast<char>(cell.ch);
      // Columns 0 to length hold the leading blank and the text: 0 to 14 for a 14-byte line. The
      // padding's attribute is not compared, and only the first mismatch is kept.
      if (shown && static_cast<std::size_t>(c) <= length && cell.attr != colourOf(index) &&
          badAttr.empty()) {
        badAttr = "column " + std::to_string(c) + " attribute " + Hex(cell.attr) + ", want " +
                  Hex(static_cast<unsigned>(colourOf(index)));
      }
    }
    const std::string what = shown ? "line " + std::to_string(index) : "no line";
    // Wrong text takes precedence: an attribute is reported only when the row's bytes match.
    if (actual != expected) {
      diff += "row " + std::to_string(r) + " (" + what + "): [" + RowText(screen, kTop + r, kLeft, windows::kViewport.right) +
              "]\n   want [" + Cp437Text(expected) + "]\n";
    } else if (!badAttr.empty()) {
      diff += "row " + std::to_string(r) + " (" + what + "): " + badAttr + "\n";
    }
  }
  return diff;
}

std::vector<std::string> IndexedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(IndexedLine(i));
  return lines;
}

ViewerHarness::ViewerHarness(const std::vector<std::string>& lines, int lineCount) {
  const int slots = std::min(static_cast<int>(lines.size()), korvane::kMaxLines);
  for (int i = 0; i < slots; ++i) lines_->Store(i, lines[static_cast<std::size_t>(i)]);
  // Zero is a count in its own right. With 3 lines and lineCount 5, slots 3 and 4 are counted
  // though nothing was stored in them.
  lines_->SetLineCount(lineCount >= 0 ? lineCount : slots);
}

void ViewerHarness::Start() {
  korvane::DrawMainScreen(kit);
  // Must come before InitialFill, or it would wipe the lines just drawn.
  kit.ClearInterior(0x0F);
  viewport.InitialFill();
}

void ViewerHarness::OpenLogWindowOverPattern() {
  // The pattern goes down first, since the window and its shadow are laid over it.
  LayPattern(kit);
  kit.OpenWindow(windows::kLogWindow, kit::BorderStyle::kDoubleTopSingleSide, 0x70, 0x07);
  kit.AddShadow();
  kit.SetCursorVisible(false);
}

void ViewerHarness::PaintViewport(kit::Screen& screen, int top, int highlight) const {
  for (int r = 0; r < windows::kViewRows; ++r) {
    const int index = top - r;
    const bool loaded = lines_->HasLine(index);
    const std::string text = loaded ? std::string(lines_->Text(index)) : std::string();
    const kit::Attr attr = index == highlight ? kit::Attr{0x2F}
                           : loaded           ? static_cast<kit::Attr>(korvane::ClassifyLine(text))
                                              : kit::Attr{0x07};
    std::string row = loaded ? " " + text : "";
    // Padding to the full width lets attr reach every cell of the row and overwrites whatever
    // screen held there.
    row.resize(windows::kViewCols, ' ');
    PutText(screen, windows::kViewTop + r, windows::kViewLeft, row, attr);
  }
}

}  // namespace testing_support
