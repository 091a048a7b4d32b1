// The measuring pseudo-terminal: fork and exec on a fresh pty, every read of
// the master time-stamped and kept, the bytes fed to libvterm for the screen,
// wait4 for the resource use. Nothing here knows what a program draws.
#include "pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace bench {
namespace {

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Variables that would change how either program draws or what it reads.
bool IsCleanedVariable(std::string_view entry) {
  static constexpr std::string_view kDropped[] = {"TERM=",     "LINES=", "COLUMNS=", "NO_COLOR=", "ESCDELAY=",
                                                  "LANG=",     "LANGUAGE=", "LC_",   "LESS",      "TERMCAP=",
                                                  "TERMINFO="};
  for (std::string_view name : kDropped) {
    if (entry.substr(0, name.size()) == name) return true;
  }
  return false;
}

// argv and envp made before the fork, so that the child only calls execve.
struct ExecPlan {
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;

  explicit ExecPlan(const Program& program) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (!IsCleanedVariable(*e)) env.emplace_back(*e);
    }
    for (const auto& [name, value] : program.env) {
      std::string prefix = name + "=";
      std::erase_if(env, [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
      env.push_back(prefix + value);
    }
    strings = program.argv;
    std::size_t argCount = strings.size();
    strings.insert(strings.end(), env.begin(), env.end());
    for (std::size_t i = 0; i < strings.size(); ++i) (i < argCount ? argv : envp).push_back(strings[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
  }
};

// What the emulator answers (cursor reports and the like) goes back to the
// program, as a real terminal's answers do.
void AnswerProgram(const char* bytes, std::size_t length, void* user) {
  int master = *static_cast<int*>(user);
  while (length > 0) {
    ssize_t n = write(master, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    if (ch == '\\') {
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

PtySession::PtySession(int rows, int cols) : rows_(rows), cols_(cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, &size) != 0) {
    std::perror("openpty");
    master_ = slave_ = -1;
    return;
  }
  slaveName_ = name;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &AnswerProgram, &master_);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    int ignored = 0;
    waitpid(pid_, &ignored, 0);
  }
  for (int fd : {master_, slave_}) {
    if (fd >= 0) close(fd);
  }
  if (vt_ != nullptr) vterm_free(vt_);
}

bool PtySession::Start(const Program& program) {
  if (master_ < 0 || pid_ > 0 || program.argv.empty()) return false;
  ExecPlan plan(program);
  started_ = Clock::now();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setsid();
    // Opened by a session leader with no controlling terminal: it becomes one.
    int tty = open(slaveName_.c_str(), O_RDWR);
    if (tty < 0) _exit(126);
    ioctl(tty, TIOCSCTTY, 0);
    dup2(tty, 0);
    dup2(tty, 1);
    dup2(tty, 2);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(3, ~0U, 0);
    execve(plan.argv[0], plan.argv.data(), plan.envp.data());
    _exit(127);
  }
  pid_ = pid;
  lastOutput_ = started_;
  return true;
}

bool PtySession::Send(std::string_view bytes) {
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!bytes.empty()) {
    if (Clock::now() >= deadline) return false;
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return false;
    } else {
      ReadOutput(5);
    }
  }
  return true;
}

bool PtySession::ReadOutput(int waitMs) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, waitMs) <= 0) return false;
  char buffer[8192];
  bool any = false;
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      lastOutput_ = Clock::now();
      output_.append(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
      any = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN: all read for now; EIO: the program has closed the terminal.
      break;
    }
  }
  return any;
}

bool PtySession::Reap(int options) {
  if (pid_ <= 0 || ended_) return ended_;
  pid_t done = wait4(pid_, &waitStatus_, options, &usage_);
  if (done == pid_) ended_ = true;
  return ended_;
}

bool PtySession::Settle(const std::function<bool()>& condition, std::chrono::milliseconds quiet,
                        std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    if (!ReadOutput(std::min(20, RemainingMs(deadline))) && Reap(WNOHANG)) {
      ReadOutput(0);
      return condition();
    }
  }
  // The condition holds: the rest of that frame may still be on its way.
  for (;;) {
    auto quietEnd = lastOutput_ + quiet;
    if (Clock::now() >= quietEnd) return true;
    if (Clock::now() >= deadline) return false;
    ReadOutput(std::max(1, RemainingMs(std::min(quietEnd, deadline))));
  }
}

std::string PtySession::Text(int row, int firstCol, int lastCol) const {
  std::string out;
  for (int col = firstCol; col <= lastCol; ++col) {
    VTermScreenCell cell{};
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_ ||
        !vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) {
      continue;
    }
    std::uint32_t ch = cell.chars[0];
    if (ch == static_cast<std::uint32_t>(-1)) continue;
    if (ch == 0) ch = ' ';
    // Only the characters the figures compare with (ASCII log text); any
    // other shows as '?'.
    out += ch < 0x80 ? static_cast<char>(ch) : '?';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool PtySession::WaitExit(int& waitStatus, rusage& usage, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!Reap(WNOHANG)) {
    if (Clock::now() >= deadline) return false;
    ReadOutput(std::min(20, RemainingMs(deadline)));
  }
  ReadOutput(0);
  waitStatus = waitStatus_;
  usage = usage_;
  return true;
}

}  // namespace bench
