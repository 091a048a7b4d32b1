// Any bytes as a CALLER log: opened, measured and loaded behind the Loading
// window over the main screen, then every loaded line classified. The slots
// must hold what the reading rules deliver, each line the colour the
// reference model's table gives it, and reading the log in reads of any size
// must deliver what the rules do.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "kit/kit.hpp"
#include "log/classify_line.hpp"
#include "log/line_buffer.hpp"
#include "log/load_log_tail.hpp"
#include "log/log_file.hpp"
#include "model/viewport_model.hpp"
#include "support/check.hpp"
#include "support/scripted_device.hpp"
#include "support/memory_log.hpp"
#include "support/text_mode_model.hpp"
#include "support/viewer_windows.hpp"
#include "view/loading_window.hpp"
#include "view/main_screen.hpp"

namespace {

using fuzzing::Check;

// The slots after loading: what the model delivers, each a text of at most
// 62 characters holding no CR and no Ctrl-Z, every slot past the loaded ones
// empty, every line in the colour of the reference model's own table.
void CheckSlots(const korvane::LineBuffer& lines, std::string_view file) {
  const std::vector<std::string> expected = fuzzing::ModelTail(file);
  for (int k = 0; k < korvane::kMaxLines; ++k) {
    const std::string_view text = lines.Text(k);
    Check(text.size() <= std::size_t{korvane::kLineTextMax}, "a slot's text runs past 62 characters");
    Check(text.find('\r') == std::string_view::npos, "a CR reached a slot");
    Check(text.find('\x1a') == std::string_view::npos, "a Ctrl-Z reached a slot");
    if (static_cast<std::size_t>(k) >= expected.size()) {
      Check(text.empty(), "a slot past the loaded records is not empty");
      continue;
    }
    Check(text == expected[static_cast<std::size_t>(k)], "a slot holds other bytes than the reading rules deliver");
    Check(korvane::ClassifyLine(text) == model::LineColour(std::string(text)),
          "a line's colour is not the one the fragment table gives it");
  }
}

// After loading: the Loading window gone, every cell outside the viewport as
// the main screen drew it, the viewport blank in 0F, the log window active.
void CheckScreenAfterLoad(const kit::Kit& kit, const kit::Screen& before) {
  Check(kit.WindowCount() == 2, "the loader left a window open");
  Check(kit.GetPos() == kit::Pos{0, 0}, "the viewport's writing position is not (0, 0)");
  const kit::Screen& screen = kit.GetScreen();
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      const kit::Cell& cell = screen.At(row, col);
      if (windows::kViewport.Contains(row, col)) {
        Check(cell == kit::Cell{' ', 0x0F}, "the viewport is not cleared to 0F");
      } else {
        Check(cell == before.At(row, col), "the Loading window left a mark outside the viewport");
      }
    }
  }
}

// While loading: the Loading window presented, its words in their place.
void CheckLoadingShown(const testing_support::ScriptedDevice& device) {
  Check(!device.frames.empty(), "the Loading window was not presented");
  const windows::TextRow& text = windows::kLoadingText;
  const kit::Screen& shown = device.frames.back().screen;
  for (std::size_t i = 0; i < text.text.size(); ++i) {
    const kit::Cell& cell = shown.At(text.row, text.col + static_cast<int>(i));
    Check(cell == kit::Cell{static_cast<std::uint8_t>(text.text[i]), text.attr},
          "the Loading window's words are not in their place");
  }
}

// Read sizes that cut records and CR LF pairs at every kind of place.
constexpr std::array<std::size_t, 12> kReadSizes{1, 2, 3, 5, 64, 63, 62, 7, 128, 13, 4096, 65};

// Reads from the log's position to its end in reads of many sizes: each
// delivers what the model's read of that size from the same place does (the
// log file reads the file in blocks, the model one read at a time), none more
// than asked, and together the model's stream.
void CheckReads(korvane::LogFile& log, std::string_view file, std::size_t from, std::size_t turn) {
  const std::string expected = fuzzing::TextModeStream(file, from);
  fuzzing::TextModeModel model(file, from);
  std::string got;
  std::array<char, 4096> buffer{};
  for (std::size_t i = turn;; ++i) {
    const std::size_t size = kReadSizes[i % kReadSizes.size()];
    const std::string want = model.Read(size);
    const long n = log.ReadText(buffer.data(), size);
    Check(n >= 0, "a read of the memory log failed");
    Check(static_cast<std::size_t>(n) <= size, "a read delivered more than it was asked");
    Check(std::string_view(buffer.data(), static_cast<std::size_t>(n)) == want,
          "a read delivered other bytes than the reading rules give that read");
    if (n == 0) break;
    got.append(buffer.data(), static_cast<std::size_t>(n));
    Check(got.size() <= expected.size(), "the reads delivered more than the data holds");
  }
  Check(got == expected, "the reads did not deliver the data by the reading rules");
  Check(log.ReadText(buffer.data(), 1) == 0, "a read after the end of the data delivered bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::MemoryLog memoryLog;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  memoryLog.Write(file);

  korvane::LogFile log;
  Check(log.Open(memoryLog.Path()), "the log could not be opened");
  const std::size_t length = fuzzing::ModelDataLength(file);
  Check(log.Length() == static_cast<std::int64_t>(length), "the log's length is not its size less its end mark");
  const std::int32_t lineCount = korvane::LineCountFor(log.Length());
  Check(lineCount == fuzzing::ModelLineCount(length), "the line count is not length / 64 capped at 650");

  // No key is awaited while loading: the device fails any wait.
  testing_support::ScriptedDevice device;
  kit::Kit kit(device);
  auto lines = std::make_unique<korvane::LineBuffer>();
  lines->SetLineCount(lineCount);
  korvane::DrawMainScreen(kit);
  const kit::Screen before = kit.GetScreen();

  korvane::OpenLoadingWindow(kit);
  CheckLoadingShown(device);
  Check(korvane::LoadLogTail(*lines, log) == korvane::LoadResult::kLoaded, "the tail did not load");
  korvane::CloseLoadingWindow(kit);
  Check(!log.IsOpen(), "the loader left the log open");
  Check(lines->LineCount() == lineCount, "the loader changed the line count");
  CheckScreenAfterLoad(kit, before);
  CheckSlots(*lines, file);

  // The reading routine on its own: from the start, and from a place that the
  // input's size chooses (a successful seek also forgets an earlier Ctrl-Z).
  korvane::LogFile reader;
  Check(reader.Open(memoryLog.Path()), "the log could not be opened again");
  // Seeks count back from the end of the data, before the end-of-file mark.
  CheckReads(reader, file, 0, size);
  const std::size_t back = length == 0 ? 0 : (length * 7919) % (length + 1);
  Check(reader.SeekFromEnd(static_cast<std::int64_t>(back)), "a seek inside the log failed");
  CheckReads(reader, file, length - back, back);
  // From where the tail loader starts, 64-byte reads first.
  const std::size_t tail = static_cast<std::size_t>(lineCount) * korvane::kRecordSize;
  Check(reader.SeekFromEnd(static_cast<std::int64_t>(tail)), "a seek to the tail failed");
  CheckReads(reader, file, length - tail, 4);
  Check(!reader.SeekFromEnd(static_cast<std::int64_t>(length) + 1), "a seek before the start succeeded");
  return 0;
}
