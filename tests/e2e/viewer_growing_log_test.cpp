// The log as the board writes it: another thread appends whole 64-byte records
// as fast as it can while the viewer is started again and again. Every start
// must show 19 whole, consecutive records, the newest ones at that moment.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "support/pty_terminal.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_screen.hpp"

namespace e2e {
namespace {

using testing_support::Record;
using testing_support::TempLog;

using ViewerGrowingLog = ViewerTest;

// Record n's text: its number, then letters that depend on it, to the full
// 62 characters, so that half of one record joined to half of another shows.
std::string SequenceText(std::int64_t n) {
  char head[32];
  std::snprintf(head, sizeof head, "Seq %09lld ", static_cast<long long>(n));
  std::string text = head;
  for (std::int64_t i = 0; text.size() < 62; ++i) text += static_cast<char>('a' + (n * 7 + i) % 26);
  return text;
}

// The number a viewport row's text names, if it holds one.
std::optional<std::int64_t> SequenceOf(const std::string& row) {
  long long n = 0;
  if (row.size() < 15 || std::sscanf(row.c_str(), " Seq %9lld ", &n) != 1) return std::nullopt;
  return n;
}

// Appends records as fast as it can from its own thread. So that the disk is
// not filled, once the log holds kRotateAt records it is replaced (by an
// atomic rename) with a log of its newest kKept records and appending goes
// on there: a viewer that has the old log open reads it to its end.
class BoardWriter {
 public:
  static constexpr std::int64_t kRotateAt = 100000;
  static constexpr std::int64_t kKept = 1000;

  BoardWriter(std::string path, std::int64_t next) : path_(std::move(path)), next_(next) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) ADD_FAILURE() << "opening the log for appending: " << std::strerror(errno);
    thread_ = std::thread([this] { Run(); });
  }
  ~BoardWriter() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
    if (!error_.empty()) ADD_FAILURE() << error_;
  }
  BoardWriter(const BoardWriter&) = delete;
  BoardWriter& operator=(const BoardWriter&) = delete;

  // Records written so far: record numbers below this are in the log, and
  // this one may be on its way.
  std::int64_t Written() const { return next_.load(); }
  std::int64_t Rotations() const { return rotations_.load(); }

 private:
  void Run() {
    std::int64_t inFile = 0;
    while (!stop_ && fd_ >= 0) {
      std::int64_t n = next_.load();
      std::string record = Record(SequenceText(n));
      if (::write(fd_, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
        error_ = "appending a record failed: " + std::string(std::strerror(errno));
        return;
      }
      next_.store(n + 1);
      if (++inFile >= kRotateAt) {
        if (!Rotate(n + 1)) return;
        inFile = kKept;
        rotations_.fetch_add(1);
      }
    }
  }

  bool Rotate(std::int64_t next) {
    std::string fresh = path_ + ".next";
    std::string bytes;
    for (std::int64_t n = next - kKept; n < next; ++n) bytes += Record(SequenceText(n));
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::rename(fresh.c_str(), path_.c_str()) != 0) {
      error_ = "replacing the log failed: " + std::string(std::strerror(errno));
      if (fd >= 0) ::close(fd);
      return false;
    }
    ::close(fd_);
    fd_ = fd;
    return true;
  }

  std::string path_;
  int fd_ = -1;
  std::atomic<std::int64_t> next_;
  std::atomic<std::int64_t> rotations_{0};
  std::atomic<bool> stop_{false};
  std::string error_;
  std::thread thread_;
};

// Every viewport row holds a record's text up to its last column: the
// screen has been drawn to the end after loading.
bool EveryRowDrawn(const PtyTerminal& term) {
  if (!FrameDrawn(term) || term.FindRow(windows::kLoadingText.text) >= 0) return false;
  for (int r = 0; r < kViewRows; ++r) {
    if (term.Cell(kViewTop + r, kViewLeft + 1).text == " " || term.Cell(kViewTop + r, kViewLeft + 62).text == " ") {
      return false;
    }
  }
  return true;
}

// Empty when rows 0 to 18 show records top, top - 1, ..., each whole.
std::string ConsecutiveWholeRecords(const PtyTerminal& term, std::int64_t& top) {
  std::optional<std::int64_t> first = SequenceOf(ViewRow(term, 0));
  if (!first) return "row 0 names no record: \"" + ViewRow(term, 0) + "\"";
  top = *first;
  for (int r = 0; r < kViewRows; ++r) {
    std::string shown = ViewRow(term, r);
    std::string want = RowOf(SequenceText(top - r));
    if (shown != want) return "row " + std::to_string(r) + ": want \"" + want + "\"\n       shown \"" + shown + "\"";
  }
  return {};
}

TEST_F(ViewerGrowingLog, EveryStartShowsWholeConsecutiveRecordsWhileTheBoardAppends) {
  constexpr int kStarts = 30;
  constexpr std::int64_t kFirstRecords = 700;
  std::string bytes;
  for (std::int64_t n = 0; n < kFirstRecords; ++n) bytes += Record(SequenceText(n));
  TempLog log(bytes);
  BoardWriter writer(log.Path(), kFirstRecords);

  std::int64_t grownDuringRuns = 0;
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    PtyTerminal term(25, 80);
    const std::int64_t before = writer.Written();
    term.Start(ViewerLaunch({log.Path()}));
    ASSERT_TRUE(term.WaitFor("19 rows drawn", [&] { return EveryRowDrawn(term); }));
    std::int64_t top = -1;
    std::string wrong;
    // A row may still be arriving; a wrong screen stays wrong.
    auto consecutive = term.WaitFor("19 whole consecutive records", [&] {
      wrong = ConsecutiveWholeRecords(term, top);
      return wrong.empty();
    });
    ASSERT_TRUE(consecutive) << wrong;
    const std::int64_t after = writer.Written();
    // The newest record on row 0: one written before the start at the
    // latest, and none beyond the one being written when the rows were read.
    EXPECT_GE(top, before - 1);
    EXPECT_LE(top, after);
    grownDuringRuns += after - before;
    ASSERT_TRUE(QuitWithEsc(term));
  }
  // The board did write while the viewer started.
  EXPECT_GT(grownDuringRuns, kStarts);
  RecordProperty("records_appended", std::to_string(writer.Written() - kFirstRecords));
  RecordProperty("log_replacements", std::to_string(writer.Rotations()));
}

}  // namespace
}  // namespace e2e
