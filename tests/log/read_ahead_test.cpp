// The read-ahead against a regular file read directly: every Read must give
// what one read(2) of the same size at the same place would, through ends of
// file, files that grow and read errors, while the file itself is read in
// blocks.
#include "log/read_ahead.hpp"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace korvane {
namespace {

// A regular file as read(2) sees it: all that is asked up to its end, and a
// bad spot at faultAt that fails the reads starting there (faults times) and
// cuts short the reads running into it.
class ScriptedFile : public ByteSource {
 public:
  ScriptedFile(std::string bytes, std::size_t faultAt, int faults)
      : bytes_(std::move(bytes)), faultAt_(faultAt), faults_(faults) {}

  long ReadBytes(char* buffer, std::size_t size) override {
    ++calls;
    std::size_t end = std::min(bytes_.size(), at_ + size);
    if (faults_ > 0 && faultAt_ >= at_ && faultAt_ < end) {
      if (faultAt_ == at_) {
        --faults_;
        return -1;
      }
      end = faultAt_;
    }
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(end),
              buffer);
    const std::size_t got = end - at_;
    at_ = end;
    return static_cast<long>(got);
  }
  void Append(std::string_view more) { bytes_ += more; }

  int calls = 0;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  std::size_t faultAt_;
  int faults_;
};

// What one read delivered: the count, and the bytes when it is not negative.
struct Delivered {
  long count;
  std::string bytes;
  bool operator==(const Delivered&) const = default;
};

Delivered ReadDirect(ScriptedFile& file, std::size_t size) {
  std::string buffer(size, '#');
  const long got = file.ReadBytes(buffer.data(), size);
  return {got, got > 0 ? buffer.substr(0, static_cast<std::size_t>(got)) : ""};
}

Delivered ReadThrough(ReadAhead& ahead, ScriptedFile& file, std::size_t size) {
  std::string buffer(size + 8, '#');
  const long got = ahead.Read(file, buffer.data(), size);
  // Nothing past what was delivered is written.
  EXPECT_EQ(buffer.substr(static_cast<std::size_t>(std::max(got, 0L))),
            std::string(size + 8 - static_cast<std::size_t>(std::max(got, 0L)), '#'));
  return {got, got > 0 ? buffer.substr(0, static_cast<std::size_t>(got)) : ""};
}

std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + i / 251) % 61);
  return bytes;
}

constexpr std::size_t kNoFault = static_cast<std::size_t>(-1);

struct ReadCase {
  std::string_view name;
  std::size_t fileSize;
  std::size_t faultAt;
  int faults;
  std::vector<std::size_t> reads;
  int appendAfterRead;  // -1: the file never grows
};

