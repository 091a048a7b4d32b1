// The Help and About windows over a log window on known screen content: every
// cell of both windows, their exploding open, any key closing them and being
// used up, and the screen put back as it was, a highlighted found line included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.hpp"
#include "log/line_buffer.hpp"
#include "support/background.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"
#include "support/viewer_harness.hpp"
#include "support/viewer_windows.hpp"
#include "view/help_about.hpp"
#include "view/viewport.hpp"

namespace {

using kit::Attr;
using kit::Cell;
using kit::KeyCode;
using kit::Screen;
namespace keys = kit::keys;
using testing_support::FakeDevice;
using testing_support::PutText;
using testing_support::RowText;
using testing_support::ScreenDiff;

using windows::kInfoWindow;
using windows::kLogWindow;

// 40 lines of downloads, line 5 a log-off.
std::vector<std::string> FortyLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i)
    lines.push_back(i == 5 ? "ZORVA KELTIMUN Off Normally" : "(D) FILE" + std::to_string(i) + ".ZIP Completed");
  return lines;
}

// The viewer's harness with the log window and its shadow over a patterned
// screen, and a viewport of 40 lines whose line 5 is shown highlighted as a
// search hit.
struct Bench : testing_support::ViewerHarness {
  Bench() : ViewerHarness(FortyLines()) {
    OpenLogWindowOverPattern();
    viewport.ShowFoundLine(5);
    base = kit.GetScreen();
  }

  Screen base;
};

struct Window {
  std::string_view name;
  void (*show)(kit::Kit&);
  Attr border;
  Attr interior;
  std::span<const windows::TextRow> rows;
};

// The attributes carry the background in the high digit and the foreground in the low one: 0x2E is
// yellow on green, 0x2F white on green.
const Window kWindows[] = {
    {"Help", korvane::ShowHelp, 0x2E, 0x2F, windows::kHelpRows},
    {"About", korvane::ShowAbout, 0x31, 0x3F, windows::kAboutRows},
};

TEST(HelpAbout, EveryCellOfTheWindowAsItWaitsForItsKey) {
  for (const Window& w : kWindows) {
    SCOPED_TRACE(w.name);
    auto b = std::make_unique<Bench>();
    b->device.PushKeys({keys::kEsc});
    w.show(b->kit);

    Screen expected = b->base;
    testing_support::DrawWindow(expected, kInfoWindow, testing_support::kSingleFrame, w.border, w.interior);
    for (const windows::TextRow& r : w.rows) PutText(expected, r.row, r.col, r.text, r.attr);
    const FakeDevice::Frame& waiting = b->device.LastFrame();
    EXPECT_EQ(ScreenDiff(expected, waiting.screen, 12), "");
    EXPECT_FALSE(waiting.cursor.visible);
  }
}

TEST(HelpAbout, HelpShowsTheArrowGlyphsInItsFirstBodyLine) {
  auto b = std::make_unique<Bench>();
  b->device.PushKeys({keys::kEsc});
  korvane::ShowHelp(b->kit);
  const Screen& s = b->device.LastFrame().screen;
  EXPECT_EQ(RowText(s, 7, 12, 67), " Your arrow up (↑) and arrow down (↓) keys will scroll  ");
  // The arrow is character 16 of the row text, and the text starts at column 12, hence column 28.
  // The cell holds the raw code 0x18, which RowText turns into the arrow sign.
  EXPECT_EQ(s.At(7, 28), (Cell{0x18, 0x20}));
  EXPECT_EQ(s.At(7, 47), (Cell{0x19, 0x20}));
}

TEST(HelpAbout, AboutLinesBeginWithTwoBlanksAndFitWithoutWrapping) {
  auto b = std::make_unique<Bench>();
  b->device.PushKeys({keys::kEsc});
  korvane::ShowAbout(b->kit);
  const Screen& s = b->device.LastFrame().screen;
  for (int row : {8, 9, 10, 11, 12, 14}) {
    SCOPED_TRACE(row);
    std::string text = RowText(s, row, 12, 67);
    EXPECT_EQ(text.substr(0, 2), "  ");
    EXPECT_NE(text[2], ' ');
    // The last interior column stays free, so no line ran into the border.
    EXPECT_EQ(s.At(row, 67), (Cell{' ', 0x3F}));
  }
  for (int row : {7, 13, 15, 17, 18}) {
    SCOPED_TRACE(row);
    // Columns 12 to 67 are 56 cells. The attribute is checked separately, since blanks in a wrong
    // colour would give the same text.
    EXPECT_EQ(RowText(s, row, 12, 67), std::string(56, ' '));
    EXPECT_TRUE(testing_support::AllAttr(s, row, 12, 67, 0x3F));
  }
}

