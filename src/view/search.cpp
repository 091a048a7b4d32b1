// The keyword search: the search window and its field, the scan from newer to
// older lines, and the "Not Found!" box. The found line is shown by the
// viewport, which owns the top index.
#include "view/search.hpp"

#include <algorithm>
#include <cstring>
#include <string>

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

// Folds A to Z only; every other byte stays as it is.
void LowerAtoZ(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
  }
}

}  // namespace

std::optional<int> ScanForText(const LineBuffer& lines, std::string_view text, int start) {
  const std::string wanted(text);
  const int first = std::min(start, lines.LineCount() - 1);
  char copy[kRecordSize];
  for (int i = first; i >= 0; --i) {
    const std::string_view line = lines.Text(i);
    std::memcpy(copy, line.data(), line.size());
    copy[line.size()] = '\0';
    LowerAtoZ(copy);
    if (std::strstr(copy, wanted.c_str()) != nullptr) return i;
  }
  return std::nullopt;
}

void ShowNotFound(kit::Kit& k) {
  k.OpenWindow(kNotFoundWindow, kit::BorderStyle::kDoubleTopSingleSide, kNotFoundBorderAttr,
                 kNotFoundInteriorAttr, kit::Opening::kPlain);
  k.AddShadow(kit::kShadowAttr);
  k.SetTextAttr(kNotFoundTextAttr);
  k.SetPos(0, 0);
  k.Write("   Not Found!");
  k.WaitKey();  // any key closes the box and does nothing else
  k.CloseWindow();
}

Search::Search(kit::Kit& k, const LineBuffer& lines, Viewport& viewport)
    : kit_(k), lines_(lines), viewport_(viewport) {}

std::string_view Search::Text() const { return std::string_view(text_.data()); }

void Search::ScanFrom(int start) {
  if (std::optional<int> found = ScanForText(lines_, Text(), start)) {
    viewport_.ShowFoundLine(*found);
    lastFound_ = static_cast<std::int16_t>(*found);
  } else {
    ShowNotFound(kit_);
  }
}

void Search::SearchKeyword() {
  kit_.OpenWindow(kSearchWindow, kit::BorderStyle::kSingle, kSearchBorderAttr, kSearchInteriorAttr,
                  kit::Opening::kExplode);
  kit_.SetTitle(" KeyWord Search ", kSearchInteriorAttr);
  kit_.AddShadow(kit::kShadowAttr);
  kit_.SetPos(1, 0);
  kit_.WriteCentred("Please enter the string to search for:\n\n");
  kit_.SetTextAttr(kFieldTemplateAttr);
  kit_.WriteCentred("[" + std::string(kSearchTextMax, ' ') + "]");
  kit_.SetTextAttr(kFieldTextAttr);
  kit_.SetCursorVisible(true);
  kit_.SetPos(kFieldRow, kFieldCol);
  kit::FieldResult field = kit_.ReadField(kSearchTextMax);

  // An abandoned search (Esc, or Enter on an empty field) keeps the last text
  // and the last found line, so Ctrl-L and F3 go on with the last real search.
  if (!field.entered || field.text.empty()) {
    kit_.SetCursorVisible(false);
    kit_.CloseWindow();
    return;
  }

  const std::size_t length = std::min(field.text.size(), static_cast<std::size_t>(kSearchTextMax));
  std::memcpy(text_.data(), field.text.data(), length);
  text_[length] = '\0';
  LowerAtoZ(text_.data());
  hasText_ = true;
  kit_.SetCursorVisible(false);
  kit_.CloseWindow();

  ScanFrom(lines_.LineCount() - 1);
}

void Search::RepeatSearch() {
  if (!hasText_) {
    ShowNotFound(kit_);
    return;
  }
  ScanFrom(lastFound_ - 1);
}

}  // namespace korvane
