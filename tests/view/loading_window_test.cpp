// The Loading window and the load-failure window (a failed seek or read) over a log window like the
// main screen's, laid on known screen content: every cell while they are
// shown, and the viewport and the rest of the screen after they close.
#include "view/loading_window.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/kit.hpp"
#include "support/background.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"
#include "support/viewer_harness.hpp"
#include "support/viewer_windows.hpp"

namespace korvane {
namespace {

using testing_support::FakeDevice;

using windows::kLoadingWindow;
using windows::kLogWindow;
using windows::kViewport;

// The viewer's harness with the main screen's log window and its shadow
// open over a known pattern.
struct Scene : testing_support::ViewerHarness {
  Scene() : ViewerHarness({}) {
    OpenLogWindowOverPattern();
    // Known characters in the viewport, so that a shadow is seen to keep them
    // and the clear is seen to remove them.
    for (int row = kViewport.top; row <= kViewport.bottom; ++row) {
      std::string letters;
      for (int col = kViewport.left; col <= kViewport.right; ++col)
        letters += static_cast<char>('A' + (row * 7 + col) % 26);
      kit.SetPos(row - kViewport.top, 0);
      kit.WriteLiteral(letters);
    }
    kit.SetPos(0, 0);
    before = kit.GetScreen();
  }

