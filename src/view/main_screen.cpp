// The main screen and the viewport: the blue frame with its title and credit,
// the log window with its shadow and hint, and every write into the viewport.
// A line's bytes reach their cells as characters only, never as control codes.
#include "view/main_screen.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "log/classify_line.hpp"

namespace korvane {

namespace {

constexpr kit::Rect kMainWindow{0, 0, 24, 79};
constexpr kit::Attr kMainAttr = 0x1F;
constexpr int kTitleOffset = 12;
constexpr kit::Attr kTitleAttr = 0x1E;
constexpr std::string_view kTitle = " -=- Korvane v1.2 PCBoard 14.5A Caller Log Viewer -=- ";
constexpr int kCreditOffset = 20;
constexpr std::string_view kCredit = " Written by the Korvane developers ";

constexpr kit::Rect kLogWindow{2, 7, 22, 72};
constexpr kit::Attr kLogBorderAttr = 0x70;
constexpr kit::Attr kLogInteriorAttr = 0x07;
constexpr int kHintOffset = 23;
constexpr kit::Attr kHintAttr = 0x4E;
constexpr std::string_view kHint = " Alt-H or F1 = HELP ";

constexpr int kLastRow = kViewportRows - 1;

bool HasLine(const Viewer& viewer, int index) { return index >= 0 && index < viewer.lineCount; }

}  // namespace

void DrawMainScreen(Viewer& viewer) {
  kit::Kit& k = viewer.kit;
  k.OpenWindow(kMainWindow, kit::BorderStyle::kDouble, kMainAttr, kMainAttr);
  k.WriteCaption(kit::Edge::kTop, kTitleOffset, kTitle, kTitleAttr);
  k.WriteCaption(kit::Edge::kBottom, kCreditOffset, kCredit, kMainAttr);
  k.OpenWindow(kLogWindow, kit::BorderStyle::kDoubleTopSingleSide, kLogBorderAttr, kLogInteriorAttr);
  k.AddShadow(kit::kShadowAttr);
  k.WriteCaption(kit::Edge::kBottom, kHintOffset, kHint, kHintAttr);
}

void WriteLogLine(Viewer& viewer, int index, bool crLf) {
  kit::Kit& k = viewer.kit;
  // A row with no line (an index outside the loaded range) stays blank.
  if (HasLine(viewer, index)) {
    k.SetTextAttr(static_cast<kit::Attr>(ClassifyLine(viewer, index)));
    std::string row = " ";
    row += LineText(viewer, index);
    k.WriteLiteral(row);
  }
  if (crLf) k.Write("\r\n");
}

void ScrollInBottom(Viewer& viewer, int index) {
  kit::Kit& k = viewer.kit;
  // The colour is set before the scroll, so the emptied bottom row is blank
  // in the entering line's colour.
  if (HasLine(viewer, index)) k.SetTextAttr(static_cast<kit::Attr>(ClassifyLine(viewer, index)));
  k.SetPos(kLastRow, 0);
  k.ScrollUp(0, kLastRow);
  WriteLogLine(viewer, index, true);
}

void ScrollInTop(Viewer& viewer, int index) {
  kit::Kit& k = viewer.kit;
  // Here the colour is set only after the scroll: the emptied top row is
  // blank in whatever colour was set last.
  k.SetPos(0, 0);
  k.ScrollDown(0, kLastRow);
  WriteLogLine(viewer, index, false);
}

void RedrawViewport(Viewer& viewer, int first) {
  viewer.kit.ClearInterior(kLogInteriorAttr);
  for (int row = 0; row < kViewportRows; ++row) WriteLogLine(viewer, first - row, true);
}

void InitialFill(Viewer& viewer) {
  // Newest line on row 0; a log shorter than the viewport leaves the rows
  // below its oldest line blank.
  const int newest = viewer.lineCount - 1;
  const int rows = std::min(viewer.lineCount, kViewportRows);
  for (int row = 0; row < rows; ++row) WriteLogLine(viewer, newest - row, true);
  viewer.topIndex = static_cast<std::int16_t>(newest);
}

}  // namespace korvane
