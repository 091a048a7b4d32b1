// A Device that needs no terminal and no test framework: keys come from a
// script or a key source, every present, pause and bell is recorded, and it
// never sleeps. The unit and model tests (through FakeDevice), the fuzz
// targets and anything else that drives the kit headless use it.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/device.hpp"

namespace testing_support {

class ScriptedDevice : public kit::Device {
 public:
  struct Frame {
    kit::Screen screen;
    kit::Cursor cursor;
    bool fullRepaint = false;  // a full repaint was asked for before this present
  };
  // Asked at a wait for a key once the scripted keys are used up, with the
  // frame last presented; no key ends the run as a termination signal would.
  using KeySource = std::function<std::optional<kit::KeyCode>(const Frame& shown)>;

  static constexpr int kStopSignal = 15;

  ScriptedDevice() = default;
  explicit ScriptedDevice(std::initializer_list<kit::KeyCode> keys) : keys_(keys) {}
  virtual ~ScriptedDevice() = default;

  void PushKeys(std::initializer_list<kit::KeyCode> keys) { keys_.insert(keys_.end(), keys); }
  void PushKey(kit::KeyCode key) { keys_.push_back(key); }
  std::size_t KeysLeft() const { return keys_.size(); }
  // After the scripted keys run out, WaitKey throws kit::Stopped{signal}
  // instead of failing (a run that is meant to end by a signal).
  void StopWhenKeysRunOut(int signal) { stopSignal_ = signal; }
  // After the scripted keys run out, keys come from source; when it has none
  // left, WaitKey throws kit::Stopped{kStopSignal}.
  void SetKeySource(KeySource source) { source_ = std::move(source); }
  // Only the last present is kept in frames (long runs).
  void KeepOnlyTheLastFrame() { keepOnlyLast_ = true; }

  // Device
  void Present(const kit::Screen& screen, const kit::Cursor& cursor) override;
  void RequestFullRepaint() override { repaintAsked_ = true; }
  kit::KeyCode WaitKey() override;
  void Pause(int milliseconds) override;
  void Bell() override { ++bells; }
  bool SaveScreen() override;
  void RestoreScreen() override;
  void ClearConsole() override { console += '\x0c'; }
  void WriteConsole(std::string_view text) override { console += text; }
  void RestoreCursor() override { console += kCursorBack; }

  // What the kit did, in order.
  std::vector<Frame> frames;   // every present (the last only, when asked)
  int presents = 0;
  std::vector<int> pauses;     // every pause, in milliseconds
  int bells = 0;
  int keysRead = 0;
  bool canSave = true;         // SaveScreen's answer
  bool saved = false;          // between a successful SaveScreen and RestoreScreen
  int restores = 0;
  std::string console;         // what reached the operator's screen ("\x0c" marks a clear)
  // Marks in console where the cursor went back to its place from the start.
  static constexpr std::string_view kCursorBack = "<cursor back>";

  // The last present; a failure when nothing was presented.
  const Frame& LastFrame() const;

 protected:
  // A rule of the Device broken by the kit, or a key awaited past the
  // script: written on standard error and the process aborted, so that a
  // fuzzer reports the input. FakeDevice makes it a test failure instead.
  virtual void Fail(const std::string& what) const;

 private:
  std::deque<kit::KeyCode> keys_;
  KeySource source_;
  int stopSignal_ = 0;
  bool keepOnlyLast_ = false;
  bool repaintAsked_ = false;
};

}  // namespace testing_support
