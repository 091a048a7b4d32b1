// The tail loader on small logs made by the tests, drawing on a kit with the
// fake device over a log window like the main screen's.
#include "log/load_log_tail.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/viewer.hpp"
#include "kit/kit.hpp"
#include "log/log_file.hpp"
#include "support/fake_device.hpp"
#include "support/screen_picture.hpp"
#include "support/temp_log.hpp"

namespace korvane {
namespace {

using testing_support::FakeDevice;
using testing_support::kGiB;
using testing_support::LineText;
using testing_support::NumberedRecords;
using testing_support::NumberedText;
using testing_support::Record;
using testing_support::TempLog;

constexpr kit::Rect kLogWindow{2, 7, 22, 72};
constexpr kit::Rect kViewport{3, 8, 21, 71};

// A LogFile that runs a test's action after every read: a board appending,
// or a log cut short, while the viewer loads.
class HookedLog : public LogFile {
 public:
  explicit HookedLog(std::function<void(int)> afterRead) : afterRead_(std::move(afterRead)) {}
  long ReadText(char* buffer, std::size_t size) override {
    long got = LogFile::ReadText(buffer, size);
    afterRead_(++reads);
    return got;
  }
  int reads = 0;

 private:
  std::function<void(int)> afterRead_;
};

std::vector<std::string> Numbered(int first, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(LineText(NumberedText(first + i)));
  return lines;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A kit on the fake device with the main screen's log window open over a
// known pattern, and a viewer on it.
struct Scene {
  Scene() {
    testing_support::FillPattern(kit.GetScreen());
    kit.OpenWindow(kLogWindow, kit::BorderStyle::kDoubleTopSingleSide, 0x70, 0x07);
    // Known characters in the viewport, so that a shadow is seen to keep them
    // and the clear is seen to remove them.
    for (int row = kViewport.top; row <= kViewport.bottom; ++row)
      for (int col = kViewport.left; col <= kViewport.right; ++col)
        kit.GetScreen().At(row, col) = kit::Cell{static_cast<std::uint8_t>('A' + (row * 7 + col) % 26), 0x07};
    before = kit.GetScreen();
  }

  // Opens file into log, sets the line count from its length, and loads.
  LoadResult Load(const TempLog& file, LogFile& into) {
    if (!into.Open(file.Path())) {
      ADD_FAILURE() << "cannot open " << file.Path();
      return LoadResult::kSeekFailed;
    }
    viewer.lineCount = LineCountFor(into.Length());
    return LoadLogTail(viewer, into);
  }
  LoadResult Load(const TempLog& file) { return Load(file, log); }

  std::string Slot(int k) const { return std::string(viewer.lines[static_cast<std::size_t>(k)].data()); }

  // Every slot from 0 to 649: expected[k] below expected.size(), empty above,
  // and nothing but NULs behind each slot's end.
  void ExpectSlots(const std::vector<std::string>& expected) const {
    for (int k = 0; k < kMaxLines; ++k) {
      const std::string want = k < static_cast<int>(expected.size()) ? expected[static_cast<std::size_t>(k)] : "";
      if (Slot(k) != want) {
        ADD_FAILURE() << "slot " << k << " holds \"" << Slot(k) << "\", expected \"" << want << "\"";
        return;
      }
      const LineSlot& slot = viewer.lines[static_cast<std::size_t>(k)];
      for (std::size_t i = want.size(); i < slot.size(); ++i)
        if (slot[i] != '\0') {
          ADD_FAILURE() << "slot " << k << " has byte " << int(slot[i]) << " at " << i << " behind its end";
          return;
        }
    }
  }

  // The screen after a normal load: the viewport blank in 0x0F, every other
  // cell as before, the log window active at (0, 0) with its text attribute.
  void ExpectViewportClearedAndRestAsBefore() const {
    kit::Screen expected = before;
    for (int row = kViewport.top; row <= kViewport.bottom; ++row)
      for (int col = kViewport.left; col <= kViewport.right; ++col) expected.At(row, col) = kit::Cell{' ', 0x0F};
    EXPECT_EQ(testing_support::ScreenDiff(expected, kit.GetScreen()), "");
    EXPECT_EQ(kit.WindowCount(), 1);
    EXPECT_EQ(kit.Outer(), kLogWindow);
    EXPECT_EQ(kit.GetPos(), (kit::Pos{0, 0}));
    EXPECT_EQ(kit.TextAttr(), 0x07);
  }

  FakeDevice device;
  kit::Kit kit{device};
  Viewer viewer{kit};
  LogFile log;
  kit::Screen before;
};

class LoadLogTailTest : public ::testing::Test {
 protected:
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
};

struct TailCase {
  std::string_view name;
  std::string file;
  std::int32_t lineCount;
  std::vector<std::string> slots;
};

TEST_F(LoadLogTailTest, LoadsTheNewestRecordsOldestFirst) {
  std::string withNul = Record(NumberedText(1));
  withNul[20] = '\0';
  std::string withCr = Record(NumberedText(1));
  withCr[30] = '\r';
  std::string withCrLine = LineText(NumberedText(1));
  withCrLine.erase(30, 1);
  withCrLine += '\n';
  std::string withCtrlZ = Record(NumberedText(2));
  withCtrlZ[15] = '\x1a';
  std::string withTwoCrs = Record(NumberedText(1));
  withTwoCrs[5] = '\r';
  withTwoCrs[40] = '\r';
  std::string withTwoCrsLine = LineText(NumberedText(1));
  withTwoCrsLine.erase(40, 1);
  withTwoCrsLine.erase(5, 1);
  withTwoCrsLine += '\n';

  const TailCase cases[] = {
      {"an empty log loads nothing", "", 0, {}},
      {"63 bytes are no whole record", std::string(63, 'x'), 0, {}},
      {"one record", NumberedRecords(0, 1), 1, Numbered(0, 1)},
      {"exactly 21 records", NumberedRecords(0, 21), 21, Numbered(0, 21)},
      {"exactly 650 records", NumberedRecords(0, 650), 650, Numbered(0, 650)},
      {"700 records: slot 0 is the 650th from the end, slot 649 the last",
       NumberedRecords(0, 700), 650, Numbered(50, 650)},
      {"a length that is not a multiple of 64: the bytes at the start are never read",
       "head!" + NumberedRecords(0, 3), 3, Numbered(0, 3)},
      {"an odd length and more than 650 records", std::string(37, '*') + NumberedRecords(0, 651), 650,
       Numbered(1, 650)},
      {"a NUL in a record's text ends its line", NumberedRecords(0, 1) + withNul + NumberedRecords(2, 1), 3,
       {LineText(NumberedText(0)), LineText(NumberedText(1)).substr(0, 20), LineText(NumberedText(2))}},
      {"one CR in a record's text: the LF becomes the 62nd character, later records fine",
       NumberedRecords(0, 1) + withCr + NumberedRecords(2, 2), 4,
       {LineText(NumberedText(0)), withCrLine, LineText(NumberedText(2)), LineText(NumberedText(3))}},
      {"two CRs in a record's text: no stale byte from the read before",
       NumberedRecords(0, 1) + withTwoCrs + NumberedRecords(2, 1), 3,
       {LineText(NumberedText(0)), withTwoCrsLine, LineText(NumberedText(2))}},
      {"a Ctrl-Z in a record: the bytes before it, later slots empty",
       NumberedRecords(0, 2) + withCtrlZ + NumberedRecords(3, 2), 5,
       Joined(Numbered(0, 2), {LineText(NumberedText(2)).substr(0, 15)})},
      {"a Ctrl-Z first in a record leaves its slot and the later ones empty",
       NumberedRecords(0, 2) + "\x1a" + std::string(63, 'z') + NumberedRecords(3, 1), 4, Numbered(0, 2)},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene fresh;
    TempLog file(c.file);
    EXPECT_EQ(fresh.Load(file), LoadResult::kLoaded);
    EXPECT_EQ(fresh.viewer.lineCount, c.lineCount);
    fresh.ExpectSlots(c.slots);
    EXPECT_FALSE(fresh.log.IsOpen());
    fresh.ExpectViewportClearedAndRestAsBefore();
    EXPECT_EQ(fresh.device.keysRead, 0);
  }
}

TEST_F(LoadLogTailTest, FiveGigabyteSparseLogLoadsItsNewest650Records) {
  TempLog file;
  file.MakeSparse(5 * kGiB, NumberedRecords(0, 700));
  ASSERT_EQ(scene->Load(file), LoadResult::kLoaded);
  EXPECT_EQ(scene->viewer.lineCount, 650);
  scene->ExpectSlots(Numbered(50, 650));
  scene->ExpectViewportClearedAndRestAsBefore();
}

TEST_F(LoadLogTailTest, RecordsAppendedBeforeTheSeekMoveTheRangeTowardsTheNewer) {
  TempLog file(NumberedRecords(0, 30));
  LogFile& log = scene->log;
  ASSERT_TRUE(log.Open(file.Path()));
  scene->viewer.lineCount = LineCountFor(log.Length());
  file.Append(NumberedRecords(30, 5));
  ASSERT_EQ(LoadLogTail(scene->viewer, log), LoadResult::kLoaded);
  EXPECT_EQ(scene->viewer.lineCount, 30);
  scene->ExpectSlots(Numbered(5, 30));
}

TEST_F(LoadLogTailTest, RecordsAppendedWhileReadingAreNotStored) {
  struct Case {
    std::string_view name;
    int records;
    int lineCount;
    int firstLoaded;
  };
  const Case cases[] = {
      {"fewer than 650 records", 25, 25, 0},
      {"more than 650 records", 660, 650, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene fresh;
    TempLog file(NumberedRecords(0, c.records));
    HookedLog growing([&](int read) { file.Append(Record("appended after read " + std::to_string(read))); });
    ASSERT_EQ(fresh.Load(file, growing), LoadResult::kLoaded);
    EXPECT_EQ(fresh.viewer.lineCount, c.lineCount);
    EXPECT_EQ(growing.reads, c.lineCount);
    fresh.ExpectSlots(Numbered(c.firstLoaded, c.lineCount));
    EXPECT_FALSE(growing.IsOpen());
  }
}

TEST_F(LoadLogTailTest, ALogCutShortWhileReadingKeepsOnlyTheBytesRead) {
  // Six records promised; after the third read the log is cut 20 bytes into
  // its fifth record: slot 4 holds those 20 bytes and nothing of record 3
  // that the buffer held before, slot 5 stays empty.
  TempLog file(NumberedRecords(0, 6));
  HookedLog shrinking([&](int read) {
    if (read == 3) file.Truncate(4 * 64 + 20);
  });
  ASSERT_EQ(scene->Load(file, shrinking), LoadResult::kLoaded);
  EXPECT_EQ(scene->viewer.lineCount, 6);
  EXPECT_EQ(shrinking.reads, 6);
  scene->ExpectSlots(Joined(Numbered(0, 4), {LineText(NumberedText(4)).substr(0, 20)}));
  scene->ExpectViewportClearedAndRestAsBefore();
}

TEST_F(LoadLogTailTest, TheLoadingWindowIsPresentedBeforeReading) {
  TempLog file(NumberedRecords(0, 40));
  ASSERT_EQ(scene->Load(file), LoadResult::kLoaded);
  const auto& frames = scene->device.frames;
  ASSERT_EQ(frames.size(), 1u);
  const kit::Screen& shown = frames[0].screen;

  // Border: style 3 (double horizontal, single vertical lines) in 0x5E.
  struct BorderCell {
    int row, col;
    std::uint8_t ch;
  };
  std::vector<BorderCell> border = {{11, 26, 0xD5}, {11, 53, 0xB8}, {12, 26, 0xB3},
                                    {12, 53, 0xB3}, {13, 26, 0xD4}, {13, 53, 0xBE}};
  for (int col = 27; col <= 52; ++col) {
    border.push_back({11, col, 0xCD});
    border.push_back({13, col, 0xCD});
  }
  for (const BorderCell& b : border) {
    SCOPED_TRACE("(" + std::to_string(b.row) + ", " + std::to_string(b.col) + ")");
    EXPECT_EQ(shown.At(b.row, b.col), (kit::Cell{b.ch, 0x5E}));
  }

  // The interior row: "L o a d i n g" in blinking white at columns 33 to 45,
  // the rest blank in 0x5F.
  EXPECT_EQ(testing_support::RowText(shown, 12, 27, 52), "      L o a d i n g       ");
  EXPECT_TRUE(testing_support::AllAttr(shown, 12, 33, 45, 0xDF));
  EXPECT_TRUE(testing_support::AllAttr(shown, 12, 27, 32, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, 12, 46, 52, 0x5F));

  // The shadow keeps the characters under it and takes 0x08; every other
  // cell is as it was before loading.
  kit::Screen expected = scene->before;
  for (int row = 11; row <= 13; ++row)
    for (int col = 26; col <= 53; ++col) expected.At(row, col) = shown.At(row, col);
  for (int row = 12; row <= 13; ++row)
    for (int col = 54; col <= 55; ++col) expected.At(row, col).attr = 0x08;
  for (int col = 28; col <= 55; ++col) expected.At(14, col).attr = 0x08;
  EXPECT_EQ(testing_support::ScreenDiff(expected, shown), "");

  EXPECT_TRUE(scene->device.pauses.empty());
  scene->ExpectViewportClearedAndRestAsBefore();
}

TEST_F(LoadLogTailTest, ALogThatShrankBeforeTheSeekShowsTheSeekErrorAndWaitsForAKey) {
  TempLog file(NumberedRecords(0, 10));
  LogFile& log = scene->log;
  ASSERT_TRUE(log.Open(file.Path()));
  scene->viewer.lineCount = LineCountFor(log.Length());
  file.Truncate(5 * 64);
  scene->device.PushKey('q');

  EXPECT_EQ(LoadLogTail(scene->viewer, log), LoadResult::kSeekFailed);
  EXPECT_EQ(scene->device.keysRead, 1);
  EXPECT_EQ(scene->device.KeysLeft(), 0u);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(scene->viewer.lineCount, 10);
  scene->ExpectSlots({});

  // The frame shown while the key was awaited: the message window centred in
  // the viewport (rows 10 to 14, columns 20 to 59) with its shadow.
  ASSERT_GE(scene->device.frames.size(), 2u);
  const kit::Screen& shown = scene->device.frames.back().screen;
  EXPECT_EQ(testing_support::RowText(shown, 10, 20, 59), "╒══════════════════════════════════════╕");
  EXPECT_EQ(testing_support::RowText(shown, 11, 20, 59), "│  Seek error while loading buffer!!   │");
  EXPECT_EQ(testing_support::RowText(shown, 12, 20, 59), "│                                      │");
  EXPECT_EQ(testing_support::RowText(shown, 13, 20, 59), "│        Press any key to exit         │");
  EXPECT_EQ(testing_support::RowText(shown, 14, 20, 59), "╘══════════════════════════════════════╛");
  EXPECT_TRUE(testing_support::AllAttr(shown, 10, 20, 59, 0x5E));
  EXPECT_TRUE(testing_support::AllAttr(shown, 14, 20, 59, 0x5E));
  for (int row = 11; row <= 13; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(testing_support::AllAttr(shown, row, 20, 20, 0x5E));
    EXPECT_TRUE(testing_support::AllAttr(shown, row, 59, 59, 0x5E));
  }
  EXPECT_TRUE(testing_support::AllAttr(shown, 11, 21, 58, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, 12, 21, 58, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, 13, 21, 28, 0x5F));
  EXPECT_TRUE(testing_support::AllAttr(shown, 13, 29, 49, 0x5E));
  EXPECT_TRUE(testing_support::AllAttr(shown, 13, 50, 58, 0x5F));
  // Shadow: columns 60 and 61 of rows 11 to 14, row 15 columns 22 to 61. The
  // Loading window is gone and nothing else differs from before the load.
  kit::Screen expected = scene->before;
  for (int row = 10; row <= 14; ++row)
    for (int col = 20; col <= 59; ++col) expected.At(row, col) = shown.At(row, col);
  for (int row = 11; row <= 14; ++row)
    for (int col = 60; col <= 61; ++col) expected.At(row, col).attr = 0x08;
  for (int col = 22; col <= 61; ++col) expected.At(15, col).attr = 0x08;
  EXPECT_EQ(testing_support::ScreenDiff(expected, shown), "");

  // After the key every window the loader opened is gone and nothing is cleared.
  EXPECT_EQ(testing_support::ScreenDiff(scene->before, scene->kit.GetScreen()), "");
  EXPECT_EQ(scene->kit.WindowCount(), 1);
  EXPECT_EQ(scene->kit.Outer(), kLogWindow);
}

TEST_F(LoadLogTailTest, TheLogsBytesAndModificationTimeAreUnchanged) {
  std::string bytes = NumberedRecords(0, 700);
  bytes[41'000] = '\r';
  bytes[43'000] = '\x1a';
  TempLog file(bytes);
  const timespec old{946'684'800, 123'456'789};  // 2000-01-01
  file.SetModTime(old);
  ASSERT_EQ(scene->Load(file), LoadResult::kLoaded);
  EXPECT_EQ(file.Contents(), bytes);
  const timespec now = file.ModTime();
  EXPECT_EQ(now.tv_sec, old.tv_sec);
  EXPECT_EQ(now.tv_nsec, old.tv_nsec);
}

}  // namespace
}  // namespace korvane
