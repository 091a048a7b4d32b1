#include "support/fake_device.hpp"

#include <gtest/gtest.h>

namespace testing_support {

void FakeDevice::Present(const kit::Screen& screen, const kit::Cursor& cursor) {
  frames.push_back(Frame{screen, cursor, repaintAsked_});
  repaintAsked_ = false;
}

kit::KeyCode FakeDevice::WaitKey() {
  if (keys_.empty()) {
    if (stopSignal_ != 0) throw kit::Stopped{stopSignal_};
    ADD_FAILURE() << "FakeDevice ran out of scripted keys after " << keysRead << " keys";
    // End the run the way a termination signal would, so the test can go on.
    throw kit::Stopped{15};
  }
  kit::KeyCode key = keys_.front();
  keys_.pop_front();
  ++keysRead;
  return key;
}

bool FakeDevice::SaveScreen() {
  saved = canSave;
  return canSave;
}

void FakeDevice::RestoreScreen() {
  saved = false;
  ++restores;
}

void FakeDevice::ClearConsole() { console += '\x0c'; }

const FakeDevice::Frame& FakeDevice::LastFrame() const {
  if (frames.empty()) {
    ADD_FAILURE() << "nothing was presented";
    static const Frame kEmpty{};
    return kEmpty;
  }
  return frames.back();
}

}  // namespace testing_support
