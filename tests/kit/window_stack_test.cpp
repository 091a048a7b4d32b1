// Opening, shadowing and closing windows over known screen content: every
// covered cell comes back, the shadow takes only its two strips, the window
// below gets its state back, and the exploding open's frames and pauses.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "kit/kit.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/background.hpp"
#include "support/screen_picture.hpp"

namespace {

using kit::Attr;
using kit::BorderStyle;
using kit::Cell;
using kit::Rect;
using testing_support::FakeDevice;
using testing_support::LayPattern;
using testing_support::ScreenDiff;

// True for the cells the shadow of outer covers, before cutting at the edge.
bool InShadow(const Rect& outer, int row, int col) {
  // For a window with rows 5 to 19 and columns 11 to 68 this is rows 6 to 19, columns 69 and 70.
  // The strip starts one row below the window's top.
  bool rightStrip = row >= outer.top + 1 && row <= outer.bottom && col >= outer.right + 1 &&
                    col <= outer.right + 2;
  // For the same window this is row 20, columns 13 to 70. It starts two columns in from the left
  // and includes the corner below the right strip.
  bool bottomStrip = row == outer.bottom + 1 && col >= outer.left + 2 && col <= outer.right + 2;
  return rightStrip || bottomStrip;
}

TEST(WindowStack, CloseRestoresEveryCoveredCellAndTheShadow) {
  struct Case {
    std::string_view name;
    Rect outer;
    BorderStyle style;
  };
  const Case cases[] = {
      {"middle of the screen", {5, 11, 19, 68}, BorderStyle::kSingle},
      {"shadow cut at the right edge", {3, 70, 10, 78}, BorderStyle::kDouble},
      {"shadow cut at the bottom edge", {18, 4, 23, 30}, BorderStyle::kDoubleTopSingleSide},
      {"both strips off the screen", {20, 60, 24, 79}, BorderStyle::kSingle},
      {"the whole screen", {0, 0, 24, 79}, BorderStyle::kDouble},
      {"no border", {2, 2, 6, 9}, BorderStyle::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    kit::Kit k(device);
    // Taken before the window opens, this picture serves twice: as the source of the expected
    // shadowed cells and as what closing must bring back.
    const kit::Screen before = LayPattern(k);

    k.OpenWindow(c.outer, c.style, 0x4E, 0x4F);
    k.AddShadow();
    k.Write("some text\r\nand more");
    const kit::Screen& s = k.GetScreen();
    for (int row = 0; row < kit::kScreenRows; ++row) {
      for (int col = 0; col < kit::kScreenCols; ++col) {
        // The window's own cells are left out here, since this loop is about what lies outside it.
        // The loop visits only cells on the screen, so the parts of a shadow beyond the edge need
        // no special case.
        if (c.outer.Contains(row, col)) continue;
        const Cell& old = before.At(row, col);
        Cell expected = old;
        // The pattern holds blinking cells: they blink on under the shadow.
        if (InShadow(c.outer, row, col)) expected.attr = static_cast<Attr>(0x08 | (old.attr & 0x80));
        EXPECT_EQ(s.At(row, col), expected) << "(" << row << ", " << col << ")";
      }
    }

    k.CloseWindow();
    // One close must undo the window, the text written in it and the shadow outside its rectangle.
    EXPECT_EQ(ScreenDiff(before, k.GetScreen()), "");
    EXPECT_EQ(k.WindowCount(), 1);  // the background
  }
}

TEST(WindowStack, ShadowCoversTheTwoStripsOfTheLogWindow) {
  FakeDevice device;
  kit::Kit k(device);
  // A uniform blank screen in 0x1F lets each probe expect the same character and differ only in
  // its attribute.
  k.ClearScreen(0x1F);
  k.OpenWindow({2, 7, 22, 72}, BorderStyle::kDoubleTopSingleSide, 0x70, 0x07);
  k.AddShadow(0x08);
  struct Probe {
    int row, col;
    bool shaded;
  };
  // The probes sit on both sides of the strips' limits. The right strip is rows 3 to 22, columns
  // 73 and 74; the bottom one is row 23, columns 9 to 74. So (23, 8) is clear and (23, 9) is
  // shaded.
  const Probe probes[] = {
      {2, 73, false}, {2, 74, false}, {3, 73, true},  {3, 74, true},  {3, 75, false},
      {22, 73, true}, {22, 74, true}, {23, 8, false}, {23, 9, true},  {23, 40, true},
      {23, 74, true}, {23, 75, false}, {24, 9, false}, {23, 7, false},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(k.GetScreen().At(p.row, p.col), (Cell{' ', p.shaded ? Attr{0x08} : Attr{0x1F}}))
        << "(" << p.row << ", " << p.col << ")";
  }
}

TEST(WindowStack, ShadowKeepsCharactersAndTheBlinkBit) {
  struct Case {
    std::string_view name;
    Attr under;
    Attr shadow;
    // The shadow's attribute with bit 0x80 of the covered cell added; the cell's other colour bits
    // are lost. 0xCF under 0x07 gives 0x07 | 0x80 = 0x87.
    Attr expected;
  };
  const Case cases[] = {
      {"plain cell", 0x1E, 0x08, 0x08},
      {"blinking cell", 0x9E, 0x08, 0x88},
      {"blinking black cell", 0x80, 0x08, 0x88},
      {"another shadow attribute", 0xCF, 0x07, 0x87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    kit::Kit k(device);
    testing_support::OpenBackground(k);
    // Both cells must be written before the window opens, so that they are part of what the shadow
    // covers. With the window at rows 5 to 9 and columns 10 to 29, (9, 31) is the outer bottom
    // cell of the right strip and (10, 12) the first cell of the bottom strip.
    testing_support::PutCells(k, 9, 31, "Q", c.under);   // right strip
    testing_support::PutCells(k, 10, 12, "R", c.under);  // bottom strip
    k.OpenWindow({5, 10, 9, 29}, BorderStyle::kSingle, 0x4E, 0x4F);
    k.AddShadow(c.shadow);
    EXPECT_EQ(k.GetScreen().At(9, 31), (Cell{'Q', c.expected}));
    EXPECT_EQ(k.GetScreen().At(10, 12), (Cell{'R', c.expected}));
    k.CloseWindow();
    // The shadow dropped the colours, so they can only come back from a saved copy, not by undoing
    // the attribute change.
    EXPECT_EQ(k.GetScreen().At(9, 31), (Cell{'Q', c.under}));
    EXPECT_EQ(k.GetScreen().At(10, 12), (Cell{'R', c.under}));
  }
}

TEST(WindowStack, NestedWindowsCloseInOrderAndTheOneBelowGetsItsStateBack) {
  FakeDevice device;
  kit::Kit k(device);
  const kit::Screen start = LayPattern(k);

  k.OpenWindow({0, 0, 24, 79}, BorderStyle::kDouble, 0x1F, 0x1F);
  k.OpenWindow({2, 7, 22, 72}, BorderStyle::kDoubleTopSingleSide, 0x70, 0x07);
  k.AddShadow();
  // The attribute and position are moved away from the values an open window starts with;
  // otherwise a window reset on return would look the same as one restored.
  k.SetTextAttr(0x0E);
  k.SetPos(4, 6);
  // Taken with the log window's shadow in place and before the two upper windows open, so closing
  // those two must give exactly this picture.
  const kit::Screen withLog = k.GetScreen();

  k.OpenWindow({8, 17, 16, 62}, BorderStyle::kSingle, 0x4E, 0x4F);
  k.AddShadow();
  k.Write("first");
  k.OpenWindow({11, 31, 13, 48}, BorderStyle::kDoubleTopSingleSide, 0x2E, 0x2F);
  k.AddShadow();
  k.Write("second");
  EXPECT_EQ(k.WindowCount(), 5);  // four and the background
  // The border takes one cell on each side, which leaves a box of three rows a single interior
  // row.
  EXPECT_EQ(k.Interior(), (Rect{12, 32, 12, 47}));

  k.CloseWindow();
  EXPECT_EQ(k.WindowCount(), 4);
  EXPECT_EQ(k.Outer(), (Rect{8, 17, 16, 62}));
  EXPECT_EQ(k.TextAttr(), 0x4F);
  // The five characters of "first" left the position at column 5; "second" was written in the
  // window above and must not have moved it.
  EXPECT_EQ(k.GetPos(), (kit::Pos{0, 5}));
  k.CloseWindow();

  EXPECT_EQ(ScreenDiff(withLog, k.GetScreen()), "");
  EXPECT_EQ(k.Outer(), (Rect{2, 7, 22, 72}));
  EXPECT_EQ(k.TextAttr(), 0x0E);
  EXPECT_EQ(k.GetPos(), (kit::Pos{4, 6}));
  k.Write("x");
  // The log window's interior starts at (3, 8), one cell in from its outer corner, so position (4,
  // 6) is screen cell (7, 14). Writing there proves that the restored state is used, not just
  // reported.
  EXPECT_EQ(k.GetScreen().At(3 + 4, 8 + 6), (Cell{'x', 0x0E}));

  k.CloseWindow();
  k.CloseWindow();
  EXPECT_EQ(ScreenDiff(start, k.GetScreen()), "");
  EXPECT_EQ(k.WindowCount(), 1);  // the background
  // The background counts as a window and can be closed as well; one more close on the empty stack
  // does nothing.
  k.CloseWindow();
  k.CloseWindow();  // nothing left to close
  EXPECT_EQ(k.WindowCount(), 0);
}

TEST(WindowStack, OpeningPutsTheCursorAtTheInteriorTopLeftAndKeepsItsVisibility) {
  FakeDevice device;
  kit::Kit k(device);
  // Hidden before the window exists, the cursor has to stay hidden through the open, although its
  // position changes.
  k.SetCursorVisible(false);
  k.OpenWindow({5, 10, 10, 40}, BorderStyle::kSingle, 0x1F, 0x1E);
  // The device learns of the cursor and the screen only through Present, so each check of
  // LastFrame needs one before it.
  k.Present();
  EXPECT_EQ(device.LastFrame().cursor, (kit::Cursor{{6, 11}, false}));
  EXPECT_FALSE(k.CursorVisible());

  k.SetCursorVisible(true);
  // Without a border the interior is the outer rectangle itself, so the cursor starts on its
  // corner (0, 60) rather than one cell in.
  k.OpenWindow({0, 60, 3, 79}, BorderStyle::kNone, 0x1F, 0x1E);
  k.Present();
  EXPECT_EQ(device.LastFrame().cursor, (kit::Cursor{{0, 60}, true}));
  EXPECT_EQ(k.GetPos(), (kit::Pos{0, 0}));
  EXPECT_EQ(k.TextAttr(), 0x1E);

  k.CloseWindow();
  k.Present();
  // Closing puts the cursor back at the lower window's position, and it stays visible.
  EXPECT_EQ(device.LastFrame().cursor, (kit::Cursor{{6, 11}, true}));
  EXPECT_EQ(device.LastFrame().screen, k.GetScreen());
}

TEST(WindowStack, PlainOpenNeitherPresentsNorPauses) {
  FakeDevice device;
  kit::Kit k(device);
  k.OpenWindow({5, 11, 19, 68}, BorderStyle::kSingle, 0x2E, 0x2F);
  k.AddShadow();
  k.CloseWindow();
  // A plain open, a shadow and a close change only the kit's own screen; the device sees nothing
  // until someone calls Present.
  EXPECT_TRUE(device.frames.empty());
  EXPECT_TRUE(device.pauses.empty());
}

// Checks that the screen shows rect drawn as a frame of style over background:
// border characters on its edges, blanks inside, nothing changed outside.
void ExpectFrameOver(const kit::Screen& s, const kit::Screen& background, const Rect& r,
                     const kit::BorderChars& ch, Attr borderAttr, Attr interiorAttr) {
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      Cell expected = background.At(row, col);
      if (r.Contains(row, col)) {
        bool top = row == r.top, bottom = row == r.bottom, left = col == r.left, right = col == r.right;
        // Starts as an interior blank; the tests below replace it where the cell lies on an edge.
        expected = Cell{' ', interiorAttr};
        // Corners are tested before edges because a corner cell also satisfies the tests for its
        // two edges.
        if (top && left) expected = Cell{ch[kit::kTopLeft], borderAttr};
        else if (top && right) expected = Cell{ch[kit::kTopRight], borderAttr};
        else if (bottom && left) expected = Cell{ch[kit::kBottomLeft], borderAttr};
        else if (bottom && right) expected = Cell{ch[kit::kBottomRight], borderAttr};
        else if (top) expected = Cell{ch[kit::kTop], borderAttr};
        else if (bottom) expected = Cell{ch[kit::kBottom], borderAttr};
        else if (left) expected = Cell{ch[kit::kLeft], borderAttr};
        else if (right) expected = Cell{ch[kit::kRight], borderAttr};
      }
      // Stops at the first wrong cell instead of reporting up to 2000 of them. The assertion
      // leaves only this helper, so the caller goes on with its next step.
      ASSERT_EQ(s.At(row, col), expected) << "(" << row << ", " << col << ")";
    }
  }
}

TEST(WindowStack, ExplodingOpenGrowsFromTheCentreInFifteenSteps) {
  // Help and About: rows 5-19, columns 11-68, centre (12, 39). The top and
  // bottom edges arrive after 7 steps, the left after 14, the right after 15.
  const Rect outer{5, 11, 19, 68};
  // Step n spans rows 12 - n to 12 + n and columns 39 - 2n to 39 + 2n, each side held at the
  // window's own edge. Step 8 would start at row 4 and is held at 5, while its columns go on to 23
  // and 55.
  const Rect steps[] = {
      {11, 37, 13, 41}, {10, 35, 14, 43}, {9, 33, 15, 45},  {8, 31, 16, 47},  {7, 29, 17, 49},
      {6, 27, 18, 51},  {5, 25, 19, 53},  {5, 23, 19, 55},  {5, 21, 19, 57},  {5, 19, 19, 59},
      {5, 17, 19, 61},  {5, 15, 19, 63},  {5, 13, 19, 65},  {5, 11, 19, 67},  {5, 11, 19, 68},
  };
  FakeDevice device;
  kit::Kit k(device);
  const kit::Screen background = LayPattern(k);
  k.OpenWindow(outer, BorderStyle::kSingle, 0x2E, 0x2F, kit::Opening::kExplode);

  // Fatal, because the loop below indexes the frames by step.
  ASSERT_EQ(device.frames.size(), std::size(steps));
  // One pause of 20 for each step, the last one included.
  EXPECT_EQ(device.pauses, std::vector<int>(std::size(steps), 20));
  const kit::BorderChars& ch = kit::BorderCharsOf(BorderStyle::kSingle);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    // Each step's frame covers the one before, so the picture is the frame
    // of that step over the background.
    ExpectFrameOver(device.frames[i].screen, background, steps[i], ch, 0x2E, 0x2F);
  }

