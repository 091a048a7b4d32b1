// The reference model held to the figures of the viewer's behaviour as the
// README and the manual page state it, so that a run agreeing with the model
// behaves as stated: page sizes at either end,
// a hit at the newest and the oldest line, the row attributes a scroll
// leaves, and the search state an abandoned or failed search keeps.
#include "model/viewport_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using model::Popup;
using model::ViewportModel;
namespace keys = kit::keys;

// Line i: "Line i" and, every third line, a word that colours it white.
std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("Line " + std::to_string(i) + (i % 3 == 0 ? " Completed" : ""));
  return lines;
}

void Press(ViewportModel& m, std::initializer_list<kit::KeyCode> keys) {
  for (kit::KeyCode key : keys) m.Apply(key);
}

void Press(ViewportModel& m, kit::KeyCode key, int times) {
  for (int i = 0; i < times; ++i) m.Apply(key);
}

void Search(ViewportModel& m, std::string_view text) {
  m.Apply(keys::kAltF);
  for (char c : text) m.Apply(static_cast<kit::KeyCode>(static_cast<std::uint8_t>(c)));
  m.Apply(keys::kEnter);
}

TEST(ViewportModel, PagesMoveEighteenLinesOrAllThatAreLeft) {
  struct Case {
    std::string_view name;
    int lines;
    kit::KeyCode first;  // Home or End, where the pages start
    kit::KeyCode page;
    std::vector<int> topAfterEachPage;
  };
  const Case cases[] = {
      {"21 lines: one PgDn moves both older lines", 21, keys::kHome, keys::kPgDn, {18, 18}},
      {"36 lines: PgUp from the oldest view moves 17", 36, keys::kEnd, keys::kPgUp, {35, 35}},
      {"37 lines: a full page of 18", 37, keys::kEnd, keys::kPgUp, {36}},
      {"38 lines: 18, then the last 1", 38, keys::kEnd, keys::kPgUp, {36, 37}},
      {"39 lines: PgDn moves 20 at once", 39, keys::kHome, keys::kPgDn, {18}},
      {"40 lines: 18, then the remaining 3", 40, keys::kHome, keys::kPgDn, {21, 18}},
      {"19 lines: already the only view", 19, keys::kHome, keys::kPgDn, {18}},
      {"5 lines: nothing moves", 5, keys::kHome, keys::kPgUp, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewportModel m(Lines(c.lines));
    m.Apply(c.first);
    for (int top : c.topAfterEachPage) {
      m.Apply(c.page);
      EXPECT_EQ(m.TopIndex(), top);
    }
  }
}

TEST(ViewportModel, With650LinesPagesCrossTheWholeLogIn35And36Presses) {
  ViewportModel m(Lines(650));
  Press(m, keys::kPgDn, 34);
  EXPECT_EQ(m.TopIndex(), 649 - 34 * 18);
  m.Apply(keys::kPgDn);
  EXPECT_EQ(m.TopIndex(), 18);
  Press(m, keys::kPgUp, 35);
  EXPECT_EQ(m.TopIndex(), 648);
  m.Apply(keys::kPgUp);
  EXPECT_EQ(m.TopIndex(), 649);
}

TEST(ViewportModel, AHitAtEitherEndCentresTheLineBetweenBlankRows) {
  std::vector<std::string> lines = Lines(30);
  lines[29] += " newest";
  lines[0] += " oldest";
  ViewportModel m(lines);

  Search(m, "NEWEST");
  EXPECT_EQ(m.TopIndex(), 30 + 8);
  for (int r = 0; r < 9; ++r) EXPECT_EQ(m.Rows()[r], (model::Row{-1, 0x07, 0x07})) << "row " << r;
  EXPECT_EQ(m.Rows()[9], (model::Row{29, 0x2F, 0x2F}));
  EXPECT_EQ(m.Rows()[10], (model::Row{28, 0x07, 0x07}));
  EXPECT_EQ(m.Rows()[11], (model::Row{27, 0x0F, 0x0F}));  // "Completed" colours it white
  m.Apply(keys::kUp);
  EXPECT_EQ(m.TopIndex(), 38) << "Up has no newer line to bring in";

  Search(m, "oldest");
  EXPECT_EQ(m.TopIndex(), 9);
  EXPECT_EQ(m.Rows()[9], (model::Row{0, 0x2F, 0x2F}));
  for (int r = 10; r < 19; ++r) EXPECT_EQ(m.Rows()[r], (model::Row{-1, 0x07, 0x07})) << "row " << r;
  m.Apply(keys::kDown);
  EXPECT_EQ(m.TopIndex(), 9) << "Down has no older line to bring in";
}

TEST(ViewportModel, RowsKeepTheAttributesTheirWritingLeft) {
  ViewportModel m(Lines(40));
  // The initial fill writes over the loader's 0x0F blanks.
  EXPECT_EQ(m.Rows()[0], (model::Row{39, 0x0F, 0x0F}));
  EXPECT_EQ(m.Rows()[1], (model::Row{38, 0x07, 0x0F}));
  // Down sets the colour before its scroll: the whole new row has it.
  m.Apply(keys::kDown);
  EXPECT_EQ(m.Rows()[18], (model::Row{20, 0x07, 0x07}));
  m.Apply(keys::kDown);
  EXPECT_EQ(m.Rows()[18], (model::Row{19, 0x07, 0x07}));
  // Up empties its row in the colour set last (line 19's) before writing line 39 in its own.
  m.Apply(keys::kUp);
  EXPECT_EQ(m.Rows()[0], (model::Row{38, 0x07, 0x07}));
  m.Apply(keys::kUp);
  EXPECT_EQ(m.Rows()[0], (model::Row{39, 0x0F, 0x07}));
  // End clears to 0x07 and writes line 0 last; the Up after it empties its row in line 0's white.
  Press(m, {keys::kEnd, keys::kUp});
  EXPECT_EQ(m.Rows()[1], (model::Row{18, 0x0F, 0x07}));
  EXPECT_EQ(m.Rows()[0], (model::Row{19, 0x07, 0x0F}));
  // Cells: the blank, the text, then the fill.
  EXPECT_EQ(m.CellAt(0, 0), (kit::Cell{' ', 0x07}));
  EXPECT_EQ(m.CellAt(0, 1), (kit::Cell{'L', 0x07}));
  EXPECT_EQ(m.CellAt(0, 7), (kit::Cell{'9', 0x07}));
  EXPECT_EQ(m.CellAt(0, 8), (kit::Cell{' ', 0x0F}));
}

TEST(ViewportModel, AbandonedSearchesKeepTheTextAndFailedOnesTheLastFoundLine) {
  std::vector<std::string> lines = Lines(40);
  lines[30] += " carrot";
  lines[20] += " carrot";
  ViewportModel m(lines);

  m.Apply(keys::kCtrlL);
  EXPECT_EQ(m.OpenPopup(), Popup::kNotFound) << "no text entered yet";
  m.Apply(keys::kEsc);
  EXPECT_FALSE(m.Ended()) << "Esc only closes the box";

  Search(m, "CarRot");
  EXPECT_EQ(m.LastFound(), 30);
  EXPECT_EQ(m.SearchText(), "carrot");

  Press(m, {keys::kAltS, 'x', keys::kEsc});  // Esc abandons
  Press(m, {keys::kAltS, 'x', keys::kBackspace, keys::kEnter});  // so does an empty Enter
  EXPECT_EQ(m.SearchText(), "carrot");
  m.Apply(keys::kF3);
  EXPECT_EQ(m.LastFound(), 20);
  m.Apply(keys::kF3);
  EXPECT_EQ(m.OpenPopup(), Popup::kNotFound);
  m.Apply(keys::kEsc);
  EXPECT_EQ(m.LastFound(), 20);

  Search(m, "absent");
  EXPECT_EQ(m.OpenPopup(), Popup::kNotFound);
  m.Apply(keys::kEnter);
  EXPECT_EQ(m.SearchText(), "absent") << "a failed search still replaces the text";
  EXPECT_EQ(m.TopIndex(), 29);
}

TEST(ViewportModel, TheFieldTakesTwentyPrintableCharactersAndIgnoresOtherKeys) {
  ViewportModel m(Lines(25));
  m.Apply(keys::kAltF);
  Press(m, {keys::kBackspace, keys::kUp, keys::kF1, keys::kTab, keys::kAltX, keys::kCtrlL});
  EXPECT_EQ(m.FieldText(), "");
  Press(m, 'a', 21);
  EXPECT_EQ(m.FieldText(), std::string(20, 'a'));
  Press(m, keys::kBackspace, 3);
  EXPECT_EQ(m.FieldText(), std::string(17, 'a'));
  EXPECT_EQ(m.FieldCellsUsed(), 20);
  EXPECT_EQ(m.OpenPopup(), Popup::kSearch);
}

TEST(ViewportModel, LineColoursFollowTheFragmentTable) {
  struct Case {
    std::string_view text;
    int colour;
  };
  const Case cases[] = {
      {"", 7},
      {"nothing to see", 7},
      {"******* NEW USER", 6},
      {"(3) (D) x", 11},
      {"(FILE.ZIP) not found on disk!", 12},
      {"completed in lower case", 7},
      {"Completed", 15},
      {"tch Upld:", 15},
      {"      Bulletin Read: 3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(model::LineColour(std::string(c.text)), c.colour);
  }
}

}  // namespace
