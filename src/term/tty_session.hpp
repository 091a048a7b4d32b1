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

  // Each change made to the terminal pushes the step that takes it back.
  void PushUndo(std::function<void()> undo);
  // Runs every undo step, newest first, and forgets them. Safe to repeat.
  void Unwind();

  // HUP, INT, QUIT and TERM are only noted; WINCH is noted as a resize; a
  // crash (SEGV, BUS, FPE, ILL, ABRT) writes the crash bytes to the
  // terminal, puts its modes back as found and ends the process by the same
  // signal. The handlers found before are put back by Unwind.
  void InstallSignalHandlers();
  // The termination signal received, 0 while none.
  int StopSignal() const;
  // True once after each resize signal.
  bool TakeResize();

  // Bytes the crash handler writes before it restores the modes (attributes
  // reset, cursor shown, alternate screen left). May be changed at any time.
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

}  // namespace term
