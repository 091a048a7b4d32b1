// The controlling terminal, its modes as found, the signal handlers and the
// undo stack. The handlers touch only plain flags, a pipe and pre-built bytes,
// so that everything they do is safe inside a signal handler.
#include "term/tty_session.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace term {

namespace {

constexpr std::array kStopSignals{SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the handlers see. Written before the handlers are installed, or (the
// crash bytes) into the slot the handler is not reading.
volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gResized = 0;
int gWakeRead = -1;
int gWakeWrite = -1;
int gTtyFd = -1;
termios gFoundModes{};

constexpr std::size_t kCrashBytesMax = 256;
std::array<std::array<char, kCrashBytesMax>, 2> gCrashBytes{};
std::array<std::size_t, 2> gCrashLength{};
volatile std::sig_atomic_t gCrashSlot = 0;

// An alternate stack, so that a crash by stack overflow still restores.
alignas(16) std::array<char, 64 * 1024> gCrashStack{};

void WriteFully(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void Wake() {
  if (gWakeWrite < 0) return;
  char byte = 1;
  // The pipe is non-blocking: when it is full, a wake is pending anyway.
  [[maybe_unused]] ssize_t n = write(gWakeWrite, &byte, 1);
}

void OnStopSignal(int signal) {
  int savedErrno = errno;
  if (gStopSignal == 0) gStopSignal = signal;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  gResized = 1;
  Wake();
  errno = savedErrno;
}

// SA_RESETHAND has already put the default action back and SA_NODEFER lets
// the signal through again, so raising it ends the process by this signal.
void OnCrash(int signal) {
  if (gTtyFd >= 0) {
    int slot = gCrashSlot;
    WriteFully(gTtyFd, gCrashBytes[slot].data(), gCrashLength[slot]);
    tcsetattr(gTtyFd, TCSANOW, &gFoundModes);
  }
  raise(signal);
}

void DrainWake() {
  std::array<char, 64> sink{};
  while (read(gWakeRead, sink.data(), sink.size()) > 0) {
  }
}

}  // namespace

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
  PushUndo([this] { tcsetattr(fd_, TCSADRAIN, &found_); });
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

void TtySession::InstallSignalHandlers() {
  std::array<int, 2> wake{};
  if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  gWakeRead = wake[0];
  gWakeWrite = wake[1];
  gStopSignal = 0;
  gResized = 0;
  gFoundModes = found_;
  gTtyFd = fd_;
  PushUndo([] {
    gTtyFd = -1;
    close(gWakeRead);
    close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
  });

  stack_t oldStack{};
  if (sigaltstack(nullptr, &oldStack) == 0 && (oldStack.ss_flags & SS_DISABLE) != 0) {
    stack_t crashStack{};
    crashStack.ss_sp = gCrashStack.data();
    crashStack.ss_size = gCrashStack.size();
    if (sigaltstack(&crashStack, nullptr) == 0) {
      PushUndo([oldStack] { sigaltstack(&oldStack, nullptr); });
    }
  }

  auto install = [this](int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    if (sigaction(signal, &action, &old) == 0) {
      PushUndo([signal, old] { sigaction(signal, &old, nullptr); });
    }
  };
  for (int signal : kStopSignals) install(signal, OnStopSignal, SA_RESTART);
  install(SIGWINCH, OnResize, SA_RESTART);
  for (int signal : kCrashSignals) install(signal, OnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
}

int TtySession::StopSignal() const { return gStopSignal; }

bool TtySession::TakeResize() {
  if (gResized == 0) return false;
  gResized = 0;
  return true;
}

void TtySession::SetCrashBytes(std::string_view bytes) {
  int next = 1 - gCrashSlot;
  std::size_t length = std::min(bytes.size(), kCrashBytesMax);
  if (length > 0) std::memcpy(gCrashBytes[next].data(), bytes.data(), length);
  gCrashLength[next] = length;
  gCrashSlot = next;
}

WaitResult TtySession::Wait(int timeoutMs, bool watchInput) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::array<pollfd, 2> fds{};
    fds[0] = pollfd{gWakeRead, POLLIN, 0};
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

bool TtySession::WriteAll(std::string_view bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd_, at, left);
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
