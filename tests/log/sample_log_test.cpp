// The bundled sample log: well-formed records, more than the viewer loads,
// and its newest 650 lines show every colour the classifier gives.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "log/classify_line.hpp"
#include "log/line_buffer.hpp"
#include "log/load_log_tail.hpp"
#include "log/log_file.hpp"

namespace korvane {
namespace {

std::string SamplePath() {
  return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "samples" / "CALLER").string();
}

TEST(SampleLog, HoldsOnlyWellFormedRecordsOfPrintableText) {
  LogFile log;
  ASSERT_TRUE(log.Open(SamplePath())) << SamplePath();
  const std::int64_t length = log.Length();
  EXPECT_EQ(length % kRecordSize, 0);
  EXPECT_GT(length / kRecordSize, 800);
  EXPECT_LT(length / kRecordSize, 1000);
  char record[kRecordSize];
  for (std::int64_t k = 0; k < length / kRecordSize; ++k) {
    // Read in text mode, a record delivers its 62 text bytes and the LF.
    ASSERT_EQ(log.ReadText(record, sizeof record), kRecordSize - 1) << "record " << k;
    for (int i = 0; i < kLineTextMax; ++i)
      ASSERT_TRUE(record[i] >= 0x20 && record[i] <= 0x7E) << "record " << k << " byte " << i;
    ASSERT_EQ(record[kLineTextMax], '\n') << "record " << k;
  }
  EXPECT_EQ(log.ReadText(record, sizeof record), 0);
}

TEST(SampleLog, ItsNewest650LinesShowEveryColourOfTheTable) {
  auto lines = std::make_unique<LineBuffer>();
  LogFile log;
  ASSERT_TRUE(log.Open(SamplePath()));
  const std::int64_t length = log.Length();
  lines->SetLineCount(LineCountFor(length));
  ASSERT_EQ(lines->LineCount(), kMaxLines);
  ASSERT_EQ(LoadLogTail(*lines, log), LoadResult::kLoaded);

  std::set<int> colours;
  for (int k = 0; k < lines->LineCount(); ++k) colours.insert(ClassifyLine(lines->Text(k)));
  EXPECT_EQ(colours, (std::set<int>{2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}));

  // The newest line is the separator after the last call, and the oldest
  // loaded is not the start of the file.
  EXPECT_EQ(lines->Text(kMaxLines - 1), std::string(62, '*'));
  LogFile first;
  ASSERT_TRUE(first.Open(SamplePath()));
  char record[kRecordSize] = {};
  ASSERT_EQ(first.ReadText(record, sizeof record), kRecordSize - 1);
  record[kLineTextMax] = '\0';
  EXPECT_NE(lines->Text(0), std::string(record));
}

}  // namespace
}  // namespace korvane
