// The keyword search driven by scripted keys over a log window laid on known
// screen content: the search window and the "Not Found!" box cell for cell,
// searches and repeats as scenarios, the scan's folding rules, and the screen
// put back after every pop-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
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
#include "view/search.hpp"
#include "view/viewport.hpp"

namespace {

using kit::Attr;
using kit::Cell;
using kit::KeyCode;
using kit::Screen;
namespace keys = kit::keys;
using testing_support::FakeDevice;
using testing_support::DrawWindow;
using testing_support::PutText;
using testing_support::RowText;
using testing_support::ScreenDiff;

using windows::kLogWindow;

// Keys for a typed text: each character in the low byte, as the field judges them.
std::vector<KeyCode> Typed(std::string_view text) {
  std::vector<KeyCode> out;
  // The step through unsigned char keeps a byte above 0x7F in the low byte: where char is signed,
  // a direct cast of 0x82 would sign-extend and set the high bits too.
  for (char c : text) out.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  return out;
}

// Appends the parts in the order given, so a script reads as typed: the keys for the field first,
// then the key that closes the "Not Found!" box if the search is to miss.
std::vector<KeyCode> Join(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Ordinary log lines, all different, in several colours, none holding two
// blanks in a row or any of the words the tests search for.
std::string Filler(int i) {
  // The longest text below, the one with the caller's name, comes to 46 characters, so nothing is
  // cut and each filler fits on one 64-column viewport row.
  char text[64];
  switch (i % 6) {
    case 0: std::snprintf(text, sizeof text, "Caller Number: 1,061,%03d", i); break;
    case 1: std::snprintf(text, sizeof text, "(D) SHOW%03d.ZIP Completed using Z", i); break;
    case 2: std::snprintf(text, sizeof text, "Minutes Used: %d", i); break;
    case 3: std::snprintf(text, sizeof text, "Bulletin Read: %d", i); break;
    case 4: std::snprintf(text, sizeof text, "09-06-93 (12:%02d) (3) ORBEK VALLIS (14400E) (G)", i % 60); break;
    default: std::snprintf(text, sizeof text, "Carrier Lost at node %d", i); break;
  }
  return text;
}

// Neither ZORVA nor KELTIMUN occurs in a filler, so a hit on either word can only come from a line
// that the test itself placed.
const std::string kLogoff = "09-06-93 (12:47) (3) ZORVA KELTIMUN Off Normally";

// Asks for the text, the blinking attribute and the frame's top left corner together, so that the
// words alone, say in a log line, don't count as the box. The 16 columns are three blanks, the ten
// characters of the text and three blanks.
bool ShowsNotFoundBox(const Screen& s) {
  return RowText(s, 12, 32, 47) == "   Not Found!   " && s.At(12, 35).attr == 0xAF &&
         s.At(11, 31).ch == 0xD5;
}

// The viewer's harness with the log window over a patterned screen, as the
// key loop has it, and the screen it then shows.
struct Bench : testing_support::ViewerHarness {
  // Opens no window and stores no line. A test calls SetUpLog before it drives the search, or
  // opens a log window of its own when it wants no background under it.
  Bench() : ViewerHarness({}) {}

  // A log of count lines, the given ones in place of fillers, shown newest
  // first in a log window over a patterned screen, as the key loop starts.
  void SetUpLog(int count, const std::map<int, std::string>& special = {}) {
    OpenLogWindowOverPattern();
    lines_->SetLineCount(count);
    for (int i = 0; i < count; ++i) {
      // A key of special outside 0 to count - 1 is never looked up and has no effect.
      auto it = special.find(i);
      lines_->Store(i, it != special.end() ? it->second : Filler(i));
    }
    // Has to follow the loop, since it paints the lines stored there; base is copied last so that
    // it holds the painted view.
    viewport.InitialFill();
    base = kit.GetScreen();
  }

  Screen FoundView(int found) const {
    Screen s = base;
    PaintViewport(s, found + 9, found);
    return s;
  }

  std::string SearchText() const { return std::string(search.Text()); }

  Screen base;  // the screen as the key loop starts, the newest lines in view
};

// Deriving from Bench lets a test body use kit, device, viewport and search directly. GoogleTest
// builds a new fixture for each test but not for each row of a table, so table tests whose cases
// must not affect one another make a Bench per case instead.
class SearchTest : public ::testing::Test, public Bench {};

// --- the search window, cell for cell ------------------------------------

TEST_F(SearchTest, SearchWindowShowsTitlePromptFieldAndShadowWithTheCursorInTheField) {
  SetUpLog(40);
  // Keys are queued before the call because SearchKeyword returns only when its window has closed.
  // By then the kit's screen no longer shows the window, so the checks below look at a frame the
  // device recorded.
  device.PushKeys({keys::kEsc});
  search.SearchKeyword();

  Screen expected = base;
  // Drawn over a copy of base, so the comparison also covers the cells outside the window and its
  // shadow.
  DrawWindow(expected, windows::kSearchWindow, testing_support::kSingleFrame, 0x4E, 0x4F);
  for (const windows::TextRow& r : {windows::kSearchTitle, windows::kSearchPrompt, windows::kSearchField})
    PutText(expected, r.row, r.col, r.text, r.attr);

  const FakeDevice::Frame& asked = device.LastFrame();  // presented by the field's wait
  EXPECT_EQ(ScreenDiff(expected, asked.screen), "");
  // Column 28 holds the opening bracket, so an empty field has its cursor on column 29.
  EXPECT_EQ(asked.cursor, (kit::Cursor{{12, 29}, true}));
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// The window spans columns 17 to 62. From column 39 that is 22 columns to the left, 11 steps of
// two, and 23 to the right, which takes a twelfth step. The longer side sets the count, hence 12
// pauses of 20 ms.
TEST_F(SearchTest, SearchWindowExplodesFromItsCentreIn20MsSteps) {
  SetUpLog(40);
  device.PushKeys({keys::kEsc});
  search.SearchKeyword();

  // From the centre (12, 39): the sides need 11 and 12 steps of two columns.
  ASSERT_EQ(device.pauses, std::vector<int>(12, 20));
  ASSERT_EQ(device.frames.size(), 13u);  // the 12 steps, then the field's wait
  const Screen& first = device.frames[0].screen;
  // After one step the frame has grown by one row and two columns each way: rows 11 to 13, columns
  // 37 to 41.
  EXPECT_EQ(first.At(11, 37), (Cell{0xDA, 0x4E}));
  EXPECT_EQ(first.At(13, 41), (Cell{0xD9, 0x4E}));
  // The cells just left of and just above that first corner still show what was there before, so
  // the frame is no larger than one step.
  EXPECT_EQ(first.At(11, 36), base.At(11, 36));
  EXPECT_EQ(first.At(10, 37), base.At(10, 37));
  // Index 11 is the twelfth step. The rows needed only four steps to reach 8 and 16, so this also
  // shows that a side which has arrived stays put while the others go on.
  const Screen& last = device.frames[11].screen;
  EXPECT_EQ(last.At(8, 17), (Cell{0xDA, 0x4E}));
  EXPECT_EQ(last.At(16, 62), (Cell{0xD9, 0x4E}));
}

TEST_F(SearchTest, TypedCharactersAreEchoedInWhiteOnBlackWithTheCursorAfterThem) {
  SetUpLog(40);
  device.PushKeys({'K', 'e', 'y', keys::kBackspace, keys::kEsc});
  search.SearchKeyword();

  // Frames from the field's waits: empty, "K", "Ke", "Key", "Ke".
  const auto& frames = device.frames;
  // The frames of the opening steps come first, so the waits are counted from the end. The check
  // guards the indexing below.
  ASSERT_GE(frames.size(), 5u);
  // The last wait is the one that read Esc, with "Ke" in the field; the one before it read
  // Backspace, with "Key" still there.
  const FakeDevice::Frame& three = frames[frames.size() - 2];
  EXPECT_EQ(RowText(three.screen, 12, 28, 49), "[Key                 ]");
  EXPECT_EQ(three.screen.At(12, 29), (Cell{'K', 0x0F}));
  EXPECT_EQ(three.screen.At(12, 31), (Cell{'y', 0x0F}));
  // A cell not yet typed into keeps the field's own 0x0B, while typed characters take 0x0F.
  EXPECT_EQ(three.screen.At(12, 32), (Cell{' ', 0x0B}));
  // Three characters from column 29 on leave the cursor on column 32; after Backspace it is back
  // on 31, the cell just blanked.
  EXPECT_EQ(three.cursor, (kit::Cursor{{12, 32}, true}));
  const FakeDevice::Frame& back = frames.back();
  EXPECT_EQ(RowText(back.screen, 12, 28, 49), "[Ke                  ]");
  EXPECT_EQ(back.screen.At(12, 31).ch, ' ');
  EXPECT_EQ(back.cursor, (kit::Cursor{{12, 31}, true}));
}

TEST_F(SearchTest, TwentyCharactersFillTheBracketsAndTheTwentyFirstIsRefused) {
  SetUpLog(40);
  // The letters a to u are 21 keys, one more than the 20 cells between the brackets, columns 29 to
  // 48. The Esc gives the field one more wait, which records the screen after the refused key.
  for (KeyCode key : Join({Typed("abcdefghijklmnopqrstu"), {keys::kEsc}})) device.PushKey(key);
  search.SearchKeyword();

  const FakeDevice::Frame& full = device.LastFrame();  // after the 21st key
  EXPECT_EQ(RowText(full.screen, 12, 28, 49), "[abcdefghijklmnopqrst]");
  EXPECT_EQ(full.screen.At(12, 48), (Cell{'t', 0x0F}));
  // The closing bracket keeps its character and colour, so the refused letter was not written over
  // it.
  EXPECT_EQ(full.screen.At(12, 49), (Cell{']', 0x0B}));
  // The frame before the last was presented while the 21st key was awaited. Equal screens mean
  // that this key changed no cell.
  EXPECT_EQ(device.frames[device.frames.size() - 2].screen, full.screen);
}

TEST_F(SearchTest, TheCursorIsHiddenAgainAndTheLogWindowActiveAfterTheSearchWindowCloses) {
  struct Case {
    std::string_view name;
    std::vector<KeyCode> keys;
  };
  // The miss carries one key more than the hit: Enter ends the field, then Esc closes the "Not
  // Found!" box. Without it the box would have no scripted key of its own.
  const Case cases[] = {
      {"Esc", {keys::kEsc}},
      {"Enter on an empty field", {keys::kEnter}},
      {"a hit", Join({Typed("keltimun"), {keys::kEnter}})},
      {"a miss", Join({Typed("nowhere"), {keys::kEnter, keys::kEsc}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Bench per case keeps the text stored by one search, and the line it found, out of the
    // next case.
    auto b = std::make_unique<Bench>();
    // Opened straight on the empty kit with no background window, which is why the count expected
    // below is 1 here and 2 in the tests that use SetUpLog.
    b->kit.OpenWindow(kLogWindow, kit::BorderStyle::kDoubleTopSingleSide, 0x70, 0x07);
    b->kit.SetCursorVisible(false);
    b->lines_->SetLineCount(30);
    b->lines_->Store(20, kLogoff);
    for (KeyCode key : c.keys) b->device.PushKey(key);
    b->search.SearchKeyword();
    EXPECT_FALSE(b->kit.CursorVisible());
    EXPECT_EQ(b->kit.WindowCount(), 1);
    EXPECT_EQ(b->kit.Outer(), kLogWindow);
    EXPECT_EQ(b->device.KeysLeft(), 0u);
  }
}

// --- the "Not Found!" box, cell for cell ---------------------------------

TEST_F(SearchTest, NotFoundBoxBlinksInItsFrameWithAShadowAndNoCursor) {
  SetUpLog(40);
  device.PushKeys({keys::kEsc});
  // Counted after the set-up, so that frames presented while the screen was being prepared don't
  // enter into the check.
  const std::size_t framesBefore = device.frames.size();
  // Called directly, without a search, so the frame can hold nothing but the box over the log
  // view.
  korvane::ShowNotFound(kit);

  Screen expected = base;
  DrawWindow(expected, windows::kNotFoundBox, testing_support::kDoubleTopFrame, 0x2E, 0x2F);
  // The blinking 0xAF covers the three blanks before the text and the text itself, columns 32 to
  // 44. The blanks after it, columns 45 to 47, stay in the plain interior colour 0x2F.
  PutText(expected, 12, 32, "   ", 0xAF);
  PutText(expected, 12, 35, "Not Found!", 0xAF);

  // Opened at once: no explode steps, one frame for the wait.
  ASSERT_EQ(device.frames.size(), framesBefore + 1);
  EXPECT_TRUE(device.pauses.empty());
  EXPECT_EQ(ScreenDiff(expected, device.LastFrame().screen), "");
  EXPECT_FALSE(device.LastFrame().cursor.visible);
  // The box has closed on its key by now, so the kit's screen must equal the one taken before it
  // opened.
  EXPECT_EQ(ScreenDiff(base, kit.GetScreen()), "");
}

TEST(SearchMiss, NotFoundBoxStandsAloneOverTheView) {
  struct Case {
    std::string_view name;
    std::vector<KeyCode> keys;
    // A pointer to a member function, so that a new search and a repeat go through the same
    // checks.
    void (korvane::Search::*run)();
  };
  // The new search needs keys for both its field and the box, whereas the repeat opens no field
  // and needs just the one that closes the box.
  const Case cases[] = {
      {"a new search", Join({Typed("nowhere"), {keys::kEnter, keys::kEsc}}), &korvane::Search::SearchKeyword},
      {"a repeat before any search", {keys::kEsc}, &korvane::Search::RepeatSearch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = std::make_unique<Bench>();
    b->SetUpLog(40);
    for (KeyCode key : c.keys) b->device.PushKey(key);
    (b->search.*c.run)();
    // The search window has gone before the box opens: the box's wait shows
    // the view, the box and its shadow only.
    Screen expected = b->base;
    const windows::TextRow& text = windows::kNotFoundText;
    DrawWindow(expected, windows::kNotFoundBox, testing_support::kDoubleTopFrame, 0x2E, 0x2F);
    PutText(expected, text.row, text.col, text.text, text.attr);
    EXPECT_EQ(ScreenDiff(expected, b->device.LastFrame().screen), "");
    EXPECT_FALSE(b->device.LastFrame().cursor.visible);
  }
}

// --- searches and repeats as scenarios -----------------------------------

enum class Act { kSearch, kRepeat };
// What a step should lead to. kFound moves the view and the last found line; kNotFound shows the
// box and kNothing, an abandoned search, does not, and both of these leave the view and the last
// found line alone.
enum class Outcome { kFound, kNotFound, kNothing };

// One search or repeat within a scenario. Steps share a Bench, so each starts from the text and
// the found line that the steps before it left.
struct Step {
  Act act;
  std::vector<KeyCode> keys;  // every key the step reads, the one closing "Not Found!" included
  Outcome outcome;
  // Read only when the outcome is kFound; other steps leave it at -1.
  int found = -1;
};

struct Scenario {
  std::string_view name;
  int lineCount;
  // Lines put in place of fillers, by index; the higher the index, the newer the line and the
  // sooner a search meets it.
  std::map<int, std::string> lines;
  std::vector<Step> steps;
  std::string textAfter;  // the stored search text at the end
  // When false, the search must report that it has no text and textAfter is not compared.
  bool hasTextAfter;
};

std::vector<KeyCode> Enter(std::string_view text) { return Join({Typed(text), {keys::kEnter}}); }

const std::string kTwentyX = "abcdefghijklmnopqrstX";
const std::string kTwentyOne = "abcdefghijklmnopqrstu";

const Scenario kScenarios[] = {
    {"the newest line holds the text", 40, {{39, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 39}}, "keltimun", true},
    {"only line 0 holds the text", 40, {{0, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 0}}, "keltimun", true},
    {"only line 0 of 650 holds the text", 650, {{0, kLogoff}},
     {{Act::kSearch, Enter("Keltimun"), Outcome::kFound, 0}}, "keltimun", true},
    {"the newest of 650 lines holds the text", 650, {{649, kLogoff}, {3, kLogoff}},
     {{Act::kSearch, Enter("zorva"), Outcome::kFound, 649}}, "zorva", true},
    {"a text in the middle", 40, {{20, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 20}}, "keltimun", true},
    {"capitals find what small letters find, stored small", 40, {{20, kLogoff}},
     {{Act::kSearch, Enter("KELTIMUN"), Outcome::kFound, 20}}, "keltimun", true},
    {"mixed case typed, mixed case in the line", 40, {{20, "Zorva KelTimun Off Normally"}},
     {{Act::kSearch, Enter("kELtImUN oFF"), Outcome::kFound, 20}}, "keltimun off", true},
    {"the 21st character is refused", 40, {{35, kTwentyX}, {30, kTwentyOne}},
     {{Act::kSearch, Enter(kTwentyOne), Outcome::kFound, 35}}, "abcdefghijklmnopqrst", true},
    {"Backspace on empty, arrows, function keys and Tab do nothing", 40,
     {{25, kLogoff}, {30, "KEL TIMUN"}, {28, "KELXTIMUN"}},
     {{Act::kSearch,
       {keys::kBackspace, keys::kUp, keys::kLeft, keys::kF1, keys::kF3, keys::kTab, keys::kHome, 'k', 'e',
        'x', keys::kBackspace, 'l', keys::kRight, keys::kPgDn, 't', keys::kF12, keys::kUnknown, 'i', 'm',
        'u', 'n', keys::kEnter},
       Outcome::kFound, 25}},
     "keltimun", true},
    {"a text of spaces only finds that many blanks in a row", 40, {{12, "Keyboard   Time Expired!"}},
     {{Act::kSearch, Enter("   "), Outcome::kFound, 12}}, "   ", true},
    {"one blank more than any line holds is not found", 40, {{12, "Keyboard   Time Expired!"}},
     {{Act::kSearch, Join({Enter("    "), {keys::kEsc}}), Outcome::kNotFound}}, "    ", true},
    {"repeats walk from newer to older matches until Not Found!", 40,
     {{30, kLogoff}, {22, kLogoff}, {5, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 30},
      {Act::kRepeat, {}, Outcome::kFound, 22},
      {Act::kRepeat, {}, Outcome::kFound, 5},
      {Act::kRepeat, {keys::kEsc}, Outcome::kNotFound},
      {Act::kRepeat, {'x'}, Outcome::kNotFound}},
     "keltimun", true},
    {"a repeat after line 0 was found", 40, {{0, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 0},
      {Act::kRepeat, {keys::kEnter}, Outcome::kNotFound}},
     "keltimun", true},
    {"a repeat before any search", 40, {{30, kLogoff}},
     {{Act::kRepeat, {keys::kEsc}, Outcome::kNotFound}}, "", false},
    {"Esc before any search, then a repeat", 40, {{30, kLogoff}},
     {{Act::kSearch, Join({Typed("kel"), {keys::kEsc}}), Outcome::kNothing},
      {Act::kRepeat, {keys::kEsc}, Outcome::kNotFound}},
     "", false},
    {"Esc and empty Enter keep the last real search for repeats", 40,
     {{30, kLogoff}, {22, kLogoff}, {5, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 30},
      {Act::kSearch, {keys::kEsc}, Outcome::kNothing},
      {Act::kRepeat, {}, Outcome::kFound, 22},
      {Act::kSearch, {keys::kEnter}, Outcome::kNothing},
      {Act::kRepeat, {}, Outcome::kFound, 5},
      {Act::kSearch, Join({Typed("orbek"), {keys::kEsc}}), Outcome::kNothing},
      {Act::kRepeat, {keys::kEsc}, Outcome::kNotFound}},
     "keltimun", true},
    {"Enter after typing and erasing everything abandons the search", 40, {{30, kLogoff}, {22, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 30},
      {Act::kSearch, {'o', 'r', keys::kBackspace, keys::kBackspace, keys::kEnter}, Outcome::kNothing},
      {Act::kRepeat, {}, Outcome::kFound, 22}},
     "keltimun", true},
    {"a new search that finds nothing still replaces the text", 40, {{30, kLogoff}, {22, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 30},
      {Act::kSearch, Join({Enter("nowhere"), {keys::kEsc}}), Outcome::kNotFound},
      {Act::kRepeat, {keys::kEsc}, Outcome::kNotFound}},
     "nowhere", true},
    {"a new search starts again at the newest line", 40, {{30, kLogoff}, {22, kLogoff}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 30},
      {Act::kRepeat, {}, Outcome::kFound, 22},
      {Act::kSearch, Enter("zorva"), Outcome::kFound, 30}},
     "zorva", true},
    {"a shorter text replaces a longer one whole", 40, {{30, "KELTIMUN"}, {22, "KELT"}},
     {{Act::kSearch, Enter("keltimun"), Outcome::kFound, 30},
      {Act::kSearch, Enter("kelt"), Outcome::kFound, 30},
      {Act::kRepeat, {}, Outcome::kFound, 22}},
     "kelt", true},
};

TEST(SearchScenarios, NewSearchesAndRepeats) {
  for (const Scenario& sc : kScenarios) {
    SCOPED_TRACE(sc.name);
    auto f = std::make_unique<Bench>();
    f->SetUpLog(sc.lineCount, sc.lines);
    int stepNo = 0;
    for (const Step& step : sc.steps) {
      SCOPED_TRACE("step " + std::to_string(++stepNo));
      // The state before the step is kept because a miss or an abandoned search is judged against
      // it, not against the first screen: an earlier step may already have moved the view.
      const Screen before = f->kit.GetScreen();
      const int topBefore = f->viewport.TopIndex();
      const int lastBefore = f->search.LastFound();
      const std::size_t framesBefore = f->device.frames.size();
      for (KeyCode key : step.keys) f->device.PushKey(key);

      if (step.act == Act::kSearch) f->search.SearchKeyword();
      else f->search.RepeatSearch();

      // Together with queuing keys step by step, this shows that the step read all its own keys;
      // one left over would be taken by the next step.
      EXPECT_EQ(f->device.KeysLeft(), 0u);
      // The box is closed again when the call returns, so it can be seen only in the frames
      // recorded since the step began.
      bool boxShown = false;
      for (std::size_t i = framesBefore; i < f->device.frames.size(); ++i)
        boxShown = boxShown || ShowsNotFoundBox(f->device.frames[i].screen);
      EXPECT_EQ(boxShown, step.outcome == Outcome::kNotFound);
      EXPECT_FALSE(f->kit.CursorVisible());
      EXPECT_EQ(f->kit.WindowCount(), 2);  // the background and the log window
      if (step.outcome == Outcome::kFound) {
        EXPECT_EQ(ScreenDiff(f->FoundView(step.found), f->kit.GetScreen()), "");
        EXPECT_EQ(f->viewport.TopIndex(), step.found + 9);
        EXPECT_EQ(f->search.LastFound(), step.found);
      } else {
        EXPECT_EQ(ScreenDiff(before, f->kit.GetScreen()), "");
        EXPECT_EQ(f->viewport.TopIndex(), topBefore);
        // A miss keeps the last found line even though the search text has been replaced by the
        // new one.
        EXPECT_EQ(f->search.LastFound(), lastBefore);
      }
    }
    EXPECT_EQ(f->search.HasText(), sc.hasTextAfter);
    if (sc.hasTextAfter) {
      EXPECT_EQ(f->SearchText(), sc.textAfter);
    }
  }
}

// --- the found view --------------------------------------------------------

TEST_F(SearchTest, FoundViewPutsTheBarAcrossAllColumnsOfTheMiddleRow) {
  SetUpLog(40, {{20, "Keyboard Time Expired!"}});
  viewport.ShowFoundLine(20);
  const Screen& s = kit.GetScreen();
  // One leading blank, the 22 characters of the line and 41 blanks fill the viewport's 64 columns.
  EXPECT_EQ(RowText(s, 12, 8, 71), " Keyboard Time Expired!" + std::string(41, ' '));
  EXPECT_TRUE(testing_support::AllAttr(s, 12, 8, 71, 0x2F));
  // The rows around it keep their line colours to the last column: the cyan
  // bulletin line above, the yellow download line below.
  EXPECT_TRUE(testing_support::AllAttr(s, 11, 8, 71, 3));
  EXPECT_TRUE(testing_support::AllAttr(s, 13, 8, 71, 14));
  EXPECT_EQ(viewport.TopIndex(), 29);
}

TEST_F(SearchTest, FoundViewIsNotPresentedRowByRow) {
  SetUpLog(40);
  // ShowFoundLine changes the kit's screen, but the device must receive no frame from it, so the
  // count before and after has to be equal.
  const std::size_t framesBefore = device.frames.size();
  viewport.ShowFoundLine(20);
  EXPECT_EQ(device.frames.size(), framesBefore);
  EXPECT_TRUE(device.pauses.empty());
}

TEST_F(SearchTest, FoundViewShowsLogBytesAsCharactersNeverAsControls) {
  // A tab, a CR, a backspace, an escape and a bell inside a line, and a
  // line of 62 characters that must not wrap into the next row.
  const std::string controls = "A\tB\rC\bD\x1b[2JE\aF";
  // With one blank before it and one after it, such a line takes exactly the 64 columns of a row.
  const std::string longest(62, 'W');
  SetUpLog(40, {{20, controls}, {19, longest}});
  viewport.ShowFoundLine(20);
  const Screen& s = kit.GetScreen();
  const std::string expected = " " + controls;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(s.At(12, 8 + static_cast<int>(i)), (Cell{static_cast<std::uint8_t>(expected[i]), 0x2F})) << i;
  // The 15 characters, leading blank included, end at column 22. Column 23 must be blank in the
  // bar's colour, which fails if a control byte had moved the writing position.
  EXPECT_EQ(s.At(12, 8 + static_cast<int>(expected.size())), (Cell{' ', 0x2F}));
  // The bell byte in the line must be shown as a character and not ring.
  EXPECT_EQ(device.bells, 0);
  EXPECT_EQ(RowText(s, 13, 8, 71), " " + longest + " ");
  EXPECT_EQ(ScreenDiff(FoundView(20), s), "");
}

// --- the scan --------------------------------------------------------------

TEST(ScanForText, FoldsOnlyAToZAndTestsPlainBytes) {
  struct Case {
    std::string_view name;
    std::string line;
    std::string text;  // as stored: lower-cased
    bool found;
  };
  // Folding by setting bit 0x20 on whatever byte comes would turn '@' (0x40) into '`' (0x60), '['
  // into '{' and '^' into '~', and 0x82 into 0xA2. The cases expected to fail for those characters
  // would then match.
  const Case cases[] = {
      {"capitals in the line", "ZORVA KELTIMUN", "keltimun", true},
      {"at the very end of the line", "Off Normally", "ally", true},
      {"at the very start", "Carrier Lost", "carrier", true},
      {"62 characters, at the end", std::string(59, '.') + "END", "end", true},
      {"'@' is not folded to '`'", "Sorry, @FIRST@, DOOR", "`first`", false},
      {"'@' matches itself", "Sorry, @FIRST@, DOOR", "@first@", true},
      {"'[' is not folded to '{'", "RNET [OK]", "{ok}", false},
      {"'^' is not folded to '~'", "A^B", "a~b", false},
      {"a byte above 0x7E is not folded", "caf\x82 \x90T\xC9", "caf\xa2", false},
      {"around a byte above 0x7E", "caf\x82 noir", "noir", true},
      {"text longer than the line", "KEL", "keltimun", false},
      {"blanks in a row", "A  B", "  ", true},
      {"more blanks than the line has", "A  B", "   ", false},
      {"a near miss", "KELTIMUM", "keltimun", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = std::make_unique<korvane::LineBuffer>();
    lines->SetLineCount(21);
    for (int i = 0; i < 21; ++i) lines->Store(i, "-");
    lines->Store(7, c.line);
    std::optional<int> got = korvane::ScanForText(*lines, c.text, 20);
    EXPECT_EQ(got.has_value(), c.found);
    // The value is read only when a hit is expected; a missing one would already show in the check
    // above.
    if (c.found) {
      EXPECT_EQ(*got, 7);
    }
    EXPECT_EQ(lines->Text(7), c.line) << "the scan folds a copy, never the line";
  }
}

TEST(ScanForText, RunsFromTheStartDownToLineZeroOnly) {
  struct Case {
    std::string_view name;
    int start;
    std::optional<int> expected;
  };
  // Matches on lines 3, 10 and 20 of 21.
  const Case cases[] = {
      {"from the newest", 20, 20},
      {"from just below a match", 19, 10},
      {"from a match itself", 10, 10},
      {"to the oldest match", 9, 3},
      {"none below the oldest match", 2, std::nullopt},
      {"line 0 only", 0, std::nullopt},
      {"a start below 0 examines nothing", -1, std::nullopt},
      {"far below 0", -32768, std::nullopt},
      {"a start past the loaded lines begins at the newest", 400, 20},
      {"a start past the buffer", 32767, 20},
  };
  // One buffer serves all the cases, since a scan does not alter the lines.
  auto lines = std::make_unique<korvane::LineBuffer>();
  lines->SetLineCount(21);
  for (int i = 0; i < 21; ++i) lines->Store(i, Filler(i));
  for (int i : {3, 10, 20}) lines->Store(i, kLogoff);
  // A match beyond the loaded lines must never be reported.
  lines->Store(30, kLogoff);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(korvane::ScanForText(*lines, "zorva", c.start), c.expected);
  }
}

// --- pop-ups put back the screen -------------------------------------------

TEST_F(SearchTest, EveryPopUpLeavesTheFoundViewAsItWas) {
  struct Case {
    std::string_view name;
    std::vector<KeyCode> keys;
    // A plain function pointer is enough because the lambdas capture nothing; each is handed the
    // fixture itself as its Bench.
    void (*run)(Bench&);
  };
  const Case cases[] = {
      {"search window closed by Esc", Join({Typed("kel"), {keys::kEsc}}),
       [](Bench& b) { b.search.SearchKeyword(); }},
      {"search window closed by an empty Enter", {keys::kEnter}, [](Bench& b) { b.search.SearchKeyword(); }},
      {"a search that misses", Join({Enter("nowhere"), {keys::kEsc}}),
       [](Bench& b) { b.search.SearchKeyword(); }},
      {"a repeat that misses", {keys::kAltX}, [](Bench& b) { b.search.RepeatSearch(); }},
      {"the Not Found! box on its own", {keys::kF3}, [](Bench& b) { korvane::ShowNotFound(b.kit); }},
  };
  SetUpLog(40, {{5, kLogoff}});
  device.PushKeys({'Z', 'O', 'R', 'V', 'A', keys::kEnter});
  search.SearchKeyword();
  // Stops the test if the found view is not up, as the cases below would otherwise compare the
  // wrong screen.
  ASSERT_EQ(viewport.TopIndex(), 14);
  // The cases run on one fixture in this order, so state carries over: the repeat looks for
  // "nowhere", the text stored by the miss before it, while the last found line is still 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Screen before = kit.GetScreen();
    const Attr attrBefore = kit.TextAttr();
    const kit::Pos posBefore = kit.GetPos();
    for (KeyCode key : c.keys) device.PushKey(key);
    c.run(*this);
    EXPECT_EQ(ScreenDiff(before, kit.GetScreen()), "");
    // The text attribute and the position are kit state that no cell shows, so the screen
    // comparison alone would not notice a pop-up that left them changed.
    EXPECT_EQ(kit.TextAttr(), attrBefore);
    EXPECT_EQ(kit.GetPos(), posBefore);
    EXPECT_EQ(viewport.TopIndex(), 14);
    EXPECT_EQ(search.LastFound(), 5);
    EXPECT_EQ(device.KeysLeft(), 0u);
  }
}

}  // namespace
