// Fork and exec on a pseudo-terminal or with none, the environment cleaned
// first, poll and read until a deadline, wait4 for the ending. Nothing here
// knows a test framework or what a program draws.
#include "pty/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Runs a child process under a test harness's control and carries bytes to and from it. An
// ExecPlan is built before the fork; ForkOnTerminal or StartWithoutTerminal then forks, the child
// moves its streams onto descriptors 0 to 2, and PrepareChild comes after that because it closes
// everything from 3 up. In the parent, WaitReadable and ReadInto collect the output through the
// kept read ends, WriteAll and WriteWhatFits send input, and Reap or KillAndReap collects the
// ending. The Pty is opened once by the caller and handed to children by its slave name, not by
// descriptor.
extern char** environ;

namespace ptyproc {
namespace {

void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// In the child, before exec: the signal state of a fresh shell's child, and
// no core file from a test that ends a program by SIGSEGV.
void PrepareChild() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // An exec resets caught signals but keeps ignored ones and the blocked mask, so both are reset
  // here. The calls for SIGKILL and SIGSTOP fail, which does no harm.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  rlimit noCore{};  // both limits zero
  setrlimit(RLIMIT_CORE, &noCore);
  close_range(3, ~0U, 0);
}

[[noreturn]] void ExecOrDie(const ExecPlan& plan) {
  execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  ssize_t ignored = write(2, plan.failure.data(), plan.failure.size());
  (void)ignored;
  // _exit rather than exit: the child holds copies of the parent's unflushed stdio buffers and
  // exit handlers, which must not run twice. 127 is also the shell's status for a command it
  // cannot find.
  _exit(127);
}

bool OpenPipes(int out[2], int err[2], std::string& error) {
  if (pipe2(out, O_CLOEXEC) == 0) {
    if (pipe2(err, O_CLOEXEC) == 0) return true;
    // close may change errno, and the message below has to name the failure of pipe2.
    int saved = errno;
    close(out[0]);
    close(out[1]);
    errno = saved;
  }
  error = "pipe failed: " + std::string(std::strerror(errno));
  return false;
}

void ClosePipes(int out[2], int err[2]) {
  for (int fd : {out[0], out[1], err[0], err[1]}) {
    if (fd >= 0) close(fd);
  }
}

// In the parent after the fork: the write ends are the child's alone.
void KeepReadEnds(int out[2], int err[2], OutputPipes& pipes) {
  // As long as the parent held a write end, read would not return 0 after the child's exit and
  // ReadInto would miss the end of file.
  close(out[1]);
  close(err[1]);
  pipes.out = out[0];
  pipes.err = err[0];
  SetNonBlocking(pipes.out);
  SetNonBlocking(pipes.err);
}

pid_t Fork(int out[2], int err[2], std::string& error) {
  pid_t pid = fork();
  if (pid < 0) {
    error = "fork failed: " + std::string(std::strerror(errno));
    ClosePipes(out, err);
  }
  return pid;
}

}  // namespace

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // The cast cuts off fractions, so 0.9 ms left already counts as 0 and a poll given this value
  // returns at once.
  return left < 0 ? 0 : static_cast<int>(left);
}

bool IsCleanedVariable(std::string_view entry) {
  // Entries are compared by prefix. Those ending in "=" match one exact name, which is why LANG
  // and LANGUAGE are both listed; "LC_" and "LESS" match whole families, such as LC_ALL and
  // LESSOPEN.
  static constexpr std::string_view kDropped[] = {"TERM=", "LINES=",    "COLUMNS=", "NO_COLOR=",
                                                  "ESCDELAY=", "LANG=", "LANGUAGE=", "LC_",
                                                  "LESS",  "TERMCAP=", "TERMINFO="};
  for (std::string_view name : kDropped) {
    if (entry.substr(0, name.size()) == name) return true;
  }
  return false;
}

void CleanEnvironment() {
  // The names are copied first because unsetenv changes the environ array that the loop walks.
  std::vector<std::string> names;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (IsCleanedVariable(entry)) names.emplace_back(entry.substr(0, entry.find('=')));
  }
  for (const std::string& name : names) unsetenv(name.c_str());
}

