// The loader and the reading routine over every input of the loader's fuzz
// corpus, against the separate model of the text-mode rules that the fuzz
// target uses: the slots the tail loader fills, and each read of many sizes
// on its own, must be what the rules deliver read by read.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log/line_buffer.hpp"
#include "log/load_log_tail.hpp"
#include "log/log_file.hpp"
#include "support/text_mode_model.hpp"

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles() {
  const fs::path dir = fs::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / "corpus" / "fuzz_loader";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Read sizes that cut records and CR LF pairs at every kind of place.
constexpr std::array<std::size_t, 12> kReadSizes{1, 2, 3, 5, 64, 63, 62, 7, 128, 13, 4096, 65};

// Reads from the place the log is at to the end of the data, each read
// compared with the model's read of the same size from the same place.
void ExpectReadsAsTheModel(LogFile& log, const std::string& file, std::size_t from, std::size_t turn) {
  fuzzing::TextModeModel model(file, from);
  std::vector<char> buffer(4096 + 8);
  for (std::size_t i = turn;; ++i) {
    const std::size_t size = kReadSizes[i % kReadSizes.size()];
    const std::string want = model.Read(size);
    const long got = log.ReadText(buffer.data(), size);
    ASSERT_GE(got, 0) << "read " << i - turn;
    ASSERT_EQ(std::string(buffer.data(), static_cast<std::size_t>(got)), want)
        << "read " << i - turn << " of " << size << " bytes";
    if (want.empty()) break;
  }
}

TEST(LoaderCorpus, EverySlotHoldsWhatTheRecordByRecordRulesDeliver) {
  const std::vector<fs::path> files = CorpusFiles();
  ASSERT_GE(files.size(), 100u) << "the loader's fuzz corpus is missing";
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string file = Contents(path);
    LogFile log;
    ASSERT_TRUE(log.Open(path.string()));
    auto lines = std::make_unique<LineBuffer>();
    lines->SetLineCount(LineCountFor(log.Length()));
    ASSERT_EQ(LoadLogTail(*lines, log), LoadResult::kLoaded);
    const std::vector<std::string> expected = fuzzing::ModelTail(file);
    for (int k = 0; k < kMaxLines; ++k) {
      const std::string want = static_cast<std::size_t>(k) < expected.size() ? expected[static_cast<std::size_t>(k)] : "";
      ASSERT_EQ(std::string(lines->Text(k)), want) << "slot " << k;
    }
  }
}

TEST(LoaderCorpus, EachReadDeliversWhatTheRulesGiveForThatRead) {
  for (const fs::path& path : CorpusFiles()) {
    SCOPED_TRACE(path.filename().string());
    const std::string file = Contents(path);
    const std::size_t size = file.size();
    LogFile log;
    ASSERT_TRUE(log.Open(path.string()));
    ExpectReadsAsTheModel(log, file, 0, size);
    // From a place the input's size chooses, and from where the tail loader
    // starts: a seek forgets what was read ahead from the old place.
    // Seeks count back from the end of the data, before its end-of-file mark.
    const std::size_t length = fuzzing::ModelDataLength(file);
    ASSERT_EQ(log.Length(), static_cast<std::int64_t>(length));
    const std::size_t back = length == 0 ? 0 : (length * 7919) % (length + 1);
    ASSERT_TRUE(log.SeekFromEnd(static_cast<std::int64_t>(back)));
    ExpectReadsAsTheModel(log, file, length - back, back);
    const std::size_t tail = static_cast<std::size_t>(LineCountFor(static_cast<std::int64_t>(length))) * kRecordSize;
    ASSERT_TRUE(log.SeekFromEnd(static_cast<std::int64_t>(tail)));
    ExpectReadsAsTheModel(log, file, length - tail, 4);  // 64-byte reads first
  }
}

}  // namespace
}  // namespace korvane
