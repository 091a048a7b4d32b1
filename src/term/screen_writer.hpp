// The output layer: brings the terminal from what was last sent to the kit's
// screen with the fewest bytes it can find. It remembers what the terminal
// shows (the last-sent cells, the pen, the cursor, the scroll region, the
// line-drawing shift), moves rows the terminal can move with a scroll
// region, sends only the cells that changed and picks the cheapest cursor
// move. It appends bytes to a buffer and writes nothing itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "kit/device.hpp"
#include "kit/screen.hpp"
#include "term/glyphs.hpp"
#include "term/looks.hpp"
#include "term/terminal_caps.hpp"
#include "term/terminal_state.hpp"

namespace term {

class ScreenWriter {
 public:
  ScreenWriter(const TerminalCaps& caps, const Looks& looks, const GlyphTable& glyphs, TerminalState& state);

  // Nothing of what the terminal shows is known any more (a resize, a
  // continue after a stop, text another program may have written): the next
  // present resets the pen and the scroll region, clears the terminal and
  // sends every cell.
  void ForgetAll() { valid_ = false; }

  // Appends what makes the terminal of size show screen, centred, with the
  // cursor where the kit has it (or parked, hidden); nothing when it shows
  // that already.
  void Present(std::string& out, const kit::Screen& screen, const kit::Cursor& cursor, TermSize size);
  // Appends a cleared terminal with text centred on its middle row.
  void Notice(std::string& out, const std::string& text, TermSize size);

 private:
  struct Position {
    int row = 0;
    int col = 0;
  };

  void FullReset(std::string& out);
  void StartUpdate(std::string& out);
  void ResetPen(std::string& out);
  void ScrollMovedRows(std::string& out, const kit::Screen& screen);
  void Scroll(std::string& out, int top, int bottom, int by);
  void DrawChangedCells(std::string& out, const kit::Screen& screen);
  void DrawRun(std::string& out, const kit::Screen& screen, int row, int from, int to);
  int BlankRun(const kit::Screen& screen, int row, int col, int to) const;
  void EraseBlanks(std::string& out, const kit::Screen& screen, int row, int col, int count);
  void PutCell(std::string& out, int row, int col, const kit::Cell& cell);
  void PutLastCell(std::string& out, const kit::Screen& screen, int row, int col);
  void Shift(std::string& out, bool in);
  void EndWithThePenReset(std::string& out);
  void PlaceCursor(std::string& out, const kit::Cursor& cursor);
  void MoveTo(std::string& out, int row, int col);
  const std::string& Cup(int row, int col);
  enum ParamCap { kEch, kCuf, kCub, kHpa, kCuu, kCud, kVpa };
  const std::string& Param(ParamCap which, const std::string& capability, int n);
  std::string Repeat(const std::string& one, int times) const;
  std::size_t RowHash(const kit::Screen& screen, int row) const;
  bool SentRowIs(int sentRow, const kit::Screen& screen, int row) const;
  bool Changed(const kit::Screen& screen, int row, int col) const {
    return !known_[Index(row, col)] || !(sent_.At(row, col) == screen.At(row, col));
  }
  static std::size_t Index(int row, int col) { return static_cast<std::size_t>(row * kit::kScreenCols + col); }

  const TerminalCaps& caps_;
  const Looks& looks_;
  const GlyphTable& glyphs_;
  TerminalState& state_;
  bool resetLeavesShiftedOut_;
  bool keepRegion_;

  TermSize size_;
  int top_ = 0;   // the terminal row and column of the screen's top-left cell
  int left_ = 0;
  bool valid_ = false;
  kit::Screen sent_;
  std::array<bool, kit::kScreenRows * kit::kScreenCols> known_{};
  std::array<std::size_t, kit::kScreenRows> sentHash_{};
  std::array<bool, kit::kScreenRows> sentRowKnown_{};

  Pen pen_;
  bool shifted_ = false;
  bool cursorKnown_ = false;
  Position cursor_;

  // The one-parameter capabilities for the numbers used, by which * 65536 + n.
  std::unordered_map<long, std::string> params_;
  // cup for each place it has been needed, by row * 65536 + column.
  std::unordered_map<long, std::string> cups_;
};

}  // namespace term
