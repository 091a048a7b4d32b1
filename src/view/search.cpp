// The keyword search: the search window and its field, the scan from newer to
// older lines, the found line as a green bar on the viewport's middle row, and
// the "Not Found!" box. It knows the viewport only as the log window's interior.
#include "view/search.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "log/classify_line.hpp"

namespace korvane {

namespace {

constexpr kit::Rect kSearchWindow{8, 17, 16, 62};
constexpr kit::Attr kSearchBorderAttr = 0x4E;
constexpr kit::Attr kSearchInteriorAttr = 0x4F;
constexpr kit::Attr kFieldTemplateAttr = 0x0B;
constexpr kit::Attr kFieldTextAttr = 0x0F;
constexpr int kFieldRow = 3;
constexpr int kFieldCol = 11;

constexpr kit::Rect kNotFoundWindow{11, 31, 13, 48};
constexpr kit::Attr kNotFoundBorderAttr = 0x2E;
constexpr kit::Attr kNotFoundInteriorAttr = 0x2F;
constexpr kit::Attr kNotFoundTextAttr = 0xAF;

constexpr kit::Attr kFoundLineAttr = 0x2F;
constexpr kit::Attr kNoLineAttr = kDefaultLineColour;
constexpr int kMiddleRow = 9;

// Folds A to Z only; every other byte stays as it is.
void LowerAtoZ(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
  }
}

}  // namespace

void SearchKeyword(Viewer& viewer) {
  kit::Kit& k = viewer.kit;
  k.OpenWindow(kSearchWindow, kit::BorderStyle::kSingle, kSearchBorderAttr, kSearchInteriorAttr,
               kit::Opening::kExplode);
  k.SetTitle(" KeyWord Search ", kSearchInteriorAttr);
  k.AddShadow(kit::kShadowAttr);
  k.SetPos(1, 0);
  k.WriteCentred("Please enter the string to search for:\n\n");
  k.SetTextAttr(kFieldTemplateAttr);
  k.WriteCentred("[" + std::string(kSearchTextMax, ' ') + "]");
  k.SetTextAttr(kFieldTextAttr);
  k.SetCursorVisible(true);
  k.SetPos(kFieldRow, kFieldCol);
  kit::FieldResult field = k.ReadField(kSearchTextMax);

  // An abandoned search (Esc, or Enter on an empty field) keeps the last text
  // and the last found line, so Ctrl-L and F3 go on with the last real search.
  if (!field.entered || field.text.empty()) {
    k.SetCursorVisible(false);
    k.CloseWindow();
    return;
  }

  SearchState& search = viewer.search;
  std::size_t length = std::min(field.text.size(), static_cast<std::size_t>(kSearchTextMax));
  std::memcpy(search.text.data(), field.text.data(), length);
  search.text[length] = '\0';
  LowerAtoZ(search.text.data());
  search.hasText = true;
  k.SetCursorVisible(false);
  k.CloseWindow();

  if (std::optional<int> found = ScanForText(viewer, viewer.lineCount - 1)) {
    ShowFoundLine(viewer, *found);
  } else {
    ShowNotFound(viewer);
  }
}

void RepeatSearch(Viewer& viewer) {
  if (!viewer.search.hasText) {
    ShowNotFound(viewer);
    return;
  }
  if (std::optional<int> found = ScanForText(viewer, viewer.search.lastFound - 1)) {
    ShowFoundLine(viewer, *found);
  } else {
    ShowNotFound(viewer);
  }
}

std::optional<int> ScanForText(const Viewer& viewer, int start) {
  // Never past the loaded lines, whatever the caller asks.
  int first = std::min({start, static_cast<int>(viewer.lineCount) - 1, kMaxLines - 1});
  const char* wanted = viewer.search.text.data();
  char copy[kRecordSize];
  for (int i = first; i >= 0; --i) {
    std::memcpy(copy, viewer.lines[static_cast<std::size_t>(i)].data(), kRecordSize);
    copy[kRecordSize - 1] = '\0';
    LowerAtoZ(copy);
    if (std::strstr(copy, wanted) != nullptr) return i;
  }
  return std::nullopt;
}

void ShowFoundLine(Viewer& viewer, int found) {
  kit::Kit& k = viewer.kit;
  // Each row comes in at the top, from the oldest of the view (row 18) to the
  // newest (row 0). The attribute is set before the scroll, so the blank row
  // the scroll opens is already in it: the found line's bar spans all 64
  // columns, not only its text.
  for (int step = 0; step < kViewportRows; ++step) {
    int i = found - kMiddleRow + step;
    bool loaded = i >= 0 && i < viewer.lineCount;
    kit::Attr attr = i == found ? kFoundLineAttr
                     : loaded   ? static_cast<kit::Attr>(ClassifyLine(viewer, i))
                                : kNoLineAttr;
    k.SetTextAttr(attr);
    k.SetPos(0, 0);
    k.ScrollDown(0, kViewportRows - 1);
    if (loaded) {
      // Log bytes are shown as the characters they are, never acted on.
      std::string row = " ";
      row += LineText(viewer, i);
      k.WriteLiteral(row);
    }
  }
  viewer.search.lastFound = static_cast<std::int16_t>(found);
  viewer.topIndex = static_cast<std::int16_t>(found + kMiddleRow);
}

void ShowNotFound(Viewer& viewer) {
  kit::Kit& k = viewer.kit;
  k.OpenWindow(kNotFoundWindow, kit::BorderStyle::kDoubleTopSingleSide, kNotFoundBorderAttr,
               kNotFoundInteriorAttr, kit::Opening::kPlain);
  k.AddShadow(kit::kShadowAttr);
  k.SetTextAttr(kNotFoundTextAttr);
  k.SetPos(0, 0);
  k.Write("   Not Found!");
  k.WaitKey();  // any key closes the box and does nothing else
  k.CloseWindow();
}

}  // namespace korvane
