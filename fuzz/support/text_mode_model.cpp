// The reading rules and the tail loader worked out on a string: a second,
// plain account of what the real ones must deliver.
#include "support/text_mode_model.hpp"

#include <algorithm>

namespace fuzzing {

namespace {

constexpr char kCr = '\r';
constexpr char kCtrlZ = '\x1a';
constexpr std::size_t kRecord = 64;
constexpr std::size_t kText = 62;
constexpr std::size_t kMostLines = 650;
constexpr std::size_t kMarkSearch = 4096;

}  // namespace

TextModeModel::TextModeModel(std::string_view file, std::size_t from)
    : file_(file), at_(std::min(from, file.size())) {}

// Returns at most size characters: a CR at the end of the raw read is dropped and the next byte
// that is neither CR nor Ctrl-Z takes its place, so "ab\rc" read with size 3 gives "abc". An empty
// result means the end to ModelTail.
std::string TextModeModel::Read(std::size_t size) {
  if (ended_ || size == 0) return {};
  std::string_view raw;
  // A read of nothing but CRs would come out empty and pass for the end, so it is skipped.
  do {
    raw = file_.substr(at_, size);
    at_ += raw.size();
    if (raw.empty()) return {};
  } while (raw.find_first_not_of(kCr) == std::string_view::npos);

  std::string out;
  for (char c : raw) {
    if (c == kCtrlZ) {
      // Must stick, since at_ already stands past the mark and a later read would deliver what
      // follows it.
      ended_ = true;
      return out;
    }
    if (c != kCr) out += c;
  }
  // A CR at the read's end gives its place to the next byte that is not one.
  if (raw.back() == kCr) {
    while (at_ < file_.size()) {
      char c = file_[at_++];
      if (c == kCtrlZ) {
        ended_ = true;
        break;
      }
      if (c != kCr) {
        out += c;
        break;
      }
    }
  }
  return out;
}

std::string TextModeStream(std::string_view file, std::size_t from) {
  std::string_view rest = file.substr(std::min(from, file.size()));
  rest = rest.substr(0, rest.find(kCtrlZ));
  std::string out;
  for (char c : rest)
    if (c != kCr) out += c;
  return out;
}

// Drops only the unbroken run of Ctrl-Z at the very end, up to 4096 of them; one further in still
// counts.
std::size_t ModelDataLength(std::string_view file) {
  const std::size_t searched = std::min<std::size_t>(file.size(), kMarkSearch);
  std::size_t mark = 0;
  while (mark < searched && file[file.size() - 1 - mark] == '\x1a') ++mark;
  return file.size() - mark;
}

int ModelLineCount(std::size_t length) {
  return static_cast<int>(std::min(length / kRecord, kMostLines));
}

std::vector<std::string> ModelTail(std::string_view file) {
  const std::size_t length = ModelDataLength(file);
  const auto count = static_cast<std::size_t>(ModelLineCount(length));
  // Cannot underflow, as count is at most length / 64; 130 bytes give 2 records starting at byte
  // 2.
  TextModeModel reader(file, length - count * kRecord);
  std::vector<std::string> lines;
  while (lines.size() < count) {
    std::string got = reader.Read(kRecord);
    // Dropped CRs can make reads use up more than 64 bytes, so fewer than count lines may come.
    if (got.empty()) break;
    // A record of 62 characters and CR LF arrives as 63; this cuts the LF.
    got.resize(std::min(got.size(), kText));
    got = got.substr(0, got.find('\0'));
    lines.push_back(std::move(got));
  }
  return lines;
}

}  // namespace fuzzing
