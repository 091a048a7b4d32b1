// The kit's cells to curses: glyphs by the locale, colour pairs made on first
// use, the cursor shown where the kit has it or parked where it hides least.
#include "term/curses_painter.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include "term/cp437.hpp"
#include "term/direct_colour.hpp"
#include "term/terminfo.hpp"

namespace term {

namespace {

int OriginRow(TermSize size) { return (size.rows - kit::kScreenRows) / 2; }
int OriginCol(TermSize size) { return (size.cols - kit::kScreenCols) / 2; }

}  // namespace

CursesPainter::CursesPainter(bool utf8, std::function<void(bool)> cursorShape)
    : utf8_(utf8), cursorShape_(std::move(cursorShape)) {}

void CursesPainter::SetUpGlyphs() {
  const bool lineDrawing = HasTermString("acsc");
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    NarrowGlyph glyph = Cp437ToNarrow(byte);
    auto asciiGlyph = static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
    // A character the locale cannot show in one cell is shown as its look-alike.
    auto wc = static_cast<wchar_t>(Cp437ToUnicode(byte));
    wide_[b] = wcwidth(wc) == 1 ? wc : static_cast<wchar_t>(glyph.ascii);
    narrow_[b] = asciiGlyph;
    if (lineDrawing && glyph.lineDrawing != 0) {
      chtype acs = NCURSES_ACS(glyph.lineDrawing);
      if (acs != 0) narrow_[b] = acs;
    }
  }
}

// COLORS and COLOR_PAIRS are known only once colours are started. Started
// after the first round trip, so that coming back into program mode does not
// reset the terminal's palette (oc).
void CursesPainter::StartColours() {
  looks_ = {};
  const int colours = has_colors() ? TermNumber("colors") : 0;
  mode_ = ChooseColourMode(colours, std::getenv("NO_COLOR"));
  if (mode_ != ColourMode::kMonochrome) {
    start_color();
    use_default_colors();
    // Colour 15 as a number would be RGB 0, 0, 15 there: almost black.
    if (colours >= kDirectColours) {
      const std::string setaf = RawTermString("setaf");
      const std::string setab = RawTermString("setab");
      for (int t = 0; t < 16; ++t) {
        colourNumber_[static_cast<std::size_t>(t)] = DirectColourNumber(t, setaf, setab);
      }
    }
    if (mode_ == ColourMode::kColour16 && COLOR_PAIRS <= kColourPairCount) {
      mode_ = ColourMode::kColour8;
    }
    // The highest pair first: curses then sizes its table of pairs once.
    // Growing it later leaves part of its index behind when the screen is
    // deleted.
    if (mode_ == ColourMode::kColour16) MakePair(15, 7); else MakePair(7, 7);
  }
}

// Pairs are made on first use, numbered by ColourPair. Many 8-colour
// terminals have 64 pairs, pair 0 among them: one short of the 64
// combinations. There light grey on light grey takes the number of magenta
// on magenta, the rarest, which is then shown as a blank on magenta (exact
// unless bold). Any other combination without a pair is shown as the reverse
// of its opposite, failing that in the terminal's default colours.
int CursesPainter::PairNumber(int fg, int bg) const {
  const int lightGrey = ColourPair(7, 7);
  const int magenta = ColourPair(5, 5);
  int number = ColourPair(fg, bg);
  if (lightGrey >= COLOR_PAIRS && magenta < COLOR_PAIRS) {
    if (number == lightGrey) return magenta;
    if (number == magenta) return lightGrey;
  }
  return number;
}

short CursesPainter::MakePair(int fg, int bg) {
  int number = PairNumber(fg, bg);
  if (!pairMade_[number]) {
    init_extended_pair(number, colourNumber_[static_cast<std::size_t>(fg)],
                       colourNumber_[static_cast<std::size_t>(bg)]);
    pairMade_[number] = true;
  }
  return static_cast<short>(number);
}

short CursesPainter::PairFor(const Rendition& r, attr_t& attrs, bool& blank) {
  if (r.fg < 0 || r.bg < 0) return 0;
  auto fits = [this](int fg, int bg) { return PairNumber(fg, bg) < COLOR_PAIRS; };
  if (fits(r.fg, r.bg)) return MakePair(r.fg, r.bg);
  if (r.fg < 8 && r.fg != r.bg && fits(r.bg, r.fg)) {
    attrs ^= A_REVERSE;
    return MakePair(r.bg, r.fg);
  }
  int other = r.bg == 0 ? 7 : 0;
  if (r.fg == r.bg && fits(other, r.bg)) {
    blank = !r.bold;
    return MakePair(other, r.bg);
  }
  return 0;
}

