// The key loop: waits for one key at a time and acts on the 15 codes of the
// key table; every other code is ignored. The movement keys' guards work on
// the two counts of lines newer above and older below the view.
#include "app/key_loop.hpp"

#include <algorithm>

#include "app/shutdown.hpp"
#include "view/help_about.hpp"
#include "view/main_screen.hpp"
#include "view/search.hpp"

namespace korvane {

namespace {

constexpr int kPageSteps = 18;
// A page towards older lines moves 18 only while this many lie below.
constexpr int kFullPageDownBelow = 21;

int NewerAbove(const Viewer& viewer) { return viewer.lineCount - 1 - viewer.topIndex; }
int OlderBelow(const Viewer& viewer) { return viewer.topIndex - (kViewportRows - 1); }

void StepTowardsNewer(Viewer& viewer) {
  ScrollInTop(viewer, viewer.topIndex + 1);
  ++viewer.topIndex;
}

void StepTowardsOlder(Viewer& viewer) {
  ScrollInBottom(viewer, viewer.topIndex - kViewportRows);
  --viewer.topIndex;
}

void LineUp(Viewer& viewer) {
  if (NewerAbove(viewer) >= 1) StepTowardsNewer(viewer);
}

void LineDown(Viewer& viewer) {
  if (OlderBelow(viewer) >= 1) StepTowardsOlder(viewer);
}

// Each one-row step of a page is presented at once, so the page is seen to roll.
void PageUp(Viewer& viewer) {
  const int newer = NewerAbove(viewer);
  const int steps = newer >= kPageSteps ? kPageSteps : newer;
  for (int i = 0; i < steps; ++i) {
    StepTowardsNewer(viewer);
    viewer.kit.Present();
  }
}

void PageDown(Viewer& viewer) {
  const int older = OlderBelow(viewer);
  const int steps = older >= kFullPageDownBelow ? kPageSteps : older;
  for (int i = 0; i < steps; ++i) {
    StepTowardsOlder(viewer);
    viewer.kit.Present();
  }
}

void ShowNewest(Viewer& viewer) {
  const int newest = viewer.lineCount - 1;
  RedrawViewport(viewer, newest);
  viewer.topIndex = static_cast<std::int16_t>(newest);
}

// The oldest 19 lines; a log shorter than the viewport has only the one view,
// the same as the newest.
void ShowOldest(Viewer& viewer) {
  const int oldest = std::min(kViewportRows - 1, viewer.lineCount - 1);
  RedrawViewport(viewer, oldest);
  viewer.topIndex = static_cast<std::int16_t>(oldest);
}

}  // namespace

int KeyLoop(Viewer& viewer) {
  for (;;) {
    switch (viewer.kit.WaitKey()) {
      case kit::keys::kEsc:
      case kit::keys::kAltX:
        return Shutdown(viewer);
      case kit::keys::kF1:
      case kit::keys::kAltH:
        ShowHelp(viewer);
        break;
      case kit::keys::kAltA:
        ShowAbout(viewer);
        break;
      case kit::keys::kAltF:
      case kit::keys::kAltS:
        SearchKeyword(viewer);
        break;
      case kit::keys::kCtrlL:
      case kit::keys::kF3:
        RepeatSearch(viewer);
        break;
      case kit::keys::kUp:
        LineUp(viewer);
        break;
      case kit::keys::kDown:
        LineDown(viewer);
        break;
      case kit::keys::kPgUp:
        PageUp(viewer);
        break;
      case kit::keys::kPgDn:
        PageDown(viewer);
        break;
      case kit::keys::kHome:
        ShowNewest(viewer);
        break;
      case kit::keys::kEnd:
        ShowOldest(viewer);
        break;
      default:
        break;
    }
  }
}

}  // namespace korvane
