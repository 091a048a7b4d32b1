// A viewer on a FakeDevice with lines put straight into its line buffer, as
// the loader would leave them, so screen routines can be tested without a log
// file. It does no loading of its own and knows nothing of the key table.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/viewer.hpp"
#include "kit/kit.hpp"
#include "support/fake_device.hpp"

namespace testing_support {

// A short line text of its own for line index i ("Line 0042 ..."), so that a
// row showing the wrong line is seen at once.
std::string IndexedLine(int index);
// IndexedLine(0) to IndexedLine(count - 1), oldest first.
std::vector<std::string> IndexedLines(int count);

class ViewerHarness {
 public:
  // Slot i holds lines[i] cut to 62 bytes (slot 0 the oldest); the line count
  // is lines.size() unless lineCount is given (slots beyond stay empty).
  explicit ViewerHarness(const std::vector<std::string>& lines, int lineCount = -1);
  ViewerHarness(const ViewerHarness&) = delete;
  ViewerHarness& operator=(const ViewerHarness&) = delete;

  FakeDevice device;
  kit::Kit kit{device};
  std::unique_ptr<korvane::Viewer> viewer;

  korvane::Viewer& V() { return *viewer; }
  const kit::Screen& Screen() const { return kit.GetScreen(); }

  // The screen as the viewer shows it after start-up: DrawMainScreen, the
  // viewport cleared to 0x0F as the loader leaves it, then InitialFill.
  void Start();

  // The text of slot i as a string (up to its NUL).
  std::string SlotText(int index) const;
};

}  // namespace testing_support