  kit::Screen before;
};

// Into expected: window's cells as shown, and its shadow, the two columns to
// its right and the row below it, whose cells keep their characters in 08.
void CopyWindowWithShadow(kit::Screen& expected, const kit::Screen& shown, const kit::Rect& window) {
  for (int row = window.top; row <= window.bottom; ++row)
    for (int col = window.left; col <= window.right; ++col) expected.At(row, col) = shown.At(row, col);
  for (int row = window.top + 1; row <= window.bottom; ++row)
    for (int col = window.right + 1; col <= window.right + 2; ++col) expected.At(row, col).attr = 0x08;
  for (int col = window.left + 2; col <= window.right + 2; ++col) expected.At(window.bottom + 1, col).attr = 0x08;
}

TEST(LoadingWindow, IsPresentedOnceAtItsOpeningAndClosesToAClearedViewport) {
  auto scene = std::make_unique<Scene>();
  OpenLoadingWindow(scene->kit);
  const auto& frames = scene->device.frames;
  ASSERT_EQ(frames.size(), 1u);
  const kit::Screen& shown = frames[0].screen;
  EXPECT_EQ(shown, scene->kit.GetScreen());

  // Border: style 3 (double horizontal, single vertical lines) in 0x5E.
  const kit::Rect& w = kLoadingWindow;
  struct BorderCell {
    int row, col;
    std::uint8_t ch;
  };
  std::vector<BorderCell> border = {{w.top, w.left, 0xD5},        {w.top, w.right, 0xB8},
                                    {w.top + 1, w.left, 0xB3},    {w.top + 1, w.right, 0xB3},
                                    {w.bottom, w.left, 0xD4},     {w.bottom, w.right, 0xBE}};
  for (int col = w.left + 1; col < w.right; ++col) {
    border.push_back({w.top, col, 0xCD});
    border.push_back({w.bottom, col, 0xCD});
  }
  for (const BorderCell& b : border) {
    SCOPED_TRACE("(" + std::to_string(b.row) + ", " + std::to_string(b.col) + ")");
    EXPECT_EQ(shown.At(b.row, b.col), (kit::Cell{b.ch, 0x5E}));
  }

  // The interior row: "L o a d i n g" in blinking white at columns 33 to 45,
  // the rest blank in 0x5F.
  const windows::TextRow& text = windows::kLoadingText;
  const int textEnd = text.col + static_cast<int>(text.text.size()) - 1;
  EXPECT_EQ(testing_support::RowText(shown, text.row, w.left + 1, w.right - 1), "      L o a d i n g       ");
  EXPECT_TRUE(testing_support::AllAttr(shown, text.row, text.col, textEnd, text.attr));
  EXPECT_TRUE(testing_support::AllAttr(shown, text.row, w.left + 1, text.col - 1, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, text.row, textEnd + 1, w.right - 1, 0x5F));

  // The shadow keeps the characters under it and takes 0x08; every other
  // cell is as it was before.
  kit::Screen expected = scene->before;
  CopyWindowWithShadow(expected, shown, w);
  EXPECT_EQ(testing_support::ScreenDiff(expected, shown), "");
  EXPECT_TRUE(scene->device.pauses.empty());

  // Closed: the viewport blank in 0x0F, every other cell as before, the log
  // window active at (0, 0) with its own text attribute, nothing presented.
  CloseLoadingWindow(scene->kit);
  kit::Screen cleared = scene->before;
  for (int row = kViewport.top; row <= kViewport.bottom; ++row)
    for (int col = kViewport.left; col <= kViewport.right; ++col) cleared.At(row, col) = kit::Cell{' ', 0x0F};
  EXPECT_EQ(testing_support::ScreenDiff(cleared, scene->kit.GetScreen()), "");
  EXPECT_EQ(scene->kit.WindowCount(), 2);  // the background and the log window
  EXPECT_EQ(scene->kit.Outer(), kLogWindow);
  EXPECT_EQ(scene->kit.GetPos(), (kit::Pos{0, 0}));
  EXPECT_EQ(scene->kit.TextAttr(), 0x07);
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_EQ(scene->device.keysRead, 0);
}

// The failure's window while its key is awaited, every cell of it, and the
// screen after the key: as before the Loading window opened.
void ExpectFailureWindow(LoadFailure failure, const windows::TextRow& message, const char* messageRow) {
  auto scene = std::make_unique<Scene>();
  scene->device.PushKey('q');
  OpenLoadingWindow(scene->kit);
  ShowLoadFailure(scene->kit, failure);
  EXPECT_EQ(scene->device.keysRead, 1);
  EXPECT_EQ(scene->device.KeysLeft(), 0u);

  // The frame shown while the key was awaited: the message window centred in
  // the viewport (rows 10 to 14, columns 20 to 59) with its shadow.
  ASSERT_EQ(scene->device.frames.size(), 2u);
  const kit::Screen& shown = scene->device.frames.back().screen;
  const kit::Rect& w = windows::kLoadFailureWindow;
  const windows::TextRow& prompt = windows::kLoadFailurePrompt;
  const int promptEnd = prompt.col + static_cast<int>(prompt.text.size()) - 1;
  EXPECT_EQ(testing_support::RowText(shown, w.top, w.left, w.right), "╒══════════════════════════════════════╕");
  EXPECT_EQ(testing_support::RowText(shown, w.top + 1, w.left, w.right), messageRow);
  const int messageEnd = message.col + static_cast<int>(message.text.size()) - 1;
  EXPECT_EQ(testing_support::RowText(shown, message.row, message.col, messageEnd), message.text);
  EXPECT_TRUE(testing_support::AllAttr(shown, message.row, message.col, messageEnd, message.attr));
  EXPECT_EQ(testing_support::RowText(shown, w.top + 2, w.left, w.right), "│                                      │");
  EXPECT_EQ(testing_support::RowText(shown, prompt.row, w.left, w.right), "│        Press any key to exit         │");
  EXPECT_EQ(testing_support::RowText(shown, w.bottom, w.left, w.right), "╘══════════════════════════════════════╛");
  EXPECT_TRUE(testing_support::AllAttr(shown, w.top, w.left, w.right, 0x5E));
  EXPECT_TRUE(testing_support::AllAttr(shown, w.bottom, w.left, w.right, 0x5E));
  for (int row = w.top + 1; row < w.bottom; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(testing_support::AllAttr(shown, row, w.left, w.left, 0x5E));
    EXPECT_TRUE(testing_support::AllAttr(shown, row, w.right, w.right, 0x5E));
  }
  EXPECT_TRUE(testing_support::AllAttr(shown, w.top + 1, w.left + 1, w.right - 1, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, w.top + 2, w.left + 1, w.right - 1, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, prompt.row, w.left + 1, prompt.col - 1, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, prompt.row, prompt.col, promptEnd, prompt.attr));
  EXPECT_TRUE(testing_support::AllAttr(shown, prompt.row, promptEnd + 1, w.right - 1, 0x5F));
  // Shadow: columns 60 and 61 of rows 11 to 14, row 15 columns 22 to 61. The
  // Loading window is gone and nothing else differs from before it opened.
  kit::Screen expected = scene->before;
  CopyWindowWithShadow(expected, shown, w);
  EXPECT_EQ(testing_support::ScreenDiff(expected, shown), "");

  // After the key every window opened over the log window is gone and
  // nothing is cleared.
  EXPECT_EQ(testing_support::ScreenDiff(scene->before, scene->kit.GetScreen()), "");
  EXPECT_EQ(scene->kit.WindowCount(), 2);  // the background and the log window
  EXPECT_EQ(scene->kit.Outer(), kLogWindow);
}

TEST(LoadingWindow, ALoadFailureReplacesItAndWaitsForAKey) {
  struct Case {
    LoadFailure failure;
    const windows::TextRow& message;
    const char* row11;  // the message's row of the window
  };
  const Case cases[] = {
      {LoadFailure::kSeek, windows::kSeekErrorText, "│  Seek error while loading buffer!!   │"},
      {LoadFailure::kRead, windows::kReadErrorText, "│  Read error while loading buffer!!   │"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row11);
    ExpectFailureWindow(c.failure, c.message, c.row11);
  }
}

}  // namespace
}  // namespace korvane
