// Logs that are not what the board writes, end to end: empty and short ones
// (files of /proc among them), a log of nothing but CRs, Ctrl-Z in its first
// record or further on, a CR inside a record, random bytes, a symbolic link
// and a multi-gigabyte sparse log. None may hang or break the frame; each
// shows what the reading rules give.
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/cp437_glyphs.hpp"
#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_logs.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::kGiB;
using testing_support::LineText;
using testing_support::NumberedRecords;
using testing_support::NumberedText;
using testing_support::Record;
using testing_support::TempLog;

using ViewerOddFiles = ViewerTest;

std::vector<std::string> BlankView() { return std::vector<std::string>(kViewRows, kBlankRow); }

// The rows of a view whose lines are known, lines[i] for line i; a line not
// in lines (an empty slot) is a blank row.
std::vector<std::string> RowsOf(const std::vector<std::string>& lines, int top) { return ViewOf(lines, top); }

TEST_F(ViewerOddFiles, OddLogsShowWhatTheReadingRulesGive) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> rows;  // the first view
    std::string path = {};          // a file of the system instead of a log made of bytes
  };
  // Record 95 of 100 begins with Ctrl-Z: the data ends there, lines 95 to 99
  // stay empty and show as the five newest, blank rows.
  std::string ctrlZAt95 = NumberedRecords(0, 100);
  ctrlZAt95[95 * 64] = '\x1a';
  std::vector<std::string> upTo94 = NumberedLines(0, 95);
  upTo94.resize(100);
  // A CR inside record 30's text: both CRs go, the 61 other text bytes move
  // up and the LF, shown as its glyph, becomes the 62nd character.
  std::string crInside = NumberedRecords(0, 40);
  crInside[30 * 64 + 20] = '\r';
  std::vector<std::string> withCr = NumberedLines(0, 40);
  std::string text30 = NumberedText(30);
  withCr[30] = text30.substr(0, 20) + text30.substr(21) + Utf8(Cp437Glyph(0x0A));
  std::string ctrlZFirst = NumberedRecords(0, 100);
  ctrlZFirst[0] = '\x1a';

  const Case cases[] = {
      {"an empty log", "", BlankView()},
      {"63 bytes", std::string(63, 'x'), BlankView()},
      {"650 records' worth of CRs", std::string(41600, '\r'), BlankView()},
      {"Ctrl-Z as the first byte", ctrlZFirst, BlankView()},
      {"Ctrl-Z as the first byte, before the 650 loaded records",
       "\x1a" + std::string(63, 'z') + NumberedRecords(0, 700), RowsOf(NumberedLines(50, 650), 649)},
      {"Ctrl-Z beginning the fifth newest record", ctrlZAt95, RowsOf(upTo94, 99)},
      {"a CR inside a record", crInside, RowsOf(withCr, 39)},
      // DOS copy and editors end a text file with Ctrl-Z: the mark is not
      // part of the log, so the records still end where they should.
      {"a Ctrl-Z ending the file", NumberedRecords(0, 100) + "\x1a", RowsOf(NumberedLines(0, 100), 99)},
      {"three Ctrl-Zs ending a log of 700 records", NumberedRecords(0, 700) + "\x1a\x1a\x1a",
       RowsOf(NumberedLines(50, 650), 649)},
      // They report a length of 0 and cannot be positioned from their end.
      {"/proc/version", "", BlankView(), "/proc/version"},
      {"/proc/self/status", "", BlankView(), "/proc/self/status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempLog log(c.bytes);
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({c.path.empty() ? log.Path() : c.path}), c.rows));
    // The viewer is waiting for keys: End, Home and a page change nothing a
    // log without lines shows, and it is still there to be left with Esc.
    if (c.rows == BlankView()) {
      term.SendKeys("\x1b[F\x1b[6~\x1b[H\x1b[B");
      term.SendKeys("\x1b[A");
      ASSERT_TRUE(WaitForView(term, BlankView(), "still no line after the movement keys"));
    }
    EXPECT_TRUE(term.Running());
    ASSERT_TRUE(QuitWithEsc(term));
    EXPECT_EQ(term.Stdout(), "");
  }
}

