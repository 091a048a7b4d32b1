// The controlling terminal as the device holds it: its file descriptor, its
// modes as found, the signals that concern a full-screen program, and the
// stack of undo steps that puts everything back. It knows nothing of curses.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <termios.h>

namespace term {

struct TermSize {
  int rows = 0;
  int cols = 0;
};

// What a wait on the terminal ended with.
enum class WaitResult { kTimeout, kInput, kSignal };

class TtySession {
 public:
  // Opens /dev/tty; nullptr when the process has no controlling terminal.
  // Only one session exists at a time (the signal handlers are process-wide).
  static std::unique_ptr<TtySession> Open();

  ~TtySession();
  TtySession(const TtySession&) = delete;
  TtySession& operator=(const TtySession&) = delete;

  int Fd() const { return fd_; }

  // The size the kernel gives the terminal; nothing when it gives none.
  std::optional<TermSize> Size() const;

  // The terminal in raw mode for the kit: no echo, no line editing, no
  // signals from keys, no flow control, no output processing. And the
  // modes back as they were found.
  void SetRawModes();
  void RestoreModes();

  // Each change made to the terminal pushes the step that takes it back.
  void PushUndo(std::function<void()> undo);
  // Runs every undo step, newest first, and forgets them. Safe to repeat.
  void Unwind();

  // HUP, INT, QUIT and TERM are only noted, and the ending they ask for must
  // then be over within half a second, or the handler itself ends the
  // process with 128 + the signal's number, the terminal put back as far as
  // it can be at once (a terminal that has stopped reading keeps the run
  // blocked in a write); a second one ends it at once. WINCH is noted as a
  // resize. Every other signal whose default action ends the process (a
  // crash, PIPE, USR1, ALRM, XCPU, the real-time ones ...) puts the terminal
  // back at once and ends the process by the same signal. A signal ignored
  // when the program started stays ignored; every signal given a handler is
  // unblocked, whatever mask the program inherited. The handlers found before
  // are put back by Unwind. TSTP (a stop asked from outside) and CONT are
  // noted, so that the device can give the terminal back before stopping and
  // take it again after; TTIN and TTOU are left alone.
  // False, with errno set, when the pipe that wakes the waits could not be made.
  bool InstallSignalHandlers();
  // The termination signal received, 0 while none.
  int StopSignal() const;
  // True once after each resize signal.
  bool TakeResize();
  // True once after each stop asked for (SIGTSTP), and after each continue.
  bool TakeSuspend();
  bool TakeContinued();
  // Stops the process as SIGTSTP does by default; returns once continued.
  void StopSelf();

  // Bytes written to the terminal by an ending that cannot wait (a signal's,
  // running out of memory) before the modes are put back: attributes reset,
  // cursor shown, alternate screen left, and whatever else the device has
  // changed. May be changed at any time.
  void SetCrashBytes(std::string_view bytes);

  // Blocks until the terminal has input (when watchInput), a signal was
  // noted, or timeoutMs has passed (-1: no limit).
  WaitResult Wait(int timeoutMs, bool watchInput);

  // Writes every byte, going on after interruptions; false on an error.
  bool WriteAll(std::string_view bytes);

 private:
  TtySession(int fd, const termios& found);

  int fd_;
  termios found_;
  std::vector<std::function<void()>> undo_;
};

// Writes every byte to fd, going on after interruptions; false on an error.
// Only write(2) is used, so it is safe where async-signal-safety counts.
bool WriteFully(int fd, std::string_view bytes);

// Puts the terminal of the open session back at once, with async-signal-safe
// calls only and without waiting for its output to drain: the crash bytes
// (what the terminal has not taken is discarded once to make room for them),
// then the modes as found; the keys typed and not read are discarded. For endings that cannot unwind; nothing to do
// while no session is open.
void RestoreTerminalAtOnce();

}  // namespace term
