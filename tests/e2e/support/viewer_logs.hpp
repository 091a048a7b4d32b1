// The lines a viewer shows for the logs the end-to-end tests make: numbered
// records and the tail of a well-formed log. Header only: it builds on the
// temporary logs of the unit tests' support library.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_log.hpp"

namespace e2e {

// lines[i] is the text of numbered record first + i.
inline std::vector<std::string> NumberedLines(int first, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(testing_support::NumberedText(first + i));
  return lines;
}

// The newest 650 records (or all, when fewer) of a log whose records are
// well formed (62 text bytes with no CR, NUL or Ctrl-Z, then CR LF), counted
// back from its end: their 62 text bytes, oldest first.
inline std::vector<std::string> TailLines(std::string_view bytes) {
  std::size_t records = bytes.size() / 64;
  std::size_t count = records < 650 ? records : 650;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = bytes.size() - (count - i) * 64;
    lines.emplace_back(bytes.substr(at, 62));
  }
  return lines;
}

// The bundled sample log, found from this source file's place in the tree.
inline std::string SampleLogPath() {
  return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / ".." / "samples" / "CALLER").string();
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace e2e
