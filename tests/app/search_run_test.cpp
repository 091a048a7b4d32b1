// Searches inside whole runs of the key loop: typed searches and repeats, the
// movement keys carrying on from a found view at either end of the log, and
// the keys that close the pop-ups never reaching the loop.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "log/classify_line.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"
#include "support/key_loop_run.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_harness.hpp"

namespace {

using kit::KeyCode;
using testing_support::RunKeyLoop;
using testing_support::ScreenDiff;
using testing_support::ViewerHarness;
using testing_support::ViewportDiff;
namespace keys = kit::keys;

// The searches type "zorva" and "keltimun" in small letters, so finding this line also shows that
// case does not matter.
const std::string kLogoff = "09-06-93 (12:47) (3) ZORVA KELTIMUN Off Normally";

std::vector<KeyCode> Search(std::string_view text) {
  std::vector<KeyCode> out{keys::kAltF};
  // Going through unsigned char keeps a byte above 0x7F from turning into a negative key code
  // where char is signed.
  for (char c : text) out.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  out.push_back(keys::kEnter);
  return out;
}

std::vector<KeyCode> Join(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<KeyCode> Times(int n, KeyCode key) { return std::vector<KeyCode>(static_cast<std::size_t>(n), key); }

// Each entry of hits must be from 0 to count - 1, as the index is not checked. The lines not named
// keep their tagged text.
std::vector<std::string> LinesWith(int count, const std::vector<int>& hits) {
  std::vector<std::string> lines = testing_support::TaggedLines(count);
  for (int i : hits) lines[static_cast<std::size_t>(i)] = kLogoff;
  return lines;
}

// A viewer started as a run starts it: cursor hidden, main screen, newest lines.
std::unique_ptr<ViewerHarness> Started(const std::vector<std::string>& lines) {
  auto h = std::make_unique<ViewerHarness>(lines);
  h->kit.SetCursorVisible(false);
  h->Start();
  return h;
}

struct RunCase {
  const char* name;
  int lineCount;
  std::vector<int> hits;      // lines holding the text
  std::vector<KeyCode> keys;  // every key before the closing Alt-X
  int top;                    // the top index at the end
  // The default of -1 matches no line, so the whole view is then expected in its ordinary colours.
  int bar = -1;               // the line shown as the found bar at the end
};

// GoogleTest finds this by its name and argument type, and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// The case's name in letters and digits, each word capitalised.
std::string CaseName(const ::testing::TestParamInfo<RunCase>& param) {
  std::string out;
  bool upper = true;
  for (const char* p = param.param.name; *p != '\0'; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    } else {
      upper = true;
    }
  }
  return out;
}

class SearchRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(SearchRun, KeysLeaveTheExpectedViewAndTheLoopRunsOn) {
  const RunCase& c = GetParam();
  auto h = Started(LinesWith(c.lineCount, c.hits));
  for (KeyCode key : c.keys) h->device.PushKey(key);
  h->device.PushKey(keys::kAltX);

