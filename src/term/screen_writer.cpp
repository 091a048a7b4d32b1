// The difference between two screens, as bytes. Every update starts from a
// known pen (the reset), whatever another program wrote meanwhile; rows that
// moved are moved by the terminal inside a scroll region (the screen's rows
// are whole terminal lines, frame included, so a one-line step costs the
// region, the line that enters and nothing else); the cells that still
// differ are sent a run at a time, each run reached by the shortest move.
#include "term/screen_writer.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace term {

namespace {

// Rows that a scroll must bring at least, for the region and the move to be
// cheaper than drawing them.
constexpr int kRowsWorthAScroll = 3;

// Blanks that an erase and a move past them cost fewer bytes than sending.
constexpr int kBlanksWorthErasing = 12;

}  // namespace

ScreenWriter::ScreenWriter(const TerminalCaps& caps, const Looks& looks, const GlyphTable& glyphs,
                           TerminalState& state)
    : caps_(caps), looks_(looks), glyphs_(glyphs), state_(state) {
  resetLeavesShiftedOut_ = !caps.rmacs.empty() && looks.Reset().find(caps.rmacs) != std::string::npos;
  // Where writing the last column wraps at once (am without xenl), a line
  // written to its end at the bottom of a scroll region would scroll it:
  // there the region is given back right after each scroll.
  keepRegion_ = caps.xenl || !caps.am;
}

void ScreenWriter::ResetPen(std::string& out) {
  looks_.ResetPen(out, pen_);
  if (resetLeavesShiftedOut_) shifted_ = false;
}

// The terminal as a blank page: pen, line-drawing shift and scroll region
// reset (the region first, as setting it may move the cursor), then cleared.
void ScreenWriter::FullReset(std::string& out) {
  ResetPen(out);
  if (glyphs_.UsesLineDrawing()) {
    out += caps_.rmacs;
    shifted_ = false;
  }
  state_.ForgetRegion();
  state_.ResetRegion(out);
  out += caps_.clear;
  cursorKnown_ = true;
  cursor_ = {0, 0};
  known_.fill(false);
  sentRowKnown_.fill(false);
  state_.ForgetCursor();
  valid_ = true;
}

// Another program may have left attributes on, or the line-drawing set
// shifted in: neither may reach what is drawn now.
void ScreenWriter::StartUpdate(std::string& out) {
  ResetPen(out);
  if (glyphs_.UsesLineDrawing() && !resetLeavesShiftedOut_) Shift(out, false);
}

void ScreenWriter::Present(std::string& out, const kit::Screen& screen, const kit::Cursor& cursor, TermSize size) {
  if (size.rows != size_.rows || size.cols != size_.cols) {
    size_ = size;
    top_ = (size.rows - kit::kScreenRows) / 2;
    left_ = (size.cols - kit::kScreenCols) / 2;
    cups_.clear();
    valid_ = false;
  }
  state_.SetPictureBottom(top_ + kit::kScreenRows - 1);
  if (!valid_) {
    FullReset(out);
  } else {
    bool anyChange = false;
    for (int row = 0; row < kit::kScreenRows && !anyChange; ++row) anyChange = !SentRowIs(row, screen, row);
    if (anyChange) {
      StartUpdate(out);
      ScrollMovedRows(out, screen);
    }
  }
  DrawChangedCells(out, screen);
  if (shifted_) Shift(out, false);
  EndWithThePenReset(out);
  PlaceCursor(out, cursor);
}

// Between updates the terminal's pen is its own again: text another program
// writes then (a wall message) comes in the terminal's colours, and a
// terminal that fills the cells a resize adds with the pen in use (libvterm
// 0.3 does, on the operator's screen too) fills them with its own.
void ScreenWriter::EndWithThePenReset(std::string& out) {
  const bool atRest = pen_.known && !pen_.bold && !pen_.blink && !pen_.reverse && pen_.fg < 0 && pen_.bg < 0;
  if (!atRest) ResetPen(out);
}

