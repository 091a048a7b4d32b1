// The bench's view of the emulated terminal of tests/pty: a program as an
// argv and its settings, every byte it writes counted and time-stamped, the
// text of the screen those bytes make, and its resource use when it ends.
// It knows nothing of what the program draws; the figures say what they
// wait for.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty/terminal.hpp"

namespace bench {

using Clock = ptyterm::Clock;

struct Program {
  std::vector<std::string> argv;  // argv[0] is the path
  // Set on top of the bench's own environment, after the terminal and
  // locale variables and the pager's settings have been taken out of it.
  std::vector<std::pair<std::string, std::string>> env;
};

class PtySession : public ptyterm::Terminal {
 public:
  PtySession(int rows, int cols) : Terminal(rows, cols) {}

  // Starts the program as a session leader with the terminal as its
  // controlling terminal and its standard streams; Started() is taken just
  // before the fork.
  bool Start(const Program& program);
  // Bytes as a terminal sends them for key presses.
  bool Send(std::string_view bytes) { return SendKeys(bytes) == 0; }
  // Everything the program has written to the terminal so far.
  std::size_t BytesSeen() const { return Written().size(); }
  const std::string& Output() const { return Written(); }
  // The text of cells firstCol..lastCol of a row, trailing blanks dropped.
  std::string Text(int row, int firstCol, int lastCol) const;
  // Waits for the program to end (reading what it still writes); how it
  // ended and its resource use. False when it does not end within timeout.
  bool WaitExit(ptyterm::ExitStatus& status, rusage& usage, std::chrono::milliseconds timeout);
};

// The bytes of text with every control character in hex ("\x1b[2J"), byte
// for byte as sent.
std::string Escaped(std::string_view text);

}  // namespace bench