TEST(ReadAhead, EveryReadGivesWhatOneReadOfTheFileWould) {
  constexpr std::size_t kBlock = ReadAhead::kBlockSize;
  const std::vector<std::size_t> records(652, 64);
  const ReadCase cases[] = {
      {"the newest 650 records and two reads past the end", 41'600, kNoFault, 0, records, -1},
      {"reads that cross the block's end", kBlock + 100, kNoFault, 0, {kBlock - 10, 64, 64, 64, 64}, -1},
      {"a read larger than a block", 3 * kBlock + 5, kNoFault, 0, {10, 2 * kBlock + 7, kBlock, 64, 64}, -1},
      {"a read of nothing", 100, kNoFault, 0, {0, 64, 0, 64, 64}, -1},
      {"an empty file", 0, kNoFault, 0, {64, 64}, -1},
      {"a bad spot in the middle of a record: the bytes before it, then a failure, then the rest",
       41'600, 64 * 300 + 20, 1, records, -1},
      {"a bad spot that fails twice", 41'600, 64 * 300 + 20, 2, records, -1},
      {"a bad spot on a record's first byte", 41'600, 64 * 300, 1, records, -1},
      {"a bad spot at the very first byte", 1'000, 0, 1, {64, 64, 64}, -1},
      {"a bad spot that never heals", 1'000, 500, 1'000, {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}, -1},
      {"a bad spot past the first block", kBlock + 300, kBlock + 10, 1, {kBlock - 5, 64, 64, 64, 64}, -1},
      {"the file grows after its end was read", 200, kNoFault, 0, {64, 64, 64, 64, 64, 64, 64}, 3},
      {"the file grows before its end was reached", 200, kNoFault, 0, {64, 64, 64, 64, 64, 64, 64}, 1},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFile direct(Bytes(c.fileSize), c.faultAt, c.faults);
    ScriptedFile blocked(Bytes(c.fileSize), c.faultAt, c.faults);
    ReadAhead ahead;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      SCOPED_TRACE("read " + std::to_string(i + 1) + " of " + std::to_string(c.reads[i]));
      const Delivered want = ReadDirect(direct, c.reads[i]);
      const Delivered got = ReadThrough(ahead, blocked, c.reads[i]);
      EXPECT_EQ(got.count, want.count);
      EXPECT_TRUE(got.bytes == want.bytes);
      if (static_cast<int>(i) == c.appendAfterRead) {
        direct.Append("appended by the board");
        blocked.Append("appended by the board");
      }
    }
  }
}

TEST(ReadAhead, RandomReadsAndBadSpotsGiveWhatReadsOfTheFileWould) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    const std::size_t fileSize = random() % 3 == 0 ? random() % 200 : random() % (3 * ReadAhead::kBlockSize);
    const bool faulty = random() % 2 == 0;
    const std::size_t faultAt = faulty ? random() % (fileSize + 1) : kNoFault;
    const int faults = static_cast<int>(random() % 3);
    ScriptedFile direct(Bytes(fileSize), faultAt, faults);
    ScriptedFile blocked(Bytes(fileSize), faultAt, faults);
    ReadAhead ahead;
    for (int i = 0; i < 60; ++i) {
      const std::size_t size = random() % 4 == 0 ? random() % (ReadAhead::kBlockSize + 200) : random() % 130;
      const Delivered want = ReadDirect(direct, size);
      const Delivered got = ReadThrough(ahead, blocked, size);
      if (!(got == want)) {
        ADD_FAILURE() << "round " << round << ", read " << i << " of " << size << " in a file of " << fileSize
                      << " (bad spot " << faultAt << " x" << faults << "): delivered " << got.count
                      << ", a read of the file " << want.count;
        break;
      }
    }
  }
}

TEST(ReadAhead, TheNewest650RecordsCostOneReadOfTheFile) {
  ScriptedFile file(Bytes(41'600), kNoFault, 0);
  ReadAhead ahead;
  char record[64];
  for (int k = 0; k < 650; ++k) ASSERT_EQ(ahead.Read(file, record, sizeof record), 64) << "record " << k;
  EXPECT_EQ(file.calls, 1);
}

TEST(ReadAhead, DiscardForgetsTheBytesHeldAndAPendingFailure) {
  // After Discard the next Read starts at the file's own place (where a seek
  // put it), with nothing held and no failure left over.
  struct Case {
    std::string_view name;
    std::size_t faultAt;
    std::size_t firstRead;
    long firstGot;
    long afterDiscard;
  };
  const Case cases[] = {
      // The first read fetched all 100 bytes: the 90 not handed out are gone.
      {"bytes held", kNoFault, 10, 10, 0},
      // The bad spot at 30 failed once after 30 bytes; the next read reads
      // the file again, where the spot has healed.
      {"a failure still to report", 30, 64, 30, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFile file(Bytes(100), c.faultAt, 1);
    ReadAhead ahead;
    char buffer[64];
    ASSERT_EQ(ahead.Read(file, buffer, c.firstRead), c.firstGot);
    ahead.Discard();
    EXPECT_EQ(ahead.Read(file, buffer, 64), c.afterDiscard);
  }
}

}  // namespace
}  // namespace korvane
