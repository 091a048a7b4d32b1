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
#include "support/viewer_windows.hpp"

namespace korvane {
namespace {

using testing_support::FakeDevice;

using windows::kLogWindow;
using windows::kViewport;

// A kit on the fake device with the main screen's log window open over a
// known pattern.
struct Scene {
  Scene() {
    testing_support::LayPattern(kit);
    kit.OpenWindow(kLogWindow, kit::BorderStyle::kDoubleTopSingleSide, 0x70, 0x07);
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

  FakeDevice device;
  kit::Kit kit{device};
  kit::Screen before;
};

TEST(LoadingWindow, IsPresentedOnceAtItsOpeningAndClosesToAClearedViewport) {
  auto scene = std::make_unique<Scene>();
  OpenLoadingWindow(scene->kit);
  const auto& frames = scene->device.frames;
  ASSERT_EQ(frames.size(), 1u);
  const kit::Screen& shown = frames[0].screen;
  EXPECT_EQ(shown, scene->kit.GetScreen());

  // Border: style 3 (double horizontal, single vertical lines) in 0x5E.
  struct BorderCell {
    int row, col;
    std::uint8_t ch;
  };
  std::vector<BorderCell> border = {{11, 26, 0xD5}, {11, 53, 0xB8}, {12, 26, 0xB3},
                                    {12, 53, 0xB3}, {13, 26, 0xD4}, {13, 53, 0xBE}};
  for (int col = 27; col <= 52; ++col) {
    border.push_back({11, col, 0xCD});
    border.push_back({13, col, 0xCD});
  }
  for (const BorderCell& b : border) {
    SCOPED_TRACE("(" + std::to_string(b.row) + ", " + std::to_string(b.col) + ")");
    EXPECT_EQ(shown.At(b.row, b.col), (kit::Cell{b.ch, 0x5E}));
  }

  // The interior row: "L o a d i n g" in blinking white at columns 33 to 45,
  // the rest blank in 0x5F.
  EXPECT_EQ(testing_support::RowText(shown, 12, 27, 52), "      L o a d i n g       ");
  EXPECT_TRUE(testing_support::AllAttr(shown, 12, 33, 45, 0xDF));
  EXPECT_TRUE(testing_support::AllAttr(shown, 12, 27, 32, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, 12, 46, 52, 0x5F));

  // The shadow keeps the characters under it and takes 0x08; every other
  // cell is as it was before.
  kit::Screen expected = scene->before;
  for (int row = 11; row <= 13; ++row)
    for (int col = 26; col <= 53; ++col) expected.At(row, col) = shown.At(row, col);
  for (int row = 12; row <= 13; ++row)
    for (int col = 54; col <= 55; ++col) expected.At(row, col).attr = 0x08;
  for (int col = 28; col <= 55; ++col) expected.At(14, col).attr = 0x08;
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
void ExpectFailureWindow(LoadFailure failure, const char* messageRow) {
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
  EXPECT_EQ(testing_support::RowText(shown, 10, 20, 59), "╒══════════════════════════════════════╕");
  EXPECT_EQ(testing_support::RowText(shown, 11, 20, 59), messageRow);
  EXPECT_EQ(testing_support::RowText(shown, 12, 20, 59), "│                                      │");
  EXPECT_EQ(testing_support::RowText(shown, 13, 20, 59), "│        Press any key to exit         │");
  EXPECT_EQ(testing_support::RowText(shown, 14, 20, 59), "╘══════════════════════════════════════╛");
  EXPECT_TRUE(testing_support::AllAttr(shown, 10, 20, 59, 0x5E));
  EXPECT_TRUE(testing_support::AllAttr(shown, 14, 20, 59, 0x5E));
  for (int row = 11; row <= 13; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(testing_support::AllAttr(shown, row, 20, 20, 0x5E));
    EXPECT_TRUE(testing_support::AllAttr(shown, row, 59, 59, 0x5E));
  }
  EXPECT_TRUE(testing_support::AllAttr(shown, 11, 21, 58, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, 12, 21, 58, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, 13, 21, 28, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, 13, 29, 49, 0x5E));
  EXPECT_TRUE(testing_support::AllAttr(shown, 13, 50, 58, 0x5F));
  // Shadow: columns 60 and 61 of rows 11 to 14, row 15 columns 22 to 61. The
  // Loading window is gone and nothing else differs from before it opened.
  kit::Screen expected = scene->before;
  for (int row = 10; row <= 14; ++row)
    for (int col = 20; col <= 59; ++col) expected.At(row, col) = shown.At(row, col);
  for (int row = 11; row <= 14; ++row)
    for (int col = 60; col <= 61; ++col) expected.At(row, col).attr = 0x08;
  for (int col = 22; col <= 61; ++col) expected.At(15, col).attr = 0x08;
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
    const char* row11;  // the message's row of the window
  };
  const Case cases[] = {
      {LoadFailure::kSeek, "│  Seek error while loading buffer!!   │"},
      {LoadFailure::kRead, "│  Read error while loading buffer!!   │"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row11);
    ExpectFailureWindow(c.failure, c.row11);
  }
}

}  // namespace
}  // namespace korvane
