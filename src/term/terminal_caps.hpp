// What the terminal can do, taken once from its description: the strings
// the output layer sends (padding taken out), the ones with parameters as
// the description holds them, and the quirks that change how a screen is
// written (bce, xenl, am, msgr). Nothing here writes to the terminal.
#pragma once

#include <string>

namespace term {

struct TerminalCaps {
  // Without parameters, ready to send.
  std::string sgr0, op, bold, blink, rev;
  std::string smacs, rmacs, enacs;
  std::string civis, cnorm, shapeBack;  // shapeBack: Se
  // What shows the cursor hidden by civis again and nothing more (see ReadCaps).
  std::string show;
  std::string smcup, rmcup, sc, rc;
  std::string clear, home, cr, ind, ri, bel;
  std::string cuf1, cub1, cuu1, cud1;
  std::string dl1, il1, ich1, smir, rmir;
  // With parameters, as the description holds them (empty: none).
  std::string cup, hpa, vpa, cuf, cub, cuu, cud, csr, ech, indn, rin, dl, il;
  std::string setaf, setab, shape;  // shape: Ss
  std::string acsc;
  bool am = false;    // writing the last column moves to the next line
  bool xenl = false;  // ... only when the next character comes
  bool bce = false;   // erased and scrolled-in cells take the current background
  bool msgr = false;  // the cursor may move while attributes are on
  int colours = -1;
  int lines = -1;
  int columns = -1;

  // capability with its parameters filled in and its padding taken out.
  static std::string Expand(const std::string& capability, int first);
  static std::string Expand(const std::string& capability, int first, int second);
};

// The description in use (LoadDescription has kept one).
TerminalCaps ReadCaps();

}  // namespace term