void ScreenWriter::Notice(std::string& out, const std::string& text, TermSize size) {
  size_ = size;
  cups_.clear();
  FullReset(out);
  valid_ = false;
  const int length = std::min(static_cast<int>(text.size()), size.cols);
  const int row = size.rows / 2;
  out += TerminalCaps::Expand(caps_.cup, row, std::max((size.cols - length) / 2, 0));
  out.append(text, 0, static_cast<std::size_t>(length));
  cursorKnown_ = false;
  state_.SetPictureBottom(row);
  PlaceCursor(out, kit::Cursor{});
}

std::size_t ScreenWriter::RowHash(const kit::Screen& screen, int row) const {
  static_assert(sizeof(kit::Cell) * kit::kScreenCols % sizeof(std::uint64_t) == 0);
  const auto* cells = reinterpret_cast<const unsigned char*>(&screen.At(row, 0));
  std::uint64_t hash = 0x9E3779B97F4A7C15ULL;
  for (std::size_t at = 0; at < sizeof(kit::Cell) * kit::kScreenCols; at += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, cells + at, sizeof word);
    hash = (hash ^ word) * 0x100000001B3ULL;
    hash ^= hash >> 29;
  }
  return static_cast<std::size_t>(hash);
}

bool ScreenWriter::SentRowIs(int sentRow, const kit::Screen& screen, int row) const {
  if (!sentRowKnown_[static_cast<std::size_t>(sentRow)]) return false;
  return std::memcmp(&sent_.At(sentRow, 0), &screen.At(row, 0), sizeof(kit::Cell) * kit::kScreenCols) == 0;
}

// Finds the shift by which the most rows that changed were already sent one
// or more rows away, and has the terminal move them there.
void ScreenWriter::ScrollMovedRows(std::string& out, const kit::Screen& screen) {
  const bool canDelete = !caps_.dl.empty() || !caps_.dl1.empty();
  const bool canInsert = !caps_.il.empty() || !caps_.il1.empty();
  if (caps_.csr.empty() && !(canDelete && canInsert)) return;
  std::array<std::size_t, kit::kScreenRows> hash{};
  std::array<bool, kit::kScreenRows> alreadyRight{};
  for (int row = 0; row < kit::kScreenRows; ++row) {
    hash[static_cast<std::size_t>(row)] = RowHash(screen, row);
    alreadyRight[static_cast<std::size_t>(row)] = SentRowIs(row, screen, row);
  }
  int bestGain = 0, bestShift = 0, bestFirst = 0, bestLast = 0;
  for (int shift = -(kit::kScreenRows - 1); shift < kit::kScreenRows; ++shift) {
    if (shift == 0) continue;
    int first = -1;
    int gain = 0;
    for (int row = 0; row <= kit::kScreenRows; ++row) {
      const int from = row + shift;
      const bool moved = row < kit::kScreenRows && from >= 0 && from < kit::kScreenRows &&
                         sentRowKnown_[static_cast<std::size_t>(from)] &&
                         sentHash_[static_cast<std::size_t>(from)] == hash[static_cast<std::size_t>(row)] &&
                         SentRowIs(from, screen, row);
      if (moved) {
        if (first < 0) first = row;
        if (!alreadyRight[static_cast<std::size_t>(row)]) ++gain;
        continue;
      }
      if (first >= 0 && gain > bestGain) {
        bestGain = gain;
        bestShift = shift;
        bestFirst = first;
        bestLast = row - 1;
      }
      first = -1;
      gain = 0;
    }
  }
  if (bestGain < kRowsWorthAScroll) return;
  // Rows bestFirst..bestLast take the rows bestShift below (above, when
  // negative): the region spans both.
  const int top = std::min(bestFirst, bestFirst + bestShift);
  const int bottom = std::max(bestLast, bestLast + bestShift);
  Scroll(out, top, bottom, bestShift);
}

