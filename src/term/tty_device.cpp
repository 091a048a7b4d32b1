// The kit's device on the controlling terminal: its life from the first
// present to every way out (the kit's screen entered and left, resizes,
// stops and continues, signals) and its input, read raw and decoded by the
// key decoder. What to send is the output layer's (screen_writer) and the
// terminal state's; opening is open_tty_device.cpp's. No viewer inside.
#include "term/tty_device.hpp"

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

#include "term/tty_device_impl.hpp"

namespace term {

namespace {

using Clock = TtyDevice::Impl::Clock;

// How long the rest of a sequence may take after ESC before ESC is a key.
constexpr std::chrono::milliseconds kEscDelay{50};

// The most one look at the terminal takes in, so that a flood of input
// cannot keep the program reading for ever; what is left is read next time.
constexpr std::size_t kReadAtMost = 64 * 1024;

int PositiveNumber(const char* text) {
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value <= 0 || value > 65535) return -1;
  return static_cast<int>(value);
}

// The longest wording that fits the terminal's width.
std::string NoticeText(const std::string& programName, TermSize size) {
  const std::string need = std::to_string(kit::kScreenCols) + " x " + std::to_string(kit::kScreenRows);
  const std::string have = std::to_string(size.cols) + " x " + std::to_string(size.rows);
  std::string notice = programName + " needs a terminal of at least " + need + "; this one is " + have + ".";
  if (static_cast<int>(notice.size()) > size.cols) notice = "Needs at least " + need + "; this one is " + have + ".";
  if (static_cast<int>(notice.size()) > size.cols) notice = "Needs " + need + ", has " + have;
  return notice;
}

}  // namespace

std::optional<TermSize> TerminalSize(const TtySession& tty, const TerminalCaps& caps) {
  if (std::optional<TermSize> reported = tty.Size()) return reported;
  TermSize size{PositiveNumber(std::getenv("LINES")), PositiveNumber(std::getenv("COLUMNS"))};
  if (size.rows < 0) size.rows = caps.lines;
  if (size.cols < 0) size.cols = caps.columns;
  if (size.rows <= 0 || size.cols <= 0) return std::nullopt;
  return size;
}

TtyDevice::Impl::Impl(std::unique_ptr<TtySession> session, TerminalCaps terminalCaps, bool utf8,
                      const char* noColor)
    : tty(std::move(session)),
      caps(std::move(terminalCaps)),
      looks(caps, noColor),
      glyphs(GlyphTable::Build(utf8, caps.smacs.empty() ? std::string() : caps.acsc)),
      state(caps, looks.Reset(), glyphs.UsesLineDrawing()),
      writer(caps, looks, glyphs, state),
      decoder(utf8) {}

TtyDevice::Impl::~Impl() {
  Leave();
  tty->Unwind();
}

// The ending's bytes go to the session before the bytes that need them, so
// that an ending that comes in the middle of a write still takes back what
// the write may already have changed.
void TtyDevice::Impl::UpdateEndingBytes() {
  if (state.Version() == endingVersion) return;
  tty->SetCrashBytes(state.EndingBytes());
  endingVersion = state.Version();
}

void TtyDevice::Impl::Send() {
  UpdateEndingBytes();
  if (out.empty()) return;
  tty->WriteAll(out);
  out.clear();
}

void TtyDevice::Impl::Enter() {
  if (state.Entered()) return;
  tty->SetRawModes();
  state.SetSize(size);
  state.Enter(out);
  writer.ForgetAll();
}

void TtyDevice::Impl::Leave() {
  if (!state.Entered()) return;
  // The whole screen is given back as the scroll region at the size the
  // terminal has now, even when its resize has not been seen yet (a slow
  // link): a region for the old size would stay with the shell.
  if (std::optional<TermSize> now = TerminalSize(*tty, caps)) state.SetSize(*now);
  state.Leave(out);
  Send();
  tty->RestoreModes();
}

// What the terminal is to show now: the notice while it is too small, the
// last screen presented otherwise.
void TtyDevice::Impl::Draw() {
  if (tooSmall) {
    writer.Notice(out, NoticeText(programName, size), size);
  } else if (havePresented) {
    writer.Present(out, last, lastCursor, size);
  }
  Send();
}

