// The tail loader on logs made by the tests: which records reach which slots,
// the log closed after, and logs that grow or shrink while they are read.
#include "log/load_log_tail.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "log/line_buffer.hpp"
#include "log/log_file.hpp"
#include "log/log_reader.hpp"
#include "log/read_ahead.hpp"
#include "support/temp_log.hpp"

namespace korvane {
namespace {

using testing_support::kGiB;
using testing_support::LineText;
using testing_support::NumberedRecords;
using testing_support::NumberedText;
using testing_support::Record;
using testing_support::TempLog;

// The log file read through a test's action after every read (and, when
// given, after the seek): a board appending, or a log cut short, while the
// viewer loads.
class HookedLog : public LogReader {
 public:
  // The read action must be given, since it is called without a check; the seek action may be left
  // empty. The log is held by reference and must outlive this object.
  HookedLog(LogFile& file, std::function<void(int)> afterRead, std::function<void()> afterSeek = {})
      : file_(file), afterRead_(std::move(afterRead)), afterSeek_(std::move(afterSeek)) {}
  bool SeekFromEnd(std::int64_t offset) override {
    // The result is kept before the action runs, so a cut or an append made there cannot change
    // what this seek reports.
    const bool ok = file_.SeekFromEnd(offset);
    if (afterSeek_) afterSeek_();
    return ok;
  }
  long ReadText(char* buffer, std::size_t size) override {
    long got = file_.ReadText(buffer, size);
    // The action runs after the bytes have been handed over, so it can affect only later reads.
    // Reads are numbered from 1.
    afterRead_(++reads);
    return got;
  }
  void Close() override { file_.Close(); }
  int reads = 0;

 private:
  LogFile& file_;
  std::function<void(int)> afterRead_;
  std::function<void()> afterSeek_;
};

// The slot texts for count records starting at number first, padded as in a record but without its
// line end.
std::vector<std::string> Numbered(int first, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(LineText(NumberedText(first + i)));
  return lines;
}

// Takes its first list by value, so the caller's list stays as it was.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A line buffer and the log file it is loaded from.
struct Scene {
  // Opens file, sets the line count from its length, and loads from it, or
  // through reader when one is given.
  LoadResult Load(const TempLog& file, LogReader* reader = nullptr) {
    // A log that cannot be opened marks the test as failed here; the returned value only ends the
    // load.
    if (!log.Open(file.Path())) {
      ADD_FAILURE() << "cannot open " << file.Path();
      return LoadResult::kSeekFailed;
    }
    // Must come before the load: the loader takes the number of records from the buffer, and that
    // number is fixed by the length at this moment, whatever the file does later.
    lines->SetLineCount(LineCountFor(log.Length()));
    // A reader passed in has to read through this scene's log, because that is the file opened
    // above.
    return LoadLogTail(*lines, reader != nullptr ? *reader : log);
  }

  std::string Slot(int k) const { return std::string(lines->Text(k)); }

  // Every slot from 0 to 649: expected[k] below expected.size(), empty above.
  void ExpectSlots(const std::vector<std::string>& expected) const {
    // Goes through all 650 slots, so a line stored beyond the expected ones is found too. It stops
    // at the first difference, since records shifted by one would fail in nearly every slot.
    for (int k = 0; k < kMaxLines; ++k) {
      const std::string want = k < static_cast<int>(expected.size()) ? expected[static_cast<std::size_t>(k)] : "";
      if (Slot(k) != want) {
        ADD_FAILURE() << "slot " << k << " holds \"" << Slot(k) << "\", expected \"" << want << "\"";
        return;
      }
    }
  }

