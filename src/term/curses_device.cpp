// The kit's device on the controlling terminal: its life from the first
// present to every way out (program mode entered and left, resizes, signals,
// the cursor's shape, Alt as an ESC prefix) and its input, read raw and
// decoded by the key decoder. Cells are the painter's; opening is
// open_curses_device.cpp's. No viewer inside.
#include "term/curses_device.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "term/curses_device_impl.hpp"
#include "term/terminfo.hpp"

namespace term {

namespace {

using Clock = CursesDevice::Impl::Clock;

// How long the rest of a sequence may take after ESC before ESC is a key.
constexpr std::chrono::milliseconds kEscDelay{50};

// The most one look at the terminal takes in, so that a flood of input
// cannot keep the program reading for ever; what is left is read next time.
constexpr std::size_t kReadAtMost = 64 * 1024;

// xterm's meta-sends-escape mode (Alt as an ESC prefix, not the meta bit):
// its setting saved, then the mode set; and the saved setting put back.
// Terminals that do not know the mode ignore both.
constexpr std::string_view kMetaEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaEscapeBack = "\x1b[?1036r";

}  // namespace

bool MemoryForScreens(TermSize size) {
  const auto rows = static_cast<std::size_t>(size.rows);
  const auto cols = static_cast<std::size_t>(size.cols);
  const std::size_t need = 3 * rows * (cols * sizeof(cchar_t) + 64) + 64 * 1024;
  // Through a volatile pointer, so that the compiler keeps the allocation.
  void* volatile probe = std::malloc(need + need / 4);
  if (probe == nullptr) return false;
  std::free(probe);
  return true;
}

// Attributes and colours reset and the scroll region the whole screen, as
// curses leaves them after every update.
std::string CursesDevice::Impl::ResetBytes() const {
  return TermString("sgr0") + TermString("op") + TermString("csr", 0, std::max(size.rows - 1, 0));
}

// What an ending by a signal writes before it puts the modes back:
// attributes and colours reset, the scroll region the whole screen (set
// while still on the alternate screen, as setting it homes the cursor), the
// cursor shown, the terminal's own way of sending Alt, the alternate screen
// left, and the cursor shown once more: some terminals bring back with the
// main screen the visibility saved with the cursor, which the last scroll may
// have saved hidden. Then the cursor goes back where it stood at start (and
// is shown again, for the same reason).
void CursesDevice::Impl::SetCrashBytes() {
  const std::string showCursor = TermString("cnorm");
  std::string bytes = ResetBytes() + showCursor;
  if (metaEscape) bytes += kMetaEscapeBack;
  if (underlineSet) bytes += ownCursorShape;
  if (altScreen) bytes += TermString("rmcup") + showCursor;
  if (!restoreCursor.empty()) bytes += restoreCursor + showCursor;
  tty->SetCrashBytes(bytes);
}

// Alt as an ESC prefix while the kit's screen is up, the terminal's own
// setting back whenever the operator's screen is.
void CursesDevice::Impl::SetMetaEscape(bool on) {
  if (metaEscape == on) return;
  tty->WriteAll(on ? kMetaEscapeOn : kMetaEscapeBack);
  metaEscape = on;
}

// The shape goes straight to the terminal: curses has sent all it had by
// then (every update and every change of visibility ends with a flush), and
// it knows nothing of shapes. After the visibility, as cnorm may set the
// blinking off.
// A crash puts the shape back from the moment the underline may show until
// the terminal's own shape has been sent.
void CursesDevice::Impl::SetUnderlineCursor(bool underline) {
  if (underlineCursor.empty() || underlineSet == underline) return;
  if (underline) {
    underlineSet = true;
    SetCrashBytes();
    tty->WriteAll(underlineCursor);
  } else {
    tty->WriteAll(ownCursorShape);
    underlineSet = false;
    SetCrashBytes();
  }
}

// ncurses' own resize handling works through getch, which is not used: the
// new size is taken from the kernel and everything is drawn again. Without
// the memory for the new size the run ends as running out of memory does,
// the scroll region put back for the terminal's new height.
void CursesDevice::Impl::ApplyResize() {
  if (!tty->TakeResize()) return;
  std::optional<TermSize> now = tty->Size();
  if (!now) return;
  const bool changed = now->rows != size.rows || now->cols != size.cols;
  size = *now;
  if (changed) {
    if (cursesActive && painting) SetCrashBytes();
    if (!MemoryForScreens(size) || resize_term(size.rows, size.cols) == ERR) EndForWantOfMemory();
  }
  tooSmall = size.rows < kit::kScreenRows || size.cols < kit::kScreenCols;
  painter.ForgetCells();
  werase(stdscr);
  if (!cursesActive || !painting) return;
  clearok(curscr, TRUE);
  if (tooSmall) {
    painter.DrawNotice(programName, size);
  } else if (havePresented) {
    painter.Draw(last, lastCursor, size);
  } else {
    wnoutrefresh(stdscr);
    doupdate();
  }
}

// Nothing reaches the terminal before the first present, so that a message
// written before it (no alternate screen) stands where the cursor stood and a
// run that never draws leaves no trace. Then, until it has once left program
// mode and come back, curses writes its output a piece at a time, one write
// after every cursor movement: dozens of writes per present, each one waking
// the terminal, which may show the frame half drawn. One round trip before
// anything is drawn makes every present a single write (a switch out of the
// alternate screen and back is its price). Leaving puts the cursor on column
// 0; it goes back to its place before the alternate screen saves it again.
void CursesDevice::Impl::StartPainting() {
  if (painting) return;
  painting = true;
  // Keypad transmit mode off (rmkx), which curses sends at once: here, and
  // not at open, so that nothing goes out before the first present.
  keypad(stdscr, FALSE);
  endwin();
  if (!restoreCursor.empty()) tty->WriteAll(restoreCursor);
  SetMetaEscape(true);
  doupdate();
  painter.StartColours();
  SetCrashBytes();
}

void CursesDevice::Impl::EnterCurses() {
  if (cursesActive) return;
  // The next doupdate takes the terminal back into program mode and repaints it.
  cursesActive = true;
  painter.ForgetCells();
  painter.ForgetCursor();
  // Before the first present StartPainting sets it, in its place.
  if (painting) SetMetaEscape(true);
  SetCrashBytes();
}

void CursesDevice::Impl::LeaveCurses() {
  if (!cursesActive) return;
  cursesActive = false;
  tty->SetCrashBytes({});
  // Before the first present curses has written nothing and the modes are
  // still the operator's: there is nothing to leave.
  if (!painting) return;
  SetMetaEscape(false);
  SetUnderlineCursor(false);
  endwin();
  // endwin parks the cursor on the bottom row; where the kit's screen stays
  // (no alternate screen) the cursor goes back to where the kit had it, so
  // that the operator's next text follows on from there.
  if (!altScreen && havePresented && !tooSmall) {
    tty->WriteAll(TermString("cup", OriginRow() + lastCursor.pos.row,
                             OriginCol() + lastCursor.pos.col));
  }
}

// Takes in everything the terminal holds now, without waiting, however many
// reads that needs; true when any byte came.
bool CursesDevice::Impl::ReadAvailable() {
  std::array<char, 4096> buffer{};
  std::size_t taken = 0;
  while (taken < kReadAtMost) {
    pollfd input{tty->Fd(), POLLIN, 0};
    int ready = poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = read(tty->Fd(), buffer.data(), buffer.size());
    if (n > 0) {
      decoder.Push(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      lastRead = Clock::now();
      taken += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // End of input or an error: the terminal has gone, as with a hang-up.
    // The keys read before it still count; the next read finds the end again.
    if (taken > 0) break;
    throw kit::Stopped{SIGHUP};
  }
  return taken > 0;
}

CursesDevice::CursesDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

CursesDevice::~CursesDevice() = default;

void CursesDevice::Present(const kit::Screen& screen, const kit::Cursor& cursor) {
  Impl& d = *impl_;
  const bool resuming = !d.cursesActive;
  d.EnterCurses();
  d.StartPainting();
  d.ApplyResize();
  d.last = screen;
  d.lastCursor = cursor;
  d.havePresented = true;
  if (d.tooSmall) {
    if (resuming) d.painter.DrawNotice(d.programName, d.size);
    return;
  }
  if (d.repaintAsked) {
    d.repaintAsked = false;
    // What another program wrote may have left colours, attributes or a
    // scroll region set, which curses does not know of: they are reset first,
    // to where curses leaves them after every update.
    d.tty->WriteAll(d.ResetBytes());
    clearok(curscr, TRUE);
  }
  d.painter.Draw(screen, cursor, d.size);
}

void CursesDevice::RequestFullRepaint() { impl_->repaintAsked = true; }

// An ESC held at the end of what was read is an Esc only when nothing has
// followed it once 50 ms have passed since it was read. Time spent away from
// here (drawing, pausing, a slow terminal) never counts against bytes the
// terminal has already sent: everything waiting is read before the ESC is
// judged, so neither a busy program nor a read that cut a sequence in two
// turns the sequence into an Esc.
kit::KeyCode CursesDevice::WaitKey() {
  Impl& d = *impl_;
  for (;;) {
    d.CheckStop();
    d.ApplyResize();
    if (std::optional<kit::KeyCode> key = d.decoder.Next()) return *key;
    int timeout = -1;
    if (d.decoder.Pending()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(d.lastRead + kEscDelay - Clock::now());
      if (left.count() <= 0) {
        if (!d.ReadAvailable()) d.decoder.Flush();
        continue;
      }
      timeout = static_cast<int>(left.count());
    }
    if (d.tty->Wait(timeout, true) == WaitResult::kInput) d.ReadAvailable();
  }
}

void CursesDevice::Pause(int milliseconds) {
  Impl& d = *impl_;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    d.CheckStop();
    d.ApplyResize();
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    d.tty->Wait(static_cast<int>(left.count()), false);
  }
}

void CursesDevice::Bell() { beep(); }

bool CursesDevice::SaveScreen() { return impl_->altScreen; }

void CursesDevice::RestoreScreen() { impl_->LeaveCurses(); }

void CursesDevice::ClearConsole() {
  if (isatty(STDOUT_FILENO) == 0) return;
  impl_->LeaveCurses();
  impl_->tty->WriteAll(impl_->clearBytes);
}

// Text for the operator's own screen: the kit's program modes end first,
// so that CR and LF act as they do for any other output.
void CursesDevice::WriteConsole(std::string_view text) {
  impl_->LeaveCurses();
  impl_->tty->WriteAll(text);
}

void CursesDevice::RestoreCursor() {
  Impl& d = *impl_;
  d.LeaveCurses();
  if (d.restoreCursor.empty()) return;
  d.tty->WriteAll(d.restoreCursor);
  d.restoreCursor.clear();
}

void EndForWantOfMemory() {
  RestoreTerminalAtOnce();
  // Messages the run has written are the operator's; they go first.
  std::fflush(stdout);
  constexpr std::string_view kPrefix = "\n";
  constexpr std::string_view kSuffix = "\a\n";
  std::array<char, kPrefix.size() + kNoMemoryMessage.size() + kSuffix.size()> line{};
  auto at = std::copy(kPrefix.begin(), kPrefix.end(), line.begin());
  at = std::copy(kNoMemoryMessage.begin(), kNoMemoryMessage.end(), at);
  std::copy(kSuffix.begin(), kSuffix.end(), at);
  WriteFully(STDERR_FILENO, std::string_view(line.data(), line.size()));
  _exit(kNoMemoryExit);
}

void WriteRefusal(std::string_view message) {
  const std::size_t end = std::min(message.find('\n'), message.size());
  std::string line = "\n";
  line += message.substr(0, end);
  line += "\a\n";
  if (end < message.size()) {
    line += message.substr(end + 1);
    line += '\n';
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace term
