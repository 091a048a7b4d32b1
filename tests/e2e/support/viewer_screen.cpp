// Reading the viewer's screen out of the emulated terminal: viewport rows,
// PC attributes as terminal colours, whole views and screens awaited.
#include "support/viewer_screen.hpp"

#include <cstdio>
#include <sstream>
#include <utility>

#include "support/hex.hpp"

namespace e2e {

namespace {

// PC colours carry blue in bit 0 and red in bit 2, terminal colours the other way round, so the
// table swaps those two bits: PC blue 1 becomes 4, PC brown 6 (binary 110) becomes 3 (011).
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool InView(int row, int col) {
  return row >= kViewTop && row < kViewTop + kViewRows && col >= kViewLeft && col < kViewLeft + kViewCols;
}

}  // namespace

TermCell PcCell(std::string text, int attr) {
  TermCell cell;
  cell.text = std::move(text);
  int fg = attr & 0x0F;
  // With attr 0x1E the foreground nibble is 14, so this gives 8 + kTerminalColour[6] = 11, and the
  // background 1 gives 4.
  cell.fg = Colour::Indexed(fg < 8 ? kTerminalColour[fg] : 8 + kTerminalColour[fg - 8]);
  // Three bits only: bit 7 is the blink flag, so a background is never one of the bright colours.
  cell.bg = Colour::Indexed(kTerminalColour[(attr >> 4) & 0x07]);
  cell.blink = (attr & 0x80) != 0;
  return cell;
}

bool LooksLike(const TermCell& shown, std::string_view text, int attr) {
  TermCell want = PcCell(std::string(text), attr);
  if (shown.text != want.text || shown.bg != want.bg || shown.blink != want.blink) return false;
  // PcCell expresses brightness by colour number alone, so a cell made bright through bold, or
  // coloured through reverse, does not match even if it would look alike.
  if (shown.bold || shown.reverse || shown.underline) return false;
  return text == " " || shown.fg == want.fg;
}

std::string Want(std::string_view text, int attr) {
  return "'" + std::string(text) + "' in " + testing_support::Hex(static_cast<unsigned>(attr)) + " (" + Describe(PcCell(std::string(text), attr)) + ")";
}

testing::AssertionResult ShowsText(const PtyTerminal& term, int row, int col, std::string_view text, int attr) {
  // at counts cells while i counts bytes: a two-byte glyph moves i by 2 and at by 1. The first
  // cell that differs ends the check, and an empty text succeeds.
  int at = col;
  for (std::size_t i = 0; i < text.size(); ++at) {
    // One UTF-8 sequence: a lead byte and its continuation bytes.
    std::size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    std::string_view glyph = text.substr(i, length);
    i += length;
    TermCell shown = term.Cell(row, at);
    if (!LooksLike(shown, glyph, attr)) {
      return testing::AssertionFailure() << "(" << row << ", " << at << "): " << Describe(shown) << ", want "
                                         << Want(glyph, attr);
    }
  }
  return testing::AssertionSuccess();
}

std::string ViewRow(const PtyTerminal& term, int r) {
  // Text takes its last column inclusively, hence the - 1.
  return term.Text(kViewTop + r, kViewLeft, kViewLeft + kViewCols - 1);
}

std::string RowOf(std::string_view text) {
  std::string row = " ";
  row += text;
  // Padded by characters, not bytes: a glyph may take several.
  int cells = 0;
  // Continuation bytes (10xxxxxx) are skipped, so each character counts once. A 62-character line
  // makes 63 cells with the leading blank and gets one blank more.
  for (char ch : row) cells += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  // A longer text is not cut, so its row can never equal a viewport row.
  if (cells < kViewCols) row.append(static_cast<std::size_t>(kViewCols - cells), ' ');
  return row;
}

std::vector<std::string> ViewOf(const std::vector<std::string>& lines, int top) {
  std::vector<std::string> rows;
  for (int r = 0; r < kViewRows; ++r) {
    // Lines run from newest to oldest down the screen. With 25 lines and top 24, row 0 shows
    // lines[24] and row 18 lines[6]; with top 5, rows 6 and below get negative indexes and stay
    // blank.
    int index = top - r;
    bool loaded = index >= 0 && index < static_cast<int>(lines.size());
    rows.push_back(loaded ? RowOf(lines[static_cast<std::size_t>(index)]) : kBlankRow);
  }
  return rows;
}

bool FrameDrawn(const PtyTerminal& term) {
  TermCell corner = term.Cell(24, 79);
  return corner.text != " " && corner.bg == Colour::Indexed(4);
}

bool ShowsView(const PtyTerminal& term, const std::vector<std::string>& rows) {
  if (!FrameDrawn(term)) return false;
  for (int r = 0; r < kViewRows; ++r) {
    // rows needs at least kViewRows entries, as ViewOf returns; the index is not checked.
    if (ViewRow(term, r) != rows[static_cast<std::size_t>(r)]) return false;
    for (int c = 0; c < kViewCols; ++c) {
      // An undrawn cell can read as a blank just like a drawn one, so the text alone would let an
      // expected blank row match too early. The background tells them apart.
      if (term.Cell(kViewTop + r, kViewLeft + c).bg == Colour::Default()) return false;
    }
  }
  return true;
}

// Compares text only: when ShowsView fails over the frame or a default background, this can be
// empty.
std::string ViewDiff(const PtyTerminal& term, const std::vector<std::string>& rows) {
  std::ostringstream out;
  for (int r = 0; r < kViewRows; ++r) {
    std::string shown = ViewRow(term, r);
    if (shown == rows[static_cast<std::size_t>(r)]) continue;
    out << "row " << r << ": want \"" << rows[static_cast<std::size_t>(r)] << "\"\n"
        << "       shown \"" << shown << "\"\n";
  }
  return out.str();
}

testing::AssertionResult WaitForView(PtyTerminal& term, const std::vector<std::string>& rows,
                                     std::string_view what) {
  auto seen = term.WaitFor(what, [&] { return ShowsView(term, rows); });
  if (!seen) return seen << ViewDiff(term, rows);
  return seen;
}

testing::AssertionResult StartViewer(PtyTerminal& term, const Launch& launch, const std::vector<std::string>& rows) {
  term.Start(launch);
  return WaitForView(term, rows, "the viewer's first view");
}

std::string FrameDiff(const Snapshot& expected, const Snapshot& actual) {
  std::ostringstream out;
  // Must come before the loop, which uses expected's bounds to index both snapshots.
  if (expected.rows != actual.rows || expected.cols != actual.cols) return "the terminal's size differs";
  int differing = 0;
  for (int r = 0; r < expected.rows; ++r) {
    for (int c = 0; c < expected.cols; ++c) {
      if (InView(r, c) || expected.At(r, c) == actual.At(r, c)) continue;
      // Counting goes on past the eighth cell though listing stops: 11 differing cells give 8
      // lines and "... 3 more cells differ".
      if (++differing <= 8) {
        out << "(" << r << ", " << c << "): " << Describe(expected.At(r, c)) << " -> " << Describe(actual.At(r, c))
            << "\n";
      }
    }
  }
  if (differing > 8) out << "... " << differing - 8 << " more cells differ\n";
  if (expected.cursor.visible != actual.cursor.visible) {
    out << "cursor " << (expected.cursor.visible ? "shown" : "hidden") << " -> "
        << (actual.cursor.visible ? "shown" : "hidden") << "\n";
  }
  return out.str();
}

std::string ScreenDiff(Snapshot expected, const Snapshot& actual) {
  // expected is a copy, so its cursor can be overwritten to make the places agree. If either
  // cursor is visible, both stay as they are and any difference is reported.
  if (!expected.cursor.visible && !actual.cursor.visible) expected.cursor = actual.cursor;
  return SnapshotDiff(expected, actual);
}

testing::AssertionResult WaitForScreen(PtyTerminal& term, const Snapshot& expected, std::string_view what) {
  auto seen = term.WaitFor(what, [&] { return ScreenDiff(expected, term.Snap()).empty(); });
  // Takes a new snapshot after the wait gave up, so the message describes the screen as it is
  // then.
  if (!seen) return seen << ScreenDiff(expected, term.Snap());
  return seen;
}

testing::AssertionResult QuitWithEsc(PtyTerminal& term) {
  // Call this with the search field closed: an Esc there only abandons the search, and the viewer
  // would run on.
  term.SendKeys("\x1b");
  ExitStatus status;
  if (auto ended = term.WaitExit(status); !ended) return ended;
  if (status != ExitStatus::Exited(0)) {
    return testing::AssertionFailure() << "Esc ended the viewer with " << Describe(status) << "\n" << term.Picture();
  }
  return testing::AssertionSuccess();
}

}  // namespace e2e
