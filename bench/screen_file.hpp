// The kit screens a run presented, kept in a file: every cell's character
// and attribute and the cursor, screen after screen, so that another process
// can present the very same screens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/device.hpp"
#include "kit/screen.hpp"

namespace bench {

struct ShownScreen {
  kit::Screen screen;
  kit::Cursor cursor;
};

// False on any failure, with errno set.
bool WriteScreens(const std::string& path, const std::vector<ShownScreen>& screens);
// Nothing when the file cannot be read or is not such a file.
std::optional<std::vector<ShownScreen>> ReadScreens(const std::string& path);

}  // namespace bench
