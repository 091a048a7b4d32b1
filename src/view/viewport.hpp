// The viewport: the log window's 19 rows of 64 columns and the one number that
// says what they show, the top index. Row r shows line top index - r; a row
// whose line is outside the loaded range is blank. Only this type changes the
// top index, and every change goes with the scroll steps that show it.
#pragma once

#include <cstdint>

#include "kit/kit.hpp"
#include "log/line_buffer.hpp"

namespace korvane {

inline constexpr int kViewportRows = 19;
inline constexpr int kViewportCols = 64;

class Viewport {
 public:
  // Draws through kit into the active window, which must be the log window;
  // reads lines and never changes them.
  Viewport(kit::Kit& k, const LineBuffer& lines);
  Viewport(const Viewport&) = delete;
  Viewport& operator=(const Viewport&) = delete;

  std::int16_t TopIndex() const { return topIndex_; }

  // After loading: the newest lines from row 0 down, top index the newest
  // line. A log shorter than the viewport leaves the rows below its oldest
  // line blank.
  void InitialFill();

  // Up, Down: one row towards newer or older lines, when one is there.
  void LineUp();
  void LineDown();
  // PgUp: 18 rows towards newer lines, or all there are. PgDn: 18 rows
  // towards older lines while at least 21 lie below, otherwise all of them.
  // Each row is presented as it moves, so the page is seen to roll.
  void PageUp();
  void PageDown();
  // Home, End: the viewport cleared and the newest or the oldest 19 lines
  // written, even when they are already in view; the next present repaints
  // the whole display.
  void ShowNewest();
  void ShowOldest();

  // A search hit: the viewport rebuilt around line found, which stands on the
  // middle row as a white-on-green bar across all 64 columns, the nine newer
  // lines above it and the nine older below; the top index becomes found + 9,
  // which may lie past the newest line.
  void ShowFoundLine(int found);

 private:
  int NewerAbove() const;
  int OlderBelow() const;
  void StepTowardsNewer();
  void StepTowardsOlder();
  void Roll(int steps, void (Viewport::*step)());
  void WriteLogLine(int index, bool crLf);
  // The line's row text, a blank and the line, in the attribute set.
  void WriteLineText(int index);
  void ScrollInBottom(int index);
  void ScrollInTop(int index);
  void RedrawViewport(int first);
  kit::Attr ColourOf(int index) const;

  kit::Kit& kit_;
  const LineBuffer& lines_;
  std::int16_t topIndex_ = 0;
};

}  // namespace korvane