// Moves screen rows top..bottom up by `by` rows (down when negative); the rows
// that enter are blank in the terminal's own colours (the pen is reset).
void ScreenWriter::Scroll(std::string& out, int top, int bottom, int by) {
  const int lines = std::abs(by);
  const int termTop = top_ + top;
  const int termBottom = top_ + bottom;
  if (!caps_.csr.empty()) {
    state_.SetRegion(out, termTop, termBottom);
    cursorKnown_ = false;  // setting the region may move the cursor
    if (by > 0) {
      MoveTo(out, termBottom, 0);
      out += lines > 1 && !caps_.indn.empty() ? TerminalCaps::Expand(caps_.indn, lines) : Repeat(caps_.ind, lines);
    } else {
      MoveTo(out, termTop, 0);
      out += lines > 1 && !caps_.rin.empty() ? TerminalCaps::Expand(caps_.rin, lines) : Repeat(caps_.ri, lines);
    }
    if (!keepRegion_) {
      state_.ResetRegion(out);
      cursorKnown_ = false;
    }
  } else {
    auto deleteLines = [&] { out += !caps_.dl.empty() ? TerminalCaps::Expand(caps_.dl, lines) : Repeat(caps_.dl1, lines); };
    auto insertLines = [&] { out += !caps_.il.empty() ? TerminalCaps::Expand(caps_.il, lines) : Repeat(caps_.il1, lines); };
    if (by > 0) {
      MoveTo(out, termTop, 0);
      deleteLines();
      MoveTo(out, termBottom - lines + 1, 0);
      insertLines();
    } else {
      MoveTo(out, termBottom - lines + 1, 0);
      deleteLines();
      MoveTo(out, termTop, 0);
      insertLines();
    }
    cursorKnown_ = false;
  }
  // The model moves with the terminal; the rows that entered are unknown.
  auto moveRow = [&](int to, int from) {
    std::memcpy(&sent_.At(to, 0), &sent_.At(from, 0), sizeof(kit::Cell) * kit::kScreenCols);
    std::copy_n(&known_[Index(from, 0)], kit::kScreenCols, &known_[Index(to, 0)]);
    sentHash_[static_cast<std::size_t>(to)] = sentHash_[static_cast<std::size_t>(from)];
    sentRowKnown_[static_cast<std::size_t>(to)] = sentRowKnown_[static_cast<std::size_t>(from)];
  };
  auto forgetRow = [&](int row) {
    std::fill_n(&known_[Index(row, 0)], kit::kScreenCols, false);
    sentRowKnown_[static_cast<std::size_t>(row)] = false;
  };
  if (by > 0) {
    for (int row = top; row + lines <= bottom; ++row) moveRow(row, row + lines);
    for (int row = std::max(bottom - lines + 1, top); row <= bottom; ++row) forgetRow(row);
  } else {
    for (int row = bottom; row - lines >= top; --row) moveRow(row, row - lines);
    for (int row = top; row <= std::min(top + lines - 1, bottom); ++row) forgetRow(row);
  }
}

std::string ScreenWriter::Repeat(const std::string& one, int times) const {
  std::string out;
  for (int i = 0; i < times; ++i) out += one;
  return out;
}

void ScreenWriter::DrawChangedCells(std::string& out, const kit::Screen& screen) {
  for (int row = 0; row < kit::kScreenRows; ++row) {
    if (SentRowIs(row, screen, row)) continue;
    int col = 0;
    while (col < kit::kScreenCols) {
      if (!Changed(screen, row, col)) {
        ++col;
        continue;
      }
      // A run of changed cells; an unchanged gap of a few cells in the pen
      // already set is cheaper sent again than moved over.
      int end = col + 1;
      for (;;) {
        while (end < kit::kScreenCols && Changed(screen, row, end)) ++end;
        int next = end;
        while (next < kit::kScreenCols && next - end <= 3 && !Changed(screen, row, next)) ++next;
        const bool gapWorthSending = next < kit::kScreenCols && next - end <= 3 && next > end &&
                                     std::all_of(&screen.At(row, end), &screen.At(row, next), [&](const kit::Cell& c) {
                                       return c.attr == screen.At(row, end - 1).attr &&
                                              glyphs_[c.ch].length == 1 && !glyphs_[c.ch].lineDrawing;
                                     });
        if (!gapWorthSending) break;
        end = next;
      }
      DrawRun(out, screen, row, col, end);
      col = end;
    }
    sentHash_[static_cast<std::size_t>(row)] = RowHash(sent_, row);
    sentRowKnown_[static_cast<std::size_t>(row)] =
        std::all_of(&known_[Index(row, 0)], &known_[Index(row, 0)] + kit::kScreenCols, [](bool k) { return k; });
  }
}

