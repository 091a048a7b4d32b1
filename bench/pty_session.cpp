// The measuring pseudo-terminal: fork and exec on a fresh pty, every read of
// the master time-stamped and kept, the bytes fed to libvterm for the screen,
// wait4 for the resource use. Nothing here knows what a program draws.
#include "pty_session.hpp"

#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>

#include "pty/child_process.hpp"

namespace bench {
namespace {

using ptyproc::RemainingMs;

// What the emulator answers (cursor reports and the like) goes back to the
// program, as a real terminal's answers do.
void AnswerProgram(const char* bytes, std::size_t length, void* user) {
  ptyproc::WriteWhatFits(*static_cast<int*>(user), bytes, length);
}

// Set by name over a zeroed struct, so a later libvterm's members stay zero.
VTermPos At(int row, int col) {
  VTermPos pos{};
  pos.row = row;
  pos.col = col;
  return pos;
}

}  // namespace

std::string Escaped(std::string_view text) { return ptyproc::Escaped(text, ptyproc::EscapeStyle::kHex); }

PtySession::PtySession(int rows, int cols) : rows_(rows), cols_(cols) {
  ptyproc::Pty pty;
  if (!ptyproc::OpenPty(rows, cols, pty)) {
    std::perror("openpty");
    return;
  }
  master_ = pty.master;
  slave_ = pty.slave;
  slaveName_ = pty.slaveName;

  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &AnswerProgram, &master_);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !ended_) ptyproc::KillAndReap(pid_);
  for (int fd : {master_, slave_}) {
    if (fd >= 0) close(fd);
  }
  if (vt_ != nullptr) vterm_free(vt_);
}

bool PtySession::Start(const Program& program) {
  if (master_ < 0 || pid_ > 0 || program.argv.empty()) return false;
  ptyproc::ExecPlan plan(program.argv, program.env);
  std::string error;
  started_ = Clock::now();
  pid_t pid = ptyproc::StartOnTerminal(slaveName_, plan, nullptr, error);
  if (pid < 0) return false;
  pid_ = pid;
  lastOutput_ = started_;
  return true;
}

bool PtySession::Send(std::string_view bytes) {
  return ptyproc::WriteAll(master_, bytes, Clock::now() + std::chrono::seconds(10), [this] { ReadOutput(5); }) == 0;
}

bool PtySession::ReadOutput(int waitMs) {
  if (!ptyproc::WaitReadable({master_}, waitMs)) return false;
  std::string bytes;
  int master = master_;
  if (!ptyproc::ReadInto(master, bytes)) return false;
  lastOutput_ = Clock::now();
  output_ += bytes;
  vterm_input_write(vt_, bytes.data(), bytes.size());
  return true;
}

bool PtySession::Reap(int options) {
  if (pid_ <= 0 || ended_) return ended_;
  if (ptyproc::Reap(pid_, options, waitStatus_, &usage_)) ended_ = true;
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
        !vterm_screen_get_cell(screen_, At(row, col), &cell)) {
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