ExecPlan::ExecPlan(const std::vector<std::string>& args, const Settings& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!IsCleanedVariable(*e)) env.emplace_back(*e);
  }
  for (const auto& [name, value] : settings) {
    std::string prefix = name + "=";
    // The "=" in the prefix keeps a setting for TERM from removing TERMINFO. Settings are applied
    // after the cleaning, so they can bring back a variable it dropped.
    std::erase_if(env, [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
    env.push_back(prefix + value);
  }
  strings = args;
  std::size_t argCount = strings.size();
  strings.insert(strings.end(), env.begin(), env.end());
  // Pointers are taken only once strings is complete, since growth could move the characters.
  // strings must stay unchanged as long as argv and envp are in use. With two arguments, strings 0
  // and 1 go to argv and the rest to envp.
  for (std::size_t i = 0; i < strings.size(); ++i) (i < argCount ? argv : envp).push_back(strings[i].data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  failure = (args.empty() ? std::string("?") : args[0]) + ": exec failed\n";
}

bool OpenPty(int rows, int cols, Pty& pty) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  char name[256] = {};
  if (openpty(&pty.master, &pty.slave, name, nullptr, &size) != 0) {
    pty.master = pty.slave = -1;
    return false;
  }
  pty.slaveName = name;
  fcntl(pty.master, F_SETFD, FD_CLOEXEC);
  fcntl(pty.slave, F_SETFD, FD_CLOEXEC);
  SetNonBlocking(pty.master);
  // O_NONBLOCK belongs to this open description. A child opens the terminal again by name in
  // TakeTerminal, so its own standard streams stay blocking.
  SetNonBlocking(pty.slave);
  return true;
}

void SetSize(int master, int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master, TIOCSWINSZ, &size);
}

namespace {

// In the child: the terminal named slaveName (none when empty) as the
// controlling terminal and standard input, the output as streams says.
void TakeTerminal(const std::string& slaveName, Streams streams, int out[2], int err[2]) {
  // Must come before the open: only a session leader without a terminal can acquire one. It
  // succeeds because a freshly forked child leads no process group.
  setsid();
  int tty = -1;
  if (slaveName.empty()) {
    tty = open("/dev/null", O_RDWR);
  } else {
    // Opened by a session leader with no controlling terminal: it becomes one.
    tty = open(slaveName.c_str(), O_RDWR);
    // 126 sets a terminal that would not open apart from 127, a failed exec.
    if (tty < 0) _exit(126);
    ioctl(tty, TIOCSCTTY, 0);
  }
  dup2(tty, 0);
  dup2(streams == Streams::kTerminal ? tty : out[1], 1);
  dup2(streams == Streams::kTerminal ? tty : streams == Streams::kOnePipe ? out[1] : err[1], 2);
}

// Before the fork: the pipes streams asks for, in the parent the read ends
// kept after it.
bool OpenStreams(Streams streams, int out[2], int err[2], std::string& error) {
  return streams == Streams::kTerminal || OpenPipes(out, err, error);
}

void KeepStreams(Streams streams, int out[2], int err[2], OutputPipes& pipes) {
  if (streams == Streams::kTerminal) return;
  KeepReadEnds(out, err, pipes);
  if (streams == Streams::kOnePipe) {
    // OpenPipes makes both pipes in any case; with one pipe the second is unused, and -1 makes
    // WaitReadable and ReadInto skip it.
    close(pipes.err);
    pipes.err = -1;
  }
}

}  // namespace

namespace {

// Forks with the streams asked for: in the child (0 returned) the terminal
// and the streams are already taken, in the parent the read ends kept.
pid_t ForkOnTerminal(const std::string& slaveName, Streams streams, OutputPipes& pipes, std::string& error) {
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (!OpenStreams(streams, out, err, error)) return -1;
  pid_t pid = Fork(out, err, error);
  if (pid == 0) {
    TakeTerminal(slaveName, streams, out, err);
    // The originals are closed by hand because a child from CallOnTerminal does not exec, so
    // O_CLOEXEC would not close them.
    ClosePipes(out, err);
  } else if (pid > 0) {
    KeepStreams(streams, out, err, pipes);
  }
  return pid;
}

}  // namespace

