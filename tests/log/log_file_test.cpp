// The log file on real temporary files: what opens, the 64-bit length and
// line count, the seek from the end and the text-mode reading rules.
#include "log/log_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "log/line_buffer.hpp"
#include "support/temp_log.hpp"

namespace korvane {
namespace {

using testing_support::kGiB;
using testing_support::NumberedRecords;
using testing_support::NumberedText;
using testing_support::Record;
using testing_support::TempDir;
using testing_support::TempLog;

// The text delivered by one ReadText of size bytes; "<-1>" for a failure.
std::string ReadOnce(LogFile& log, std::size_t size) {
  // The spare byte keeps the vector non-empty, so a read of zero bytes still gets a real pointer.
  // The result is built from the returned count rather than up to a terminator, so NUL bytes in
  // the data survive the comparison.
  std::vector<char> buffer(size + 1, '#');
  long got = log.ReadText(buffer.data(), size);
  if (got < 0) return "<-1>";
  return std::string(buffer.data(), static_cast<std::size_t>(got));
}

// The count is the number of whole 64-byte records, never below 0 or above 650. So 41,599 bytes
// give 649, since the last record lacks a byte, and 41,600 give exactly 650.
TEST(LineCountFor, LengthsGiveTheRecordCountCappedAt650) {
  struct Case {
    std::int64_t length;
    std::int32_t lineCount;
  };
  // The large lengths catch a quotient narrowed before it is capped: 65,537 cut to 16 bits would
  // be 1, and 2^62 / 64 = 2^56 cut to 32 bits would be 0. The -1 is what Length returns for a
  // closed log, and it must count as no lines.
  const Case cases[] = {
      {0, 0},         {63, 0},         {64, 1},          {41'599, 649},
      {41'600, 650},  {41'664, 650},   {4'194'368, 650},  // a quotient of 65,537
      {5 * kGiB, 650}, {std::int64_t{1} << 62, 650},
      {-1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(LineCountFor(c.length), c.lineCount);
  }
}

// The same boundaries as above, but with the length taken from the file system, so a size beyond
// 32 bits has to come through Length intact before it is capped. The negative length is left out
// because no file can have it.
TEST(LogFile, LengthOfRealFilesIsTheirSizeAndGivesTheLineCount) {
  struct Case {
    std::int64_t length;
    std::int32_t lineCount;
  };
  const Case cases[] = {
      {0, 0},        {63, 0},        {64, 1},          {41'599, 649},
      {41'600, 650}, {41'664, 650},  {4'194'368, 650}, {5 * kGiB, 650},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    TempLog file;
    file.Truncate(c.length);  // a hole: even 5 GiB costs no disk
    LogFile log;
    ASSERT_TRUE(log.Open(file.Path()));
    EXPECT_EQ(log.Length(), c.length);
    EXPECT_EQ(LineCountFor(log.Length()), c.lineCount);
  }
}

// Ctrl-Z bytes at the very end of the file are its DOS end-of-file mark:
// the length leaves them out and seeks count back from before them. Only the
// file's last 4096 bytes are searched; a Ctrl-Z anywhere else is data (the
// reading rules end the data there) and counts in the length.
TEST(LogFile, TrailingCtrlZsAreTheEndMarkAndNotPartOfTheLength) {
  const std::string records = NumberedRecords(0, 10);  // 640 bytes
  std::string ctrlZInside = records;
  ctrlZInside[5 * 64] = '\x1a';
  struct Case {
    std::string_view name;
    std::string file;
    std::int64_t length;
    std::string newest;  // the first 13 bytes read after SeekFromEnd(64), or "" when that seek fails
  };
  const Case cases[] = {
      {"one Ctrl-Z", records + "\x1a", 640, NumberedText(9).substr(0, 13)},
      {"three Ctrl-Zs", records + "\x1a\x1a\x1a", 640, NumberedText(9).substr(0, 13)},
      {"a length that is no multiple of 64, then the mark", records + "abc\x1a", 643,
       NumberedText(9).substr(3, 13)},
      {"a Ctrl-Z that does not end the file", records + "\x1a" + "x", 642, ""},
      {"a Ctrl-Z inside the data only", ctrlZInside, 640, NumberedText(9).substr(0, 13)},
      {"nothing but Ctrl-Zs", std::string(100, '\x1a'), 0, ""},
      {"more Ctrl-Zs than the last 4096 bytes", records + std::string(5000, '\x1a'), 640 + 5000 - 4096, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempLog file(c.file);
    LogFile log;
    ASSERT_TRUE(log.Open(file.Path()));
    EXPECT_EQ(log.Length(), c.length);
    EXPECT_EQ(LineCountFor(log.Length()), c.length / 64);
    if (c.newest.empty()) continue;
    ASSERT_TRUE(log.SeekFromEnd(64));
    EXPECT_EQ(ReadOnce(log, 13), c.newest);
    // The whole data counted back from before the mark: the first record.
    ASSERT_TRUE(log.SeekFromEnd(c.length));
    EXPECT_EQ(ReadOnce(log, 13), NumberedText(0).substr(0, 13));
    EXPECT_FALSE(log.SeekFromEnd(c.length + 1));
  }
}

TEST(LogFile, TheEndMarkOfAFiveGigabyteSparseLogIsFound) {
  TempLog file;
  file.MakeSparse(5 * kGiB, NumberedRecords(0, 2) + "\x1a");
  LogFile log;
  ASSERT_TRUE(log.Open(file.Path()));
  EXPECT_EQ(log.Length(), 5 * kGiB - 1);
  ASSERT_TRUE(log.SeekFromEnd(128));
  EXPECT_EQ(ReadOnce(log, 64), testing_support::LineText(NumberedText(0)) + "\n");
}

TEST(LogFile, OpensARegularFileReadOnlyWithoutALock) {
  TempLog file(NumberedRecords(0, 3));
  LogFile log;
  ASSERT_TRUE(log.Open(file.Path()));
  EXPECT_TRUE(log.IsOpen());
  // The board must be able to go on using the file: an exclusive lock by
  // someone else still succeeds while the viewer holds it open.
  int other = ::open(file.Path().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // An flock lock belongs to the open file description, so this second descriptor would conflict
  // with one held through the log even within the same process. LOCK_NB turns such a conflict into
  // a failure instead of a wait.
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  // The struct keyword is needed because flock also names the function called above. The zeroed
  // l_len makes the region run from byte 0 to the end of the file, however far it grows.
  struct flock region {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  EXPECT_EQ(::fcntl(other, F_GETLK, &region), 0);
  EXPECT_EQ(region.l_type, F_UNLCK);
  ::close(other);
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.Length(), -1);
}

TEST(LogFile, AnythingButARegularFileFailsToOpenWithoutHanging) {
  TempDir dir;
  struct Case {
    std::string_view name;
    std::string path;
    std::string reason;  // OpenFailure()'s answer
  };
  const Case cases[] = {
      {"missing path", dir.PathOf("no-such-CALLER"), "No such file or directory"},
      {"directory", dir.MakeDir("CALLERS"), "Is a directory"},
      {"FIFO without a writer", dir.MakeFifo("CALLER.fifo"), "Not a regular file"},
      {"character device", "/dev/null", "Not a regular file"},
      {"empty path", "", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogFile log;
    auto opened = std::async(std::launch::async, [&] { return log.Open(c.path); });
    if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Release an open that blocks for a writer, so the test can report it.
      int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      opened.wait();
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "Open blocked";
      continue;
    }
    EXPECT_FALSE(opened.get());
    EXPECT_EQ(log.OpenFailure(), c.reason);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Length(), -1);
    EXPECT_FALSE(log.SeekFromEnd(0));
    char buffer[64];
    EXPECT_EQ(log.ReadText(buffer, sizeof buffer), -1);
  }
}

TEST(LogFile, OpeningAgainLeavesOnlyTheNewFileOpen) {
  TempLog first(Record("first"));
  TempLog second(Record("second"));
  LogFile log;
  ASSERT_TRUE(log.Open(first.Path()));
  ASSERT_TRUE(log.Open(second.Path()));
  EXPECT_EQ(ReadOnce(log, 6), "second");
  EXPECT_FALSE(log.Open(first.Dir().Path()));
  EXPECT_FALSE(log.IsOpen());
  // A later success forgets why the open before it failed.
  ASSERT_TRUE(log.Open(first.Path()));
  EXPECT_EQ(log.OpenFailure(), "");
}

TEST(LogFile, SeekFromEndCountsBackFromTheEndAndNeverBeforeByteZero) {
  const std::string records = NumberedRecords(0, 10);  // 640 bytes
  struct Case {
    std::string_view name;
    std::int64_t offset;
    bool ok;
    std::string next;  // the first 13 bytes read after the seek
  };
  // With ten records of 64 bytes, an offset of 256 lands on byte 640 - 256 = 384, the start of
  // record 6. An offset of 640 is the largest accepted, and 641 is refused rather than clamped to
  // byte zero.
  const Case cases[] = {
      {"the newest record", 64, true, NumberedText(9).substr(0, 13)},
      {"the fourth from the end", 256, true, NumberedText(6).substr(0, 13)},
      {"the whole file", 640, true, NumberedText(0).substr(0, 13)},
      {"the end itself", 0, true, ""},
      {"one byte before the start", 641, false, NumberedText(0).substr(0, 13)},
      {"far before the start", 41'600, false, NumberedText(0).substr(0, 13)},
      {"a negative offset", -64, false, NumberedText(0).substr(0, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempLog file(records);
    LogFile log;
    ASSERT_TRUE(log.Open(file.Path()));
    EXPECT_EQ(log.SeekFromEnd(c.offset), c.ok);
    // A failed seek leaves the position where it was, at the start.
    EXPECT_EQ(ReadOnce(log, 13), c.next);
  }
}

TEST(LogFile, SeekReachesTheEndOfAFiveGigabyteLog) {
  TempLog file;
  file.MakeSparse(5 * kGiB, NumberedRecords(0, 2));
  LogFile log;
  ASSERT_TRUE(log.Open(file.Path()));
  // The target is byte 5,368,709,120 - 128 = 5,368,708,992, which does not fit in 32 bits. A
  // truncated position would land in the hole and deliver NULs instead of record 0.
  ASSERT_TRUE(log.SeekFromEnd(128));
  EXPECT_EQ(ReadOnce(log, 64), testing_support::LineText(NumberedText(0)) + "\n");
  // The offset counts from the end of the file, not from where the last read stopped. Going back
  // 650 records puts 648 records' worth of hole before the two real ones, and a hole reads as NUL
  // bytes.
  ASSERT_TRUE(log.SeekFromEnd(41'600));
  EXPECT_EQ(ReadOnce(log, 8), std::string(8, '\0'));  // inside the hole
}

// Each case: the file's bytes, then the successive reads (size and the bytes
// delivered). Every delivered count equals the length of its expected text.
struct ReadCase {
  std::string_view name;
  std::string file;
  // The reads run in order on one open log, each going on from where the one before stopped, so a
  // case also shows how much of the file a read used up.
  std::vector<std::pair<std::size_t, std::string>> reads;
};

TEST(LogFile, ReadTextKeepsTheTextModeRules) {
  const std::string text = testing_support::LineText(NumberedText(1));
  // The raw record is 62 text bytes, CR and LF. With a second CR at byte 10, a 64-byte read drops
  // two bytes and delivers 61 text bytes and the LF, 62 in all. The next record still starts on
  // its boundary, because the read used up all 64 raw bytes.
  std::string withCr = Record(NumberedText(2));
  withCr[10] = '\r';
  std::string withCrDelivered = Record(NumberedText(2)).substr(0, 62);
  withCrDelivered.erase(10, 1);
  withCrDelivered += '\n';

  // A CR that ends a read is handled in two ways. After other bytes, its place goes to the next
  // byte that is not a CR: four bytes of "abc\r\ndef" give "abc\n", and the next read starts at
  // "def". When the whole read is CRs, a full read is made again, so "\r\r\r\rabcd" gives "abcd",
  // not just "a". Returning 0 there would look like the end of the data.
  const ReadCase cases[] = {
      {"a well-formed record delivers its 62 text bytes and the LF",
       Record(NumberedText(1)),
       {{64, text + "\n"}, {64, ""}}},
      {"every CR is dropped and the bytes behind it move up",
       "ab\rc\r\rd\n",
       {{8, "abcd\n"}, {8, ""}}},
      {"one CR in a record's text makes the LF its 62nd character",
       withCr + Record(NumberedText(3)),
       {{64, withCrDelivered}, {64, testing_support::LineText(NumberedText(3)) + "\n"}}},
      {"a CR LF split by the end of the read still delivers the LF",
       "abc\r\ndef",
       {{4, "abc\n"}, {4, "def"}, {4, ""}}},
      {"a trailing CR is replaced by the next byte of the file",
       "abc\rXYZ",
       {{4, "abcX"}, {4, "YZ"}, {4, ""}}},
      {"a trailing CR followed by more CRs takes the next other byte",
       "abc\r\r\rXY",
       {{4, "abcX"}, {4, "Y"}}},
      {"a trailing CR at the end of the file is just dropped",
       "abc\r",
       {{4, "abc"}, {4, ""}}},
      {"a trailing CR followed by a Ctrl-Z ends the data",
       "abc\r\x1aXYZ",
       {{4, "abc"}, {4, ""}, {4, ""}}},
      {"a Ctrl-Z ends the data: the bytes before it, then nothing for good",
       "ab\x1a" "cd\nmore text\r\n",
       {{64, "ab"}, {64, ""}, {64, ""}}},
      {"a Ctrl-Z first delivers nothing",
       "\x1a" "abc",
       {{64, ""}, {64, ""}}},
      {"a Ctrl-Z at the start of a later read",
       "abcd\x1a" "efgh",
       {{4, "abcd"}, {4, ""}, {4, ""}}},
      {"CRs before a Ctrl-Z deliver nothing",
       "\r\r\x1a" "abc",
       {{8, ""}, {8, ""}}},
      {"a read of nothing but CRs reads again",
       "\r\r\r\rabcd\r\n",
       {{4, "abcd"}, {4, "\n"}, {4, ""}}},
      {"nothing but CRs up to the end of the file is the end of the data",
       "\r\r\r\r\r\r",
       {{4, ""}}},
      {"a short file delivers what it has, then nothing",
       "xy",
       {{64, "xy"}, {64, ""}}},
      {"an empty file delivers nothing",
       "",
       {{64, ""}}},
      {"NUL bytes are data like any other",
       std::string("a\0b\n", 4),
       {{64, std::string("a\0b\n", 4)}}},
      {"a read of zero bytes delivers nothing and reads nothing",
       "abc",
       {{0, ""}, {3, "abc"}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh log, since a Ctrl-Z met in one case would keep ending the data in
    // later reads.
    TempLog file(c.file);
    LogFile log;
    ASSERT_TRUE(log.Open(file.Path()));
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      SCOPED_TRACE("read " + std::to_string(i + 1));
      EXPECT_EQ(ReadOnce(log, c.reads[i].first), c.reads[i].second);
    }
  }
}

TEST(LogFile, ReadTextNeverWritesPastTheSizeAsked) {
  TempLog file("abc\rXYZ");
  LogFile log;
  ASSERT_TRUE(log.Open(file.Path()));
  // The read takes "abc\r" and then has to fetch the X from beyond the four bytes asked for. The
  // filler shows that X lands in the CR's place, at index 3, and that nothing reaches index 4.
  char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  ASSERT_EQ(log.ReadText(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 8), "abcX####");
}

TEST(LogFile, ASeekAfterACtrlZReadsTheDataAgain) {
  // The literal is split after \x1a because a hex escape takes every hex digit that follows, and c
  // and d are hex digits.
  TempLog file("ab\x1a" "cd" + Record("newest"));
  LogFile log;
  ASSERT_TRUE(log.Open(file.Path()));
  EXPECT_EQ(ReadOnce(log, 64), "ab");
  EXPECT_EQ(ReadOnce(log, 64), "");
  // The file has 5 + 64 bytes, so this seek goes to byte 5, past the Ctrl-Z at byte 2. The seek
  // must also clear the remembered end of data, or the record would read as empty.
  ASSERT_TRUE(log.SeekFromEnd(64));
  EXPECT_EQ(ReadOnce(log, 64), testing_support::LineText("newest") + "\n");
}

// This log was never opened at all. The result must be -1 and not 0, because 0 is how a read
// reports the end of the data.
TEST(LogFile, ReadingAClosedFileFails) {
  LogFile log;
  char buffer[64];
  EXPECT_EQ(log.ReadText(buffer, sizeof buffer), -1);
}

}  // namespace
}  // namespace korvane