TEST(HelpAbout, BothWindowsExplodeFromTheirCentreIn15StepsOf20Ms) {
  for (const Window& w : kWindows) {
    SCOPED_TRACE(w.name);
    auto b = std::make_unique<Bench>();
    b->device.PushKeys({keys::kEsc});
    w.show(b->kit);
    // From (12, 39): 7 rows up and down, 28 and 29 columns to the sides.
    ASSERT_EQ(b->device.pauses, std::vector<int>(15, 20));
    // One frame for each of the 15 steps and one more with the finished text, shown while waiting
    // for the key.
    ASSERT_EQ(b->device.frames.size(), 16u);
    const Screen& first = b->device.frames[0].screen;
    // After the first step the box spans rows 11 to 13 and columns 37 to 41, so row 10 must still
    // show the old screen.
    EXPECT_EQ(first.At(11, 37), (Cell{0xDA, w.border}));
    EXPECT_EQ(first.At(13, 41), (Cell{0xD9, w.border}));
    EXPECT_EQ(first.At(12, 39), (Cell{' ', w.interior}));
    EXPECT_EQ(first.At(10, 39), b->base.At(10, 39));
    const Screen& last = b->device.frames[14].screen;
    EXPECT_EQ(last.At(5, 11), (Cell{0xDA, w.border}));
    EXPECT_EQ(last.At(19, 68), (Cell{0xD9, w.border}));
  }
}

TEST(HelpAbout, AnyKeyClosesTheWindowAndIsUsedUp) {
  const KeyCode closing[] = {keys::kEsc,  keys::kAltX, keys::kF1,   keys::kAltH, keys::kAltA,
                             keys::kEnter, keys::kDown, keys::kCtrlL, 'q',         keys::kUnknown};
  for (const Window& w : kWindows) {
    for (KeyCode key : closing) {
      SCOPED_TRACE(std::string(w.name) + " closed by key " + std::to_string(key));
      // A new bench for every key keeps the queued F2 of one run from closing the window in the
      // next.
      auto b = std::make_unique<Bench>();
      const Attr attrBefore = b->kit.TextAttr();
      const kit::Pos posBefore = b->kit.GetPos();
      // The second key is there to be left over: a window that read ahead or emptied the queue
      // would take it as well.
      b->device.PushKeys({key, keys::kF2});
      w.show(b->kit);
      EXPECT_EQ(b->device.KeysLeft(), 1u);  // only the closing key was read
      EXPECT_EQ(ScreenDiff(b->base, b->kit.GetScreen()), "");
      EXPECT_EQ(b->kit.WindowCount(), 2);  // the background and the log window
      EXPECT_EQ(b->kit.Outer(), kLogWindow);
      EXPECT_EQ(b->kit.TextAttr(), attrBefore);
      EXPECT_EQ(b->kit.GetPos(), posBefore);
      EXPECT_FALSE(b->kit.CursorVisible());
    }
  }
}

TEST(HelpAbout, ShownAgainAndAgainInAnyOrderTheyLookTheSame) {
  auto b = std::make_unique<Bench>();
  // One key for each of the four calls below; each call uses up exactly one.
  b->device.PushKeys({keys::kEsc, keys::kEsc, keys::kEsc, keys::kEsc});
  korvane::ShowHelp(b->kit);
  // Copied by value, so the picture stays as it was while later calls present further frames.
  const Screen help = b->device.LastFrame().screen;
  korvane::ShowAbout(b->kit);
  const Screen about = b->device.LastFrame().screen;
  korvane::ShowHelp(b->kit);
  EXPECT_EQ(ScreenDiff(help, b->device.LastFrame().screen), "");
  korvane::ShowAbout(b->kit);
  EXPECT_EQ(ScreenDiff(about, b->device.LastFrame().screen), "");
  EXPECT_EQ(ScreenDiff(b->base, b->kit.GetScreen()), "");
}

}  // namespace
