// Reading the capabilities once, and filling in their parameters.
#include "term/terminal_caps.hpp"

#include <string_view>

#include "term/terminfo.hpp"

namespace term {

std::string TerminalCaps::Expand(const std::string& capability, int first) {
  return FillIn(capability, first);
}

std::string TerminalCaps::Expand(const std::string& capability, int first, int second) {
  return FillIn(capability, first, second);
}

TerminalCaps ReadCaps() {
  TerminalCaps c;
  c.sgr0 = TermString("sgr0");
  c.op = TermString("op");
  c.bold = TermString("bold");
  c.blink = TermString("blink");
  c.rev = TermString("rev");
  c.smacs = TermString("smacs");
  c.rmacs = TermString("rmacs");
  c.enacs = TermString("enacs");
  c.civis = TermString("civis");
  c.cnorm = TermString("cnorm");
  c.shapeBack = TermString("Se");
  // cnorm also sets the cursor's blinking on some entries (xterm's turns it
  // off with ESC [ ? 12 l): where civis is the plain DECTCEM reset, its own
  // inverse shows the cursor again and leaves the operator's blinking alone.
  constexpr std::string_view kHide = "\x1b[?25l";
  constexpr std::string_view kShow = "\x1b[?25h";
  c.show = c.civis == kHide && c.cnorm.find(kShow) != std::string::npos ? std::string(kShow) : c.cnorm;
  c.smcup = TermString("smcup");
  c.rmcup = TermString("rmcup");
  c.sc = TermString("sc");
  c.rc = TermString("rc");
  c.clear = TermString("clear");
  c.home = TermString("home");
  c.cr = TermString("cr");
  c.ind = TermString("ind");
  c.ri = TermString("ri");
  c.bel = TermString("bel");
  c.cuf1 = TermString("cuf1");
  c.cub1 = TermString("cub1");
  c.cuu1 = TermString("cuu1");
  c.cud1 = TermString("cud1");
  c.dl1 = TermString("dl1");
  c.il1 = TermString("il1");
  c.ich1 = TermString("ich1");
  c.smir = TermString("smir");
  c.rmir = TermString("rmir");
  c.cup = RawTermString("cup");
  c.hpa = RawTermString("hpa");
  c.vpa = RawTermString("vpa");
  c.cuf = RawTermString("cuf");
  c.cub = RawTermString("cub");
  c.cuu = RawTermString("cuu");
  c.cud = RawTermString("cud");
  c.csr = RawTermString("csr");
  c.ech = RawTermString("ech");
  c.indn = RawTermString("indn");
  c.rin = RawTermString("rin");
  c.dl = RawTermString("dl");
  c.il = RawTermString("il");
  c.setaf = RawTermString("setaf");
  c.setab = RawTermString("setab");
  c.shape = RawTermString("Ss");
  c.acsc = RawTermString("acsc");
  c.am = TermFlag("am");
  c.xenl = TermFlag("xenl");
  c.bce = TermFlag("bce");
  c.msgr = TermFlag("msgr");
  c.colours = TermNumber("colors");
  c.lines = TermNumber("lines");
  c.columns = TermNumber("cols");
  return c;
}

}  // namespace term
