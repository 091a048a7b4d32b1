// What the terminal keeps besides its cells, given back on every kind of
// terminal and in every locale: frames drawn as line drawing (never as the
// letters of the line-drawing set), the cursor back where it stood after Esc
// and Alt-X (or on a blank row below the picture where the operator's
// screen could not be kept), and the cursor's shape untouched by a run that
// never opened the search field.
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::NumberedRecords;
using testing_support::TempLog;

using ViewerTerminalState = ViewerTest;

// A box-drawing character (U+2500 to U+257F) as UTF-8: E2 94 80 to E2 95 BF.
bool IsBoxDrawing(std::string_view text) {
  return text.size() == 3 && text[0] == '\xe2' && (text[1] == '\x94' || text[1] == '\x95');
}

// The viewer's frames, as the terminal shows them: the main window's and the
// log window's corners and sides are line drawing.
testing::AssertionResult FramesAreLineDrawing(const PtyTerminal& term) {
  const struct {
    int row;
    int col;
  } cells[] = {{0, 0}, {0, 5}, {0, 79}, {12, 0}, {24, 0}, {24, 79}, {2, 7}, {2, 72}, {12, 7}, {22, 7}, {22, 72}};
  for (const auto& at : cells) {
    const std::string text = term.Cell(at.row, at.col).text;
    if (!IsBoxDrawing(text)) {
      return testing::AssertionFailure() << "(" << at.row << ", " << at.col << ") shows '" << text
                                         << "', not line drawing\n"
                                         << term.Picture();
    }
  }
  return testing::AssertionSuccess();
}

TEST_F(ViewerTerminalState, FramesCursorAndShapeOnEveryTerminalAndLocale) {
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  struct Entry {
    const char* term;
    bool alternateScreen;  // its description has one (smcup and rmcup)
  };
  const Entry entries[] = {{"xterm-256color", true}, {"xterm-color", true}, {"xterm-mono", true},
                           {"rxvt", true},           {"konsole", true},     {"gnome", true},
                           {"screen", true},         {"tmux-256color", true}, {"vt100", false},
                           {"vt220", false},         {"linux", false}};
  // The ways terminals keep saved cursors: xterm's one for each screen, a
  // vt100's single one, tmux's one beside a 1049 of its own.
  struct Model {
    std::string_view name;
    SavedCursors slots;
  };
  const Model models[] = {{"one saved cursor for each screen", SavedCursors::kOnePerScreen},
                          {"one saved cursor", SavedCursors::kOne},
                          {"one saved cursor beside the alternate screen's", SavedCursors::kOneBesideAltScreen}};
  std::string why;
  const std::optional<Latin1Locale> latin1 = Latin1Locale::Make(why);
  if (!latin1) std::cout << "[   NOTE   ] no Latin-1 locale: " << why << "\n";
  const std::string latin1Name = latin1 ? std::string(Latin1Locale::kName) : std::string();
  std::vector<std::string> locales{"C.UTF-8", "C"};
  if (latin1) locales.push_back(latin1Name);
  struct Ending {
    std::string_view name;
    std::string_view key;
  };
  const Ending endings[] = {{"Esc", "\x1b"}, {"Alt-X", "\x1bx"}};
  for (const Entry& entry : entries) {
    const char* type = entry.term;
    for (const std::string& locale : locales) {
      for (const Model& model : models) {
        for (const Ending& ending : endings) {
          SCOPED_TRACE(std::string(type) + ", " + locale + ", " + std::string(model.name) + ", " +
                       std::string(ending.name));
          PtyTerminal term(25, 80);
          term.SetSavedCursors(model.slots);
          if (locale == latin1Name) term.SetEncoding(Encoding::kLatin1);
          std::string operatorText;
          for (int row = 0; row < 25; ++row) {
            operatorText += "\x1b[" + std::to_string(row + 1) + ";1HOPERATOR ROW " + std::to_string(row);
          }
          operatorText += "\x1b[13;8H";
          term.WriteAsOperator(operatorText);
          const Snapshot before = term.Snap();
          const CursorShape shape = term.Shape();
          const std::string modes = term.Modes();
          Launch launch = ViewerLaunch({log.Path()});
          launch.term = type;
          launch.locale = locale;
          if (locale == latin1Name) latin1->Apply(launch);
          term.Start(launch);
          ASSERT_TRUE(term.WaitFor("the newest line on the first row", [&] {
            return ViewRow(term, 0) == RowOf(lines[99]) && term.FindRow(windows::kLoadingText.text) < 0;
          }));
          EXPECT_TRUE(FramesAreLineDrawing(term));
          // A line and back, so that scroll regions and shifts have been used.
          term.SendKeys("\x1b[B");
          ASSERT_TRUE(term.WaitFor("a line older", [&] { return ViewRow(term, 0) == RowOf(lines[98]); }));
          term.SendKeys("\x1b[A");
          ASSERT_TRUE(term.WaitFor("a line newer", [&] { return ViewRow(term, 0) == RowOf(lines[99]); }));
          EXPECT_TRUE(FramesAreLineDrawing(term));
          term.SendKeys(ending.key);
          ExitStatus status;
          ASSERT_TRUE(term.WaitExit(status));
          EXPECT_EQ(status, ExitStatus::Exited(0));
          EXPECT_EQ(term.Modes(), modes);
          EXPECT_EQ(term.Shape(), shape) << "the cursor's shape was changed";
          EXPECT_FALSE(std::regex_search(term.Written(), std::regex("\x1b\\[[0-9]* q"))) << "a cursor shape was sent";
          if (entry.alternateScreen) {
            // The operator's screen back as it was and the cursor where it
            // stood (row 12 is far from the bottom: the CR LF LF scrolls nothing).
            EXPECT_TRUE(term.AltScreenUsed());
            EXPECT_EQ(CellDiff(before, term.Snap()), "") << term.Picture();
            EXPECT_EQ(term.Cursor(), (CursorState{12, 7, true})) << term.Picture();
          } else {
            EXPECT_TRUE(CursorOnABlankRowBelow(term, "Written by the Korvane developers", 0));
          }
        }
      }
    }
  }
}

