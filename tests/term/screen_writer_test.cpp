// The output layer's bytes for a real terminal description, without a
// terminal: what one step of a scroll costs, what every update starts
// with, and what the terminal state gives back on every ending.
#include "term/screen_writer.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/kit.hpp"
#include "pty/child_process.hpp"
#include "support/scripted_device.hpp"
#include "term/terminfo.hpp"

namespace {

using testing_support::ScriptedDevice;

// The description of a terminal type, kept in use by terminfo; the glyphs
// as in a UTF-8 locale.
bool Describe(const char* type) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  setenv("TERM", type, 1);
  return term::LoadDescription(-1) == term::Description::kUsable;
}

// Control bytes shown in hex, for failure messages.
std::string Shown(std::string_view bytes) { return ptyproc::Escaped(bytes, ptyproc::EscapeStyle::kHex); }

// A framed screen like the viewer's, drawn by the kit: the main window, the
// log window with its shadow, and a line of text on every viewport row;
// then one line scrolled in at the bottom (a Down) or at the top (an Up).
struct Frames {
  kit::Screen before;
  kit::Screen after;
};

Frames ScrollStep(bool down) {
  ScriptedDevice device;
  kit::Kit k(device);
  k.OpenWindow({0, 0, 24, 79}, kit::BorderStyle::kDouble, 0x1F, 0x1F, kit::Opening::kPlain);
  k.OpenWindow({2, 7, 22, 72}, kit::BorderStyle::kDoubleTopSingleSide, 0x70, 0x07, kit::Opening::kPlain);
  k.AddShadow();
  for (int row = 0; row < 19; ++row) {
    k.SetTextAttr(static_cast<kit::Attr>(0x09 + row % 6));
    k.SetPos(row, 0);
    k.Write(" 03-17-94 (08:40) (2) CALLER NUMBER " + std::to_string(row) + " Off Normally");
  }
  k.Present();
  Frames frames;
  frames.before = k.GetScreen();
  k.SetTextAttr(0x0E);
  if (down) {
    k.ScrollUp(0, 18);
    k.SetPos(18, 0);
    k.Write(" (D) SHOWFR23.ZIP  Completed using Z (B)  T/E=1  CPS=1651");
  } else {
    k.ScrollDown(0, 18);
    k.SetPos(0, 0);
    k.Write(" Comment Left: to SYSOP");
  }
  frames.after = k.GetScreen();
  return frames;
}

// The writer and what it stands on, for the terminal description in use.
struct Output {
  explicit Output(const char* noColor = nullptr)
      : caps(term::ReadCaps()),
        looks(caps, noColor),
        glyphs(term::GlyphTable::Build(true, {})),
        state(caps, looks.Reset(), false),
        writer(caps, looks, glyphs, state) {
    state.SetSize(size);
  }

  std::string Present(const kit::Screen& screen, kit::Cursor cursor = {}) {
    std::string out;
    writer.Present(out, screen, cursor, size);
    return out;
  }

  term::TermSize size{25, 80};
  term::TerminalCaps caps;
  term::Looks looks;
  term::GlyphTable glyphs;
  term::TerminalState state;
  term::ScreenWriter writer;
};

// The text of one row as sent: every byte but the escape sequences, a move
// to the right (CSI n C, past cells erased before it) as that many blanks.
std::string WithoutEscapes(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      text += bytes[i];
      continue;
    }
    // CSI ... final byte
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      const std::size_t start = i + 2;
      i = start;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
      if (i < bytes.size() && bytes[i] == 'C') text.append(std::stoul(std::string(bytes.substr(start, i - start))), ' ');
    }
  }
  return text;
}