pid_t StartOnTerminal(const std::string& slaveName, const ExecPlan& plan, Streams streams, OutputPipes& pipes,
                      std::string& error) {
  pid_t pid = ForkOnTerminal(slaveName, streams, pipes, error);
  if (pid == 0) {
    PrepareChild();
    ExecOrDie(plan);
  }
  return pid;
}

pid_t CallOnTerminal(const std::string& slaveName, const Settings& settings, const std::function<int()>& body,
                     Streams streams, OutputPipes& pipes, std::string& error) {
  pid_t pid = ForkOnTerminal(slaveName, streams, pipes, error);
  if (pid == 0) {
    CleanEnvironment();
    for (const auto& [name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
    int code = 121;
    try {
      code = body();
    } catch (...) {
      code = 121;
    }
    // _exit skips the flushing that exit does, so buffered output of body would be lost without
    // this.
    std::fflush(nullptr);
    _exit(code);
  }
  return pid;
}

pid_t StartWithoutTerminal(const ExecPlan& plan, OutputPipes& pipes, std::string& error) {
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (!OpenPipes(out, err, error)) return -1;
  pid_t pid = Fork(out, err, error);
  if (pid == 0) {
    setsid();
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    PrepareChild();
    ExecOrDie(plan);
  }
  if (pid > 0) KeepReadEnds(out, err, pipes);
  return pid;
}

bool WaitReadable(std::initializer_list<int> fds, int waitMs) {
  pollfd polled[4];
  nfds_t count = 0;
  for (int fd : fds) {
    if (fd >= 0 && count < std::size(polled)) {
      polled[count] = pollfd{};  // by name: POSIX fixes pollfd's members, not their order
      polled[count].fd = fd;
      polled[count++].events = POLLIN;
    }
  }
  // A hang-up or error also makes poll return more than 0, so ReadInto gets to see the end. With
  // no descriptor left this just sleeps for waitMs; a signal ends the wait early with false.
  return poll(polled, count, waitMs) > 0;
}

bool ReadInto(int& fd, std::string& into) {
  char buffer[8192];
  bool any = false;
  // Reads until nothing is left, so fd must be non-blocking or the last read would hang.
  while (fd >= 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      any = true;
    } else if (n == 0) {
      close(fd);
      fd = -1;
    } else if (errno == EINTR) {
      continue;
    } else {
      // EAGAIN: all read for now; EIO: the program has closed the terminal.
      break;
    }
  }
  return any;
}

int WriteAll(int fd, std::string_view bytes, Clock::time_point deadline, const std::function<void()>& drain) {
  while (!bytes.empty()) {
    // Checked before each write, so ETIMEDOUT can come after part of the bytes has gone out.
    if (Clock::now() >= deadline) return ETIMEDOUT;
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return errno;
    } else {
      // Nothing here waits while fd is full; any pause between attempts has to come from drain.
      drain();
    }
  }
  return 0;
}

void WriteWhatFits(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    // A full fd ends the loop and the remaining bytes are dropped without notice.
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

bool Reap(pid_t pid, int options, int& waitStatus, rusage* usage) {
  // With WNOHANG wait4 returns 0 while the child runs, which gives false. The pid > 0 test matters
  // because wait4 takes 0 and negative values as groups of children.
  return pid > 0 && wait4(pid, &waitStatus, options, usage) == pid;
}

void KillAndReap(pid_t pid) {
  // pid must be a child not yet reaped: after a successful Reap the number may belong to another
  // process, and kill takes 0 or -1 as many processes.
  kill(pid, SIGKILL);
  int ignored = 0;
  waitpid(pid, &ignored, 0);
}

std::string Escaped(std::string_view text, EscapeStyle style) {
  std::string out;
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    const char* name = nullptr;
    if (style == EscapeStyle::kNamed) {
      switch (ch) {
        case '\n': name = "\\n"; break;
        case '\r': name = "\\r"; break;
        case '\t': name = "\\t"; break;
        case '\a': name = "\\a"; break;
        default: break;
      }
    }
    if (name != nullptr) {
      out += name;
    } else if (ch == '\\') {
      // Doubled so that a backslash in the text cannot be mistaken for the start of an escape.
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace ptyproc