  EXPECT_EQ(RunKeyLoop(*h), 0);
  // If a key meant to close a pop-up also reached the loop, an Esc or Alt-X would end it there and
  // the keys after it would stay unread.
  EXPECT_EQ(h->device.KeysLeft(), 0u) << "the loop ended early";
  EXPECT_EQ(h->viewport.TopIndex(), c.top);
  // The found line is expected in 0x2F, and any other line in the colour its own text is
  // classified to.
  auto colour = [&](int i) { return i == c.bar ? 0x2F : korvane::ClassifyLine(h->Lines().Text(i)); };
  EXPECT_EQ(ViewportDiff(h->Shown(), h->Lines(), c.top, colour), "");
  EXPECT_EQ(h->kit.WindowCount(), 2) << "only the main and the log window stay open";
}

INSTANTIATE_TEST_SUITE_P(
    FoundNearTheNewestEnd, SearchRun,
    ::testing::Values(
        RunCase{"hit on the newest line", 40, {39}, Search("keltimun"), 48, 39},
        RunCase{"Up and PgUp refuse to move", 40, {37},
                Join({Search("keltimun"), {keys::kUp, keys::kPgUp, keys::kUp}}), 46, 37},
        RunCase{"Down moves on, a blank row leaves at the top", 40, {37},
                Join({Search("keltimun"), {keys::kDown}}), 45, 37},
        RunCase{"Down past the blank rows, then Up works again", 40, {37},
                Join({Search("keltimun"), Times(8, keys::kDown), {keys::kUp}}), 39, 37},
        RunCase{"Down until no blank row is left, then Up refuses", 40, {37},
                Join({Search("keltimun"), Times(7, keys::kDown), {keys::kUp, keys::kPgUp}}), 39, 37},
        RunCase{"PgDn moves a whole page", 40, {37},
                Join({Search("keltimun"), {keys::kPgDn}}), 28, 37}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    FoundNearTheOldestEnd, SearchRun,
    ::testing::Values(
        RunCase{"hit on line 0", 40, {0}, Search("keltimun"), 9, 0},
        RunCase{"Down and PgDn refuse to move", 40, {2},
                Join({Search("keltimun"), {keys::kDown, keys::kPgDn, keys::kDown}}), 11, 2},
        RunCase{"Up moves on, a blank row leaves at the bottom", 40, {2},
                Join({Search("keltimun"), {keys::kUp}}), 12, 2},
        RunCase{"PgUp moves a whole page", 40, {2},
                Join({Search("keltimun"), {keys::kPgUp}}), 29, 2},
        RunCase{"End redraws without the bar", 40, {10},
                Join({Search("keltimun"), {keys::kEnd}}), 18, -1}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    RepeatsAndPopUps, SearchRun,
    ::testing::Values(
        RunCase{"Alt-S, then F3 and Ctrl-L walk to older hits", 40, {30, 22, 5},
                Join({{keys::kAltS, 'z', 'o', 'r', 'v', 'a', keys::kEnter}, {keys::kF3, keys::kCtrlL}}), 14,
                5},
        RunCase{"past the oldest hit the view stays", 40, {30, 22},
                Join({Search("keltimun"), {keys::kF3, keys::kF3, keys::kEsc, keys::kCtrlL, keys::kEsc}}), 31,
                22},
        RunCase{"Esc closing Not Found! before any search", 40, {30},
                {keys::kCtrlL, keys::kEsc, keys::kDown}, 38},
        RunCase{"Esc in the search field", 40, {30}, {keys::kAltF, 'k', keys::kEsc, keys::kDown}, 38},
        RunCase{"Esc and Alt-X closing Help", 40, {30},
                {keys::kF1, keys::kEsc, keys::kAltH, keys::kAltX, keys::kDown}, 38},
        RunCase{"Esc and Alt-X closing About", 40, {30},
                {keys::kAltA, keys::kEsc, keys::kAltA, keys::kAltX, keys::kDown}, 38},
        RunCase{"an abandoned search, then a repeat of the last real one", 40, {30, 22},
                Join({Search("keltimun"), {keys::kAltF, keys::kEsc, keys::kAltS, keys::kEnter, keys::kF3}}), 31,
                22}),
    CaseName);

TEST(SearchRun, PopUpsOverAFoundViewLeaveTheWholeScreenAsItWas) {
  const std::vector<KeyCode> popUps[] = {
      {keys::kF1, keys::kEsc},
      {keys::kAltH, 'x'},
      {keys::kAltA, keys::kEsc},
      {keys::kF3, keys::kEsc},  // no older hit: Not Found!
      {keys::kAltF, keys::kEsc},
      {keys::kAltS, keys::kEnter},
      {keys::kAltF, 'n', 'o', 'n', 'e', keys::kEnter, keys::kEsc},
  };
  // There is only one hit, so F3 finds nothing older and opens the Not Found! window.
  const auto lines = LinesWith(40, {20});
  auto reference = Started(lines);
  // The reference run does the same search and opens no pop-up. Any cell that a pop-up fails to
  // put back then shows as a difference, outside the viewport as well.
  reference->device.PushKeys({keys::kAltF, 'z', 'o', 'r', 'v', 'a', keys::kEnter, keys::kAltX});
  ASSERT_EQ(RunKeyLoop(*reference), 0);
  ASSERT_EQ(reference->viewport.TopIndex(), 29);
  for (const auto& popUp : popUps) {
    SCOPED_TRACE("after key " + std::to_string(popUp.front()) + " and " + std::to_string(popUp.size() - 1) +
                 " more");
    auto h = Started(lines);
    h->device.PushKeys({keys::kAltF, 'z', 'o', 'r', 'v', 'a', keys::kEnter});
    for (KeyCode key : popUp) h->device.PushKey(key);
    h->device.PushKey(keys::kAltX);
    ASSERT_EQ(RunKeyLoop(*h), 0);
    EXPECT_EQ(h->device.KeysLeft(), 0u);
    EXPECT_EQ(ScreenDiff(reference->Shown(), h->Shown()), "");
    EXPECT_EQ(h->viewport.TopIndex(), 29);
    // The search for "none" fails, and even that must not move the place from which a repeat goes
    // on.
    EXPECT_EQ(h->search.LastFound(), 20);
  }
}

// A whole run from the command line: the log read from a file, then a search,
// the pop-ups closed by Esc, and the loop still running until Alt-X.
TEST(SearchRun, EscClosingAPopUpNeverEndsAWholeRun) {
  std::string records;
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    // Each text is kept in two forms: as record bytes for the file, and as the line the viewer
    // should hold after reading it.
    std::string text = i == 30 ? kLogoff : testing_support::TaggedLine(i);
    records += testing_support::Record(text);
    lines.push_back(testing_support::LineText(text));
  }
  testing_support::TempLog log(records);
  testing_support::FakeDevice device;
  device.PushKeys({keys::kAltF, 'K', 'E', 'L', keys::kEnter, keys::kF1, keys::kEsc, keys::kAltA, keys::kEsc,
                   keys::kCtrlL, keys::kEsc, keys::kDown, keys::kAltX});
  korvane::MessageText out;
  EXPECT_EQ(korvane::Run({"korvane", log.Path()}, device, out), 0);
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(out.str(), "");

  // The view as the shutdown sequence presented it: line 30 found, one Down.
  ViewerHarness expected(lines);
  // The harness is never started; it only holds the expected lines, so that the run's last frame
  // can be compared with them.
  auto colour = [&](int i) {
    return i == 30 ? 0x2F : korvane::ClassifyLine(expected.Lines().Text(i));
  };
  EXPECT_EQ(ViewportDiff(device.LastFrame().screen, expected.Lines(), 38, colour), "");
}

}  // namespace
