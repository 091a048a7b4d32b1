// The controlling terminal, its modes as found, its waits and writes, and
// the undo stack; the signal handlers are signal_handlers.cpp's.
#include "term/tty_session.hpp"

#include "term/signal_handlers.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace term {

std::unique_ptr<TtySession> TtySession::Open() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios found{};
  if (!isatty(fd) || tcgetattr(fd, &found) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<TtySession>(new TtySession(fd, found));
}

TtySession::TtySession(int fd, const termios& found) : fd_(fd), found_(found) {
  // The modes go back exactly as found, whatever changed them meanwhile.
  // At once: the bytes written before have had their output processing, and
  // a terminal that has stopped reading must not hold the ending up.
  // After a termination signal the keys typed for the viewer and not read
  // by it (a frozen link lets them pile up) are dropped, not left to the
  // shell, which would run them as a command line.
  PushUndo([this] {
    tcsetattr(fd_, TCSANOW, &found_);
    if (NotedStopSignal() != 0) tcflush(fd_, TCIFLUSH);
  });
}

TtySession::~TtySession() {
  Unwind();
  close(fd_);
}

std::optional<TermSize> TtySession::Size() const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
  return TermSize{ws.ws_row, ws.ws_col};
}

void TtySession::PushUndo(std::function<void()> undo) { undo_.push_back(std::move(undo)); }

void TtySession::Unwind() {
  while (!undo_.empty()) {
    std::function<void()> undo = std::move(undo_.back());
    undo_.pop_back();
    undo();
  }
}

bool TtySession::InstallSignalHandlers() {
  return term::InstallSignalHandlers(fd_, found_, [this](std::function<void()> undo) { PushUndo(std::move(undo)); });
}

int TtySession::StopSignal() const { return NotedStopSignal(); }
bool TtySession::TakeResize() { return TakeNoted(Noted::kResize); }
bool TtySession::TakeSuspend() { return TakeNoted(Noted::kSuspend); }
bool TtySession::TakeContinued() { return TakeNoted(Noted::kContinue); }
void TtySession::StopSelf() { StopAsTstpDoes(); }
void TtySession::SetCrashBytes(std::string_view bytes) { SetEndingBytes(bytes); }

void TtySession::SetRawModes() {
  termios raw = found_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSADRAIN, &raw);
}

void TtySession::RestoreModes() { tcsetattr(fd_, TCSADRAIN, &found_); }

WaitResult TtySession::Wait(int timeoutMs, bool watchInput) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::array<pollfd, 2> fds{};
    fds[0] = pollfd{WakeFd(), POLLIN, 0};
    fds[1] = pollfd{watchInput ? fd_ : -1, POLLIN, 0};
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = static_cast<int>(std::max<decltype(left)>(left, 0));
    }
    int n = poll(fds.data(), fds.size(), wait);
    if (n < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kSignal;
    }
    if (n == 0) return WaitResult::kTimeout;
    if ((fds[0].revents & POLLIN) != 0) {
      DrainWake();
      return WaitResult::kSignal;
    }
    // A hang-up or an error shows as input: the read that follows finds it.
    if (fds[1].revents != 0) return WaitResult::kInput;
  }
}

bool TtySession::WriteAll(std::string_view bytes) { return WriteFully(fd_, bytes); }

bool WriteFully(int fd, std::string_view bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, at, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace term
