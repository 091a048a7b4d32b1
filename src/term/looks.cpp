// The 256 looks from the colour mapping, and the fewest strings from one to
// the next: an attribute to turn off takes a reset, a colour is sent only
// when it changes.
#include "term/looks.hpp"

#include "term/direct_colour.hpp"

namespace term {

namespace {

// ECMA-48's SGR 0 turns the colours off too; where sgr0 is something else,
// op (the terminal's own colours) follows it.
bool ResetsColours(const std::string& sgr0) {
  return sgr0.find("\x1b[m") != std::string::npos || sgr0.find("\x1b[0m") != std::string::npos;
}

}  // namespace

Looks::Looks(const TerminalCaps& caps, const char* noColor) : caps_(caps) {
  const int colours = caps.setaf.empty() && caps.setab.empty() ? 0 : caps.colours;
  mode_ = codes::ChooseColourMode(colours, noColor);
  reset_ = caps.sgr0;
  if (mode_ != codes::ColourMode::kMonochrome && !ResetsColours(caps.sgr0)) reset_ += caps.op;
  if (mode_ != codes::ColourMode::kMonochrome) {
    for (int t = 0; t < 16; ++t) {
      // On a direct-colour terminal a colour number is an RGB value: colour
      // 15 as a number would be RGB 0, 0, 15, almost black.
      const int number = colours >= kDirectColours ? DirectColourNumber(t, caps.setaf, caps.setab) : t;
      fg_[static_cast<std::size_t>(t)] = TerminalCaps::Expand(caps.setaf, number);
      bg_[static_cast<std::size_t>(t)] = TerminalCaps::Expand(caps.setab, number);
    }
  }
  for (int a = 0; a < 256; ++a) {
    const codes::Rendition r = codes::MapAttr(static_cast<kit::Attr>(a), mode_);
    Look& look = looks_[static_cast<std::size_t>(a)];
    look.bold = r.bold && !caps.bold.empty();
    look.blink = r.blink && !caps.blink.empty();
    look.reverse = r.reverse && !caps.rev.empty();
    look.blank = r.hidden;
    look.fg = r.fg;
    look.bg = r.bg;
  }
}

void Looks::ResetPen(std::string& out, Pen& pen) const {
  out += reset_;
  pen = Pen{};
  pen.known = true;
}

void Looks::Change(std::string& out, Pen& pen, kit::Attr attr) const {
  if (pen.known && pen.attr == attr) return;
  const Look& look = looks_[attr];
  const bool turnsOff = (pen.bold && !look.bold) || (pen.blink && !look.blink) ||
                        (pen.reverse && !look.reverse) || (pen.fg >= 0 && look.fg < 0) ||
                        (pen.bg >= 0 && look.bg < 0);
  if (!pen.known || turnsOff) ResetPen(out, pen);
  if (look.bold && !pen.bold) out += caps_.bold;
  if (look.blink && !pen.blink) out += caps_.blink;
  if (look.reverse && !pen.reverse) out += caps_.rev;
  if (look.fg >= 0 && look.fg != pen.fg) out += fg_[static_cast<std::size_t>(look.fg)];
  if (look.bg >= 0 && look.bg != pen.bg) out += bg_[static_cast<std::size_t>(look.bg)];
  pen.bold = look.bold;
  pen.blink = look.blink;
  pen.reverse = look.reverse;
  pen.fg = look.fg;
  pen.bg = look.bg;
  pen.attr = attr;
}

}  // namespace term