void ScreenWriter::DrawRun(std::string& out, const kit::Screen& screen, int row, int from, int to) {
  const int termRow = top_ + row;
  MoveTo(out, termRow, left_ + from);
  for (int col = from; col < to; ++col) {
    const int termCol = left_ + col;
    if (const int blanks = BlankRun(screen, row, col, to); blanks > 0) {
      EraseBlanks(out, screen, row, col, blanks);
      col += blanks - 1;
      continue;
    }
    const bool lastCell = termRow == size_.rows - 1 && termCol == size_.cols - 1;
    if (lastCell && caps_.am && !caps_.xenl) {
      PutLastCell(out, screen, row, col);
    } else {
      PutCell(out, row, col, screen.At(row, col));
    }
  }
}

// How many cells from col on are blanks in one attribute, when that many are
// cheaper erased (ech, then a move past them) than written; 0 otherwise.
// Only where erased cells take the background set (bce): elsewhere they
// would come out in the terminal's own.
int ScreenWriter::BlankRun(const kit::Screen& screen, int row, int col, int to) const {
  if (!caps_.bce || caps_.ech.empty()) return 0;
  auto blank = [&](const kit::Cell& cell) {
    return looks_.Blank(cell.attr) || glyphs_[cell.ch].Bytes() == " ";
  };
  const kit::Cell& first = screen.At(row, col);
  if (!blank(first)) return 0;
  int end = col + 1;
  while (end < to && screen.At(row, end).attr == first.attr && blank(screen.At(row, end))) ++end;
  return end - col >= kBlanksWorthErasing ? end - col : 0;
}

void ScreenWriter::EraseBlanks(std::string& out, const kit::Screen& screen, int row, int col, int count) {
  looks_.Change(out, pen_, screen.At(row, col).attr);
  if (shifted_) Shift(out, false);
  out += Param(kEch, caps_.ech, count);
  for (int c = col; c < col + count; ++c) {
    sent_.At(row, c) = screen.At(row, c);
    known_[Index(row, c)] = true;
  }
  // The erase leaves the cursor where it was: the next cell is reached by a move.
  const int next = left_ + col + count;
  if (next < size_.cols) MoveTo(out, top_ + row, next);
}

void ScreenWriter::PutCell(std::string& out, int row, int col, const kit::Cell& cell) {
  const Glyph& glyph = glyphs_[looks_.Blank(cell.attr) ? std::uint8_t{' '} : cell.ch];
  looks_.Change(out, pen_, cell.attr);
  if (glyph.lineDrawing != shifted_) Shift(out, glyph.lineDrawing);
  out += glyph.Bytes();
  sent_.At(row, col) = cell;
  known_[Index(row, col)] = true;
  ++cursor_.col;
  // At the last column the cursor waits to wrap (xenl), has wrapped (am) or
  // stays: it is not known until the next move.
  if (cursor_.col >= size_.cols) cursorKnown_ = false;
}

// The terminal's bottom-right cell where writing it would scroll the screen
// (am without xenl): written one cell to the left and pushed into place by
// inserting its left neighbour in front of it; without a way to insert, it
// is left as it is.
void ScreenWriter::PutLastCell(std::string& out, const kit::Screen& screen, int row, int col) {
  const bool canInsert = !caps_.ich1.empty() || (!caps_.smir.empty() && !caps_.rmir.empty());
  if (!canInsert || col == 0) {
    // Left as the terminal has it, and not tried again at every update.
    sent_.At(row, col) = screen.At(row, col);
    known_[Index(row, col)] = true;
    cursorKnown_ = false;
    return;
  }
  const int termRow = top_ + row;
  const int termCol = left_ + col;
  MoveTo(out, termRow, termCol - 1);
  PutCell(out, row, col, screen.At(row, col));
  cursorKnown_ = false;
  MoveTo(out, termRow, termCol - 1);
  if (!caps_.ich1.empty()) {
    out += caps_.ich1;
    PutCell(out, row, col - 1, screen.At(row, col - 1));
  } else {
    out += caps_.smir;
    PutCell(out, row, col - 1, screen.At(row, col - 1));
    out += caps_.rmir;
  }
  cursorKnown_ = false;
}

