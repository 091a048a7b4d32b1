// Presents the kit's screen on the curses screen: each cell's glyph and
// colour pair, only the cells that changed since the last draw, the cursor
// where the kit has it or parked, and the notice shown while the terminal is
// too small. It knows nothing of the terminal's modes, signals or input.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <ncursesw/curses.h>

#include "kit/device.hpp"
#include "kit/screen.hpp"
#include "term/colour_map.hpp"
#include "term/tty_session.hpp"

namespace term {

class CursesPainter {
 public:
  // utf8: the locale shows Unicode characters (otherwise line drawing and
  // ASCII look-alikes). cursorShape is told each time the cursor is shown or
  // hidden, after its visibility has reached the terminal.
  CursesPainter(bool utf8, std::function<void(bool shown)> cursorShape);

  // On the curses screen, before the first draw: the glyph of every
  // code-page-437 byte, and whether the terminal can hide the cursor.
  void SetUpGlyphs();
  void SetCanHideCursor(bool canHide) { canHideCursor_ = canHide; }
  // Colours as the terminal has them (and NO_COLOR allows), once curses has
  // made its first round trip to the terminal.
  void StartColours();

  // The screen centred on a terminal of size, the cursor on it where it is
  // visible: only the cells changed since the last draw go to curses, which
  // then sends only what differs (scrolled blocks as line inserts and deletes).
  void Draw(const kit::Screen& screen, const kit::Cursor& cursor, TermSize size);
  // A cleared terminal with one centred line: how large it must be.
  void DrawNotice(const std::string& programName, TermSize size);

  // What the terminal shows is no longer known (a resize, or a return to
  // program mode): every cell is drawn again next time, and after
  // ForgetCursor the cursor's visibility is sent again.
  void ForgetCells() { drawnValid_ = false; }
  void ForgetCursor() { cursorShown_ = -1; }

 private:
  int PairNumber(int fg, int bg) const;
  short MakePair(int fg, int bg);
  short PairFor(const Rendition& r, attr_t& attrs, bool& blank);
  // How each PC attribute is drawn, worked out at its first use: it depends
  // only on the colour mode, fixed once colours are started. Working it out
  // for every cell was about 8 % of a start's instructions.
  struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool blank = false;
    bool known = false;
    // The look as a curses cell, made once by setcchar: a cell of it differs
    // only by its character. Made per cell, setcchar and its checks were
    // about 4 % of a start's instructions.
    cchar_t cell{};
  };
  const Look& LookOf(kit::Attr attr);
  void PutRun(int y, int x, const kit::Screen& screen, int row, int col, int count);
  void ShowCursor(bool visible);
  void PlaceHiddenCursor(TermSize size);

  bool utf8_;
  std::function<void(bool)> cursorShape_;
  ColourMode mode_ = ColourMode::kMonochrome;
  std::array<bool, kColourPairCount + 1> pairMade_{};
  std::array<Look, 256> looks_{};
  // The number curses is given for each terminal colour 0 to 15: the colour
  // itself, or on a direct-colour terminal its RGB value.
  std::array<int, 16> colourNumber_{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::array<wchar_t, 256> wide_{};
  std::array<chtype, 256> narrow_{};
  // Without civis the cursor cannot be hidden: it is parked instead.
  bool canHideCursor_ = true;
  int cursorShown_ = -1;
  // What curses holds of the last screen drawn.
  kit::Screen drawn_;
  bool drawnValid_ = false;
};

}  // namespace term
