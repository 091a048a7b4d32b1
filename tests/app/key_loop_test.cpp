// The key loop on a fake device: where each sequence of movement keys leaves
// the view (the top index and the rows themselves), pages rolling row by row,
// the pop-up keys, the two ways out, and every other code doing nothing.
#include "app/key_loop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/kit_print.hpp"
#include "support/key_loop_run.hpp"
#include "support/screen_picture.hpp"
#include "support/viewer_harness.hpp"
#include "view/search.hpp"

namespace {

using kit::KeyCode;
using testing_support::RunKeyLoop;
using testing_support::ScreenDiff;
using testing_support::TaggedColour;
using testing_support::TaggedLines;
using testing_support::ViewerHarness;
using testing_support::ViewportDiff;
namespace keys = kit::keys;

// Must equal kFoundLineAttr in viewport.cpp, which is local to that file and cannot be used here;
// a change of the bar's colour has to be made in both places.
constexpr kit::Attr kFoundBarAttr = 0x2F;

// Keys given as (key, times) runs: {{kPgDn, 35}, {kPgUp, 36}}.
std::vector<KeyCode> Keys(std::initializer_list<std::pair<KeyCode, int>> runs) {
  // Runs are laid out in the order given, so {{kPgDn, 35}, {kPgUp, 36}} becomes 71 keys, all the
  // PgDns first. A count must not be negative: the cast to size_t would turn it into a huge one.
  std::vector<KeyCode> out;
  for (const auto& [key, times] : runs) out.insert(out.end(), static_cast<std::size_t>(times), key);
  return out;
}

// One run of keys on a log of lineCount lines, numbered from 0 for the oldest. top is -1 for an
// empty log, whose newest index is 0 - 1. found and bar are separate because Home and End redraw
// each line in its own colour and so drop the bar, while one-row steps write only the entering row
// and carry it along.
struct NavCase {
  const char* name;
  int lineCount;
  std::vector<KeyCode> keys;
  int top;         // the top index the keys end at
  int found = -1;  // a search hit shown before the keys
  int bar = -1;    // the line still shown as the found bar at the end
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in NavCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

// The name becomes part of the test's name, so within one suite instance it must be unique and
// made of letters and digits only, with no spaces.
std::string CaseName(const ::testing::TestParamInfo<NavCase>& param) { return param.param.name; }

class Navigation : public ::testing::TestWithParam<NavCase> {};

// Esc is pushed last to end the loop. An empty key queue afterwards shows that no earlier key
// ended it, which the exit code 0 alone would not tell.
TEST_P(Navigation, KeysLeaveTheViewAtTheExpectedTopIndexAndTheLoopRunsOn) {
  const NavCase& c = GetParam();
  ViewerHarness h(TaggedLines(c.lineCount));
  h.Start();
  if (c.found >= 0) h.viewport.ShowFoundLine(c.found);
  for (KeyCode key : c.keys) h.device.PushKey(key);
  h.device.PushKey(keys::kEsc);

  EXPECT_EQ(RunKeyLoop(h), 0);
  EXPECT_EQ(h.device.KeysLeft(), 0u) << "the loop ended before Esc";
  EXPECT_EQ(h.viewport.TopIndex(), c.top);
  auto colour = [&](int i) { return i == c.bar ? kFoundBarAttr : TaggedColour(i); };
  // The rows are compared as well as the index: a step scrolls the screen and changes the top
  // index separately, so one could be right while the other is wrong.
  EXPECT_EQ(ViewportDiff(h.Shown(), h.Lines(), c.top, colour), "");
  EXPECT_EQ(h.device.bells, 0);
}

using keys::kDown;
using keys::kEnd;
using keys::kHome;
using keys::kPgDn;
using keys::kPgUp;
using keys::kUp;

INSTANTIATE_TEST_SUITE_P(
    Lines21, Navigation,
    ::testing::Values(NavCase{"StartsAtTheNewest", 21, {}, 20},
                      NavCase{"OneDown", 21, {kDown}, 19},
                      NavCase{"TwoDownsReachTheOldest", 21, Keys({{kDown, 2}}), 18},
                      NavCase{"AThirdDownDoesNothing", 21, Keys({{kDown, 3}}), 18},
                      NavCase{"PgDnMovesBothOlderLines", 21, {kPgDn}, 18},
                      NavCase{"PgUpComesBack", 21, {kPgDn, kPgUp}, 20}),
    CaseName);

// The limits of the two page keys differ. PgUp moves 18 as soon as 18 newer lines exist: from top
// 18, a log of 36 lines has 17 left and one of 37 has 18. PgDn moves 18 only with at least 21
// below: 39 lines leave 38 - 18 = 20, all taken at once, while 40 leave 21, so the first page
// stops at 21 and the second moves the last 3.
INSTANTIATE_TEST_SUITE_P(
    PagesNearTheEnds, Navigation,
    ::testing::Values(NavCase{"Lines36PgUpFromTheOldestMoves17", 36, {kEnd, kPgUp}, 35},
                      NavCase{"Lines37PgUpFromTheOldestMovesAFullPage", 37, {kEnd, kPgUp}, 36},
                      NavCase{"Lines38PgUpFromTheOldestMoves18", 38, {kEnd, kPgUp}, 36},
                      NavCase{"Lines38SecondPgUpMovesTheLastOne", 38, {kEnd, kPgUp, kPgUp}, 37},
                      NavCase{"Lines39PgDnMoves20AtOnce", 39, {kPgDn}, 18},
                      NavCase{"Lines40PgDnMoves18", 40, {kPgDn}, 21},
                      NavCase{"Lines40SecondPgDnMovesTheRemaining3", 40, {kPgDn, kPgDn}, 18}),
    CaseName);

// From 649 to 18 there are 631 rows. Downwards, 34 pages of 18 reach 649 - 612 = 37 with 19 below,
// fewer than 21, so the 35th page takes all 19. Upwards, 35 pages of 18 reach only 18 + 630 = 648,
// and a 36th is needed for the last row.
INSTANTIATE_TEST_SUITE_P(
    Lines650, Navigation,
    ::testing::Values(NavCase{"StartsAtTheNewest", 650, {}, 649},
                      NavCase{"OneDown", 650, {kDown}, 648},
                      NavCase{"DownThenUp", 650, {kDown, kUp}, 649},
                      NavCase{"OnePgDn", 650, {kPgDn}, 631},
                      NavCase{"PgDnThenPgUp", 650, {kPgDn, kPgUp}, 649},
                      NavCase{"ThirtyFourPgDnLeave19Below", 650, Keys({{kPgDn, 34}}), 37},
                      NavCase{"ThirtyFivePgDnReachTheOldest", 650, Keys({{kPgDn, 35}}), 18},
                      NavCase{"AThirtySixthPgDnDoesNothing", 650, Keys({{kPgDn, 36}}), 18},
                      NavCase{"ThirtyFivePgUpFromTheOldest", 650, Keys({{kEnd, 1}, {kPgUp, 35}}), 648},
                      NavCase{"ThirtySixPgUpComeBack", 650, Keys({{kPgDn, 35}, {kPgUp, 36}}), 649},
                      NavCase{"UpAtTheNewestDoesNothing", 650, {kUp}, 649},
                      NavCase{"PgUpAtTheNewestDoesNothing", 650, {kPgUp}, 649},
                      NavCase{"DownAtTheOldestDoesNothing", 650, {kEnd, kDown}, 18},
                      NavCase{"PgDnAtTheOldestDoesNothing", 650, {kEnd, kPgDn}, 18},
                      NavCase{"EndShowsTheOldest", 650, {kEnd}, 18},
                      NavCase{"EndTwice", 650, {kEnd, kEnd}, 18},
                      NavCase{"HomeAtTheNewest", 650, {kHome}, 649},
                      NavCase{"HomeAfterEnd", 650, {kEnd, kHome}, 649},
                      NavCase{"HomeAfterThreeDowns", 650, Keys({{kDown, 3}, {kHome, 1}}), 649}),
    CaseName);

// Logs shorter than the viewport have one view: every movement key leaves it.
INSTANTIATE_TEST_SUITE_P(
    ShortLogs, Navigation,
    ::testing::Values(NavCase{"Lines0Start", 0, {}, -1},
                      NavCase{"Lines0MovesDoNothing", 0, {kUp, kDown, kPgUp, kPgDn}, -1},
                      NavCase{"Lines0HomeAndEnd", 0, {kEnd, kHome, kEnd}, -1},
                      NavCase{"Lines1Start", 1, {}, 0},
                      NavCase{"Lines1MovesDoNothing", 1, {kUp, kDown, kPgUp, kPgDn}, 0},
                      NavCase{"Lines1End", 1, {kEnd}, 0},
                      NavCase{"Lines5Start", 5, {}, 4},
                      NavCase{"Lines5MovesDoNothing", 5, {kDown, kPgDn, kUp, kPgUp}, 4},
                      NavCase{"Lines5End", 5, {kEnd}, 4},
                      NavCase{"Lines5EndThenHome", 5, {kEnd, kHome}, 4},
                      NavCase{"Lines18Start", 18, {}, 17},
                      NavCase{"Lines18MovesDoNothing", 18, {kDown, kPgDn, kUp, kPgUp}, 17},
                      NavCase{"Lines18End", 18, {kEnd}, 17},
                      NavCase{"Lines18EndThenDown", 18, {kEnd, kDown, kPgDn}, 17},
                      NavCase{"Lines19Start", 19, {}, 18},
                      NavCase{"Lines19MovesDoNothing", 19, {kDown, kPgDn, kUp, kPgUp}, 18},
                      NavCase{"Lines19EndThenHome", 19, {kEnd, kHome}, 18},
                      NavCase{"Lines20Start", 20, {}, 19},
                      NavCase{"Lines20OneDownReachesTheOldest", 20, {kDown}, 18},
                      NavCase{"Lines20SecondDownDoesNothing", 20, {kDown, kDown}, 18},
                      NavCase{"Lines20PgDnMovesTheOne", 20, {kPgDn}, 18},
                      NavCase{"Lines20PgUpComesBack", 20, {kPgDn, kPgUp}, 19},
                      NavCase{"Lines20UpAtTheNewestDoesNothing", 20, {kUp}, 19},
                      NavCase{"Lines20End", 20, {kEnd}, 18},
                      NavCase{"Lines20EndThenHome", 20, {kEnd, kHome}, 19}),
    CaseName);

// After a search hit the view may reach past either end of the buffer: the
// guards then refuse to move towards the end that has run out.
INSTANTIATE_TEST_SUITE_P(
    AfterASearchHit, Navigation,
    ::testing::Values(NavCase{"NewestHitUpDoesNothing", 650, {kUp}, 658, 649, 649},
                      NavCase{"NewestHitPgUpDoesNothing", 650, {kPgUp}, 658, 649, 649},
                      NavCase{"NewestHitDownMovesTheBlankRowsOut", 650, Keys({{kDown, 9}}), 649, 649, 649},
                      NavCase{"NewestHitPgDn", 650, {kPgDn}, 640, 649, 649},
                      NavCase{"OldestHitDownDoesNothing", 650, {kDown}, 9, 0, 0},
                      NavCase{"OldestHitPgDnDoesNothing", 650, {kPgDn}, 9, 0, 0},
                      NavCase{"OldestHitUp", 650, Keys({{kUp, 9}}), 18, 0, 0},
                      NavCase{"OldestHitPgUp", 650, {kPgUp}, 27, 0, 0},
                      NavCase{"HomeDropsTheBar", 650, {kHome}, 649, 640, -1}),
    CaseName);

// The name goes only to SCOPED_TRACE, so it may hold spaces, unlike NavCase's. A page key in
// before would break the frame count, since a page presents each of its rows.
struct PageCase {
  const char* name;
  int lineCount;
  std::vector<KeyCode> before;  // keys that move without presenting
  KeyCode page;
  int steps;       // one-row steps the page makes
  int direction;   // +1 towards newer lines, -1 towards older
};

// For PgDn on 650 lines the frames are one before the key, 18 for the page, one before Esc and the
// shutdown's, 21 in all. A page that moved in one jump would end at the same top index but fail on
// this count.
TEST(KeyLoopPaging, APageRollsOneRowPerPresentedFrame) {
  const PageCase cases[] = {
      {"PgDn from the newest of 650", 650, {}, kPgDn, 18, -1},
      {"PgUp from the oldest of 650", 650, {kEnd}, kPgUp, 18, +1},
      {"PgDn of 39 lines moves 20", 39, {}, kPgDn, 20, -1},
      {"PgUp of 36 lines moves 17", 36, {kEnd}, kPgUp, 17, +1},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerHarness h(TaggedLines(c.lineCount));
    h.Start();
    for (KeyCode key : c.before) h.device.PushKey(key);
    h.device.PushKeys({c.page, keys::kEsc});
    ASSERT_EQ(RunKeyLoop(h), 0);

    // Holds only while before is empty or ends with End on a log of at least 19 lines, which
    // leaves the top index at 18. Any other keys in before need their own starting index here.
    const int top0 = c.before.empty() ? c.lineCount - 1 : 18;
    // One present before each key read, then the page's own frames.
    const std::size_t first = c.before.size() + 1;
    // The page's steps, the present before Esc and the shutdown's own.
    ASSERT_EQ(h.device.frames.size(), first + static_cast<std::size_t>(c.steps) + 2);
    // The frame just before the page's first one still shows the old view, which ties the frames
    // that follow to the page key alone.
    EXPECT_EQ(ViewportDiff(h.device.frames[first - 1].screen, h.Lines(), top0, TaggedColour), "");
    for (int j = 0; j < c.steps; ++j) {
      SCOPED_TRACE("step " + std::to_string(j + 1));
      const auto& frame = h.device.frames[first + static_cast<std::size_t>(j)];
      // On 39 lines, PgDn starts at 38: the first step's frame must show top index 37 and the
      // twentieth 18.
      EXPECT_EQ(ViewportDiff(frame.screen, h.Lines(), top0 + c.direction * (j + 1), TaggedColour), "");
    }
  }
}

TEST(KeyLoopPaging, SingleStepsAndRedrawsPresentOnlyBeforeTheNextKey) {
  ViewerHarness h(TaggedLines(650));
  h.Start();
  h.device.PushKeys({kDown, kUp, kEnd, kHome, keys::kEsc});
  ASSERT_EQ(RunKeyLoop(h), 0);
  // Five keys read, one present before each, and the shutdown's.
  ASSERT_EQ(h.device.frames.size(), 6u);
  // Frame n is presented before key n + 1 is read and so shows what key n did; frame 0 is the
  // starting view. After Down the top index is 648, after Up 649, after End 18 and after Home 649
  // again.
  EXPECT_EQ(ViewportDiff(h.device.frames[1].screen, h.Lines(), 648, TaggedColour), "");
  EXPECT_EQ(ViewportDiff(h.device.frames[2].screen, h.Lines(), 649, TaggedColour), "");
  EXPECT_EQ(ViewportDiff(h.device.frames[3].screen, h.Lines(), 18, TaggedColour), "");
  EXPECT_EQ(ViewportDiff(h.device.frames[4].screen, h.Lines(), 649, TaggedColour), "");
}

// Home and End repaint the whole display, so that they clear away what
// another program wrote over it; every other key sends only what changed.
TEST(KeyLoop, OnlyHomeAndEndRepaintTheWholeDisplay) {
  struct Case {
    std::string_view name;
    std::vector<KeyCode> setUp;
    KeyCode key;
    bool fullRepaint;
  };
  // Home at the newest view changes no line and must still repaint. After Alt-A, Down is used up
  // by the pop-up and moves nothing, so that row covers the repaint on closing a window.
  const Case cases[] = {
      {"Home", {kDown, kDown}, kHome, true},
      {"Home at the newest view", {}, kHome, true},
      {"End", {}, kEnd, true},
      {"Down", {}, kDown, false},
      {"Up", {kDown}, kUp, false},
      {"PgDn", {}, keys::kPgDn, false},
      {"PgUp", {kEnd}, keys::kPgUp, false},
      {"Alt-A, then a key to close it", {keys::kAltA}, kDown, false},
      {"a key outside the table", {}, KeyCode{0x1E61}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerHarness h(TaggedLines(650));
    h.Start();
    for (KeyCode key : c.setUp) h.device.PushKey(key);
    h.device.PushKeys({c.key, keys::kEsc});
    ASSERT_EQ(RunKeyLoop(h), 0);
    const auto& frames = h.device.frames;
    // The present before Esc is read shows what the key led to; the last is
    // the shutdown's.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].fullRepaint, c.fullRepaint);
    // The check above sees one frame only. This one counts full repaints over the whole run, one
    // for each Home or End, set-up keys included: End then PgUp must give exactly 1, and a stray
    // repaint in a page's frames or at the shutdown fails.
    int homeOrEnd = c.key == kHome || c.key == kEnd ? 1 : 0;
    for (KeyCode key : c.setUp) homeOrEnd += key == kHome || key == kEnd ? 1 : 0;
    int repaints = 0;
    for (const auto& frame : frames) repaints += frame.fullRepaint ? 1 : 0;
    EXPECT_EQ(repaints, homeOrEnd) << "a repaint that no Home or End asked for";
  }
}

// A key code with the label shown on failure; the pop-up and exit tests use it too, for keys that
// are not ignored.
struct IgnoredKey {
  const char* name;
  KeyCode code;
};

TEST(KeyLoop, KeysOutsideTheTableChangeNothingAndTheLoopRunsOn) {
  // Ctrl-[ stands here although terminals commonly send the same byte for it as for Esc: the loop
  // must go by the key code and not end on it. The same holds for the Num Lock digits beside the
  // movement keys.
  const IgnoredKey ignored[] = {
      {"a", 0x1E61},         {"A", 0x1E41},           {"x", 0x2D78},         {"h", 0x2368},
      {"digit 8", 0x0938},   {"Enter", keys::kEnter}, {"Tab", keys::kTab},   {"Backspace", keys::kBackspace},
      {"F2", keys::kF2},     {"F4", 0x3E00},          {"F5", 0x3F00},        {"F6", 0x4000},
      {"F7", 0x4100},        {"F8", 0x4200},          {"F9", 0x4300},        {"F10", keys::kF10},
      {"F11", keys::kF11},   {"F12", keys::kF12},     {"Ctrl-C", 0x2E03},    {"Ctrl-Z", 0x2C1A},
      {"Ctrl-[", 0x1A1B},    {"Ctrl-X", 0x2D18},      {"Ctrl-H", 0x2308},
      {"keypad 8 (Num Lock)", 0x4838},                {"keypad 2 (Num Lock)", 0x5032},
      {"keypad 9 (Num Lock)", 0x4939},                {"keypad 3 (Num Lock)", 0x5133},
      {"keypad 7 (Num Lock)", 0x4737},                {"keypad 1 (Num Lock)", 0x4F31},
      {"Ctrl-Up", 0x8D00},   {"Ctrl-Down", 0x9100},   {"Ctrl-PgUp", 0x8400}, {"Ctrl-PgDn", 0x7600},
      {"Ctrl-Home", 0x7700}, {"Ctrl-End", 0x7500},    {"Alt-Up", 0x9800},    {"Alt-Down", 0xA000},
      {"Shift-F1", 0x5400},  {"Ctrl-F3", 0x6000},     {"Alt-F1", 0x6800},
      {"unknown sequence", keys::kUnknown},           {"zero", 0x0000},
  };
  for (const IgnoredKey& k : ignored) {
    SCOPED_TRACE(k.name);
    ViewerHarness h(TaggedLines(650));
    h.Start();
    // Down first, so that the view could move either way.
    h.device.PushKeys({kDown, k.code, keys::kEsc});
    ASSERT_EQ(RunKeyLoop(h), 0);
    EXPECT_EQ(h.device.KeysLeft(), 0u);
    // The Down moved 649 to 648; the ignored key must add nothing to that.
    EXPECT_EQ(h.viewport.TopIndex(), 648);
    ASSERT_GE(h.device.frames.size(), 3u);
    // The present before the key and the one before Esc show the same screen.
    EXPECT_EQ(ScreenDiff(h.device.frames[1].screen, h.device.frames[2].screen), "");
    EXPECT_EQ(h.device.frames[1].cursor, h.device.frames[2].cursor);
    EXPECT_TRUE(h.device.pauses.empty());
    EXPECT_EQ(h.device.bells, 0);
  }
}

// Each of these keys opens a window that takes exactly one Esc. Help, About and the not-found box
// close on any key; Ctrl-L and F3 show that box because nothing has been searched for yet; in the
// search window Esc abandons the field, and no scan follows that could open a second box.
TEST(KeyLoop, PopUpKeysOpenAPopUpThatTakesTheNextKeyAndPutsTheViewBack) {
  const IgnoredKey popUps[] = {
      {"F1", keys::kF1},       {"Alt-H", keys::kAltH}, {"Alt-A", keys::kAltA}, {"Alt-F", keys::kAltF},
      {"Alt-S", keys::kAltS},  {"Ctrl-L", keys::kCtrlL}, {"F3", keys::kF3},
  };
  for (const IgnoredKey& k : popUps) {
    SCOPED_TRACE(k.name);
    ViewerHarness h(TaggedLines(650));
    h.Start();
    const kit::Screen before = h.Shown();
    // The first Esc closes the pop-up (or leaves its field); only the second ends the loop.
    h.device.PushKeys({k.code, keys::kEsc, keys::kEsc});
    ASSERT_EQ(RunKeyLoop(h), 0);
    EXPECT_EQ(h.device.KeysLeft(), 0u) << "the pop-up did not take its key";
    EXPECT_EQ(h.viewport.TopIndex(), 649);
    EXPECT_EQ(ScreenDiff(before, h.Shown()), "");
    // The screen is back as it was at the end, so the frames have to show that a window was up:
    // one frame differing from the first view is enough.
    bool popUpShown = false;
    for (const auto& frame : h.device.frames) popUpShown = popUpShown || frame.screen != before;
    EXPECT_TRUE(popUpShown);
  }
}

// The Down after the exit key must stay unread, hence one key left. Both keys have to give the
// same ending, checked by the same lines.
TEST(KeyLoop, EscAndAltXRunTheShutdownSequence) {
  const IgnoredKey exits[] = {{"Esc", keys::kEsc}, {"Alt-X", keys::kAltX}};
  for (const IgnoredKey& k : exits) {
    SCOPED_TRACE(k.name);
    ViewerHarness h(TaggedLines(30));
    h.Start();
    const bool saved = h.device.SaveScreen();
    // Hidden beforehand, so that a visible cursor at the end can only come from the shutdown.
    h.kit.SetCursorVisible(false);
    h.device.PushKeys({kDown, k.code, kDown});
    EXPECT_EQ(RunKeyLoop(h, saved), 0);
    EXPECT_EQ(h.device.KeysLeft(), 1u) << "the loop read on after the way out";
    EXPECT_EQ(h.device.restores, 1);
    // The whole console text is compared, so the order counts, line ends first and then the
    // cursor's bytes, and anything extra fails.
    EXPECT_EQ(h.device.console, "\r\n\n" + std::string(testing_support::FakeDevice::kCursorBack));
    ASSERT_FALSE(h.device.frames.empty());
    // Both sides are checked: the cursor in the last frame the device was given, and the kit's own
    // record of it.
    EXPECT_TRUE(h.device.LastFrame().cursor.visible);
    EXPECT_TRUE(h.kit.CursorVisible());
  }
}

}  // namespace
