// One program on a pseudo-terminal for measuring: when it started, every byte
// it writes to the terminal (counted and time-stamped), the screen those bytes
// make (through libvterm) and its resource use when it ends. It knows nothing
// of what the program draws; the figures say what they wait for.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace bench {

using Clock = std::chrono::steady_clock;

struct Program {
  std::vector<std::string> argv;  // argv[0] is the path
  // Set on top of the bench's own environment, after the terminal and
  // locale variables and the pager's settings have been taken out of it.
  std::vector<std::pair<std::string, std::string>> env;
};

class PtySession {
 public:
  PtySession(int rows, int cols);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts the program as a session leader with the terminal as its
  // controlling terminal; Started() is taken just before the fork.
  bool Start(const Program& program);
  Clock::time_point Started() const { return started_; }
  pid_t Pid() const { return pid_; }

  // Bytes as a terminal sends them for key presses.
  bool Send(std::string_view bytes);

  // Reads until condition holds and then until no byte has come for quiet:
  // the program has drawn what was awaited and gone back to waiting. False
  // when timeout runs out first or the program ends before the condition.
  bool Settle(const std::function<bool()>& condition, std::chrono::milliseconds quiet,
              std::chrono::milliseconds timeout);

  // Everything the program has written to the terminal so far.
  std::size_t BytesSeen() const { return output_.size(); }
  const std::string& Output() const { return output_; }
  // When the last of those bytes arrived.
  Clock::time_point LastOutput() const { return lastOutput_; }

  // The text of cells firstCol..lastCol of a row, trailing blanks dropped.
  std::string Text(int row, int firstCol, int lastCol) const;
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  // Waits for the program to end (reading what it still writes); its wait
  // status and resource use. False when it does not end within timeout.
  bool WaitExit(int& waitStatus, rusage& usage, std::chrono::milliseconds timeout);

 private:
  bool ReadOutput(int waitMs);
  bool Reap(int options);

  int rows_;
  int cols_;
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int waitStatus_ = 0;
  rusage usage_{};

  Clock::time_point started_{};
  Clock::time_point lastOutput_{};
  std::string output_;

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// The bytes of text with control characters made visible ("\x1b[2J").
std::string Escaped(std::string_view text);

}  // namespace bench