void ScreenWriter::Shift(std::string& out, bool in) {
  out += in ? caps_.smacs : caps_.rmacs;
  shifted_ = in;
}

void ScreenWriter::PlaceCursor(std::string& out, const kit::Cursor& cursor) {
  const bool shown = cursor.visible && kit::Screen::InBounds(cursor.pos.row, cursor.pos.col);
  const bool canHide = !caps_.civis.empty();
  if (shown) {
    MoveTo(out, top_ + cursor.pos.row, left_ + cursor.pos.col);
    state_.ShowCursor(out, true);
    return;
  }
  state_.SetUnderlineCursor(out, false);
  state_.ShowCursor(out, false);
  // The hidden cursor waits on the top-left cell; one that cannot be hidden
  // stands still on the bottom-right cell, where it hides least: the
  // frame's corner on an 80 x 25 terminal, a blank outside it on a larger one.
  if (canHide) {
    MoveTo(out, 0, 0);
  } else {
    MoveTo(out, size_.rows - 1, size_.cols - 1);
  }
}

const std::string& ScreenWriter::Cup(int row, int col) {
  const long key = static_cast<long>(row) * 65536 + col;
  auto found = cups_.find(key);
  if (found == cups_.end()) found = cups_.emplace(key, TerminalCaps::Expand(caps_.cup, row, col)).first;
  return found->second;
}

// capability with its one parameter, kept for the numbers used (a move or an
// erase takes a few dozen different ones, each worked out by tparm once).
const std::string& ScreenWriter::Param(ParamCap which, const std::string& capability, int n) {
  const long key = static_cast<long>(which) * 65536 + n;
  auto found = params_.find(key);
  if (found == params_.end()) found = params_.emplace(key, TerminalCaps::Expand(capability, n)).first;
  return found->second;
}

// The shortest of the ways there the terminal offers.
void ScreenWriter::MoveTo(std::string& out, int row, int col) {
  if (cursorKnown_ && cursor_.row == row && cursor_.col == col) return;
  // Moving with attributes on is safe only where the terminal says so.
  if (!caps_.msgr && (pen_.bold || pen_.blink || pen_.reverse)) ResetPen(out);
  std::string_view best = Cup(row, col);
  std::string candidate;
  auto consider = [&](std::string option) {
    if (!option.empty() && option.size() < best.size()) {
      candidate = std::move(option);
      best = candidate;
    }
  };
  if (row == 0 && col == 0 && !caps_.home.empty() && caps_.home.size() < best.size()) consider(caps_.home);
  if (cursorKnown_) {
    if (row == cursor_.row) {
      const int by = col - cursor_.col;
      if (by > 0) {
        consider(by == 1 ? caps_.cuf1 : Param(kCuf, caps_.cuf, by));
      } else {
        consider(by == -1 ? caps_.cub1 : Param(kCub, caps_.cub, -by));
      }
      if (col == 0) consider(caps_.cr);
      if (!caps_.hpa.empty()) consider(Param(kHpa, caps_.hpa, col));
    } else if (col == cursor_.col) {
      const int by = row - cursor_.row;
      if (by < 0) consider(by == -1 ? caps_.cuu1 : Param(kCuu, caps_.cuu, -by));
      // Down by the parameter form only: cud1 is often a line feed, which
      // scrolls at the bottom of a region.
      if (by > 0 && !caps_.cud.empty()) consider(Param(kCud, caps_.cud, by));
      if (!caps_.vpa.empty()) consider(Param(kVpa, caps_.vpa, row));
    }
  }
  out += best;
  cursorKnown_ = true;
  cursor_ = {row, col};
}

}  // namespace term
