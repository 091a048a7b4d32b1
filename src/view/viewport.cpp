// The viewport's movements and every write into it: one line, the two one-row
// scroll steps, the full redraw, the initial fill and the found-line view.
// A line's bytes reach their cells as characters only, never as control codes.
#include "view/viewport.hpp"

#include "view/main_screen.hpp"

#include <algorithm>
#include <string>

#include "log/classify_line.hpp"

namespace korvane {

namespace {

constexpr int kLastRow = kViewportRows - 1;
constexpr int kMiddleRow = 9;
constexpr int kPageSteps = 18;
// A page towards older lines moves 18 only while this many lie below.
constexpr int kFullPageDownBelow = 21;

constexpr kit::Attr kFoundLineAttr = 0x2F;    // white on green
constexpr kit::Attr kNoLineAttr = kDefaultLineColour;

}  // namespace

Viewport::Viewport(kit::Kit& k, const LineBuffer& lines) : kit_(k), lines_(lines) {}

int Viewport::NewerAbove() const { return lines_.LineCount() - 1 - topIndex_; }
int Viewport::OlderBelow() const { return topIndex_ - kLastRow; }

kit::Attr Viewport::ColourOf(int index) const {
  return static_cast<kit::Attr>(ClassifyLine(lines_.Text(index)));
}

void Viewport::WriteLineText(int index) {
  std::string row = " ";
  row += lines_.Text(index);
  kit_.WriteLiteral(row);
}

void Viewport::WriteLogLine(int index, bool crLf) {
  // A row with no line (an index outside the loaded range) stays blank.
  if (lines_.HasLine(index)) {
    kit_.SetTextAttr(ColourOf(index));
    WriteLineText(index);
  }
  if (crLf) kit_.Write("\r\n");
}

void Viewport::ScrollInBottom(int index) {
  // The colour is set before the scroll, so the emptied bottom row is blank
  // in the entering line's colour.
  if (lines_.HasLine(index)) kit_.SetTextAttr(ColourOf(index));
  kit_.SetPos(kLastRow, 0);
  kit_.ScrollUp(0, kLastRow);
  WriteLogLine(index, true);
}

void Viewport::ScrollInTop(int index) {
  // Here the colour is set only after the scroll: the emptied top row is
  // blank in whatever colour was set last.
  kit_.SetPos(0, 0);
  kit_.ScrollDown(0, kLastRow);
  WriteLogLine(index, false);
}

void Viewport::RedrawViewport(int first) {
  // The whole display is sent again with it, so that Home and End are the
  // keys that clear away what another program wrote over the screen.
  kit_.RequestFullRepaint();
  kit_.ClearInterior(kLogInteriorAttr);
  for (int row = 0; row < kViewportRows; ++row) WriteLogLine(first - row, true);
}

void Viewport::StepTowardsNewer() {
  ScrollInTop(topIndex_ + 1);
  ++topIndex_;
}

void Viewport::StepTowardsOlder() {
  ScrollInBottom(topIndex_ - kViewportRows);
  --topIndex_;
}

void Viewport::InitialFill() {
  const int newest = lines_.LineCount() - 1;
  const int rows = std::min(lines_.LineCount(), kViewportRows);
  for (int row = 0; row < rows; ++row) WriteLogLine(newest - row, true);
  topIndex_ = static_cast<std::int16_t>(newest);
}

void Viewport::LineUp() {
  if (NewerAbove() >= 1) StepTowardsNewer();
}

void Viewport::LineDown() {
  if (OlderBelow() >= 1) StepTowardsOlder();
}

// Each one-row step of a page is presented at once, so the page is seen to roll.
void Viewport::Roll(int steps, void (Viewport::*step)()) {
  for (int i = 0; i < steps; ++i) {
    (this->*step)();
    kit_.Present();
  }
}

void Viewport::PageUp() {
  const int newer = NewerAbove();
  Roll(newer >= kPageSteps ? kPageSteps : newer, &Viewport::StepTowardsNewer);
}

void Viewport::PageDown() {
  const int older = OlderBelow();
  Roll(older >= kFullPageDownBelow ? kPageSteps : older, &Viewport::StepTowardsOlder);
}

void Viewport::ShowNewest() {
  const int newest = lines_.LineCount() - 1;
  RedrawViewport(newest);
  topIndex_ = static_cast<std::int16_t>(newest);
}

// A log shorter than the viewport has only the one view, the same as the newest.
void Viewport::ShowOldest() {
  const int oldest = std::min(kLastRow, lines_.LineCount() - 1);
  RedrawViewport(oldest);
  topIndex_ = static_cast<std::int16_t>(oldest);
}

void Viewport::ShowFoundLine(int found) {
  // Each row comes in at the top, from the oldest of the view (row 18) to the
  // newest (row 0). The attribute is set before the scroll, so the blank row
  // the scroll opens is already in it: the found line's bar spans all 64
  // columns, not only its text.
  for (int step = 0; step < kViewportRows; ++step) {
    const int i = found - kMiddleRow + step;
    const bool loaded = lines_.HasLine(i);
    const kit::Attr attr = i == found ? kFoundLineAttr : loaded ? ColourOf(i) : kNoLineAttr;
    kit_.SetTextAttr(attr);
    kit_.SetPos(0, 0);
    kit_.ScrollDown(0, kLastRow);
    if (loaded) WriteLineText(i);
  }
  topIndex_ = static_cast<std::int16_t>(found + kMiddleRow);
}

}  // namespace korvane
