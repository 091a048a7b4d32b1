/*
 * Stands in for the terminal, recording what the kit presents and answering its waits for keys.
 * WaitKey empties the script first, then asks the key source, then obeys the stop signal, and only
 * then calls Fail. An override of Fail may return, so the code after each call must still leave
 * the caller with a valid outcome.
 */
#include "support/scripted_device.hpp"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

void ScriptedDevice::Fail(const std::string& what) const {
  std::fprintf(stderr, "korvane device check failed: %s\n", what.c_str());
  std::abort();
}

void ScriptedDevice::Present(const kit::Screen& screen, const kit::Cursor& cursor) {
  ++presents;
  Frame frame{screen, cursor, repaintAsked_};
  // The request belongs to one present only and is used up by it.
  repaintAsked_ = false;
  if (keepOnlyLast_ && !frames.empty()) {
    frames.back() = frame;
  } else {
    frames.push_back(frame);
  }
}

kit::KeyCode ScriptedDevice::WaitKey() {
  if (keys_.empty()) {
    if (source_) {
      // A source takes precedence over a signal set with StopWhenKeysRunOut.
      std::optional<kit::KeyCode> key = source_(LastFrame());
      if (!key) throw kit::Stopped{kStopSignal};
      ++keysRead;
      return *key;
    }
    if (stopSignal_ != 0) throw kit::Stopped{stopSignal_};
    Fail("the device ran out of scripted keys after " + std::to_string(keysRead) + " keys");
    // End the run the way a termination signal would, so a test can go on.
    throw kit::Stopped{kStopSignal};
  }
  kit::KeyCode key = keys_.front();
  keys_.pop_front();
  ++keysRead;
  return key;
}

void ScriptedDevice::Pause(int milliseconds) {
  // The pause is recorded even when it is out of range, provided Fail returns.
  if (milliseconds < 0 || milliseconds > 1000) Fail("a pause of " + std::to_string(milliseconds) + " ms");
  pauses.push_back(milliseconds);
}

bool ScriptedDevice::SaveScreen() {
  saved = canSave;
  return canSave;
}

void ScriptedDevice::RestoreScreen() {
  saved = false;
  ++restores;
}

const ScriptedDevice::Frame& ScriptedDevice::LastFrame() const {
  if (frames.empty()) {
    Fail("nothing was presented");
    // Static, because the function returns a reference that must outlive the call.
    static const Frame kEmpty{};
    return kEmpty;
  }
  return frames.back();
}

}  // namespace testing_support
