// What the terminal device holds between its calls, shared by its running
// (tty_device.cpp) and its opening (open_tty_device.cpp).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "kit/device.hpp"
#include "kit/screen.hpp"
#include "term/glyphs.hpp"
#include "codes/key_decoder.hpp"
#include "term/looks.hpp"
#include "term/screen_writer.hpp"
#include "term/terminal_caps.hpp"
#include "term/terminal_state.hpp"
#include "term/tty_device.hpp"
#include "term/tty_session.hpp"

namespace term {

struct TtyDevice::Impl {
  using Clock = std::chrono::steady_clock;

  // utf8: the locale is UTF-8, for the glyphs and for the keys typed.
  Impl(std::unique_ptr<TtySession> session, TerminalCaps terminalCaps, bool utf8, const char* noColor);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  std::unique_ptr<TtySession> tty;
  TerminalCaps caps;
  Looks looks;
  GlyphTable glyphs;
  TerminalState state;
  ScreenWriter writer;
  codes::KeyDecoder decoder;
  std::string programName;
  // When bytes last came from the terminal: a held ESC's delay runs from there.
  Clock::time_point lastRead;

  // The last screen presented, shown again after a resize or a stop.
  kit::Screen last;
  kit::Cursor lastCursor;
  bool havePresented = false;

  TermSize size;
  bool tooSmall = false;
  bool repaintAsked = false;
  unsigned endingVersion = ~0u;
  std::string out;

  // Bytes to the terminal in one write.
  void Send();
  // The kit's screen on the terminal: raw modes and everything Enter sets.
  void Enter();
  // The operator's terminal back: what Enter set, undone, and the modes.
  void Leave();
  void UpdateEndingBytes();
  void Draw();
  void ApplyResize();
  void HandleStops();
  bool ReadAvailable();
  void CheckStop() const {
    if (int signal = tty->StopSignal(); signal != 0) throw kit::Stopped{signal};
  }
};

// Smaller than the kit's 80 x 25 screen.
inline bool TooSmallForTheScreen(TermSize size) {
  return size.rows < kit::kScreenRows || size.cols < kit::kScreenCols;
}

// The terminal's size as the kernel reports it; LINES and COLUMNS (as an
// earlier `eval $(resize)` leaves them), then the description's, only when
// it reports none.
std::optional<TermSize> TerminalSize(const TtySession& tty, const TerminalCaps& caps);

}  // namespace term
