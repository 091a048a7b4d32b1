// The kit's device on a real terminal: the 80 x 25 screen centred on the
// controlling terminal, drawn by Korvane's own output layer from the
// terminal's terminfo description; keys decoded from the raw bytes; and the
// terminal left as it was found on every way out. It knows no viewer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kit/device.hpp"
#include "kit/exit_code.hpp"

namespace term {

// The kit's refusals; their exit codes are kit::kExitRefused and
// kit::kExitNoMemory.
inline constexpr std::string_view kNoTerminalMessage = "No usable terminal -- exiting!";
inline constexpr std::string_view kTooSmallMessage =
    "Screen must be at least 80 columns by 25 rows -- exiting!";
inline constexpr std::string_view kNoMemoryMessage = "Insufficient memory for program -- exiting!";

class TtyDevice final : public kit::Device {
 public:
  struct Impl;
  explicit TtyDevice(std::unique_ptr<Impl> impl);
  // Puts the terminal back as it was found (modes, cursor, main screen,
  // signal handlers); writes nothing once RestoreScreen has run.
  ~TtyDevice() override;
  TtyDevice(const TtyDevice&) = delete;
  TtyDevice& operator=(const TtyDevice&) = delete;

  void Present(const kit::Screen& screen, const kit::Cursor& cursor) override;
  // Clears the terminal and sends every cell again on the next present.
  void RequestFullRepaint() override;
  kit::KeyCode WaitKey() override;
  void Pause(int milliseconds) override;
  void Bell() override;
  // True when the terminal has an alternate screen, which the device uses.
  bool SaveScreen() override;
  // Gives the terminal back: the operator's screen and modes, cursor shown.
  void RestoreScreen() override;
  // Clears the operator's screen, when standard output is a terminal.
  void ClearConsole() override;
  // Bytes straight to the terminal at its cursor, in the operator's modes.
  void WriteConsole(std::string_view text) override;
  // The cursor back to its place on the operator's screen (where it stood at
  // the start, or below the picture where that screen could not be kept);
  // nothing where the terminal cannot save the cursor's place.
  void RestoreCursor() override;

 private:
  std::unique_ptr<Impl> impl_;
};

// The device, or (device null) the refusal's message and exit code; the
// message's further lines, if any, say why.
struct OpenResult {
  std::unique_ptr<TtyDevice> device;
  int exitCode = 0;
  std::string message;
};

// Opens the controlling terminal for the kit. programName is used only in the
// notice shown while the terminal is smaller than 80 x 25.
OpenResult OpenTtyDevice(std::string_view programName);

// Running out of memory, wherever it happens: the terminal put back at once
// (as a signal's ending does), the kit's message on standard error, exit
// code 254. No exception is thrown: throwing one needs memory too. Fit to be
// the process's new-handler.
[[noreturn]] void EndForWantOfMemory();

// A refusal as the operator sees it, on standard error: line feed, the
// message's first line, bell, line feed, then each further line and a line feed.
void WriteRefusal(std::string_view message);

}  // namespace term
