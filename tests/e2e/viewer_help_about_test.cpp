// The Help and About windows in a real terminal: their frames, texts, colours
// and shadows, and any key closing them, used up, with every cell of the
// screen put back as it was, a found line's bar included.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/cp437_glyphs.hpp"
#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"
#include "support/viewer_windows.hpp"

namespace e2e {
namespace {

using testing_support::NumberedRecords;
using testing_support::TempLog;

using ViewerHelpAbout = ViewerTest;

using windows::kAboutPrompt;
using windows::kHelpPrompt;

std::string Repeated(std::string_view glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// Both windows: rows 5 to 19, columns 11 to 68, a single line in borderAttr.
void ExpectFrame(const PtyTerminal& term, int borderAttr, int interiorAttr) {
  EXPECT_TRUE(ShowsText(term, 5, 11, "\u250C" + Repeated("\u2500", 56) + "\u2510", borderAttr));
  EXPECT_TRUE(ShowsText(term, 19, 11, "\u2514" + Repeated("\u2500", 56) + "\u2518", borderAttr));
  for (int row = 6; row <= 18; ++row) {
    EXPECT_TRUE(ShowsText(term, row, 11, "\u2502", borderAttr));
    EXPECT_TRUE(ShowsText(term, row, 68, "\u2502", borderAttr));
  }
  // Interior blanks at its corners, where no text reaches.
  EXPECT_TRUE(ShowsText(term, 6, 12, " ", interiorAttr));
  EXPECT_TRUE(ShowsText(term, 18, 67, " ", interiorAttr));
}

// The shadow: the cells under it keep their characters in dark grey on
// black; the cells just beyond it are as they were.
void ExpectShadow(const PtyTerminal& term, const Snapshot& under) {
  for (int row = 6; row <= 19; ++row) {
    for (int col : {69, 70}) EXPECT_TRUE(ShowsText(term, row, col, under.At(row, col).text, 0x08));
  }
  for (int col = 13; col <= 70; ++col) EXPECT_TRUE(ShowsText(term, 20, col, under.At(20, col).text, 0x08));
  EXPECT_EQ(term.Cell(5, 69), under.At(5, 69));
  EXPECT_EQ(term.Cell(20, 12), under.At(20, 12));
  EXPECT_EQ(term.Cell(21, 40), under.At(21, 40));
}

// A whole window row: text from column 12 in textAttr, the rest of the 56
// interior cells blank in interiorAttr.
void ExpectRow(const PtyTerminal& term, int row, int first, const std::string& text, int textAttr, int interiorAttr) {
  SCOPED_TRACE("screen row " + std::to_string(row));
  int length = 0;
  for (char ch : text) length += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  EXPECT_TRUE(ShowsText(term, row, 12, std::string(static_cast<std::size_t>(first - 12), ' '), interiorAttr));
  EXPECT_TRUE(ShowsText(term, row, first, text, textAttr));
  EXPECT_TRUE(ShowsText(term, row, first + length, std::string(static_cast<std::size_t>(68 - first - length), ' '),
                        interiorAttr));
}

// The window's last cell to be drawn, the shadow's bottom-right one, is there.
bool ShadowDrawn(const PtyTerminal& term) {
  TermCell last = term.Cell(20, 70);
  return LooksLike(last, last.text, 0x08);
}

class HelpAboutRun {
 public:
  explicit HelpAboutRun(PtyTerminal& term) : term_(term), log_(NumberedRecords(0, 100)), lines_(NumberedLines(0, 100)) {}

  testing::AssertionResult Start() { return StartViewer(term_, ViewerLaunch({log_.Path()}), ViewOf(lines_, 99)); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  PtyTerminal& term_;
  TempLog log_;
  std::vector<std::string> lines_;
};

TEST_F(ViewerHelpAbout, HelpShowsTheKeys) {
  struct Case {
    std::string name;
    std::string keys;
  };
  const Case cases[] = {{"F1 (SS3)", "\x1bOP"}, {"F1 (CSI)", "\x1b[11~"}, {"Alt-H", "\x1bh"}};
  PtyTerminal term(25, 80);
  HelpAboutRun run(term);
  ASSERT_TRUE(run.Start());
  const Snapshot before = term.Snap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term.SendKeys(c.keys);
    ASSERT_TRUE(term.WaitFor("the Help window", [&] {
      return term.Text(6, 31, 47) == "-=-  H E L P  -=-" && term.Text(18, 24, 54) == kHelpPrompt &&
             ShadowDrawn(term);
    }));
    ExpectFrame(term, 0x2E, 0x2F);
    // Every text row as the table has it (its arrows are shown as ↑ and ↓),
    // and the blank rows between them.
    for (const windows::TextRow& r : windows::kHelpRows) ExpectRow(term, r.row, r.col, Cp437Text(r.text), r.attr, 0x2F);
    for (int row : {11, 15, 17}) ExpectRow(term, row, 12, "", 0x2F, 0x2F);
    ExpectShadow(term, before);
    EXPECT_FALSE(term.Cursor().visible);
    term.SendKeys(" ");
    ASSERT_TRUE(WaitForScreen(term, before, "the screen before Help"));
  }
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerHelpAbout, WindowsGrowOpenFromTheirCentre) {
  // From the centre cell (12, 39) each step takes the edges one row up and
  // down and two columns out, each stopping at its place: the top-left
  // corner passes (11, 37), (10, 35), ... (5, 25), then along row 5 to (5, 11).
  std::vector<std::pair<int, int>> corners;
  for (int k = 1; k <= 14; ++k) corners.emplace_back(std::max(12 - k, 5), std::max(39 - 2 * k, 11));
  struct Case {
    std::string name;
    std::string keys;
    int borderAttr;
    std::string close;
  };
  const Case cases[] = {{"Help", "\x1bOP", 0x2E, "\x1b"}, {"About", "\x1b" "a", 0x31, "\x1b"}};
  PtyTerminal term(25, 80);
  HelpAboutRun run(term);
  ASSERT_TRUE(run.Start());
  const Snapshot before = term.Snap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> seen(corners.size(), false);
    term.Watch(1, [&] {
      for (std::size_t i = 0; i < corners.size(); ++i) {
        if (!seen[i]) seen[i] = LooksLike(term.Cell(corners[i].first, corners[i].second), "\u250C", c.borderAttr);
      }
    });
    term.SendKeys(c.keys);
    ASSERT_TRUE(term.WaitFor("the window fully open", [&] {
      return (term.Text(18, 24, 54) == kHelpPrompt || term.Text(16, 20, 57) == kAboutPrompt) && ShadowDrawn(term);
    }));
    term.Watch(1, {});
    for (std::size_t i = 0; i < corners.size(); ++i) {
      EXPECT_TRUE(seen[i]) << "step " << i + 1 << ": no corner at (" << corners[i].first << ", "
                           << corners[i].second << ")";
    }
    term.SendKeys(c.close);
    ASSERT_TRUE(WaitForScreen(term, before, "the screen as before"));
  }
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerHelpAbout, AboutShowsTheProgram) {
  PtyTerminal term(25, 80);
  HelpAboutRun run(term);
  ASSERT_TRUE(run.Start());
  const Snapshot before = term.Snap();
  term.SendKeys("\x1b" "a");
  ASSERT_TRUE(term.WaitFor("the About window", [&] {
    return term.Text(6, 28, 50) == "-=-  About Korvane  -=-" && term.Text(16, 20, 57) == kAboutPrompt &&
           ShadowDrawn(term);
  }));
  ExpectFrame(term, 0x31, 0x3F);
  ExpectRow(term, 6, 28, "-=-  About Korvane  -=-", 0x3E, 0x3F);
  ExpectRow(term, 7, 12, "", 0x3F, 0x3F);
  ExpectRow(term, 11, 12, "  It is DESQview - aware, and will write to DESQview", 0x30, 0x3F);
  ExpectRow(term, 12, 12, "  screen buffers if DESQview is detected.", 0x30, 0x3F);
  // The credit, board, kit and contact lines are the program's own words:
  // each begins with two blanks and stays on its row.
  for (int row : {8, 9, 10, 14}) {
    SCOPED_TRACE("screen row " + std::to_string(row));
    std::string text = term.Text(row, 12, 67);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ(text.substr(0, 2), "  ");
    EXPECT_NE(text[2], ' ');
    ExpectRow(term, row, 12, text, 0x30, 0x3F);
  }
  for (int row : {13, 15, 17, 18}) ExpectRow(term, row, 12, "", 0x3F, 0x3F);
  ExpectRow(term, 16, 20, std::string(kAboutPrompt), 0x3F, 0x3F);
  ExpectShadow(term, before);
  EXPECT_FALSE(term.Cursor().visible);
  term.SendKeys("\r");
  ASSERT_TRUE(WaitForScreen(term, before, "the screen before About"));
  ASSERT_TRUE(QuitWithEsc(term));
}

TEST_F(ViewerHelpAbout, AnyKeyClosesEitherWindowIsUsedUpAndLeavesTheScreenAsItWas) {
  struct Case {
    std::string name;
    std::string open;
    std::string close;
  };
  const Case cases[] = {
      {"Help closed by Esc", "\x1bOP", "\x1b"},
      {"Help closed by Alt-X", "\x1bh", "\x1bx"},
      {"Help closed by F1", "\x1bOP", "\x1bOP"},
      {"Help closed by Down", "\x1bh", "\x1b[B"},
      {"Help closed by Alt-F", "\x1bOP", "\x1b" "f"},
      {"About closed by Esc", "\x1b" "a", "\x1b"},
      {"About closed by Alt-A", "\x1b" "a", "\x1b" "a"},
      {"About closed by Ctrl-L", "\x1b" "a", "\x0c"},
      {"About closed by Alt-H", "\x1b" "a", "\x1bh"},
      {"About closed by End", "\x1b" "a", "\x1b[F"},
      {"About closed by a letter", "\x1b" "a", "q"},
  };
  PtyTerminal term(25, 80);
  HelpAboutRun run(term);
  ASSERT_TRUE(run.Start());
  // A found line's bar on screen, which nothing redraws but the kit's
  // putting back of the cells.
  term.SendKeys("\x1b" "frecord 000050\r");
  ASSERT_TRUE(term.WaitFor("line 50 found", [&] {
    return ViewRow(term, 9) == RowOf(run.Lines()[50]) && ShowsText(term, 12, 8, ViewRow(term, 9), 0x2F) &&
           ViewRow(term, 0) == RowOf(run.Lines()[59]);
  }));
  int top = 59;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Snapshot before = term.Snap();
    term.SendKeys(c.open);
    ASSERT_TRUE(term.WaitFor("the window open", [&] {
      return term.Text(18, 24, 54) == kHelpPrompt || term.Text(16, 20, 57) == kAboutPrompt;
    }));
    term.SendKeys(c.close);
    ASSERT_TRUE(WaitForScreen(term, before, "every cell as before the window"));
    // Had the closing key also reached the key loop, Up would not give
    // exactly one line more.
    term.SendKeys("\x1b[A");
    ++top;
    ASSERT_TRUE(WaitForView(term, ViewOf(run.Lines(), top), "one line up after the window closed"));
  }
  ASSERT_TRUE(QuitWithEsc(term));
}

}  // namespace
}  // namespace e2e