// In a Latin-1 locale a typed letter with the meta bit (ø, Ø, æ, è, á, ó)
// is a letter and does nothing: never Alt-X, Alt-F, Alt-H, Alt-A or Alt-S.
// Alt itself, sent as an ESC prefix, still acts.
TEST_F(ViewerTerminalState, InALatin1LocaleTypedLettersAreNeverCommands) {
  std::string why;
  const std::optional<Latin1Locale> latin1 = Latin1Locale::Make(why);
  if (!latin1) GTEST_SKIP() << why;
  TempLog log(NumberedRecords(0, 100));
  const std::vector<std::string> lines = NumberedLines(0, 100);
  PtyTerminal term(25, 80);
  term.SetEncoding(Encoding::kLatin1);
  Launch launch = ViewerLaunch({log.Path()});
  latin1->Apply(launch);
  ASSERT_TRUE(StartViewer(term, launch, ViewOf(lines, 99)));
  term.SendKeys(term.Typed("\u00f8\u00d8\u00e6\u00e8\u00e1\u00f3") + "\x1b[B");
  ASSERT_TRUE(WaitForView(term, ViewOf(lines, 98), "the Down typed after the letters"));
  EXPECT_TRUE(term.Running());
  EXPECT_EQ(term.FindRow("KeyWord Search"), -1);
  EXPECT_EQ(term.FindRow("H E L P"), -1);
  EXPECT_EQ(term.FindRow("About"), -1);
  term.SendKeys(term.AltKey('x'));
  ExitStatus status;
  ASSERT_TRUE(term.WaitExit(status));
  EXPECT_EQ(status, ExitStatus::Exited(0));
}

}  // namespace
}  // namespace e2e
