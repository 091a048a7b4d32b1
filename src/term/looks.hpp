// How each PC attribute is shown, as the strings that set it: colours by the
// terminal's colour mode, bold, blink and reverse video, worked out once for
// each of the 256 attributes; and the pen the terminal holds, so that going
// from one look to the next sends only what differs. Writes nothing itself.
#pragma once

#include <array>
#include <string>

#include "kit/cell.hpp"
#include "codes/colour_map.hpp"
#include "term/terminal_caps.hpp"

namespace term {

// What the terminal's pen is set to. Colours are indexes into the looks'
// strings (-1: the terminal's default).
struct Pen {
  bool known = false;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  int fg = -1;
  int bg = -1;
  int attr = -1;  // the attribute whose look the pen holds, -1 none
};

class Looks {
 public:
  // noColor: the NO_COLOR variable's value (nullptr when unset).
  Looks(const TerminalCaps& caps, const char* noColor);

  codes::ColourMode Mode() const { return mode_; }
  // Every attribute and colour off: sgr0, and op where sgr0 leaves colours.
  const std::string& Reset() const { return reset_; }
  // Whether a cell of attr shows as a blank whatever its character.
  bool Blank(kit::Attr attr) const { return looks_[attr].blank; }

  // Appends what turns pen into attr's look, and notes it in pen.
  void Change(std::string& out, Pen& pen, kit::Attr attr) const;
  // Appends the reset, and notes it.
  void ResetPen(std::string& out, Pen& pen) const;

 private:
  struct Look {
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool blank = false;
    int fg = -1;  // index into fg_, -1 none
    int bg = -1;  // index into bg_
  };

  const TerminalCaps& caps_;
  codes::ColourMode mode_;
  std::string reset_;
  std::array<Look, 256> looks_{};
  std::array<std::string, 16> fg_{};
  std::array<std::string, 16> bg_{};
};

}  // namespace term
