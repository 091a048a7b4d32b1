// The kit's whole-screen operations and its edge to the device: clearing,
// saving and restoring through the device, presenting, waiting for a key.
#include <gtest/gtest.h>

#include "kit/kit.hpp"
#include "support/background.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"

namespace {

using kit::Cell;
using testing_support::FakeDevice;

// Clearing differs from opening or closing a window: the border of the open window is wiped too,
// yet the window stays current, and the position keeps its place at (3, 4) instead of going home.
TEST(Kit, ClearScreenBlanksEveryCellAndLeavesTheWindowsOpen) {
  FakeDevice device;
  kit::Kit k(device);
  testing_support::LayPattern(k);
  k.OpenWindow({2, 7, 22, 72}, kit::BorderStyle::kSingle, 0x70, 0x07);
  k.SetPos(3, 4);
  k.ClearScreen(0x17);
  for (int row = 0; row < kit::kScreenRows; ++row)
    for (int col = 0; col < kit::kScreenCols; ++col)
      ASSERT_EQ(k.GetScreen().At(row, col), (Cell{' ', 0x17})) << "(" << row << ", " << col << ")";
  EXPECT_EQ(k.WindowCount(), 2);  // the background and the window
  EXPECT_EQ(k.GetPos(), (kit::Pos{3, 4}));
}

TEST(Kit, SaveAndRestoreGoToTheDevice) {
  struct Case {
    const char* name;
    bool canSave;
  };
  for (const Case& c : {Case{"device can save", true}, Case{"device cannot save", false}}) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    device.canSave = c.canSave;
    kit::Kit k(device);
    // The result is the device's own answer, so a caller can tell when there will be nothing to
    // bring back.
    EXPECT_EQ(k.SaveScreen(), c.canSave);
    EXPECT_EQ(device.saved, c.canSave);
    // What could not be kept is not restored: the display is the console
    // again all the same.
    k.RestoreScreen();
    EXPECT_EQ(device.restores, c.canSave ? 1 : 0);
    EXPECT_FALSE(device.saved);
    // Neither saving nor restoring presents a frame; both go to the device directly.
    EXPECT_TRUE(device.frames.empty());
  }
}

TEST(Kit, WaitKeyPresentsTheScreenAndCursorFirst) {
  // The listed keys are what the waits below return, in this order.
  FakeDevice device{kit::keys::kF3, kit::keys::kEsc};
  kit::Kit k(device);
  k.OpenWindow({5, 10, 10, 40}, kit::BorderStyle::kDouble, 0x1F, 0x1E);
  k.SetPos(2, 3);
  k.SetCursorVisible(false);
  EXPECT_EQ(k.WaitKey(), kit::keys::kF3);
  ASSERT_EQ(device.frames.size(), 1u);
  EXPECT_EQ(device.frames[0].screen, k.GetScreen());
  // Window positions count from the interior: the border takes row 5 and column 10, so the
  // interior starts at (6, 11) and (2, 3) is screen cell (8, 14). A hidden cursor still carries
  // its position.
  EXPECT_EQ(device.frames[0].cursor, (kit::Cursor{{8, 14}, false}));

  k.Write("x");
  EXPECT_EQ(k.WaitKey(), kit::keys::kEsc);
  ASSERT_EQ(device.frames.size(), 2u);
  EXPECT_EQ(device.frames[1].screen.At(8, 14), (Cell{'x', 0x1E}));
  EXPECT_EQ(device.frames[1].cursor.pos, (kit::Pos{8, 15}));
}

TEST(Kit, AFullRepaintGoesWithTheNextPresentOnly) {
  FakeDevice device;
  kit::Kit k(device);
  k.Present();
  // The request is held until the next Present, which uses it up: the three frames read false,
  // true, false.
  k.RequestFullRepaint();
  EXPECT_EQ(device.frames.size(), 1u) << "asking presents nothing by itself";
  k.Present();
  k.Present();
  ASSERT_EQ(device.frames.size(), 3u);
  EXPECT_FALSE(device.frames[0].fullRepaint);
  EXPECT_TRUE(device.frames[1].fullRepaint);
  EXPECT_FALSE(device.frames[2].fullRepaint);
}

TEST(Kit, StoppedFromWaitKeyPassesThrough) {
  FakeDevice device;
  device.StopWhenKeysRunOut(2);
  kit::Kit k(device);
  try {
    k.WaitKey();
    // Without this, a WaitKey that returned instead of throwing would let the test pass.
    ADD_FAILURE() << "WaitKey returned";
  } catch (const kit::Stopped& stopped) {
    EXPECT_EQ(stopped.signal, 2);
  }
}

TEST(Kit, BellGoesToTheDevice) {
  FakeDevice device;
  kit::Kit k(device);
  k.OpenWindow({0, 0, 24, 79}, kit::BorderStyle::kNone, 0x07, 0x07);
  // Write rings the bell itself; no Present or WaitKey is needed in between.
  k.Write("\a");
  EXPECT_EQ(device.bells, 1);
}

}  // namespace
