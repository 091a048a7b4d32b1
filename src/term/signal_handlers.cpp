// The handlers and what they touch: flags, the wake pipe, the time limit on
// a termination signal's ending, the crash stack, and the ending's bytes in
// two slots, so that one can be rewritten while a handler reads the other.
#include "term/signal_handlers.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include "term/tty_session.hpp"

namespace term {

namespace {

constexpr std::array kStopSignals{SIGHUP, SIGINT, SIGQUIT, SIGTERM};
// Raised by the program's own faults; the kernel delivers these even when
// they are ignored, so they are always caught (a signal of theirs sent by
// another process while ignored at start is still ignored).
constexpr std::array kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Every other signal whose default action ends the process. TSTP, TTIN and
// TTOU stop it, CONT, CHLD, URG and WINCH are ignored by default.
std::vector<int> OtherEndingSignals() {
  std::vector<int> signals{SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
#if defined(__linux__)
  signals.insert(signals.end(), {SIGSTKFLT, SIGIO, SIGPWR});
#endif
#ifdef SIGEMT
  signals.push_back(SIGEMT);
#endif
#ifdef SIGLOST
  signals.push_back(SIGLOST);
#endif
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
#endif
  return signals;
}

// How long a termination signal's ending may take before the handler ends
// the process itself.
constexpr suseconds_t kStopLimitUs = 500'000;

// What the handlers see. Written before the handlers are installed, or (the
// crash bytes) into the slot the handler is not reading.
volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gContinued = 0;
int gWakeRead = -1;
int gWakeWrite = -1;
int gTtyFd = -1;
termios gFoundModes{};

constexpr std::size_t kCrashBytesMax = 256;
std::array<std::array<char, kCrashBytesMax>, 2> gCrashBytes{};
std::array<std::size_t, 2> gCrashLength{};
volatile std::sig_atomic_t gCrashSlot = 0;

// The handlers found at start, for the signals given one of ours.
constexpr int kSignalSlots = NSIG;
std::array<struct sigaction, kSignalSlots> gFoundActions{};
std::array<bool, kSignalSlots> gReplaced{};
std::array<bool, kSignalSlots> gIgnoredAtStart{};

// An alternate stack, so that a crash by stack overflow still restores.
alignas(16) std::array<char, 64 * 1024> gCrashStack{};

// Writes what the terminal takes now. When it takes nothing (nobody reads
// it), what it holds is discarded once and the bytes go again.
void WriteWithoutWaiting(int fd, const char* bytes, std::size_t length) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const char* at = bytes;
  std::size_t left = length;
  bool discarded = false;
  while (left > 0) {
    ssize_t n = write(fd, at, left);
    if (n > 0) {
      at += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && !discarded) {
      tcflush(fd, TCOFLUSH);
      discarded = true;
      at = bytes;
      left = length;
    } else {
      return;
    }
  }
}

void ArmStopLimit() {
  itimerval limit{};
  limit.it_value.tv_usec = kStopLimitUs;
  setitimer(ITIMER_REAL, &limit, nullptr);
}

void DisarmStopLimit() {
  itimerval none{};
  setitimer(ITIMER_REAL, &none, nullptr);
}

[[noreturn]] void EndStopped(int signal) {
  RestoreTerminalAtOnce();
  _exit(128 + signal);
}

// The default action put back and the signal let through again, so raising
// it ends the process by this signal.
[[noreturn]] void EndBySignal(int signal) {
  RestoreTerminalAtOnce();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void Wake() {
  if (gWakeWrite < 0) return;
  char byte = 1;
  // The pipe is non-blocking: when it is full, a wake is pending anyway.
  [[maybe_unused]] ssize_t n = write(gWakeWrite, &byte, 1);
}

void OnStopSignal(int signal) {
  int savedErrno = errno;
  if (gStopSignal != 0) EndStopped(gStopSignal);
  gStopSignal = signal;
  ArmStopLimit();
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  gResized = 1;
  Wake();
  errno = savedErrno;
}

void OnSuspend(int) {
  int savedErrno = errno;
  gSuspend = 1;
  Wake();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  gContinued = 1;
  Wake();
  errno = savedErrno;
}

bool SentWhileIgnored(int signal, const siginfo_t* info) {
  return gIgnoredAtStart[signal] && info != nullptr && info->si_code <= 0 && info->si_pid != getpid();
}

void OnFault(int signal, siginfo_t* info, void*) {
  if (SentWhileIgnored(signal, info)) return;
  EndBySignal(signal);
}

void OnEndingSignal(int signal, siginfo_t*, void*) { EndBySignal(signal); }

// SIGALRM is also the time limit on a termination signal's ending, so it is
// caught even when ignored at start, and then ignored by hand.
void OnAlarm(int signal, siginfo_t*, void*) {
  if (gStopSignal != 0) EndStopped(gStopSignal);
  if (gIgnoredAtStart[signal]) return;
  EndBySignal(signal);
}

// A handler that only notes: interrupted calls go on.
struct sigaction Noting(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return action;
}

// A handler that ends the process, on the crash stack, free to raise its own
// signal again.
struct sigaction Ending(void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  return action;
}

// Gives signal the handler, keeping the one found for RestoreFoundActions;
// one ignored at start stays ignored unless evenIfIgnored.
// Called with every signal blocked (see InstallSignalHandlers), so that
// the handler set and the one found are swapped in one call: a signal that
// must stay ignored gets its SIG_IGN back before it could be delivered, and
// setting SIG_IGN discards it if it came meanwhile. handled collects the
// signals given a handler, to be unblocked at the end.
void Catch(int signal, const struct sigaction& action, bool evenIfIgnored, sigset_t& handled) {
  struct sigaction found {};
  if (signal <= 0 || signal >= kSignalSlots || sigaction(signal, &action, &found) != 0) return;
  gIgnoredAtStart[signal] = (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_IGN;
  if (gIgnoredAtStart[signal] && !evenIfIgnored) {
    sigaction(signal, &found, nullptr);
    return;
  }
  gFoundActions[signal] = found;
  gReplaced[signal] = true;
  sigaddset(&handled, signal);
}

void RestoreFoundActions() {
  for (int signal = 1; signal < kSignalSlots; ++signal) {
    if (!gReplaced[signal]) continue;
    sigaction(signal, &gFoundActions[signal], nullptr);
    gReplaced[signal] = false;
  }
}

}  // namespace

void RestoreTerminalAtOnce() {
  if (gTtyFd < 0) return;
  int slot = gCrashSlot;
  WriteWithoutWaiting(gTtyFd, gCrashBytes[slot].data(), gCrashLength[slot]);
  tcsetattr(gTtyFd, TCSANOW, &gFoundModes);
  // Keys typed for the viewer and not read by it are not the shell's to run.
  tcflush(gTtyFd, TCIFLUSH);
}

bool InstallSignalHandlers(int ttyFd, const termios& found,
                           const std::function<void(std::function<void()>)>& pushUndo) {
  std::array<int, 2> wake{};
  if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
  gWakeRead = wake[0];
  gWakeWrite = wake[1];
  gStopSignal = 0;
  gResized = 0;
  gSuspend = 0;
  gContinued = 0;
  gFoundModes = found;
  gTtyFd = ttyFd;
  pushUndo([] {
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
      pushUndo([oldStack] { sigaltstack(&oldStack, nullptr); });
    }
  }

  sigset_t all{};
  sigfillset(&all);
  sigset_t mask{};
  sigprocmask(SIG_BLOCK, &all, &mask);
  sigset_t handled{};
  sigemptyset(&handled);
  for (int signal : kStopSignals) Catch(signal, Noting(OnStopSignal), false, handled);
  Catch(SIGWINCH, Noting(OnResize), true, handled);
  Catch(SIGTSTP, Noting(OnSuspend), false, handled);
  Catch(SIGCONT, Noting(OnContinue), true, handled);
  for (int signal : kFaultSignals) Catch(signal, Ending(OnFault), true, handled);
  for (int signal : OtherEndingSignals()) {
    if (signal == SIGALRM) {
      Catch(signal, Ending(OnAlarm), true, handled);
    } else {
      Catch(signal, Ending(OnEndingSignal), false, handled);
    }
  }
  // The mask found, less every signal given a handler: one inherited with
  // the signal blocked would keep the handler from ever running (the time
  // limit would never fire, a resize never be seen, and a real fault, which
  // the kernel delivers anyway, kill the process without the terminal put
  // back).
  for (int signal = 1; signal < kSignalSlots; ++signal) {
    if (sigismember(&handled, signal) == 1) sigdelset(&mask, signal);
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  // Runs before the steps pushed earlier: the time limit must not fire once
  // SIGALRM has its old handler back.
  pushUndo([] {
    DisarmStopLimit();
    RestoreFoundActions();
  });
  return true;
}


bool TakeNoted(Noted what) {
  volatile std::sig_atomic_t& flag = what == Noted::kResize ? gResized : what == Noted::kSuspend ? gSuspend : gContinued;
  if (flag == 0) return false;
  flag = 0;
  return true;
}

int NotedStopSignal() { return gStopSignal; }

int WakeFd() { return gWakeRead; }

void DrainWake() {
  std::array<char, 64> sink{};
  while (read(gWakeRead, sink.data(), sink.size()) > 0) {
  }
}

void StopAsTstpDoes() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  if (sigaction(SIGTSTP, &stop, &ours) != 0) return;
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}


void SetEndingBytes(std::string_view bytes) {
  int next = 1 - gCrashSlot;
  std::size_t length = std::min(bytes.size(), kCrashBytesMax);
  if (length > 0) std::memcpy(gCrashBytes[next].data(), bytes.data(), length);
  gCrashLength[next] = length;
  gCrashSlot = next;
}

}  // namespace term
