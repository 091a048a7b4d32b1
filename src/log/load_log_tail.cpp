// Loads the newest records of the log into the line buffer, one 64-byte read
// per record counted back from the end, behind the blinking Loading window.
// It parses nothing: a record is whatever one text-mode read delivers.
#include "log/load_log_tail.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korvane {
namespace {

using kit::Attr;
using kit::BorderStyle;
using kit::Rect;

// The Loading window: its one interior row is screen row 12, columns 27 to 52.
constexpr Rect kLoadingRect{11, 26, 13, 53};
constexpr Attr kLoadingBorderAttr = 0x5E;  // yellow on magenta
constexpr Attr kLoadingInteriorAttr = 0x5F;  // white on magenta
constexpr Attr kLoadingTextAttr = 0xDF;  // blinking white on magenta
constexpr Attr kViewportClearAttr = 0x0F;
constexpr BorderStyle kLoadingStyle = BorderStyle::kDoubleTopSingleSide;

// The seek-error window, centred in the viewport (rows 3 to 21, columns 8 to
// 71): 40 columns by 5 rows, its shadow still inside the viewport.
constexpr Rect kSeekErrorRect{10, 20, 14, 59};
constexpr char kSeekErrorText[] = "Seek error while loading buffer!!";
constexpr char kSeekErrorPrompt[] = "Press any key to exit";

void OpenLoadingWindow(kit::Kit& kit) {
  kit.OpenWindow(kLoadingRect, kLoadingStyle, kLoadingBorderAttr, kLoadingInteriorAttr);
  kit.AddShadow(kit::kShadowAttr);
  kit.SetTextAttr(kLoadingTextAttr);
  kit.WriteCentred("L o a d i n g");
  kit.Present();
}

// Shows the seek failure until a key is pressed, then takes the window away.
void ShowSeekError(kit::Kit& kit) {
  kit.OpenWindow(kSeekErrorRect, kLoadingStyle, kLoadingBorderAttr, kLoadingInteriorAttr);
  kit.AddShadow(kit::kShadowAttr);
  kit.WriteCentred(kSeekErrorText);
  kit.SetPos(2, 0);
  kit.SetTextAttr(kLoadingBorderAttr);
  kit.WriteCentred(kSeekErrorPrompt);
  kit.WaitKey();
  kit.CloseWindow();
}

}  // namespace

LoadResult LoadLogTail(Viewer& viewer, LogFile& log) {
  kit::Kit& kit = viewer.kit;
  const int count = std::clamp<std::int32_t>(viewer.lineCount, 0, kMaxLines);
  const std::int64_t offset = std::int64_t{count} * kRecordSize;

  OpenLoadingWindow(kit);

  if (!log.SeekFromEnd(offset)) {
    kit.CloseWindow();
    ShowSeekError(kit);
    log.Close();
    return LoadResult::kSeekFailed;
  }

  std::array<char, kRecordSize> buffer{};
  for (int k = 0; k < count; ++k) {
    const long got = log.ReadText(buffer.data(), buffer.size());
    if (got <= 0) break;
    // Only the bytes this read delivered, up to the first NUL and at most 62:
    // position 62 is where a well-formed record's LF lands, and it becomes the
    // line's end. The slot is cleared first so no earlier bytes survive.
    const auto delivered = std::min<std::size_t>(static_cast<std::size_t>(got), kLineTextMax);
    const auto end = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(delivered), '\0');
    LineSlot& slot = viewer.lines[static_cast<std::size_t>(k)];
    slot.fill('\0');
    std::copy(buffer.begin(), end, slot.begin());
  }

  log.Close();
  kit.CloseWindow();
  kit.ClearInterior(kViewportClearAttr);
  return LoadResult::kLoaded;
}

}  // namespace korvane