TEST_F(ViewerOddFiles, SymbolicLinkAndSparseMultiGigabyteLogShowTheirNewestRecords) {
  struct Case {
    std::string name;
    std::int64_t sparseLength;  // 0: a symbolic link to a plain log
  };
  const Case cases[] = {{"a symbolic link to a log", 0},
                        {"a sparse log of 5 GiB", 5 * kGiB},
                        {"a sparse log of 5 GiB ending in a Ctrl-Z", 5 * kGiB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempLog log;
    std::string path = log.Path();
    if (c.sparseLength == 0) {
      log.Write(NumberedRecords(0, 700));
      path = log.Dir().PathOf("link to CALLER");
      ASSERT_EQ(symlink(log.Path().c_str(), path.c_str()), 0);
    } else {
      const bool marked = c.name.ends_with("Ctrl-Z");
      log.MakeSparse(c.sparseLength, NumberedRecords(0, 700) + (marked ? "\x1a" : ""));
      ASSERT_EQ(log.Size(), c.sparseLength);
    }
    const std::vector<std::string> lines = NumberedLines(50, 650);
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({path}), ViewOf(lines, 649)));
    term.SendKeys("\x1b[F");
    ASSERT_TRUE(WaitForView(term, ViewOf(lines, 18), "the oldest loaded lines"));
    ASSERT_TRUE(QuitWithEsc(term));
  }
}

TEST_F(ViewerOddFiles, RandomBytesNeitherHangNorBreakTheFrame) {
  struct Case {
    std::string name;
    unsigned seed;
    bool ctrlZ;  // whether Ctrl-Z may occur, which ends the data early
  };
  const Case cases[] = {
      {"random bytes", 20240601u, true},
      {"random bytes, no Ctrl-Z", 7u, false},
      {"random bytes, no Ctrl-Z, another seed", 99991u, false},
  };
  // The frame and everything outside the viewport, as a plain log shows it.
  Snapshot frame;
  {
    TempLog plain(NumberedRecords(0, 100));
    PtyTerminal term(25, 80);
    ASSERT_TRUE(StartViewer(term, ViewerLaunch({plain.Path()}), ViewOf(NumberedLines(0, 100), 99)));
    frame = term.Snap();
    ASSERT_TRUE(QuitWithEsc(term));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ", seed " + std::to_string(c.seed));
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    while (bytes.size() < 50000) {
      int b = byte(random);
      if (b == 0x1A && !c.ctrlZ) continue;
      bytes += static_cast<char>(b);
    }
    TempLog log(bytes);
    PtyTerminal term(25, 80);
    term.Start(ViewerLaunch({log.Path()}));
    // Drawn once the Loading window is gone and the last corner is there.
    ASSERT_TRUE(term.WaitFor("the viewer's first view", [&] {
      return FrameDrawn(term) && term.Text(12, 33, 45) != windows::kLoadingText.text && term.Cell(11, 26).text != "\u2552";
    }));
    // Move through the whole log and back: each row stays a row of its own.
    for (const char* keys : {"\x1b[6~", "\x1b[F", "\x1b[5~", "\x1b[H"}) {
      SCOPED_TRACE(Escaped(keys));
      term.SendKeys(keys);
      ASSERT_TRUE(term.WaitFor("the frame intact", [&] { return FrameDiff(frame, term.Snap()).empty(); }))
          << FrameDiff(frame, term.Snap());
      for (int r = 0; r < kViewRows; ++r) {
        EXPECT_EQ(term.Cell(kViewTop + r, kViewLeft).text, " ") << "row " << r << "\n" << term.Picture();
        EXPECT_EQ(term.Cell(kViewTop + r, kViewLeft + 63).text, " ") << "row " << r << "\n" << term.Picture();
      }
    }
    EXPECT_EQ(term.Bells(), 0);
    ASSERT_TRUE(QuitWithEsc(term));
    EXPECT_EQ(term.Stdout(), "");
    EXPECT_EQ(term.Stderr(), "");
  }
}

}  // namespace
}  // namespace e2e
