#include "support/viewer_harness.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "view/main_screen.hpp"

namespace testing_support {

std::string IndexedLine(int index) {
  char text[64];
  std::snprintf(text, sizeof text, "Line %04d (%c) %s", index, 'A' + index % 26,
                index % 2 == 0 ? "even" : "odd");
  return text;
}

std::vector<std::string> IndexedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(IndexedLine(i));
  return lines;
}

ViewerHarness::ViewerHarness(const std::vector<std::string>& lines, int lineCount)
    : viewer(std::make_unique<korvane::Viewer>(kit)) {
  int slots = std::min(static_cast<int>(lines.size()), korvane::kMaxLines);
  for (int i = 0; i < slots; ++i) {
    const std::string& text = lines[static_cast<std::size_t>(i)];
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(korvane::kLineTextMax));
    std::memcpy(viewer->lines[static_cast<std::size_t>(i)].data(), text.data(), n);
  }
  viewer->lineCount = lineCount >= 0 ? lineCount : slots;
}

void ViewerHarness::Start() {
  korvane::DrawMainScreen(*viewer);
  kit.ClearInterior(0x0F);
  korvane::InitialFill(*viewer);
}

std::string ViewerHarness::SlotText(int index) const {
  const auto& slot = viewer->lines[static_cast<std::size_t>(index)];
  return std::string(slot.data(), strnlen(slot.data(), korvane::kLineTextMax));
}

}  // namespace testing_support