// The size is taken from the kernel again and everything drawn anew.
void TtyDevice::Impl::ApplyResize() {
  if (!tty->TakeResize()) return;
  std::optional<TermSize> now = TerminalSize(*tty, caps);
  if (!now) return;
  size = *now;
  state.SetSize(size);
  tooSmall = TooSmallForTheScreen(size);
  if (!state.Entered()) return;
  writer.ForgetAll();
  Draw();
}

// A stop asked from outside gives the terminal back first, as an ending
// does, and takes it again once continued; a stop that could not be seen
// (SIGSTOP) leaves the terminal to whoever had it meanwhile, so on continue
// the modes are set again and the whole screen drawn anew.
void TtyDevice::Impl::HandleStops() {
  if (tty->TakeSuspend()) {
    const bool wasEntered = state.Entered();
    if (wasEntered) {
      Leave();
      state.RestoreCursor(out);
      Send();
    }
    tty->StopSelf();
    tty->TakeContinued();
    if (wasEntered) {
      ApplyResize();
      Enter();
      Draw();
    }
    return;
  }
  if (tty->TakeContinued() && state.Entered()) {
    tty->SetRawModes();
    state.ForgetCursor();
    writer.ForgetAll();
    Draw();
  }
}

// Takes in everything the terminal holds now, without waiting, however many
// reads that needs; true when any byte came.
bool TtyDevice::Impl::ReadAvailable() {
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

TtyDevice::TtyDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TtyDevice::~TtyDevice() = default;

void TtyDevice::Present(const kit::Screen& screen, const kit::Cursor& cursor) {
  Impl& d = *impl_;
  d.HandleStops();
  const bool entering = !d.state.Entered();
  d.Enter();
  d.ApplyResize();
  d.last = screen;
  d.lastCursor = cursor;
  d.havePresented = true;
  if (d.tooSmall) {
    if (entering) d.Draw();
    return;
  }
  if (d.repaintAsked) {
    d.repaintAsked = false;
    d.writer.ForgetAll();
  }
  d.writer.Present(d.out, screen, cursor, d.size);
  d.Send();
}

void TtyDevice::RequestFullRepaint() { impl_->repaintAsked = true; }

// An ESC held at the end of what was read is an Esc only when nothing has
// followed it once 50 ms have passed since it was read. Time spent away from
// here (drawing, pausing, a slow terminal) never counts against bytes the
// terminal has already sent: everything waiting is read before the ESC is
// judged, so neither a busy program nor a read that cut a sequence in two
// turns the sequence into an Esc.
kit::KeyCode TtyDevice::WaitKey() {
  Impl& d = *impl_;
  // A cursor shown while a key is awaited is the input field's: it takes
  // the PC's underline shape then, and only then, so that a cursor shown
  // just before an ending (the shutdown's) leaves the terminal's shape alone.
  if (d.state.Entered() && !d.tooSmall && d.havePresented && d.lastCursor.visible) {
    d.state.SetUnderlineCursor(d.out, true);
    d.Send();
  }
  for (;;) {
    d.CheckStop();
    d.HandleStops();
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

void TtyDevice::Pause(int milliseconds) {
  Impl& d = *impl_;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    d.CheckStop();
    d.HandleStops();
    d.ApplyResize();
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    d.tty->Wait(static_cast<int>(left.count()), false);
  }
}

void TtyDevice::Bell() { impl_->tty->WriteAll(impl_->caps.bel.empty() ? std::string("\a") : impl_->caps.bel); }

bool TtyDevice::SaveScreen() { return impl_->state.HasAltScreen(); }

void TtyDevice::RestoreScreen() { impl_->Leave(); }

void TtyDevice::ClearConsole() {
  if (isatty(STDOUT_FILENO) == 0) return;
  impl_->Leave();
  impl_->tty->WriteAll(impl_->caps.clear);
}

// Text for the operator's own screen: the kit's screen is left first, so
// that CR and LF act as they do for any other output.
void TtyDevice::WriteConsole(std::string_view text) {
  impl_->Leave();
  impl_->tty->WriteAll(text);
}

void TtyDevice::RestoreCursor() {
  Impl& d = *impl_;
  d.Leave();
  d.state.RestoreCursor(d.out);
  d.Send();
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
  _exit(kit::kExitNoMemory);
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
