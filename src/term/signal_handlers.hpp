// The signals a full-screen program must answer, for the terminal session:
// handlers that only note a signal (and wake the wait), and handlers that put
// the terminal back at once and end the process. Everything a handler
// touches is a plain flag, a pipe, a timer or bytes built beforehand.
#pragma once

#include <functional>
#include <string_view>

#include <termios.h>

namespace term {

// What a noting handler has seen, each taken once.
enum class Noted { kResize, kSuspend, kContinue };

// Installs the handlers for the terminal on ttyFd, whose modes were found
// as found (see TtySession::InstallSignalHandlers for which signal gets
// which); pushUndo is given the steps that take each change back, in the
// order made. False, with errno set, when the pipe that wakes the waits
// could not be made.
bool InstallSignalHandlers(int ttyFd, const termios& found,
                           const std::function<void(std::function<void()>)>& pushUndo);

// The termination signal received, 0 while none.
int NotedStopSignal();
bool TakeNoted(Noted what);
// The read end of the pipe a handler writes to, and what it holds emptied.
int WakeFd();
void DrainWake();

// Stops the process as SIGTSTP does by default; returns once continued.
void StopAsTstpDoes();

// What an ending that cannot wait writes before it puts the modes back.
void SetEndingBytes(std::string_view bytes);

}  // namespace term