TEST(ScreenWriter, AOneLineStepSendsTheRegionTheEnteringRowAndTheParkOnly) {
  ASSERT_TRUE(Describe("xterm-256color"));
  struct Case {
    std::string_view name;
    bool down;
    std::string scroll;  // after the reset and the region
    int enteringRow;
    std::string_view text;
  };
  const Case cases[] = {
      {"Down: the region scrolled up from its bottom row", true,
       term::TermString("cup", 21, 0) + term::TermString("ind"), 21,
       "(D) SHOWFR23.ZIP  Completed using Z (B)  T/E=1  CPS=1651"},
      {"Up: the region scrolled down from its top row", false, term::TermString("cup", 3, 0) + term::TermString("ri"),
       3, "Comment Left: to SYSOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frames frames = ScrollStep(c.down);
    Output output;
    output.Present(frames.before);
    const std::string step = output.Present(frames.after);
    const std::string start = output.looks.Reset() + term::TermString("csr", 3, 21) + c.scroll;
    ASSERT_EQ(Shown(step.substr(0, start.size())), Shown(start));
    // Then the row that entered, frame cells and shadow included, the pen
    // given back to the terminal and the hidden cursor parked on the
    // top-left cell: nothing else.
    const std::string park = output.looks.Reset() + term::TermString("home");
    ASSERT_GE(step.size(), start.size() + park.size());
    EXPECT_EQ(Shown(step.substr(step.size() - park.size())), Shown(park));
    const std::string row = step.substr(start.size(), step.size() - start.size() - park.size());
    std::string expectedRow = "║      │ " + std::string(c.text);
    expectedRow += std::string(64 - 1 - c.text.size(), ' ') + "│  " + "    ║";
    EXPECT_EQ(WithoutEscapes(row), expectedRow) << Shown(step);
  }
}

TEST(ScreenWriter, TheRegionIsKeptForTheNextStepAndTheFirstStepOfAnUpdateIsAlwaysTheReset) {
  ASSERT_TRUE(Describe("xterm-256color"));
  const Frames frames = ScrollStep(true);
  Output output;
  output.Present(frames.before);
  output.Present(frames.after);
  // The same step again: the region is still set, so only the move, the
  // scroll and the row go; an update still starts by resetting the pen, so
  // colours another program left set cannot reach the rows a scroll brings.
  kit::Screen again = frames.after;
  for (int row = 3; row < 21; ++row) {
    for (int col = 0; col < 80; ++col) again.At(row, col) = frames.after.At(row + 1, col);
  }
  for (int col = 9; col < 20; ++col) again.At(21, col) = kit::Cell{'#', 0x0C};
  const std::string step = output.Present(again);
  EXPECT_EQ(step.rfind(output.looks.Reset(), 0), 0u) << Shown(step);
  EXPECT_EQ(step.find(term::TermString("csr", 3, 21)), std::string::npos) << Shown(step);
  EXPECT_NE(step.find(term::TermString("cup", 21, 0) + term::TermString("ind")), std::string::npos) << Shown(step);
  // Nothing changed, nothing sent.
  EXPECT_EQ(output.Present(again), "");
}

TEST(ScreenWriter, AFullRepaintResetsPenAndRegionThenClears) {
  ASSERT_TRUE(Describe("xterm-256color"));
  const Frames frames = ScrollStep(true);
  Output output;
  output.Present(frames.before);
  output.Present(frames.after);
  output.writer.ForgetAll();
  const std::string repaint = output.Present(frames.after);
  const std::string start = output.looks.Reset() + term::TermString("csr", 0, 24) + term::TermString("clear");
  EXPECT_EQ(Shown(repaint.substr(0, start.size())), Shown(start));
}

// A long run of blanks in one attribute is erased (ech) and moved past, where
// erased cells take the background set (bce); elsewhere, or for a short
// run, the blanks are sent.
TEST(ScreenWriter, LongBlankRunsAreErasedOnlyWhereErasingKeepsTheirBackground) {
  struct Case {
    const char* term;
    int blanks;
    bool erased;
  };
  const Case cases[] = {{"xterm-256color", 40, true}, {"xterm-256color", 8, false},
                        {"xterm-color", 40, false}, {"linux", 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ", " + std::to_string(c.blanks) + " blanks");
    ASSERT_TRUE(Describe(c.term));
    Output output;
    kit::Screen screen;
    screen.Fill(kit::Cell{'#', 0x1F});
    output.Present(screen);
    for (int col = 10; col < 10 + c.blanks; ++col) screen.At(5, col) = kit::Cell{' ', 0x47};
    const std::string step = output.Present(screen);
    const std::string erase = term::TermString("ech", c.blanks);
    EXPECT_EQ(!erase.empty() && step.find(erase) != std::string::npos, c.erased) << Shown(step);
    EXPECT_EQ(step.find(std::string(static_cast<std::size_t>(c.blanks), ' ')) == std::string::npos, c.erased)
        << Shown(step);
  }
}

TEST(TerminalState, AModeAddedIsGivenBackByEveryEndingWithNoOtherChange) {
  ASSERT_TRUE(Describe("xterm-256color"));
  const term::TerminalCaps caps = term::ReadCaps();
  const term::TerminalState::Mode paste{"\x1b[?2004h", "\x1b[?2004l"};
  struct Endings {
    std::string enter, leave, restore, atOnce;
  };
  auto run = [&](bool withPaste) {
    term::TerminalState state(caps, "\x1b[m", true);
    state.SetSize({25, 80});
    state.SetPictureBottom(24);
    state.AddMode({"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"});
    if (withPaste) state.AddMode(paste);
    Endings e;
    state.Enter(e.enter);
    std::string drawing;
    state.ShowCursor(drawing, false);
    state.SetRegion(drawing, 3, 21);
    e.atOnce = state.EndingBytes();
    state.Leave(e.leave);
    state.RestoreCursor(e.restore);
    EXPECT_EQ(state.EndingBytes(), "") << "nothing to give back once left";
    return e;
  };
  const Endings plain = run(false);
  const Endings withPaste = run(true);
  auto inserted = [](const std::string& without, const std::string& with, std::string_view bytes) {
    const std::size_t at = with.find(bytes);
    if (at == std::string::npos) return false;
    return with.substr(0, at) + with.substr(at + bytes.size()) == without;
  };
  EXPECT_TRUE(inserted(plain.enter, withPaste.enter, paste.set)) << Shown(withPaste.enter);
  // Given back before the modes set before it (the newest first).
  EXPECT_TRUE(inserted(plain.leave, withPaste.leave, paste.undo)) << Shown(withPaste.leave);
  EXPECT_LT(withPaste.leave.find(paste.undo), withPaste.leave.find("\x1b[?1036r"));
  EXPECT_TRUE(inserted(plain.atOnce, withPaste.atOnce, paste.undo)) << Shown(withPaste.atOnce);
  EXPECT_EQ(withPaste.restore, plain.restore);
  // An ending that cannot wait sends what leaving and the cursor's return send.
  EXPECT_EQ(plain.atOnce, plain.leave + plain.restore);
}

}  // namespace
