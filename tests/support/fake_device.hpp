// A Device for tests: replays scripted keys, records every present, pause and
// bell, and never sleeps. Running out of keys fails the test loudly.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/device.hpp"

namespace testing_support {

class FakeDevice : public kit::Device {
 public:
  struct Frame {
    kit::Screen screen;
    kit::Cursor cursor;
    bool fullRepaint = false;  // a full repaint was asked for before this present
  };

  FakeDevice() = default;
  explicit FakeDevice(std::initializer_list<kit::KeyCode> keys) : keys_(keys) {}

  void PushKeys(std::initializer_list<kit::KeyCode> keys) { keys_.insert(keys_.end(), keys); }
  void PushKey(kit::KeyCode key) { keys_.push_back(key); }
  // After the scripted keys run out, WaitKey throws kit::Stopped{signal}
  // instead of failing the test (a run that is meant to end by a signal).
  void StopWhenKeysRunOut(int signal) { stopSignal_ = signal; }
  std::size_t KeysLeft() const { return keys_.size(); }

  // Device
  void Present(const kit::Screen& screen, const kit::Cursor& cursor) override;
  void RequestFullRepaint() override { repaintAsked_ = true; }
  kit::KeyCode WaitKey() override;
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  void Bell() override { ++bells; }
  bool SaveScreen() override;
  void RestoreScreen() override;
  void ClearConsole() override;
  void WriteConsole(std::string_view text) override { console += text; }
  void RestoreCursor() override { console += kCursorBack; }

  // What the kit did, in order.
  std::vector<Frame> frames;   // every present
  std::vector<int> pauses;     // every pause, in milliseconds
  int bells = 0;
  int keysRead = 0;
  bool canSave = true;         // SaveScreen's answer
  bool saved = false;          // between a successful SaveScreen and RestoreScreen
  int restores = 0;
  std::string console;         // what reached the operator's screen ("\x0c" marks a clear)
  // Marks in console where the cursor went back to its place from the start.
  static constexpr std::string_view kCursorBack = "<cursor back>";

  const Frame& LastFrame() const;

 private:
  std::deque<kit::KeyCode> keys_;
  int stopSignal_ = 0;
  bool repaintAsked_ = false;
};

}  // namespace testing_support