  FakeDevice plainDevice;
  kit::Kit plain(plainDevice);
  LayPattern(plain);
  plain.OpenWindow(outer, BorderStyle::kSingle, 0x2E, 0x2F);
  // The last frame must already equal what a plain open draws, and the screen must not change
  // after it.
  EXPECT_EQ(ScreenDiff(plain.GetScreen(), device.frames.back().screen), "");
  EXPECT_EQ(ScreenDiff(plain.GetScreen(), k.GetScreen()), "");
  EXPECT_EQ(k.GetPos(), (kit::Pos{0, 0}));
  EXPECT_EQ(k.TextAttr(), 0x2F);

  k.CloseWindow();
  // What lay under the window has to be saved before the first step is drawn; saved later, it
  // would hold parts of the growing frame.
  EXPECT_EQ(ScreenDiff(background, k.GetScreen()), "");
}

TEST(WindowStack, ExplodingOpenStopsWhenTheLastEdgeArrives) {
  struct Case {
    std::string_view name;
    Rect outer;
    // The farthest side decides: rows close in by one a step and columns by two. For the search
    // window the right edge is 62 - 39 = 23 columns away, which takes 12 steps, the left one 22
    // columns and 11 steps. A single cell has no distance to cover but still takes one step.
    std::size_t steps;
    // The first rectangle is also held to the window: a window of one row grows only sideways,
    // from columns 38 to 42.
    Rect first;
  };
  const Case cases[] = {
      {"search window", {8, 17, 16, 62}, 12, {11, 37, 13, 41}},  // centre (12, 39)
      {"small box", {11, 31, 13, 48}, 5, {11, 37, 13, 41}},      // right edge: 41, 43, 45, 47, 48
      {"one row", {12, 30, 12, 50}, 5, {12, 38, 12, 42}},
      {"one cell", {7, 7, 7, 7}, 1, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    kit::Kit k(device);
    const kit::Screen background = LayPattern(k);
    k.OpenWindow(c.outer, BorderStyle::kDouble, 0x4E, 0x4F, kit::Opening::kExplode);
    EXPECT_EQ(device.frames.size(), c.steps);
    EXPECT_EQ(device.pauses, std::vector<int>(c.steps, 20));
    // Guards the uses of frames[0] and back() below.
    ASSERT_FALSE(device.frames.empty());
    // Only the first step's rectangle has changed in the first frame.
    for (int row = 0; row < kit::kScreenRows; ++row)
      for (int col = 0; col < kit::kScreenCols; ++col)
        if (!c.first.Contains(row, col)) {
          ASSERT_EQ(device.frames[0].screen.At(row, col), background.At(row, col)) << row << ", " << col;
        }
    EXPECT_EQ(device.frames[0].screen.At(c.first.top, c.first.left).attr, 0x4E);
    EXPECT_EQ(device.frames.back().screen, k.GetScreen());
    k.CloseWindow();
    EXPECT_EQ(ScreenDiff(background, k.GetScreen()), "");
  }
}

TEST(WindowStack, StoppedFromThePausePassesThrough) {
  struct StoppingDevice : FakeDevice {
    // Takes the place of the fake's pause, so the exception comes out of the kit's first pause, in
    // the middle of OpenWindow.
    void Pause(int) override { throw kit::Stopped{15}; }
  };
  StoppingDevice device;
  kit::Kit k(device);
  try {
    k.OpenWindow({5, 11, 19, 68}, BorderStyle::kSingle, 0x2E, 0x2F, kit::Opening::kExplode);
    // Reached only when nothing was thrown. The failure is not fatal, so the frame count below is
    // still checked.
    ADD_FAILURE() << "OpenWindow returned";
  } catch (const kit::Stopped& stopped) {
    EXPECT_EQ(stopped.signal, 15);
  }
  // The first step is presented before its pause, and no further step is drawn once the exception
  // is on its way.
  EXPECT_EQ(device.frames.size(), 1u);
}

}  // namespace
