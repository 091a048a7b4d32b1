// What the curses device holds between its calls, shared by the device's
// running (curses_device.cpp) and its opening (open_curses_device.cpp); the
// presenting of cells is the painter's.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <termios.h>

#include <ncursesw/curses.h>

#include "kit/device.hpp"
#include "kit/screen.hpp"
#include "term/curses_device.hpp"
#include "term/curses_painter.hpp"
#include "term/key_decoder.hpp"
#include "term/tty_session.hpp"

namespace term {

// ncurses reallocates every line of its three screens (the window, what the
// terminal shows and what it is to show) on a resize, and version 6.4 goes on
// using memory it has freed when one of those allocations fails. So a size is
// handed to it only when a quarter more than it needs was found free just
// before.
bool MemoryForScreens(TermSize size);

struct CursesDevice::Impl {
  using Clock = std::chrono::steady_clock;

  std::unique_ptr<TtySession> tty;
  SCREEN* cursesScreen = nullptr;
  std::FILE* out = nullptr;
  std::FILE* in = nullptr;
  std::string programName;

  bool altScreen = false;
  // The operator's modes, which the terminal keeps until the first present.
  termios shellModes{};
  // rc, once sc has saved the cursor's place at open; empty when the
  // terminal cannot save it or it has been put back.
  std::string restoreCursor;
  // Curses has begun to write to the terminal (the first present).
  bool painting = false;
  std::string clearBytes;

  CursesPainter painter;
  KeyDecoder decoder;
  // When bytes last came from the terminal: a held ESC's delay runs from there.
  Clock::time_point lastRead;
  bool metaEscape = false;

  // The last screen presented.
  kit::Screen last;
  kit::Cursor lastCursor;
  bool havePresented = false;

  TermSize size;
  bool tooSmall = false;
  bool repaintAsked = false;
  bool cursesActive = true;
  // The cursor's underline shape while it shows (empty: the terminal cannot
  // set the shape), the terminal's own shape back, and whether it is set.
  std::string underlineCursor;
  std::string ownCursorShape;
  bool underlineSet = false;

  // utf8: the locale is UTF-8, for the glyphs and for the keys typed.
  explicit Impl(bool utf8)
      : painter(utf8, [this](bool shown) { SetUnderlineCursor(shown); }), decoder(utf8) {}
  ~Impl() {
    if (tty) tty->Unwind();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  int OriginRow() const { return (size.rows - kit::kScreenRows) / 2; }
  int OriginCol() const { return (size.cols - kit::kScreenCols) / 2; }

  std::string ResetBytes() const;
  void SetCrashBytes();
  void SetUnderlineCursor(bool underline);
  void SetMetaEscape(bool on);
  void ApplyResize();
  void StartPainting();
  void EnterCurses();
  void LeaveCurses();
  bool ReadAvailable();
  void CheckStop() const {
    if (int signal = tty->StopSignal(); signal != 0) throw kit::Stopped{signal};
  }
};

}  // namespace term
