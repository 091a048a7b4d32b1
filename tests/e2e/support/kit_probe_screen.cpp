// Reading the kit probe's screen out of the emulated terminal, and the key
// presses that wait for the probe to count them.
#include "support/kit_probe_screen.hpp"

#include <chrono>
#include <cstdlib>

namespace e2e {

// Maps the probe's own coordinates onto terminal cells and builds the waits on top of that. The
// origin is worked out from the terminal's current size at every read, so a ProbeScreen stays
// right after a resize: 30 x 100 gives (2, 10), 25 x 80 gives (0, 0). StartProbe has to succeed
// before PressKey or Settle, which need a count on the screen to compare with.
Origin CentredOrigin(int rows, int cols) { return {(rows - kKitRows) / 2, (cols - kKitCols) / 2}; }

TermCell ProbeScreen::Cell(int row, int col) const {
  Origin origin = At();
  return term_.Cell(origin.row + row, origin.col + col);
}

std::string ProbeScreen::Text(int row, int firstCol, int lastCol) const {
  Origin origin = At();
  return term_.Text(origin.row + row, origin.col + firstCol, origin.col + lastCol);
}

std::string ProbeScreen::KeyCode() const {
  std::string text = Text(kKeyRow, 0, 7);
  // rfind from position 0 tests for a prefix. "KEY 011B" gives "011B"; any other text comes back
  // whole, so a failure message can show it.
  return text.rfind("KEY ", 0) == 0 ? text.substr(4) : text;
}

int ProbeScreen::KeyCount() const {
  std::string text = Text(kCountRow, 0, 15);
  if (text.rfind("KEYS ", 0) != 0) return -1;
  std::size_t digits = 5;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Without a digit the row is not drawn yet, which must not pass for a count of 0. "KEYS 12"
  // stops at digits = 7 and gives 12.
  if (digits == 5) return -1;
  return std::atoi(text.substr(5, digits - 5).c_str());
}

// The nine letters of "Esc quits" centred in columns 41 to 68 take columns 50 to 58.
bool ProbeScreen::Drawn() const {
  // Interior row 1 of the window, the text centred on its 28 columns.
  return KeyCount() >= 0 && Text(kWindowTop + 2, 50, 58) == "Esc quits";
}

testing::AssertionResult StartProbe(PtyTerminal& term, const Launch& launch) {
  term.Start(launch);
  ProbeScreen probe(term);
  return term.WaitFor("the probe's screen (count row and window)", [&] { return probe.Drawn(); });
}

testing::AssertionResult PressKey(PtyTerminal& term, std::string_view bytes, std::string_view code) {
  ProbeScreen probe(term);
  int before = probe.KeyCount();
  if (before < 0) return testing::AssertionFailure() << "no key count on the screen\n" << term.Picture();
  term.SendKeys(bytes);
  std::string what = "the key \"" + Escaped(bytes) + "\" counted";
  // Waits for any increase, not for exactly one, so that bytes taken as several keys are reported
  // as such below instead of running into the time limit.
  if (auto counted = term.WaitFor(what, [&] { return probe.KeyCount() > before; }); !counted) return counted;
  if (probe.KeyCount() != before + 1) {
    return testing::AssertionFailure() << "\"" << Escaped(bytes) << "\" counted as " << probe.KeyCount() - before
                                       << " keys\n"
                                       << term.Picture();
  }
  if (code.empty()) return testing::AssertionSuccess();
  // The code's row is sent before the count's, so it is normally there already.
  auto shown = term.WaitFor("code " + std::string(code), [&] { return probe.KeyCode() == code; },
                            std::chrono::milliseconds(1000));
  if (!shown) {
    return testing::AssertionFailure() << "\"" << Escaped(bytes) << "\" gave " << probe.KeyCode() << ", not "
                                       << code;
  }
  return testing::AssertionSuccess();
}

// The key raises the probe's count by one, which a test that checks totals must allow for.
testing::AssertionResult Settle(PtyTerminal& term) { return PressKey(term, "."); }

}  // namespace e2e
