// What the log's reading rules make of raw file bytes, worked out on a string
// with no file in sight: the fuzz targets compare the real reading routine and
// the tail loader with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// Reads from a copy of the file's bytes by the log's reading rules: every CR
// dropped (a read that ends on a CR takes one more byte in its place), a
// Ctrl-Z ends the data for good, a read that met only CRs reads again.
class TextModeModel {
 public:
  explicit TextModeModel(std::string_view file, std::size_t from = 0);
  // The bytes one read of up to size bytes delivers; empty at the end of the data.
  std::string Read(std::size_t size);

 private:
  std::string_view file_;
  std::size_t at_;
  bool ended_ = false;
};

// Everything the rules deliver from byte from on: the bytes before the first
// Ctrl-Z, CRs taken out.
std::string TextModeStream(std::string_view file, std::size_t from = 0);

// The log's length: the file's size less the Ctrl-Z bytes that end it (its
// DOS end-of-file mark), counted within its last 4096 bytes.
std::size_t ModelDataLength(std::string_view file);

// The records a log of this length has to show: length / 64, at most 650.
int ModelLineCount(std::size_t length);

// The line texts the tail loader must leave in slots 0 upwards: one 64-byte
// read per record counted back from the end of the data (before the mark),
// each cut to 62 characters and
// at the first NUL; the reads stop at the end of the data.
std::vector<std::string> ModelTail(std::string_view file);

}  // namespace fuzzing
