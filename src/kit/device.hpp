// The kit's only outward edge: where its screen is shown and where its keys,
// pauses and bell come from. The terminal backend implements it; tests use a
// fake that replays scripted keys and never sleeps.
#pragma once

#include <string_view>

#include "kit/geometry.hpp"
#include "kit/key_code.hpp"
#include "kit/screen.hpp"

namespace kit {

// The hardware cursor: where it stands on the screen and whether it shows.
struct Cursor {
  Pos pos;
  bool visible = false;

  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Thrown by WaitKey and Pause when a termination signal asks the program to
// end; the viewer's run catches it and returns 128 + the signal's number.
struct Stopped {
  int signal = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  // Shows the screen and the cursor; on return both have reached the display.
  virtual void Present(const Screen& screen, const Cursor& cursor) = 0;
  // The next Present sends every cell again, as after a resize, whatever the
  // device believes the display shows: text that another program wrote over
  // it goes away.
  virtual void RequestFullRepaint() = 0;
  // Blocks until a key arrives (no time-out).
  virtual KeyCode WaitKey() = 0;
  virtual void Pause(int milliseconds) = 0;
  virtual void Bell() = 0;

  // Keeps the operator's screen safe underneath the kit's own; false when
  // that is impossible (the kit then draws over the operator's screen).
  virtual bool SaveScreen() = 0;
  // Brings the operator's screen back as it was; the cursor does not move.
  virtual void RestoreScreen() = 0;
  // The operator's own screen, once the kit's has been taken away: clear it
  // (cursor to the top-left corner) or write text at its cursor (CR, LF).
  // Either ends the kit's use of the display first; empty text does only that.
  virtual void ClearConsole() = 0;
  virtual void WriteConsole(std::string_view text) = 0;
  // Puts the cursor back where it stood when the device was opened: the last
  // step of an ending that leaves no message of its own behind.
  virtual void RestoreCursor() = 0;
};

}  // namespace kit
