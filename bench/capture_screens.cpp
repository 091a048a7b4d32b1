#include "capture_screens.hpp"

#include <cstddef>
#include <optional>

#include "app/run.hpp"
#include "kit/key_code.hpp"
#include "support/scripted_device.hpp"

namespace bench {

std::vector<ShownScreen> ScreensBeforeFirstKey(const std::string& log) {
  testing_support::ScriptedDevice device;
  std::optional<std::size_t> beforeFirstKey;
  // The first wait marks how many screens came before it; Esc then ends the run.
  device.SetKeySource([&](const testing_support::ScriptedDevice::Frame&) -> std::optional<kit::KeyCode> {
    if (!beforeFirstKey) beforeFirstKey = device.frames.size();
    return kit::keys::kEsc;
  });
  korvane::MessageText messages;
  korvane::Run({"korvane", log}, device, messages);
  std::vector<ShownScreen> screens;
  for (std::size_t i = 0; i < beforeFirstKey.value_or(0); ++i) {
    screens.push_back({device.frames[i].screen, device.frames[i].cursor});
  }
  return screens;
}

}  // namespace bench
