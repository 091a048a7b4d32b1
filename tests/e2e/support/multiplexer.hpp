// tmux or GNU screen as the program on the emulated terminal, each with a
// configuration and socket of its own and /bin/sh with the prompt "$ " in its
// one pane or window; and the processes found on that pane's terminal. What
// the multiplexer draws on the emulated terminal is what the operator sees.
#pragma once

#include <sys/types.h>

#include <iosfwd>
#include <string>
#include <string_view>

#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"

namespace e2e {

enum class Multiplexer { kTmux, kScreen };

// One way of running the viewer inside a multiplexer.
struct MuxSetup {
  const char* name;
  Multiplexer mux;
  // TERM inside as tmux's default-terminal; nullptr for screen, which
  // picks its own (screen.xterm-256color on an xterm-256color terminal).
  const char* innerTerm;
  // screen's altscreen setting; tmux always honours the alternate screen.
  bool altScreen;
  // LANG and LC_ALL of the multiplexer, the shell and the viewer.
  const char* locale;
};
// gtest shows a setup by its name.
void PrintTo(const MuxSetup& setup, std::ostream* os);

// The multiplexer's program, found on PATH; empty when it is not installed.
std::string MultiplexerPath(Multiplexer mux);

// A private multiplexer session: its configuration file, socket (tmux) or
// socket directory (screen) and home in a temporary directory of its own.
// The shell starts in workDir and finds the programs of programDir on PATH.
// Whatever is left of the session is ended on destruction.
class MuxSession {
 public:
  MuxSession(const MuxSetup& setup, std::string workDir, std::string programDir);
  ~MuxSession();
  MuxSession(const MuxSession&) = delete;
  MuxSession& operator=(const MuxSession&) = delete;

  // The multiplexer as the program of the emulated terminal, on an outer
  // terminal of type xterm-256color.
  const Launch& OuterLaunch() const { return launch_; }

 private:
  void Quit();

  MuxSetup setup_;
  testing_support::TempDir dir_;
  std::string program_;
  Launch launch_;
};

// The session process pid belongs to; -1 when it is gone.
pid_t SessionOf(pid_t pid);

// The newest process named name (as /proc/PID/comm has it) in the given
// session; -1 when none. A pane is known by its shell's session, not by its
// terminal's number: process ids are the whole system's, while each root
// with a devpts of its own numbers its terminals from 0, so another test in
// another root may well have a viewer on a terminal of the same number.
pid_t ProcessInSession(pid_t session, std::string_view name);

}  // namespace e2e
