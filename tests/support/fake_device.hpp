// The scripted device for the gtest suites: a broken rule or a key awaited
// past the script is a test failure (the run then ends as a termination
// signal would), not an abort.
#pragma once

#include <initializer_list>
#include <string>

#include "support/scripted_device.hpp"

namespace testing_support {

class FakeDevice : public ScriptedDevice {
 public:
  FakeDevice() = default;
  explicit FakeDevice(std::initializer_list<kit::KeyCode> keys) : ScriptedDevice(keys) {}

 protected:
  void Fail(const std::string& what) const override;
};

}  // namespace testing_support
