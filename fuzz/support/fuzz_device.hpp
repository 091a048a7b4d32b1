// A Device for the fuzz targets: every wait for a key asks a key source, which
// sees the screen as last presented; it never sleeps and needs no test
// framework. A source with no key left ends the run as a termination signal would.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kit/device.hpp"

namespace fuzzing {

// The signal a run is stopped with when the key source has no key left.
inline constexpr int kStopSignal = 15;

// Stops the process so that libFuzzer reports the input: a broken rule of
// the program, not of the fuzz target.
[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

class FuzzDevice : public kit::Device {
 public:
  using KeySource = std::function<std::optional<kit::KeyCode>(const kit::Screen&, const kit::Cursor&)>;

  // With no source, any wait for a key is a failure.
  explicit FuzzDevice(KeySource source = {}) : source_(std::move(source)) {}

  void Present(const kit::Screen& screen, const kit::Cursor& cursor) override;
  void RequestFullRepaint() override { ++fullRepaints; }
  kit::KeyCode WaitKey() override;
  void Pause(int milliseconds) override;
  void Bell() override { ++bells; }
  bool SaveScreen() override;
  void RestoreScreen() override;
  void ClearConsole() override { console += '\x0c'; }
  void WriteConsole(std::string_view text) override { console += text; }
  void RestoreCursor() override { console += kCursorBack; }

  const kit::Screen& Shown() const { return shown_; }
  const kit::Cursor& ShownCursor() const { return cursor_; }

  int presents = 0;
  int fullRepaints = 0;
  int waits = 0;
  int bells = 0;
  bool canSave = true;
  bool saved = false;
  int restores = 0;
  std::string console;  // "\x0c" marks a clear, kCursorBack the cursor's return
  static constexpr std::string_view kCursorBack = "<cursor back>";

 private:
  KeySource source_;
  kit::Screen shown_;
  kit::Cursor cursor_;
};

}  // namespace fuzzing