  std::unique_ptr<LineBuffer> lines = std::make_unique<LineBuffer>();
  LogFile log;
};

// Gives each test an empty scene. The tests that loop over cases build a scene per case instead,
// so that one case's lines cannot pass for the next one's.
class LoadLogTailTest : public ::testing::Test {
 protected:
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
};

struct TailCase {
  std::string_view name;
  std::string file;
  // The expected count of whole 64-byte records, held to 650: 63 bytes give 0, and 37 bytes plus
  // 651 records give 650.
  std::int32_t lineCount;
  std::vector<std::string> slots;
};

TEST_F(LoadLogTailTest, LoadsTheNewestRecordsOldestFirst) {
  std::string withNul = Record(NumberedText(1));
  withNul[20] = '\0';
  std::string withCr = Record(NumberedText(1));
  // Reading as text drops each CR. The line loses one character, so the LF that normally comes
  // after character 62 moves up into the slot as its last one.
  withCr[30] = '\r';
  std::string withCrLine = LineText(NumberedText(1));
  withCrLine.erase(30, 1);
  withCrLine += '\n';
  std::string withCtrlZ = Record(NumberedText(2));
  // Ctrl-Z ends the text for good: this slot keeps the 15 characters before it, and the records
  // after it are not read.
  withCtrlZ[15] = '\x1a';
  std::string withTwoCrs = Record(NumberedText(1));
  withTwoCrs[5] = '\r';
  withTwoCrs[40] = '\r';
  std::string withTwoCrsLine = LineText(NumberedText(1));
  // The later position goes first; erasing position 5 first would shift the other one from 40 to
  // 39.
  withTwoCrsLine.erase(40, 1);
  withTwoCrsLine.erase(5, 1);
  // Two dropped characters leave 60 and the LF, 61 in all, so the slot is one short of full and
  // anything left from an earlier read would show.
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
    EXPECT_EQ(fresh.lines->LineCount(), c.lineCount);
    fresh.ExpectSlots(c.slots);
    // The loader closes the log itself; nothing in the scene does it.
    EXPECT_FALSE(fresh.log.IsOpen());
  }
}

// Files of /proc report a length of 0 and refuse a seek from their end; with
// no record to load they are empty logs, not a seek error.
TEST_F(LoadLogTailTest, ProcFilesThatReportNoLengthLoadAsEmptyLogs) {
  for (const char* path : {"/proc/version", "/proc/self/status"}) {
    SCOPED_TRACE(path);
    Scene fresh;
    // Skipping ends the whole test, so the second path is not tried when the first cannot be
    // opened.
    if (!fresh.log.Open(path)) GTEST_SKIP() << path << " cannot be opened here";
    // The rest makes sense only for a length of 0, so this is checked before the load.
    ASSERT_EQ(fresh.log.Length(), 0) << "this kernel gives " << path << " a length";
    fresh.lines->SetLineCount(LineCountFor(fresh.log.Length()));
    EXPECT_EQ(LoadLogTail(*fresh.lines, fresh.log), LoadResult::kLoaded);
    EXPECT_FALSE(fresh.log.IsOpen());
    fresh.ExpectSlots({});
  }
}

TEST_F(LoadLogTailTest, FiveGigabyteSparseLogLoadsItsNewest650Records) {
  TempLog file;
  // The length does not fit in 32 bits, so a length or position cut to that size would lead to the
  // wrong place. The file is sparse, so the test needs little disk space.
  file.MakeSparse(5 * kGiB, NumberedRecords(0, 700));
  ASSERT_EQ(scene->Load(file), LoadResult::kLoaded);
  EXPECT_EQ(scene->lines->LineCount(), 650);
  scene->ExpectSlots(Numbered(50, 650));
}

TEST_F(LoadLogTailTest, RecordsAppendedBeforeTheSeekMoveTheRangeTowardsTheNewer) {
  TempLog file(NumberedRecords(0, 30));
  LogFile& log = scene->log;
  ASSERT_TRUE(log.Open(file.Path()));
  scene->lines->SetLineCount(LineCountFor(log.Length()));
  // The count stays 30 while the file grows to 35 records. The seek goes 30 records back from the
  // new end, so loading starts at record 5 and ends at 34.
  file.Append(NumberedRecords(30, 5));
  ASSERT_EQ(LoadLogTail(*scene->lines, log), LoadResult::kLoaded);
  EXPECT_EQ(scene->lines->LineCount(), 30);
  scene->ExpectSlots(Numbered(5, 30));
}

TEST_F(LoadLogTailTest, RecordsAppendedWhileReadingAreNotStored) {
  struct Case {
    std::string_view name;
    int records;
    int lineCount;
    // The records in the file less the lines loaded: 660 - 650 = 10.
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
    // Adds a record after every read, so a loader that read on to the end of the file would never
    // finish.
    HookedLog growing(fresh.log,
                      [&](int read) { file.Append(Record("appended after read " + std::to_string(read))); });
    ASSERT_EQ(fresh.Load(file, &growing), LoadResult::kLoaded);
    EXPECT_EQ(fresh.lines->LineCount(), c.lineCount);
    // The loader stops by count, one read for each line, not by reaching the end.
    EXPECT_EQ(growing.reads, c.lineCount);
    fresh.ExpectSlots(Numbered(c.firstLoaded, c.lineCount));
    EXPECT_FALSE(fresh.log.IsOpen());
  }
}

TEST_F(LoadLogTailTest, ALogCutShortWhileLoadingKeepsOnlyTheBytesRead) {
  // Six records promised, the log cut 20 bytes into its fifth record. The
  // tail is read from the file at the first record's read: a cut before it
  // leaves slot 4 those 20 bytes and nothing of record 3 that the buffer held
  // before, slot 5 empty; a cut after it takes nothing already read.
  struct Case {
    std::string_view name;
    bool cutAfterSeek;
    int cutAfterRead;  // 0: none
    std::vector<std::string> slots;
  };
  const Case cases[] = {
      {"cut between the seek and the first read", true, 0,
       Joined(Numbered(0, 4), {LineText(NumberedText(4)).substr(0, 20)})},
      {"cut after the first record's read", false, 1, Numbered(0, 6)},
      {"cut after the third record's read", false, 3, Numbered(0, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene fresh;
    TempLog file(NumberedRecords(0, 6));
    // Leaves 276 bytes: records 0 to 3 whole and 20 bytes of record 4.
    const auto cut = [&] { file.Truncate(4 * 64 + 20); };
    HookedLog shrinking(
        fresh.log, [&](int read) { if (read == c.cutAfterRead) cut(); },
        [&] { if (c.cutAfterSeek) cut(); });
    ASSERT_EQ(fresh.Load(file, &shrinking), LoadResult::kLoaded);
    EXPECT_EQ(fresh.lines->LineCount(), 6);
    // The loader makes all six reads even when the file has run out; the reads past the end leave
    // their slots empty.
    EXPECT_EQ(shrinking.reads, 6);
    fresh.ExpectSlots(c.slots);
  }
}

TEST_F(LoadLogTailTest, ALogThatShrankBeforeTheSeekLoadsNothingAndIsClosed) {
  TempLog file(NumberedRecords(0, 10));
  LogFile& log = scene->log;
  ASSERT_TRUE(log.Open(file.Path()));
  scene->lines->SetLineCount(LineCountFor(log.Length()));
  // Only 320 bytes are left, but ten records ask for a seek 640 bytes back from the end, which
  // lies before the start of the file.
  file.Truncate(5 * 64);
  int reads = 0;
  HookedLog counted(log, [&](int read) { reads = read; });

  EXPECT_EQ(LoadLogTail(*scene->lines, counted), LoadResult::kSeekFailed);
  // The action runs only after a read, so 0 means that none was tried after the failed seek.
  EXPECT_EQ(reads, 0);
  EXPECT_FALSE(log.IsOpen());
  // The count keeps its value from before the load, so after a failed seek it says nothing about
  // which slots are filled.
  EXPECT_EQ(scene->lines->LineCount(), 10);
  scene->ExpectSlots({});
}

// A read that fails (an I/O error on the disk) ends the load there: the
// result says so, the log is closed and nothing more is read from it, so the
// viewer never shows a log it could read only in part as if it were whole.
TEST_F(LoadLogTailTest, AFailedReadEndsTheLoadAsAReadFailure) {
  // The log file's own reads, the one given (counted from 1) failing instead.
  class FailingLog : public LogReader {
   public:
    FailingLog(LogFile& file, int failAt) : file_(file), failAt_(failAt) {}
    bool SeekFromEnd(std::int64_t offset) override { return file_.SeekFromEnd(offset); }
    long ReadText(char* buffer, std::size_t size) override {
      ++reads;
      if (reads == failAt_) return -1;
      return file_.ReadText(buffer, size);
    }
    void Close() override { file_.Close(); }
    int reads = 0;

   private:
    LogFile& file_;
    int failAt_;
  };
  struct Case {
    std::string name;
    int failAt;
    std::vector<std::string> slots;  // what the reads before the failure gave
  };
  const Case cases[] = {
      {"the first read", 1, {}},
      {"the 300th read", 300, Numbered(50, 299)},
      {"the last record's read", 650, Numbered(50, 649)},
  };
  TempLog file(NumberedRecords(0, 700));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene fresh;
    ASSERT_TRUE(fresh.log.Open(file.Path()));
    fresh.lines->SetLineCount(LineCountFor(fresh.log.Length()));
    FailingLog failing(fresh.log, c.failAt);
    EXPECT_EQ(LoadLogTail(*fresh.lines, failing), LoadResult::kReadFailed);
    EXPECT_EQ(failing.reads, c.failAt) << "no read after the failure";
    EXPECT_FALSE(fresh.log.IsOpen());
    EXPECT_EQ(fresh.lines->LineCount(), 650);
    fresh.ExpectSlots(c.slots);
  }
}

// A log in memory read through the read-ahead, as the log file reads its
// file: blocks of 64 KiB, each read of the bytes failing from byte failAt on,
// as a disk's bad block does.
class BadBlockLog : public LogReader, private ByteSource {
 public:
  BadBlockLog(std::string bytes, std::size_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
  bool SeekFromEnd(std::int64_t offset) override {
    if (offset < 0 || static_cast<std::size_t>(offset) > bytes_.size()) return false;
    at_ = bytes_.size() - static_cast<std::size_t>(offset);
    ahead_.Discard();
    return true;
  }
  long ReadText(char* buffer, std::size_t size) override { return ahead_.Read(*this, buffer, size); }
  void Close() override { closed = true; }
  bool closed = false;

 private:
  long ReadBytes(char* buffer, std::size_t size) override {
    if (at_ >= failAt_) return -1;
    const std::size_t take = std::min({size, bytes_.size() - at_, failAt_ - at_});
    std::copy_n(bytes_.data() + at_, take, buffer);
    at_ += take;
    return static_cast<long>(take);
  }

  std::string bytes_;
  std::size_t failAt_;
  std::size_t at_ = 0;
  ReadAhead ahead_;
};

// The block that fails is cut short at the bad spot: the record it cuts gets
// the bytes before it, and the next record's read reports the failure.
TEST_F(LoadLogTailTest, ABadBlockEndsTheLoadAtTheRecordAfterIt) {
  struct Case {
    std::string name;
    std::size_t failAt;
    std::vector<std::string> slots;
  };
  const std::string bytes = NumberedRecords(0, 700);
  const Case cases[] = {
      {"at the tail's first byte", 50 * 64, {}},
      {"20 bytes into record 350", 350 * 64 + 20,
       Joined(Numbered(50, 300), {NumberedText(350).substr(0, 20)})},
      {"on record 600's first byte", 600 * 64, Numbered(50, 550)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene fresh;
    fresh.lines->SetLineCount(LineCountFor(static_cast<std::int64_t>(bytes.size())));
    BadBlockLog log(bytes, c.failAt);
    EXPECT_EQ(LoadLogTail(*fresh.lines, log), LoadResult::kReadFailed);
    EXPECT_TRUE(log.closed);
    fresh.ExpectSlots(c.slots);
  }
}

// A file ended by DOS's Ctrl-Z mark loads the same records as without it:
// counted back from the mark, each read starts on a record's first byte.
TEST_F(LoadLogTailTest, AnEndOfFileMarkDoesNotShiftTheRecords) {
  struct Case {
    std::string name;
    std::string file;
    std::vector<std::string> slots;
  };
  const Case cases[] = {
      {"700 records and one Ctrl-Z", NumberedRecords(0, 700) + "\x1a", Numbered(50, 650)},
      {"30 records and two Ctrl-Zs", NumberedRecords(0, 30) + "\x1a\x1a", Numbered(0, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempLog file(c.file);
    Scene fresh;
    ASSERT_EQ(fresh.Load(file), LoadResult::kLoaded);
    EXPECT_EQ(fresh.lines->LineCount(), static_cast<int>(c.slots.size()));
    fresh.ExpectSlots(c.slots);
  }
}

TEST_F(LoadLogTailTest, TheLogsBytesAndModificationTimeAreUnchanged) {
  std::string bytes = NumberedRecords(0, 700);
  // Index 41,000 is character 40 of record 640 and index 43,000 is character 56 of record 671.
  // Both lie among the loaded records 50 to 699, so the load passes through a CR and a Ctrl-Z.
  bytes[41'000] = '\r';
  bytes[43'000] = '\x1a';
  TempLog file(bytes);
  // An old time makes any write visible, since writing would set the present time.
  file.SetModTime(946'684'800, 123'456'789);  // 2000-01-01
  // The time is read back and compared with itself later, because a file system may store the
  // nanoseconds more coarsely than they were set.
  const timespec old = file.ModTime();
  ASSERT_EQ(old.tv_sec, 946'684'800);
  ASSERT_EQ(scene->Load(file), LoadResult::kLoaded);
  EXPECT_EQ(file.Contents(), bytes);
  const timespec now = file.ModTime();
  EXPECT_EQ(now.tv_sec, old.tv_sec);
  EXPECT_EQ(now.tv_nsec, old.tv_nsec);
}

}  // namespace
}  // namespace korvane