const CursesPainter::Look& CursesPainter::LookOf(kit::Attr attr) {
  Look& look = looks_[attr];
  if (!look.known) {
    Rendition r = MapAttr(attr, mode_);
    look.attrs = A_NORMAL;
    if (r.bold) look.attrs |= A_BOLD;
    if (r.blink) look.attrs |= A_BLINK;
    if (r.reverse) look.attrs |= A_REVERSE;
    look.blank = r.hidden;
    look.pair = PairFor(r, look.attrs, look.blank);
    const std::array<wchar_t, 2> blank{L' ', L'\0'};
    setcchar(&look.cell, blank.data(), look.attrs, look.pair, nullptr);
    look.known = true;
  }
  return look;
}

// count cells of the kit's row from col on, handed to curses at (y, x) in one
// call: every glyph is printable and one cell wide, so nothing needs the
// per-character processing (wrapping, control characters) that adding them
// one by one pays.
void CursesPainter::PutRun(int y, int x, const kit::Screen& screen, int row, int col, int count) {
  if (utf8_) {
    std::array<cchar_t, kit::kScreenCols> run{};
    for (int i = 0; i < count; ++i) {
      const kit::Cell& cell = screen.At(row, col + i);
      const Look& look = LookOf(cell.attr);
      cchar_t& out = run[static_cast<std::size_t>(i)];
      out = look.cell;
      if (!look.blank) out.chars[0] = wide_[cell.ch];
    }
    mvwadd_wchnstr(stdscr, y, x, run.data(), count);
  } else {
    std::array<chtype, kit::kScreenCols> run{};
    for (int i = 0; i < count; ++i) {
      const kit::Cell& cell = screen.At(row, col + i);
      const Look& look = LookOf(cell.attr);
      const chtype ch = look.blank ? chtype{' '} : narrow_[cell.ch];
      run[static_cast<std::size_t>(i)] = ch | look.attrs | static_cast<chtype>(COLOR_PAIR(look.pair));
    }
    mvwaddchnstr(stdscr, y, x, run.data(), count);
  }
}

void CursesPainter::ShowCursor(bool visible) {
  int want = visible ? 1 : 0;
  if (cursorShown_ != want) {
    curs_set(want);
    cursorShown_ = want;
  }
  cursorShape_(visible);
}

// Where the cursor waits between updates while the kit has it hidden.
void CursesPainter::PlaceHiddenCursor(TermSize size) {
  leaveok(stdscr, FALSE);
  if (canHideCursor_) {
    // The hidden cursor waits on the terminal's top-left cell. Left where
    // the last change ended, often a scroll region's bottom or top row,
    // it makes curses save and restore the cursor (sc, rc) around its next
    // change of scroll region, which on terminals with one saved cursor
    // (libvterm, the linux console, a vt100) overwrites the place saved at
    // open, where the cursor goes back at the end.
    wmove(stdscr, 0, 0);
    return;
  }
  // A cursor that cannot be hidden stands still on the terminal's
  // bottom-right cell, where it hides least: the frame's bottom-right corner
  // on an 80 x 25 terminal, a blank outside the frame on a larger one.
  wmove(stdscr, size.rows - 1, size.cols - 1);
}

void CursesPainter::Draw(const kit::Screen& screen, const kit::Cursor& cursor, TermSize size) {
  const int top = OriginRow(size);
  const int left = OriginCol(size);
  auto changed = [&](int row, int col) { return !drawnValid_ || !(drawn_.At(row, col) == screen.At(row, col)); };
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols;) {
      if (!changed(row, col)) {
        ++col;
        continue;
      }
      int end = col + 1;
      while (end < kit::kScreenCols && changed(row, end)) ++end;
      PutRun(top + row, left + col, screen, row, col, end - col);
      col = end;
    }
  }
  drawn_ = screen;
  drawnValid_ = true;
  if (cursor.visible && kit::Screen::InBounds(cursor.pos.row, cursor.pos.col)) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, top + cursor.pos.row, left + cursor.pos.col);
    wnoutrefresh(stdscr);
    doupdate();
    ShowCursor(true);
  } else {
    PlaceHiddenCursor(size);
    ShowCursor(false);
    wnoutrefresh(stdscr);
    doupdate();
  }
}

void CursesPainter::DrawNotice(const std::string& programName, TermSize size) {
  const std::string need = std::to_string(kit::kScreenCols) + " x " + std::to_string(kit::kScreenRows);
  const std::string have = std::to_string(size.cols) + " x " + std::to_string(size.rows);
  // The longest wording that fits the terminal's width.
  std::string notice = programName + " needs a terminal of at least " + need + "; this one is " +
                       have + ".";
  if (static_cast<int>(notice.size()) > size.cols) {
    notice = "Needs at least " + need + "; this one is " + have + ".";
  }
  if (static_cast<int>(notice.size()) > size.cols) notice = "Needs " + need + ", has " + have;
  werase(stdscr);
  int length = std::min(static_cast<int>(notice.size()), size.cols);
  int col = std::max((size.cols - length) / 2, 0);
  wattrset(stdscr, A_NORMAL);
  mvwaddnstr(stdscr, size.rows / 2, col, notice.c_str(), length);
  PlaceHiddenCursor(size);
  ShowCursor(false);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace term
