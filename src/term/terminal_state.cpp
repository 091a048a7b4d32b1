// Entering and leaving, and every change that an ending must take back.
//
// How the cursor finds its way back. The place the operator's cursor had is
// saved (sc) before the alternate screen is entered, and with it the
// terminal's character sets, so that nothing saves over them later. When
// leaving, the cursor first goes to a blank row below Korvane's picture;
// then the alternate screen is left, which on every terminal that keeps the
// operator's screen also brings its cursor back (where rmcup does not do
// that itself, rc does). Whatever the terminal did, the cursor's place is
// then saved again for RestoreCursor, on the screen now shown: after the
// operator's screen came back that is the operator's place, and where the
// terminal ignored the alternate screen (GNU screen with altscreen off) it
// is the blank row below the picture, so the next prompt comes on a clean
// line and not inside the picture.
#include "term/terminal_state.hpp"

#include <algorithm>

namespace term {

TerminalState::TerminalState(const TerminalCaps& caps, std::string reset, bool lineDrawing)
    : caps_(caps), reset_(std::move(reset)), lineDrawing_(lineDrawing) {
  rmcupRestoresCursor_ = caps.rmcup.find("\x1b" "8") != std::string::npos ||
                         caps.rmcup.find("\x1b[?1049l") != std::string::npos;
}

void TerminalState::SetSize(TermSize size) {
  size_ = size;
  pictureBottom_ = std::min(pictureBottom_, size.rows - 1);
  ++version_;
}

void TerminalState::Enter(std::string& out) {
  if (entered_) return;
  savedAtEnter_ = !caps_.sc.empty() && !caps_.rc.empty();
  if (savedAtEnter_) out += caps_.sc;
  if (HasAltScreen()) out += caps_.smcup;
  // After the cursor was saved: a restore brings back the sets saved with it.
  if (lineDrawing_) out += caps_.enacs;
  for (const Mode& mode : modes_) out += mode.set;
  entered_ = true;
  savedAtLeave_ = false;
  cursorShownKnown_ = false;
  regionKnown_ = false;
  ++version_;
}

void TerminalState::AppendLeave(std::string& out) const {
  out += reset_;
  if (lineDrawing_) out += caps_.rmacs;
  if (!caps_.csr.empty()) out += TerminalCaps::Expand(caps_.csr, 0, std::max(size_.rows - 1, 0));
  if (underline_) out += caps_.shapeBack;
  if (hiddenEver_) out += caps_.show;
  for (auto mode = modes_.rbegin(); mode != modes_.rend(); ++mode) out += mode->undo;
  // The place and character sets from before the start, then a blank row
  // below the picture: on the alternate screen this is harmless, and where
  // the terminal ignored it the picture stays and the cursor stands below it.
  if (savedAtEnter_) out += caps_.rc;
  const int below = pictureBottom_ + 1;
  if (below < size_.rows) {
    out += TerminalCaps::Expand(caps_.cup, below, 0);
  } else {
    out += TerminalCaps::Expand(caps_.cup, std::max(size_.rows - 1, 0), 0);
    out += caps_.ind.empty() ? std::string("\n") : caps_.ind;
  }
  if (HasAltScreen()) {
    out += caps_.rmcup;
    // Some terminals bring the cursor's visibility back with the screen.
    if (hiddenEver_) out += caps_.show;
    if (savedAtEnter_ && !rmcupRestoresCursor_) out += caps_.rc;
  }
  if (!caps_.sc.empty() && !caps_.rc.empty()) out += caps_.sc;
}

void TerminalState::AppendRestoreCursor(std::string& out) const {
  out += caps_.rc;
  if (hiddenEver_) out += caps_.show;
}

void TerminalState::Leave(std::string& out) {
  if (!entered_) return;
  AppendLeave(out);
  entered_ = false;
  savedAtLeave_ = !caps_.sc.empty() && !caps_.rc.empty();
  underline_ = false;
  cursorShown_ = true;
  regionKnown_ = false;
  ++version_;
}

void TerminalState::RestoreCursor(std::string& out) {
  if (!savedAtLeave_) return;
  AppendRestoreCursor(out);
  savedAtLeave_ = false;
}

std::string TerminalState::EndingBytes() const {
  std::string out;
  if (!entered_) return out;
  AppendLeave(out);
  if (!caps_.sc.empty() && !caps_.rc.empty()) AppendRestoreCursor(out);
  return out;
}

void TerminalState::SetRegion(std::string& out, int top, int bottom) {
  if (RegionIs(top, bottom)) return;
  out += TerminalCaps::Expand(caps_.csr, top, bottom);
  regionKnown_ = true;
  regionTop_ = top;
  regionBottom_ = bottom;
}

void TerminalState::ResetRegion(std::string& out) {
  if (caps_.csr.empty()) return;
  SetRegion(out, 0, std::max(size_.rows - 1, 0));
}

void TerminalState::ShowCursor(std::string& out, bool shown) {
  if (cursorShownKnown_ && cursorShown_ == shown) return;
  const std::string& bytes = shown ? caps_.show : caps_.civis;
  if (!shown && bytes.empty()) return;
  out += bytes;
  if (!shown && !hiddenEver_) {
    hiddenEver_ = true;
    ++version_;
  }
  cursorShown_ = shown;
  cursorShownKnown_ = true;
}

// A blinking underline (3), as the PC's normal cursor; only where the
// terminal's own shape can be put back (Se), which every ending then does.
void TerminalState::SetUnderlineCursor(std::string& out, bool underline) {
  if (caps_.shape.empty() || caps_.shapeBack.empty() || underline_ == underline) return;
  out += underline ? TerminalCaps::Expand(caps_.shape, 3) : caps_.shapeBack;
  underline_ = underline;
  ++version_;
}

}  // namespace term
